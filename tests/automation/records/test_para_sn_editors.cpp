// The parameter and serial-number editors: the lists work on a copy rebuilt
// into the document on close; new rows, renames, moves, deletes of used
// entries and the posting checks of counters.
#include "automation/records/EditorTestKit.h"

#include "automation/records/UParaEdit.h"
#include "automation/records/UParaRename.h"
#include "automation/records/UParas.h"
#include "automation/records/USNEdit.h"
#include "automation/records/USNList.h"
#include "label/items/ULabelText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using edkit::Answers;
using edkit::Click;
using edkit::Find;

namespace {

// Adds a text item that the document takes ownership of and sets its template; the pointer is
// handed back so a test can read the text after a rename.
TLabelText *AddText(TLabelPrint &doc, const QString &text)
{
    auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    t->SetText(text);
    return t;
}

// The document's parameter names in stored order, used to check what closing a list writes back.
QStringList ParaNames(TLabelPrint &doc)
{
    QStringList names;
    for (const auto &p : doc.Paras())
        names << p->Name;
    return names;
}

// The rows of the parameter grid in display order as "IDX:NAME".
QStringList Shown(const TMemData &mem)
{
    QStringList rows;
    for (int row = 0; row < mem.RecordCount(); ++row) {
        // RecordOfRow maps a display row to its record, so the list follows the grid's order, not
        // the record order: after A and B swap numbers it reads "1:B", "2:A" while A is still
        // record 0.
        const int rec = mem.RecordOfRow(row);
        rows << QStringLiteral("%1:%2").arg(MemInt(mem.Value(rec, "IDX"))).arg(mem.Value(rec, "NAME").toString());
    }
    return rows;
}

} // namespace

// Adding on an empty list gives each row a default name and value and a number from its position,
// here 1, 2 and then 3 after a cancelled add.
TEST(ParaEditors, AddedParametersAreNumberedAndReachTheDocumentOnClose)
{
    TLabelPrint doc;
    // Refreshes counts the requests to redraw the main window, so a test can check that one close
    // asks once.
    edkit::FakeMainLink main(&doc);
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    // With no rows in the copy there is nothing to edit or delete, so both actions start disabled.
    EXPECT_FALSE(form.ActionEdit->isEnabled());
    EXPECT_FALSE(form.ActionDel->isEnabled());
    {
        // Each step answers the next modal dialog in turn and returns its result code; Shown lists
        // the class names of the dialogs met, here two row dialogs for two adds.
        Answers answers({[](QDialog &d) {
                             EXPECT_TRUE(Find<QLineEdit>(d, "txtName")->isEnabled());
                             return Click(d, "ButtonOK");
                         },
                         [](QDialog &d) { return Click(d, "ButtonOK"); }});
        form.ActionAdd->trigger();
        form.ActionAdd->trigger();
        EXPECT_EQ(answers.Shown(), (QStringList{"TFmParaEdit", "TFmParaEdit"}));
    }
    // The posted rows enable Edit.
    EXPECT_TRUE(form.ActionEdit->isEnabled());
    // a copy: nothing reaches the document before the dialog closes
    EXPECT_TRUE(doc.Paras().empty());
    {
        // a cancelled add leaves no row; adding accepts a name that exists
        Answers answers({[](QDialog &) { return int(QDialog::Rejected); },
                         [](QDialog &d) {
                             Find<QLineEdit>(d, "txtName")->setText(QStringLiteral("参数1"));
                             Find<QLineEdit>(d, "txtValue")->setText(QStringLiteral("x.y"));
                             return Click(d, "ButtonOK");
                         }});
        // The rejected dialog uses up the first step and posts nothing, so the second add makes
        // the third row and takes number 3, not 4.
        form.ActionAdd->trigger();
        form.ActionAdd->trigger();
    }
    // Exit rebuilds the document's list from the copy, marks the document modified and asks the
    // main window for one refresh.
    form.ActionExit->trigger();
    ASSERT_EQ(doc.Paras().size(), 3u);
    const auto &p = doc.Paras();
    EXPECT_EQ(p[0]->Name, QStringLiteral("参数1"));
    EXPECT_EQ(p[0]->Value, QStringLiteral("1234567890"));
    EXPECT_EQ(p[0]->Idx, 1);
    EXPECT_EQ(p[1]->Name, QStringLiteral("参数2"));
    EXPECT_EQ(p[1]->Value, QStringLiteral("1234567890"));
    EXPECT_EQ(p[1]->Idx, 2);
    EXPECT_EQ(p[2]->Name, QStringLiteral("参数1"));
    EXPECT_EQ(p[2]->Value, QStringLiteral("x.y"));
    EXPECT_EQ(p[2]->Idx, 3);
    EXPECT_TRUE(doc.IsModified);
    EXPECT_EQ(main.Refreshes, 1);
}

