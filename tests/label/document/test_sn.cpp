// Serial counters, parameters, renaming and expression dependencies of the
// document, and which sources and counters a label's templates use.

#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// An item of any class name whose template the document reads: its Text, or
// for pictures and PDF pages its path template.
class TTemplateItem : public TLabelItem {
public:
    // The class name is kept as a raw pointer, so the string must outlive the item; every caller
    // here passes a literal. ClassName reports it, so the document treats the item as that class.
    TTemplateItem(TLabelPrint *owner, const char *className) : TLabelItem(owner), FClass(className) {}
    const char *ClassName() const override { return FClass; }
    // Path template that ReadPathPara hands to the document. Item fills it only for TLabelPic and
    // TLabelPdf items.
    QString PathPara;

private:
    const char *FClass;
};

// Installed as the document's path reader. The static_cast holds only because every item in these
// tests is created by Item as a TTemplateItem.
QString ReadPathPara(const TLabelItem &item) { return static_cast<const TTemplateItem &>(item).PathPara; }

class Doc : public ::testing::Test {
protected:
    // SetPathParaReader returns the previous reader. TearDown puts it back so the static hook does
    // not carry over into other tests.
    void SetUp() override { FOldReader = TLabelPrint::SetPathParaReader(&ReadPathPara); }
    void TearDown() override { TLabelPrint::SetPathParaReader(FOldReader); }

    // Ownership moves to doc, so the returned pointer stays valid while doc holds the item.
    // Pictures and PDF pages get the template as PathPara. Every other class name gets it through
    // SetText.
    TTemplateItem *Item(const char *className, const QString &text)
    {
        auto item = std::make_unique<TTemplateItem>(&doc, className);
        TTemplateItem *p = item.get();
        doc.AddItem(std::move(item));
        if (std::string(className) == "TLabelPic" || std::string(className) == "TLabelPdf")
            p->PathPara = text;
        else
            p->SetText(text);
        return p;
    }

    // Adds a decimal counter, by default ending at 999 and five characters wide. The raw pointer
    // lets a test change fields after the document owns it.
    TLabelSN *Counter(const QString &name, const QString &cur, const QString &last = "999", int len = 5)
    {
        auto sn = std::make_unique<TLabelSN>(name);
        sn->ValueCur = cur;
        sn->ValueLast = last;
        sn->SNLen = len;
        TLabelSN *p = sn.get();
        doc.AddSN(std::move(sn));
        return p;
    }

    // Pushes straight into ExpItems. ParaB is left empty unless given, which the use tests rely
    // on.
    TLabelExp *Exp(const QString &name, const QString &paraA, const QString &paraB = QString())
    {
        auto e = std::make_unique<TLabelExp>();
        e->Name = name;
        e->ParaA = paraA;
        e->ParaB = paraB;
        TLabelExp *p = e.get();
        doc.ExpItems().push_back(std::move(e));
        return p;
    }

    TLabelPrint doc;

private:
    TLabelPrint::TPathParaReader FOldReader = nullptr;
};

} // namespace

// GetSNValue adds prefix and suffix; GetSNCur is the filled value alone. "12" at width 5 gives
// 00012, printed as P00012S. The ACGT alphabet fills with its first character: GT becomes AAGT. A
// seven-digit value at width 3 stays whole. Hexadecimal FF at width 4 is 00FF. Lookups are
// case-sensitive, so "a" finds nothing.
TEST_F(Doc, PrintedAndCurrentValues)
{
    TLabelSN *a = Counter("A", "12");
    a->Prefix = "P";
    a->Suffix = "S";
    TLabelSN *c = Counter("C", "GT", "TTT", 4);
    c->Style = 4;
    c->CharsUsed = "ACGT";
    Counter("W", "1234567", "9999999", 3);
    TLabelSN *h = Counter("H", "FF", "FFFF", 4);
    h->Style = 1;
    struct {
        const char *name;
        QString value, cur;
    } rows[] = {
        {"A", "P00012S", "00012"}, {"C", "AAGT", "AAGT"}, {"W", "1234567", "1234567"},
        {"H", "00FF", "00FF"},     {"a", "", ""},         {"Nope", "", ""},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(doc.GetSNValue(r.name), r.value) << r.name;
        EXPECT_EQ(doc.GetSNCur(r.name), r.cur) << r.name;
    }
}