TEST(ParaEditors, EditChangesTheValueOnlyAndAnEmptyNameIsRefused)
{
    // Messages collects the texts of the message boxes shown while it lives; Take hands them over
    // and empties the list, while Seen reads them in place.
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P1", "V1", 1));
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    {
        Answers answers({[](QDialog &d) {
                             // On edit the name is fixed: only the value can change, and the
                             // dialog opens with the stored value.
                             EXPECT_FALSE(Find<QLineEdit>(d, "txtName")->isEnabled());
                             EXPECT_EQ(Find<QLineEdit>(d, "txtValue")->text(), QStringLiteral("V1"));
                             Find<QLineEdit>(d, "txtValue")->setText(QStringLiteral("V2"));
                             return Click(d, "ButtonOK");
                         },
                         [](QDialog &d) {
                             // An empty name on add is refused with one message, and the dialog
                             // leaves no row behind.
                             Find<QLineEdit>(d, "txtName")->clear();
                             return Click(d, "ButtonOK");
                         }});
        form.ActionEdit->trigger();
        form.ActionAdd->trigger();
    }
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("参数名称不能为空")});
    EXPECT_EQ(form.memPara->RecordCount(), 1);
    // Browse state means the refused insert was cancelled rather than left pending in the copy, so
    // the close writes only P1.
    EXPECT_EQ(form.memPara->State(), TMemData::dsBrowse);
    form.ActionExit->trigger();
    ASSERT_EQ(doc.Paras().size(), 1u);
    EXPECT_EQ(doc.Paras()[0]->Value, QStringLiteral("V2"));
}

TEST(ParaEditors, RenameRefusesInOrderAndRenamesEveryPlaceholderAtOnce)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P1", "V1", 1));
    doc.AddPara(std::make_unique<TLabelPara>("P2", "V2", 2));
    doc.AddPara(std::make_unique<TLabelPara>("Q.1", "V3", 3));
    // Three placeholder forms: plain P1, P1 with arguments after a comma, and P10, which merely
    // starts with P1 and must stay as it is.
    TLabelText *text = AddText(doc, QStringLiteral("[#%P1%#]-[#%P1,2%#]-[#%P10%#]"));
    // The save item and the expression argument hold P1 too, so a rename has to reach them as well
    // as the label text.
    doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>("FIELD_50_01", "c", "[#%P1%#]"));
    auto exp = std::make_unique<TLabelExp>();
    exp->Name = QStringLiteral("E");
    exp->ParaA = QStringLiteral("x[#%P1%#]");
    doc.ExpItems().push_back(std::move(exp));
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    // The list opens on its first record, so each rename below acts on P1.
    ASSERT_EQ(form.memPara->Value(form.memPara->RecNo(), "NAME").toString(), QStringLiteral("P1"));

    struct Case {
        QString typed;
        QString message;
    };
    // The typed name is trimmed before any check, so " P1 " counts as the old name and blanks
    // count as empty. Each case expects exactly one message, which also shows which check came
    // first.
    const Case refused[] = {
        {QStringLiteral("  \t"), TFmParaRename::sMsgNameEmpty},
        {QStringLiteral("P1"), TFmParaRename::sMsgNameSame},
        {QStringLiteral(" P1 "), TFmParaRename::sMsgNameSame},
        {QStringLiteral("P2"), TFmParaRename::sMsgNameExists},
        {QStringLiteral("a.b"), TFmParaRename::sMsgNameIllegal},
        {QStringLiteral("a<b"), TFmParaRename::sMsgNameIllegal},
        {QStringLiteral(""), TFmParaRename::sMsgNameEmpty},
        // an existing name is refused before its characters are looked at
        {QStringLiteral("Q.1"), TFmParaRename::sMsgNameExists},
    };
    for (const Case &c : refused) {
        // Each dialog opens on the current name and is confirmed through its OK action rather than
        // a button.
        Answers answers({[&](QDialog &d) {
            auto *edit = Find<QLineEdit>(d, "txtNewName");
            EXPECT_EQ(edit->text(), QStringLiteral("P1"));
            edit->setText(c.typed);
            return edkit::Trigger(d, "ActionOK");
        }});
        form.ActionRename->trigger();
        // The typed text goes into the failure output so that a failing case can be told apart.
        EXPECT_EQ(messages.Take(), QStringList{c.message}) << c.typed.toStdString();
    }
    // No refused rename touched any placeholder.
    EXPECT_EQ(text->Text(), QStringLiteral("[#%P1%#]-[#%P1,2%#]-[#%P10%#]"));

    // a name differing only in case is accepted; every placeholder of the
    // old name is rewritten before the list closes
    {
        Answers answers({[](QDialog &d) {
            // " p1\n" is trimmed to "p1"; it differs from "P1" only in case and is not refused as
            // the same name.
            Find<QLineEdit>(d, "txtNewName")->setText(QStringLiteral(" p1\n"));
            return edkit::Trigger(d, "ActionOK");
        }});
        form.ActionRename->trigger();
    }
    EXPECT_TRUE(messages.Take().isEmpty());
    // Both P1 forms take the new name, while P10 keeps its text.
    EXPECT_EQ(text->Text(), QStringLiteral("[#%p1%#]-[#%p1,2%#]-[#%P10%#]"));
    EXPECT_EQ(doc.SaveItems()[0]->Text, QStringLiteral("[#%p1%#]"));
    EXPECT_EQ(doc.ExpItems()[0]->ParaA, QStringLiteral("x[#%p1%#]"));
    // The grid row is renamed in place and stays current.
    EXPECT_EQ(form.memPara->Value(form.memPara->RecNo(), "NAME").toString(), QStringLiteral("p1"));
    form.ActionExit->trigger();
    // The renamed parameter keeps its position in the list written back.
    EXPECT_EQ(ParaNames(doc), (QStringList{"p1", "P2", "Q.1"}));
}

TEST(ParaEditors, RenameCountsTheListAsItStandsInTheDialog)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("A", "1", 1));
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    // Renames the current row by typing the new name and confirming through the OK action.
    auto rename = [&](const QString &to) {
        Answers answers({[&](QDialog &d) {
            Find<QLineEdit>(d, "txtNewName")->setText(to);
            return edkit::Trigger(d, "ActionOK");
        }});
        form.ActionRename->trigger();
    };
    // a row added in this session holds its name: renaming onto it would
    // leave two parameters of one name
    {
        // The new row takes the default name 参数2, since the list already has one parameter, and it
        // exists only in the copy.
        Answers answers({[](QDialog &d) { return Click(d, "ButtonOK"); }});
        form.ActionAdd->trigger();
    }
    // Locate returns the record holding the name, and SetRecNo makes it current.
    form.memPara->SetRecNo(form.memPara->Locate("NAME", "A"));
    rename(QStringLiteral("参数2"));
    EXPECT_EQ(messages.Take(), QStringList{TFmParaRename::sMsgNameExists});
    // a name renamed away is free again: a mistaken rename can be undone
    rename(QStringLiteral("B"));
    rename(QStringLiteral("A"));
    EXPECT_TRUE(messages.Take().isEmpty());
    form.ActionExit->trigger();
    // A keeps its place before the added row.
    EXPECT_EQ(ParaNames(doc), (QStringList{"A", "参数2"}));
}

TEST(ParaEditors, RenameKeepsRowAndPlaceholdersTogetherWhenAnItemCannotResolve)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddPara(std::make_unique<TLabelPara>("P", "v", 1));
    TLabelText *text = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    // a data field the label has no table for: the template is kept, its value fails
    EXPECT_THROW(text->SetText(QStringLiteral("[#%P%#][#(nofield)#]")), Exception);
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    {
        Answers answers({[](QDialog &d) {
            Find<QLineEdit>(d, "txtNewName")->setText(QStringLiteral("Q"));
            return edkit::Trigger(d, "ActionOK");
        }});
        // Renaming to Q has to rewrite a text whose field placeholder still fails to resolve.
        form.ActionRename->trigger();
    }
    // the failure is shown, and the parameter follows its placeholders
    EXPECT_EQ(messages.Take().size(), 1);
    // The parameter placeholder is renamed, and the failing field placeholder is kept as it was.
    EXPECT_EQ(text->Text(), QStringLiteral("[#%Q%#][#(nofield)#]"));
    form.ActionExit->trigger();
    // The document's parameter is renamed too, so it still matches its placeholders.
    EXPECT_EQ(ParaNames(doc), QStringList{"Q"});
}