// Counter A runs from 2 to 100, three characters wide.
TEST_F(Doc, SettingAndResettingCounters)
{
    TLabelSN *a = Counter("A", "5", "100", 3);
    a->ValueFirst = "2";
    // An unknown counter name throws rather than being ignored.
    try {
        doc.SetSNCur("B", "7");
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "无此序列号");
    }
    // Rejected values are: empty; 1000, wider than 3; 101, past the last value 100; 1, below the
    // first value 2; and 7A, not decimal.
    for (const char *bad : {"", "1000", "101", "1", "7A"}) {
        try {
            doc.SetSNCur("A", bad);
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "序列号的值不符合规范") << bad;
        }
    }
    // A rejected value leaves the current value as it was.
    EXPECT_EQ(a->ValueCur, "5");
    doc.SetSNCur("A", "42");
    EXPECT_EQ(a->ValueCur, "42");
    // ResetAllSNCur returns every counter to ValueFirst, here 2.
    doc.ResetAllSNCur();
    EXPECT_EQ(a->ValueCur, "2");
}

// Only A (in an item's text) and B (in an expression's ParaA) are used, so only they move. A at
// 999 with last 999 steps to 1000, which is past its end, so isEnd is set.
TEST_F(Doc, NextSNAdvancesUsedCountersAndReportsTheEnd)
{
    TLabelSN *a = Counter("A", "999");
    TLabelSN *b = Counter("B", "7");
    TLabelSN *unused = Counter("C", "1");
    Item("TLabelText", "[#&A&#]");
    Exp("E", "[#&B&#]");
    // a placeholder of a line or a check does not make a counter used
    Item("TLabelLine", "[#&C&#]");

    // isEnd starts true. The third call expects false, so NextSN must write the flag both ways.
    bool isEnd = true;
    doc.NextSN(isEnd);
    EXPECT_TRUE(isEnd) << "A passed its last value";
    EXPECT_EQ(a->ValueCur, "1000");
    EXPECT_EQ(b->ValueCur, "8");
    EXPECT_EQ(unused->ValueCur, "1");

    doc.NextSN(isEnd);
    EXPECT_TRUE(isEnd);
    EXPECT_EQ(a->ValueCur, "1000") << "nothing moves once a used counter is past its end";
    EXPECT_EQ(b->ValueCur, "8");

    a->ValueCur = "5";
    // The second argument is the step count: 5 becomes 8, and B's 8 becomes 11.
    doc.NextSN(isEnd, 3);
    EXPECT_FALSE(isEnd);
    EXPECT_EQ(a->ValueCur, "8");
    EXPECT_EQ(b->ValueCur, "11");

    // a counter that starts again never ends the series
    a->ActionEnd = 1;
    // With ActionEnd 1, stepping past 999 restarts at the first value. That value is 1 here
    // because ValueFirst was never set.
    a->ValueCur = "999";
    doc.NextSN(isEnd);
    EXPECT_FALSE(isEnd);
    EXPECT_EQ(a->ValueCur, "1");
}

// The counter is used through a 1D barcode item. Its value holds a non-digit, so stepping throws
// kSNErrIllegalChar instead of skipping it.
TEST_F(Doc, NextSNPassesOnIllegalCharacters)
{
    Counter("A", "1X");
    Item("TLabelBar1D", "[#&A&#]");
    bool isEnd = false;
    try {
        doc.NextSN(isEnd);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kSNErrIllegalChar);
    }
}

TEST_F(Doc, IsSNOverOrdersByDigits)
{
    // in the alphabet "ZYX" Z is 0, Y 1, X 2: "YZ" (3) lies beyond "X" (2),
    // though a text order would put it before "ZX"
    TLabelSN *c = Counter("C", "YZ", "X", 2);
    c->Style = 4;
    c->CharsUsed = "ZYX";
    // D at 10 with last 9 is over as well. Either counter alone would make IsSNOver true.
    TLabelSN *d = Counter("D", "10", "9", 2);
    Item("TLabelText", "[#&C&#][#&D&#]");
    EXPECT_TRUE(doc.IsSNOver());

    c->ValueCur = "ZX";
    d->ValueCur = "9";
    EXPECT_FALSE(doc.IsSNOver());

    // counting down: beyond the end below the last value
    d->ValueStep = -1;
    d->ValueCur = "8";
    // With step -1, the end lies below the last value: 8 is beyond 9.
    EXPECT_TRUE(doc.IsSNOver());

    // a counter that starts again is reset instead
    d->ActionEnd = 1;
    d->ValueFirst = "50";
    // IsSNOver changes state here. A restarting counter is set back to ValueFirst, and the check
    // reports nothing over.
    EXPECT_FALSE(doc.IsSNOver());
    EXPECT_EQ(d->ValueCur, "50");
}