TEST(ParaEditors, MovesSwapNumbersWithTheNeighbour)
{
    TLabelPrint doc;
    // Numbers 1, 2 and 3 in insertion order.
    for (const char *name : {"A", "B", "C"})
        doc.AddPara(std::make_unique<TLabelPara>(name, "v", int(doc.Paras().size()) + 1));
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    // the first row moved up takes the number 0 and keeps its place
    form.ActionUp->trigger();
    EXPECT_EQ(Shown(*form.memPara), (QStringList{"0:A", "2:B", "3:C"}));
    // Moving down from 0 finds no row numbered 1, so only A changes, back to 1.
    form.ActionDown->trigger();
    EXPECT_EQ(Shown(*form.memPara), (QStringList{"1:A", "2:B", "3:C"}));
    // Moving down from 1 meets B at 2: the two swap numbers, and B now shows first.
    form.ActionDown->trigger();
    EXPECT_EQ(Shown(*form.memPara), (QStringList{"1:B", "2:A", "3:C"}));
    // The current record is still A after the swap.
    EXPECT_EQ(form.memPara->Value(form.memPara->RecNo(), "NAME").toString(), QStringLiteral("A"));
    // the grid's current row follows the moved row
    EXPECT_EQ(form.grid->currentIndex().row(), 1);
    form.ActionExit->trigger();
    // written back in record order with the new numbers
    ASSERT_EQ(ParaNames(doc), (QStringList{"A", "B", "C"}));
    // Records keep their order A, B, C; only the numbers were swapped, so A is now 2 and B is 1.
    EXPECT_EQ(doc.Paras()[0]->Idx, 2);
    EXPECT_EQ(doc.Paras()[1]->Idx, 1);
}

// 120 rows numbered 1 to 120; moves across and beyond 99 behave as they do on smaller numbers.
TEST(ParaEditors, MovesWorkInAListOfMoreThan99Rows)
{
    TLabelPrint doc;
    for (int i = 1; i <= 120; ++i)
        doc.AddPara(std::make_unique<TLabelPara>(QStringLiteral("P%1").arg(i), "v", i));
    TFmParas form;
    form.SetList(&doc, &doc.Paras());
    // Makes the row holding the given name current.
    auto at = [&](const char *name) { form.memPara->SetRecNo(form.memPara->Locate("NAME", QString::fromLatin1(name))); };
    at("P100");
    form.ActionUp->trigger(); // 100 <-> 99
    at("P98");
    form.ActionDown->trigger(); // 98 <-> 99 (now P100)
    at("P120");
    form.ActionDown->trigger(); // no 121: only its number changes
    form.ActionExit->trigger();
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected << QStringLiteral("P%1:%2").arg(i).arg(i == 100 ? 98 : i == 98 ? 99 : i == 99 ? 100 : i == 120 ? 121 : i);
    QStringList got;
    for (const auto &p : doc.Paras())
        got << QStringLiteral("%1:%2").arg(p->Name).arg(p->Idx);
    EXPECT_EQ(got, expected);
}

TEST(ParaEditors, UsedParametersAndCountersAreNotDeleted)
{
    edkit::Messages messages;
    TLabelPrint doc;
    // Used appears in its plain form, SN1 as a counter placeholder, and Part only with arguments.
    AddText(doc, QStringLiteral("[#%Used%#] [#&SN1&#] [#%Part,1,2%#]"));
    doc.AddPara(std::make_unique<TLabelPara>("Used", "1", 1));
    doc.AddPara(std::make_unique<TLabelPara>("Free", "2", 2));
    doc.AddPara(std::make_unique<TLabelPara>("Part", "3", 3));
    doc.AddSN(std::make_unique<TLabelSN>("SN1"));
    doc.AddSN(std::make_unique<TLabelSN>("SN2"));

    TFmParas paras;
    paras.SetList(&doc, &doc.Paras());
    // The list opens on Used, its first row, so this delete is refused.
    paras.ActionDel->trigger();
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("参数已被使用,不能删除")});
    paras.memPara->SetRecNo(paras.memPara->Locate("NAME", "Free"));
    // Free appears nowhere, so it is deleted without a message.
    paras.ActionDel->trigger();
    // only the plain form counts as a use
    paras.memPara->SetRecNo(paras.memPara->Locate("NAME", "Part"));
    paras.ActionDel->trigger();
    EXPECT_TRUE(messages.Take().isEmpty());
    paras.ActionExit->trigger();
    // Only the refused Used is written back.
    EXPECT_EQ(ParaNames(doc), QStringList{"Used"});

    TFmSNList sns;
    sns.SetList(&doc.SNs(), &doc);
    // The counter list opens on SN1, which the text uses.
    sns.ActionDel->trigger();
    EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("该序号已被使用,无法删除")});
    // Record 1 is SN2, used nowhere, so it is deleted.
    sns.memSN->SetRecNo(1);
    sns.ActionDel->trigger();
    EXPECT_TRUE(messages.Take().isEmpty());
    EXPECT_EQ(sns.memSN->RecordCount(), 1);
    sns.ActionDel->trigger(); // SN1 again: refused
    EXPECT_EQ(messages.Take().size(), 1);
    sns.ActionClose->trigger();
    // Close writes back only SN1.
    ASSERT_EQ(doc.SNs().size(), 1u);
    EXPECT_EQ(doc.SNs()[0]->Name, QStringLiteral("SN1"));
}