// SNGetLeftMin counts values left inclusively: 998 to 999 is 2. Only used, non-restarting counters
// limit it. With none at all it returns 0. When every used counter restarts, it returns the int64
// maximum.
TEST_F(Doc, SNGetLeftMin)
{
    EXPECT_EQ(doc.SNGetLeftMin(), 0u) << "no counter";
    TLabelSN *a = Counter("A", "998", "999", 3);
    EXPECT_EQ(doc.SNGetLeftMin(), 0u) << "no counter used";
    Item("TLabelText", "[#&A&#]");
    EXPECT_EQ(doc.SNGetLeftMin(), 2u);

    TLabelSN *r = Counter("R", "1", "5", 3);
    r->ActionEnd = 1;
    Item("TLabelBar2D", "[#&R&#]");
    EXPECT_EQ(doc.SNGetLeftMin(), 2u) << "a counter that starts again sets no limit";
    a->ActionEnd = 1;
    EXPECT_EQ(doc.SNGetLeftMin(), uint64_t(std::numeric_limits<int64_t>::max()));
    a->ActionEnd = 0;

    // a counter with none left limits to 0 whichever place it has in the list
    TLabelSN *full = Counter("F", "1000", "9999", 3);
    Item("TLabelText", "[#&F&#]");
    EXPECT_EQ(doc.SNGetLeftMin(), 0u);
    // Swapping A and F in the list shows the result does not depend on list order.
    std::swap(doc.SNs()[0], doc.SNs()[2]);
    EXPECT_EQ(doc.SNGetLeftMin(), 0u);
    // At 990, F has 9010 left, so A's 2 is the minimum again.
    full->ValueCur = "990";
    EXPECT_EQ(doc.SNGetLeftMin(), 2u);

    // twenty hexadecimal digits hold more than 64 bits: the count saturates
    // instead of wrapping round to 0
    doc.SNs().clear();
    TLabelSN *wide = Counter("W", "0", "F", 20);
    wide->Style = 1;
    Item("TLabelText", "[#&W&#]");
    EXPECT_EQ(doc.SNGetLeftMin(), std::numeric_limits<uint64_t>::max());
}

// The use tests read item text, picture and PDF path templates, save-item text and expression
// ParaA. They do not read ParaB, checks, or TLabelRect items. "S.1" is not found through
// "[#&SX1&#]", because the dot is matched literally.
TEST_F(Doc, UseTestsExamineTheLabelsTemplates)
{
    Counter("S.1", "1");
    Counter("InPath", "1");
    Counter("InSave", "1");
    Counter("InParaA", "1");
    Counter("InParaB", "1");
    Counter("InCheck", "1");
    Item("TLabelPic", "/img/[#&InPath&#].png");
    Item("TLabelRect", "[#(field1)#][#$F$#][#T0T#]");
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("SN_200", "Code", "[#&InSave&#]"));
    Exp("E", "[#&InParaA&#]", "[#&InParaB&#][#(field1)#]");
    auto check = std::make_unique<TLabelCheck>();
    check->ParaA = "[#&InCheck&#]";
    doc.CheckItems().push_back(std::move(check));
    Item("TLabelText", "[#&SX1&#][#%P,1%#][#%PX%#]");

    struct {
        const char *name;
        bool used;
    } counters[] = {{"S.1", false}, {"InPath", true},  {"InSave", true},
                    {"InParaA", true}, {"InParaB", false}, {"InCheck", false}};
    for (const auto &c : counters)
        EXPECT_EQ(doc.IsUseSN(c.name), c.used) << c.name;
    EXPECT_TRUE(doc.IsUseSNAny());
    EXPECT_FALSE(doc.IsUseData()) << "shapes and ParaB are not examined";
    EXPECT_FALSE(doc.IsUseSqlData());
    EXPECT_FALSE(doc.IsUseTxtData());
    EXPECT_FALSE(doc.IsUsePara("P")) << "a parameter used with a part only";
    EXPECT_TRUE(doc.IsUsePara("PX"));

    Item("TLabelPdf", "[#(field1)#][#$F$#][#T0T#]");
    EXPECT_TRUE(doc.IsUseData());
    EXPECT_TRUE(doc.IsUseSqlData());
    EXPECT_TRUE(doc.IsUseTxtData());
    // Erasing positions 1 to 3 removes InPath, InSave and InParaA. The counters left (S.1,
    // InParaB, InCheck) are all unused.
    doc.SNs().erase(doc.SNs().begin() + 1, doc.SNs().begin() + 4);
    EXPECT_FALSE(doc.IsUseSNAny());
}