// A new counter opens with default fields, stays in the copy until Close, and the rebuild keeps
// the fields of the existing counter.
TEST(SNEditors, NewCountersTakeTheDefaultsAndCloseRebuildsTheList)
{
    TLabelPrint doc;
    auto old = std::make_unique<TLabelSN>("Old");
    // Style 1 is set without setting CharsUsed; after the close the counter holds the sixteen
    // characters 0-9 and A-F.
    old->Style = 1;
    old->ValueCur = QStringLiteral("A");
    old->ValueLast = QStringLiteral("FFFF");
    old->Prefix = QString(600, QChar('p')); // longer than the grid column: kept whole
    doc.AddSN(std::move(old));
    edkit::FakeMainLink main(&doc);
    TFmSNList form;
    form.SetList(&doc.SNs(), &doc);
    {
        Answers answers({[](QDialog &d) {
            // The new counter is named after the count plus one, since one counter exists, and
            // opens with length 5 and last value 99999.
            EXPECT_EQ(Find<QLineEdit>(d, "txtName")->text(), QStringLiteral("序号2"));
            EXPECT_EQ(Find<QLineEdit>(d, "txtSNLen")->text(), QStringLiteral("5"));
            EXPECT_EQ(Find<QLineEdit>(d, "txtValueLast")->text(), QStringLiteral("99999"));
            EXPECT_EQ(Find<QComboBox>(d, "cbStyle")->currentText(), QStringLiteral("10进制(0-9)"));
            EXPECT_EQ(Find<QComboBox>(d, "cbActionEnd")->currentText(), QStringLiteral("停止打印"));
            // The alphabet field is disabled for the style the dialog opens with.
            EXPECT_FALSE(Find<QLineEdit>(d, "txtCharUsed")->isEnabled());
            Find<QLineEdit>(d, "txtPrefix")->setText(QStringLiteral("NO-"));
            // End-action index 1 is what is stored as ActionEnd 1.
            Find<QComboBox>(d, "cbActionEnd")->setCurrentIndex(1);
            Find<QCheckBox>(d, "chkLastJump4")->setChecked(true);
            return Click(d, "btOK");
        }});
        form.ActionAdd->trigger();
    }
    // The add is held in the copy; the document still has one counter until Close.
    EXPECT_EQ(doc.SNs().size(), 1u);
    form.ActionClose->trigger();
    ASSERT_EQ(doc.SNs().size(), 2u);
    const TLabelSN &a = *doc.SNs()[0];
    EXPECT_EQ(a.Name, QStringLiteral("Old"));
    EXPECT_EQ(a.ValueCur, QStringLiteral("A"));
    EXPECT_EQ(a.Prefix.size(), 600);
    // Style 1 gives Old the sixteen characters on rebuild, even though the test never set them.
    EXPECT_EQ(a.CharsUsed, QStringLiteral("0123456789ABCDEF"));
    const TLabelSN &b = *doc.SNs()[1];
    EXPECT_EQ(b.Name, QStringLiteral("序号2"));
    EXPECT_EQ(b.Prefix, QStringLiteral("NO-"));
    EXPECT_EQ(b.SNLen, 5);
    // First value, step and current value all default to 1.
    EXPECT_EQ(b.ValueFirst, QStringLiteral("1"));
    EXPECT_EQ(b.ValueStep, 1);
    EXPECT_EQ(b.ValueLast, QStringLiteral("99999"));
    EXPECT_EQ(b.ValueCur, QStringLiteral("1"));
    EXPECT_EQ(b.ActionEnd, 1);
    EXPECT_TRUE(b.LastJump4);
    EXPECT_EQ(b.Style, 0);
    // Style 0 stores the ten digits as its alphabet.
    EXPECT_EQ(b.CharsUsed, QStringLiteral("0123456789"));
    EXPECT_EQ(main.Refreshes, 1);
}

TEST(SNEditors, PostingChecksInTheirOrder)
{
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, QString>> fields; // edit name -> text; "cbStyle" an index
        QString message;                                       // empty: posted
        std::vector<std::pair<const char *, QString>> stored;  // grid field -> text
    };
    // Each case starts from a new counter's defaults (length 5, first 1, step 1, last 99999) and
    // changes only the fields listed; a refusal names the first check that fails. For example,
    // length 1 with first 10 fails on the first value's length even though last 99999 is too long
    // as well, so the first value is checked before the last.
    const Case cases[] = {
        {"empty current takes the first", {{"txtValueCur", ""}}, {}, {{"ValueCur", "1"}}},
        {"hexadecimal lower-case a", {{"cbStyle", "1"}, {"txtValueFirst", "a"}}, "起始值存在不合法字符", {}},
        {"hexadecimal upper case", {{"cbStyle", "1"}, {"txtValueFirst", "A"}, {"txtValueCur", "B"}, {"txtValueLast", "FF"}}, {},
         {{"ValueFirst", "A"}}},
        {"down from 100 to 1", {{"txtValueStep", "-1"}, {"txtValueFirst", "100"}, {"txtValueLast", "1"}, {"txtValueCur", "100"}}, {},
         {{"ValueStep", "-1"}}},
        {"down from 1 to 100", {{"txtValueStep", "-1"}, {"txtValueFirst", "1"}, {"txtValueLast", "100"}},
         "当每次增加值小于0时, 起始值不能小于结束值", {}},
        {"length 3, last 99999", {{"txtSNLen", "3"}}, "结束值长度不能大于序列号长度", {}},
        {"length 1, first 10", {{"txtSNLen", "1"}, {"txtValueFirst", "10"}, {"txtValueCur", "10"}}, "起始值长度不能大于序列号长度", {}},
        {"custom CBA", {{"cbStyle", "4"}, {"txtCharUsed", "CBA"}, {"txtValueFirst", "A"}, {"txtValueLast", "CC"}, {"txtValueCur", "B"}}, {},
         {{"CharUsed", "ABC"}}},
        {"custom AAB", {{"cbStyle", "4"}, {"txtCharUsed", "AAB"}, {"txtValueFirst", "A"}, {"txtValueLast", "BB"}, {"txtValueCur", "A"}}, {},
         {{"CharUsed", "AB"}}},
        {"custom AA cannot count", {{"cbStyle", "4"}, {"txtCharUsed", "AA"}, {"txtValueFirst", "A"}}, "字符序列字符数量不能小于2", {}},
        {"custom empty", {{"cbStyle", "4"}, {"txtCharUsed", ""}}, "字符序列不能为空", {}},
        {"custom one character", {{"cbStyle", "4"}, {"txtCharUsed", "A"}}, "字符序列字符数量不能小于2", {}},
        {"empty length", {{"txtSNLen", ""}}, "长度不能为空", {}},
        {"empty name", {{"txtName", ""}}, "名称不能为空", {}},
        {"empty step", {{"txtValueStep", ""}}, "增量不能为空", {}},
        {"step 0", {{"txtValueStep", "0"}}, "每次增加值不能为0", {}},
        {"step -", {{"txtValueStep", "-"}}, "每次增加值不能为0", {}},
        {"last with a letter", {{"txtValueLast", "9A"}}, "结束值存在不合法字符", {}},
        {"current past the last", {{"txtValueCur", "100000"}}, "当每次增加值大于0时, 当前值不能大于结束值", {}},
        {"first past the last", {{"txtValueFirst", "7"}, {"txtValueLast", "5"}}, "当每次增加值大于0时, 起始值不能大于结束值", {}},
        {"current before the first", {{"txtValueFirst", "7"}, {"txtValueCur", "5"}}, "当每次增加值大于0时, 起始值不能大于当前值", {}},
        {"down, current below the last", {{"txtValueStep", "-2"}, {"txtValueFirst", "9"}, {"txtValueLast", "5"}, {"txtValueCur", "3"}},
         "当每次增加值小于0时, 当前值不能小于结束值", {}},
        {"down, current above the first", {{"txtValueStep", "-2"}, {"txtValueFirst", "7"}, {"txtValueLast", "5"}, {"txtValueCur", "8"}},
         "当每次增加值小于0时, 起始值不能小于当前值", {}},
        {"current longer than the length", {{"txtSNLen", "2"}, {"txtValueLast", "99"}, {"txtValueCur", "010"}}, "当前值长度不能大于序列号长度", {}},
        // a custom alphabet counts in character-code order ("B" before "a"),
        // whatever the locale's collation says
        {"custom alphabet in code order", {{"cbStyle", "4"}, {"txtCharUsed", "aB"}, {"txtValueFirst", "B"}, {"txtValueLast", "aa"}, {"txtValueCur", "a"}}, {},
         {{"CharUsed", "Ba"}}},
        // digits compare by value whatever their count
        {"leading zeros", {{"txtValueFirst", "0009"}, {"txtValueCur", "10"}}, {}, {{"ValueFirst", "0009"}}},
    };
    // Each case gets its own document, list and message log, so no case sees another's rows.
    for (const Case &c : cases) {
        edkit::Messages messages;
        TLabelPrint doc;
        TFmSNList form;
        form.SetList(&doc.SNs(), &doc);
        Answers answers({[&](QDialog &d) {
            for (const auto &[name, text] : c.fields) {
                // cbStyle is set by combo index; every other name is a line edit set by its text.
                if (QByteArray(name) == "cbStyle")
                    Find<QComboBox>(d, name)->setCurrentIndex(text.toInt());
                else
                    Find<QLineEdit>(d, name)->setText(text);
            }
            return Click(d, "btOK");
        }});
        form.ActionAdd->trigger();
        // SCOPED_TRACE labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        // An empty message means the row must post: no message, one row, and the stored fields as
        // listed. For example, "CBA" is stored sorted as "ABC", and "AAB" is stored as "AB" with
        // its repeat dropped.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.Seen.isEmpty()) << messages.Seen.join('|').toStdString();
            ASSERT_EQ(form.memSN->RecordCount(), 1);
            for (const auto &[field, text] : c.stored)
                EXPECT_EQ(form.memSN->Value(0, field).toString(), text) << field;
        } else {
            EXPECT_EQ(messages.Seen, QStringList{c.message});
            // A refused row leaves the list empty.
            EXPECT_EQ(form.memSN->RecordCount(), 0);
        }
        // Either way, no insert is left open.
        EXPECT_EQ(form.memSN->State(), TMemData::dsBrowse);
    }
}