TEST_F(Doc, Parameters)
{
    // AddPara accepts a second parameter with the same name. SetParaValue and GetParaValue act on
    // the first one only.
    doc.AddPara(std::make_unique<TLabelPara>("P", "1"));
    doc.AddPara(std::make_unique<TLabelPara>("P", "2"));
    EXPECT_TRUE(doc.IsParaExist("P"));
    EXPECT_FALSE(doc.IsParaExist("p"));
    // The value is stored literally; $1 and the backslash are not expanded.
    doc.SetParaValue("P", "$1\\1");
    EXPECT_EQ(doc.Paras()[0]->Value, "$1\\1");
    EXPECT_EQ(doc.Paras()[1]->Value, "2");
    EXPECT_EQ(doc.GetParaValue("P"), "$1\\1");

    try {
        doc.SetParaValue("X", "v");
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "参数 [X] 不存在!");
    }
    // SetMessageLookup replaces the texts of the message parts and returns the previous hook,
    // which is restored afterwards. The name "%1" appears as written, not as a format argument.
    const auto old = TLabelPrint::SetMessageLookup([](const char *key, const QString &) {
        return QString(key) == "sMsgPara" ? QStringLiteral("Parameter") : QStringLiteral("does not exist");
    });
    try {
        doc.SetParaValue("%1", "v");
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Parameter [%1] does not exist!");
    }
    TLabelPrint::SetMessageLookup(old);
}