TEST(SNEditors, ARefusedRowStaysInTheDialogUntilMended)
{
    edkit::Messages messages;
    TLabelPrint doc;
    doc.AddSN(std::make_unique<TLabelSN>("S"));
    TFmSNList form;
    form.SetList(&doc.SNs(), &doc);
    Answers answers({[&](QDialog &d) {
        // An existing counter keeps its name on edit.
        EXPECT_FALSE(Find<QLineEdit>(d, "txtName")->isEnabled());
        Find<QLineEdit>(d, "txtValueCur")->setText(QStringLiteral("5000"));
        // The refused OK does not close the dialog, so the same step can mend the value and press
        // OK again.
        EXPECT_NE(Click(d, "btOK"), QDialog::Accepted);
        EXPECT_EQ(messages.Take(), QStringList{QStringLiteral("当每次增加值大于0时, 当前值不能大于结束值")});
        // With the last value at 9999, current 5000 no longer exceeds it, and the row posts.
        Find<QLineEdit>(d, "txtValueLast")->setText(QStringLiteral("9999"));
        return Click(d, "btOK");
    }});
    form.ActionEdit->trigger();
    // The mended OK shows no message.
    EXPECT_TRUE(messages.Seen.isEmpty());
    form.ActionClose->trigger();
    // Both edited values reach the document on Close.
    EXPECT_EQ(doc.SNs()[0]->ValueCur, QStringLiteral("5000"));
    EXPECT_EQ(doc.SNs()[0]->ValueLast, QStringLiteral("9999"));
}