// Only parameter placeholders whose name matches exactly, case-sensitive, are renamed. The start
// and length parts are kept; parts beyond those two are dropped.
TEST(RenamePara, EveryPartForm)
{
    struct {
        const char *what;
        QString text, from, to, expected;
    } rows[] = {
        {"plain", "a[#%P%#]b", "P", "Q", "a[#%Q%#]b"},
        {"start", "[#%P,1%#]", "P", "Q", "[#%Q,1%#]"},
        {"start and length", "[#%P,1,2%#]", "P", "Q", "[#%Q,1,2%#]"},
        {"extra parts are dropped", "[#%P,1,2,3%#]", "P", "Q", "[#%Q%#]"},
        {"empty parts are kept", "[#%P,%#][#%P,,%#]", "P", "Q", "[#%Q,%#][#%Q,,%#]"},
        {"every occurrence", "[#%P%#][#%P,1%#][#%P%#]", "P", "Q", "[#%Q%#][#%Q,1%#][#%Q%#]"},
        {"other names stay", "[#%PX%#][#%p%#][#%XP%#]", "P", "Q", "[#%PX%#][#%p%#][#%XP%#]"},
        {"other kinds stay", "[#&P&#][#(P)#]", "P", "Q", "[#&P&#][#(P)#]"},
        {"a dot in the old name is a dot", "[#%P.%#][#%PX%#]", "P.", "R", "[#%R%#][#%PX%#]"},
        {"the new name is taken literally", "[#%P,2%#]", "P", "$1\\1", "[#%$1\\1,2%#]"},
        {"no placeholders", "plain text", "P", "Q", "plain text"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(TLabelPrint::RenamePara(r.text, r.from, r.to), r.expected) << r.what;
}

// The rename reaches text and barcode items, save items and expression ParaA. It does not reach
// picture paths, line items or ParaB.
TEST_F(Doc, RenameParaAll)
{
    doc.AddPara(std::make_unique<TLabelPara>("Q", "abc"));
    TTemplateItem *text = Item("TLabelText", "[#%P%#]-[#%P,1%#]");
    TTemplateItem *bar = Item("TLabelBar1D", "[#%P,1,1%#]");
    TTemplateItem *bar2 = Item("TLabelBar2D", "[#%PX%#]");
    TTemplateItem *pic = Item("TLabelPic", "[#%P%#].png");
    TTemplateItem *line = Item("TLabelLine", "[#%P%#]");
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("F", "C", "[#%P%#]"));
    TLabelExp *e = Exp("E", "[#%P%#]", "[#%P%#]");

    doc.RenameParaAll("P", "Q");
    EXPECT_EQ(text->Text(), "[#%Q%#]-[#%Q,1%#]");
    // The rename recomputes the value: Q is abc, and the part from position 1 is bc, giving
    // abc-bc.
    EXPECT_EQ(text->TextValue(), "abc-bc") << "the item's value is recomputed";
    EXPECT_EQ(bar->Text(), "[#%Q,1,1%#]");
    EXPECT_EQ(bar2->Text(), "[#%PX%#]");
    EXPECT_EQ(pic->PathPara, "[#%P%#].png") << "path templates keep the old name";
    EXPECT_EQ(line->Text(), "[#%P%#]");
    EXPECT_EQ(doc.SaveItems()[0]->Text, "[#%Q%#]");
    EXPECT_EQ(e->ParaA, "[#%Q%#]");
    EXPECT_EQ(e->ParaB, "[#%P%#]");
}

// One item failing to recompute does not stop the rename. Every template is renamed first, and the
// failure is thrown afterwards.
TEST_F(Doc, RenameParaAllRenamesEverythingBeforeReportingAFailure)
{
    TTemplateItem *bad = Item("TLabelText", "x");
    TTemplateItem *good = Item("TLabelText", "[#%P%#]");
    // the template is stored though its value cannot be resolved
    EXPECT_THROW(bad->SetText("[#%P%#][#(nofield)#]"), EDatabaseError);
    EXPECT_THROW(doc.RenameParaAll("P", "Q"), EDatabaseError);
    EXPECT_EQ(bad->Text(), "[#%Q%#][#(nofield)#]");
    EXPECT_EQ(good->Text(), "[#%Q%#]");
}

TEST_F(Doc, ExpressionDependencies)
{
    QStringList list;
    // The innermost name comes first: B, then the outer A, read with B's part taken out. "b"
    // repeats B regardless of case and is skipped.
    doc.GetSonExps("[#?A[#?B?#]?#] [#?b?#]", list);
    EXPECT_EQ(list, QStringList({"B", "A"}));

    list.clear();
    doc.GetSonExps("[#?  ?#] x?#] [#?C?#]", list);
    EXPECT_EQ(list, QStringList()) << "blank names, and a closing before the first opening stops the scan";

    // GetSonExpsFromExp reads ParaA, ParaB and ParaC of every expression named E, here two. "a"
    // repeats A and is dropped.
    Exp("E", "[#?A?#]", "[#?B?#][#?a?#]")->ParaC = "[#?C?#]";
    Exp("E", "[#?D?#]");
    list.clear();
    doc.GetSonExpsFromExp("E", list);
    EXPECT_EQ(list, QStringList({"A", "B", "C", "D"}));

    // SonExps is split at semicolons. Empty entries and case-insensitive repeats are skipped,
    // including the "y" already in the list, which stays first.
    doc.ExpItems()[0]->SonExps = "X;Y;;x";
    doc.ExpItems()[1]->SonExps = "Z";
    list = QStringList({"y"});
    doc.GetSonExpsFromSon({"E", "e", "None"}, list);
    EXPECT_EQ(list, QStringList({"y", "X", "Z"}));
}

TEST_F(Doc, SN200FieldAndGuid)
{
    // Only the exact name SN_200 matches, and the first such save item is returned.
    EXPECT_EQ(doc.GetSN200LabelSaveItem(), nullptr);
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("sn_200", "c", "t"));
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("SN_200", "c", "t"));
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("SN_200", "c2", "t"));
    EXPECT_EQ(doc.GetSN200LabelSaveItem(), doc.SaveItems()[1].get());

    // NextGUID makes a new upper-case GUID of 36 characters, with four dashes and the first after
    // eight characters.
    doc.NextGUID();
    const QString first = doc.LabelGuid();
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(first.count('-'), 4);
    EXPECT_EQ(first.indexOf('-'), 8);
    doc.NextGUID();
    EXPECT_NE(doc.LabelGuid(), first);
}
