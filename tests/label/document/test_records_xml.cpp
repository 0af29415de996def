// The records' elements in a label file: names, order, round trips and the
// defaults of missing and malformed values.

#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelRecords.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Lists the names of element children only, so comments and text between elements do not count.
QStringList ChildNames(const pugi::xml_node &node)
{
    QStringList names;
    for (const pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element)
            names << QString::fromUtf8(c.name());
    return names;
}

// Parses bytes into doc and returns its root element, failing the current test when the text does
// not parse.
pugi::xml_node ParseRoot(pugi::xml_document &doc, const QByteArray &bytes)
{
    EXPECT_TRUE(ParseXml(doc, bytes));
    return doc.document_element();
}

// saveFilled writes a record filled with test values, and elements is the order in which the child
// elements must appear.
struct RecordCase {
    const char *cls;
    std::function<void(pugi::xml_node)> saveFilled;
    // loads a fresh record from the first node and saves it to the second
    std::function<void(const pugi::xml_node &, pugi::xml_node)> reload;
    QStringList elements;
};

// Wraps one record type. The fill function sets the fields, and both closures make a fresh R, so
// no state passes between saving and loading.
template <class R> RecordCase Record(const char *cls, std::function<void(R &)> fill, QStringList elements)
{
    return {cls,
            [fill](pugi::xml_node n) {
                R r;
                fill(r);
                r.Save2Node(n);
            },
            [](const pugi::xml_node &in, pugi::xml_node out) {
                R r;
                r.Load4Node(in);
                r.Save2Node(out);
            },
            std::move(elements)};
}

// Texts that must survive the file: line breaks, markup characters, blanks, CJK.
const QString kAwkward = QStringLiteral("a\r\nb <&> \"q\" 中文");

// Twelve record types, each filled with values, awkward text included, that the file must carry
// back unchanged.
std::vector<RecordCase> AllRecords()
{
    return {
        Record<TLabelPara>("TLabelPara", [](TLabelPara &r) { r = TLabelPara("P1", kAwkward, 7); },
                           {"Name", "Value", "Idx"}),
        Record<TLabelSN>("TLabelSN",
                         [](TLabelSN &r) {
                             r.Name = "SN1";
                             r.Prefix = "PRE-";
                             r.Suffix = " ";
                             r.SNLen = 8;
                             r.ValueFirst = "A0";
                             r.ValueStep = -3;
                             r.ValueLast = "FF";
                             r.ValueCur = "C4";
                             r.ActionEnd = 1;
                             r.LastJump4 = true;
                             r.Style = 4;
                             r.CharsUsed = "0123456789ABCDEF";
                         },
                         {"Name", "Prefix", "Suffix", "SNLen", "ValueFirst", "ValueStep", "ValueLast", "ValueCur",
                          "ActionEnd", "LastJump4", "Style", "CharsUsed"}),
        Record<TLabelScanSet>("TLabelScanSet",
                              [](TLabelScanSet &r) {
                                  r.ParaName = "Code";
                                  r.EnableCom = 1;
                                  r.ComPort = 23;
                                  r.ComBaud = 4;
                                  r.RepeatCnt = 3;
                                  r.Prefix = "<";
                                  r.Suffix = ">";
                                  r.IsSave = 1;
                                  r.FileName = "/tmp/scan log.txt";
                                  r.Len = 13;
                                  r.BatchCnt = 5;
                              },
                              {"ParaName", "EnableCom", "ComPort", "ComBaud", "RepeatCnt", "Prefix", "Suffix",
                               "IsSave", "FileName", "Len", "BatchCnt"}),
        Record<TLabelSearchSet>("TLabelSearchSet",
                                [](TLabelSearchSet &r) {
                                    r.TableIndex = 1;
                                    r.FieldName = "编号";
                                    r.EnableCom = 1;
                                    r.ComPort = 2;
                                    r.ComBaud = 3;
                                    r.RepeatCnt = 0;
                                },
                                {"TableIndex", "FieldName", "EnableCom", "ComPort", "ComBaud", "RepeatCnt"}),
        Record<TLabelSql>("TLabelSql",
                          [](TLabelSql &r) {
                              r.DriverID = 2;
                              r.Server = "db.local";
                              r.Database = "Stock";
                              r.UserName = "reader";
                              r.Password = "s3cret";
                              r.BeginPos = 1;
                              r.RecStep = 0;
                              r.EnableWrite = 1;
                              r.SqlRead = {"select *", "", "from t where a < 3"};
                              r.SqlWrite = {"update t set printed = 1"};
                          },
                          {"DriverID", "Server", "Database", "UserName", "Password", "BeginPos", "RecStep",
                           "EnableWrite", "SqlRead", "SqlWrite"}),
        Record<TLabelTxtData>("TLabelTxtData",
                              [](TLabelTxtData &r) {
                                  r.FileName = "rows.csv";
                                  r.Delimeter = 3;
                                  r.BeginPos = 1;
                                  r.RecStep = 0;
                                  r.CurPos = 42;
                              },
                              {"FileName", "Delimeter", "BeginPos", "RecStep", "CurPos"}),
        Record<TLabelBatchGenNoRepeat>(
            "TLabelBatchGenNoRepeat",
            [](TLabelBatchGenNoRepeat &r) {
                r.FieldIndex = 2;
                r.Prefix1 = "a", r.Prefix2 = "b", r.Prefix3 = "c";
                r.Suffix1 = "d", r.Suffix2 = "e", r.Suffix3 = "f";
                r.IsDate1 = 1, r.IsDate2 = 1;
                r.DateFmt1 = 3, r.DateFmt2 = 4;
                r.SNLen = 9;
                r.ValueFirst = "100";
                r.ValueStep = 7;
                r.Count = 5000;
                r.Style = 2;
                r.CharsUsed = "XYZ";
            },
            {"FieldIndex", "Prefix1", "Prefix2", "Prefix3", "Suffix1", "Suffix2", "Suffix3", "IsDate1", "IsDate2",
             "DateFmt1", "DateFmt2", "SNLen", "ValueFirst", "ValueStep", "Count", "Style", "CharsUsed"}),
        Record<TLabelSaveItem>("TLabelSaveItem",
                               [](TLabelSaveItem &r) {
                                   r = TLabelSaveItem("SN_200", "序号", "[#&SN1&#]");
                                   // Value is set but is not among the written elements, so the
                                   // round trip shows that it is not stored.
                                   r.Value = "not stored";
                               },
                               {"FieldName", "Caption", "Text"}),
        Record<TLabelExp>("TLabelExp",
                          [](TLabelExp &r) {
                              r.Name = "E1";
                              r.CacuAction = "CheckSum_Mod10";
                              r.ParaA = "[#%P%#]", r.ParaB = "b", r.ParaC = "c";
                              r.ParaA_Value = "12", r.ParaB_Value = "bv", r.ParaC_Value = kAwkward;
                              r.Value = "7";
                              r.SonExps = "E2;E3";
                          },
                          {"Name", "CacuAction", "ParaA", "ParaB", "ParaC", "ParaA_Value", "ParaB_Value",
                           "ParaC_Value", "Value", "SonExps"}),
        Record<TLabelCheck>("TLabelCheck",
                            [](TLabelCheck &r) {
                                r.Name = "C1";
                                r.CheckAction = "Check_Length";
                                r.ParaA = "[#%P%#]";
                                r.MinV = "1";
                                r.MaxV = "20";
                                r.ParaA_Value = "abc";
                            },
                            {"Name", "CheckAction", "ParaA", "MinV", "MaxV", "ParaA_Value"}),
        Record<TLabelScanStrategyItem>("TLabelScanStrategyItem",
                                       [](TLabelScanStrategyItem &r) { r = TLabelScanStrategyItem(2, 6, "Lot"); },
                                       {"Idx", "Len", "ParaName"}),
        Record<TLabelScanStrategy>("TLabelScanStrategy",
                                   [](TLabelScanStrategy &r) {
                                       r.Enable = true;
                                       r.DivideCnt = 2;
                                       r.DivideStyle = 1;
                                       r.DivideSeparator = 2;
                                       // Two items, so the container holds several children.
                                       r.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(0, 4, "A"));
                                       r.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(1, 8, "B"));
                                   },
                                   {"Enable", "DivideCnt", "DivideStyle", "DivideSeparator", "StrategyItems"}),
    };
}

} // namespace

TEST(Records, EveryRecordWritesItsElementsInOrderAndReadsThemBack)
{
    const auto records = AllRecords();
    // Pins the number of record types at twelve.
    ASSERT_EQ(records.size(), 12u);
    for (const RecordCase &rc : records) {
        SCOPED_TRACE(rc.cls);
        pugi::xml_document first;
        rc.saveFilled(NewXmlDocument(first, rc.cls));
        // The bytes of the first save are the reference for the checks below.
        const QByteArray bytes = XmlToBytes(first);
        EXPECT_EQ(ChildNames(first.document_element()), rc.elements);

        // saving again onto the same node adds nothing
        rc.saveFilled(first.document_element());
        // Equal bytes show that Save2Node replaces the element values instead of appending a
        // second set.
        EXPECT_EQ(XmlToBytes(first), bytes);

        pugi::xml_document read, second;
        rc.reload(ParseRoot(read, bytes), NewXmlDocument(second, rc.cls));
        // Loading into a fresh record and saving again gives the same bytes, so every written
        // field is also read.
        EXPECT_EQ(XmlToBytes(second), bytes);

        // a record that read nothing would have written its defaults instead
        pugi::xml_document empty, defaults;
        rc.reload(NewXmlDocument(empty, rc.cls), NewXmlDocument(defaults, rc.cls));
        // Different bytes show that the fill values are not all defaults, so the round trip above
        // cannot pass through a record that reads nothing.
        EXPECT_NE(XmlToBytes(defaults), bytes);
    }
}

TEST(Records, ListsAreContainersOfItems)
{
    TLabelSql sql;
    sql.SqlRead = {"one", "two"};
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, "LabelSql");
    sql.Save2Node(root);
    // Each string of a list is its own Item element inside a container named after the list.
    EXPECT_EQ(ChildNames(root.child("SqlRead")), QStringList({"Item", "Item"}));
    EXPECT_EQ(ChildNames(root.child("SqlWrite")), QStringList());

    // loading empties the lists first; a missing container leaves them empty
    TLabelSql other;
    other.SqlWrite = {"stale"};
    // FailTime and RecNo are set so the load can show which of them it resets.
    other.FailTime = 3;
    other.RecNo = 9;
    other.Load4Node(root);
    EXPECT_EQ(other.SqlRead, QStringList({"one", "two"}));
    EXPECT_TRUE(other.SqlWrite.isEmpty());
    // The load resets FailTime to 0 although no element carries it.
    EXPECT_EQ(other.FailTime, 0);
    EXPECT_EQ(other.RecNo, 9); // not stored, so not read
    root.remove_child("SqlRead");
    other.Load4Node(root);
    // With the container gone, the list is emptied rather than kept.
    EXPECT_TRUE(other.SqlRead.isEmpty());

    TLabelScanStrategy strategy;
    strategy.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(0, 4, "A"));
    pugi::xml_document sdoc;
    pugi::xml_node sroot = NewXmlDocument(sdoc, "ScanStrategy");
    strategy.Save2Node(sroot);
    // Strategy items are written as elements named after their class.
    EXPECT_EQ(ChildNames(sroot.child("StrategyItems")), QStringList({"TLabelScanStrategyItem"}));

    // every element of the container is an item, whatever its name
    pugi::xml_node items = sroot.child("StrategyItems");
    // The comment node in the container is skipped; only element children become items.
    items.append_child(pugi::node_comment).set_value("note");
    pugi::xml_node odd = items.append_child("Other");
    odd.append_child("Len").text().set("9");
    odd.append_child("ParaName").text().set("B");
    TLabelScanStrategy loaded;
    // A stale item that the load must drop before reading.
    loaded.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(5, 5, "stale"));
    loaded.Load4Node(sroot);
    ASSERT_EQ(loaded.StrategyItems.size(), 2u);
    EXPECT_EQ(loaded.StrategyItems[0]->ParaName, "A");
    EXPECT_EQ(loaded.StrategyItems[0]->Len, 4);
    EXPECT_EQ(loaded.StrategyItems[1]->ParaName, "B");
    EXPECT_EQ(loaded.StrategyItems[1]->Len, 9);
    // The element without Idx reads the default 0.
    EXPECT_EQ(loaded.StrategyItems[1]->Idx, 0);
    sroot.remove_child("StrategyItems");
    loaded.Load4Node(sroot);
    // A missing container empties the items too.
    EXPECT_TRUE(loaded.StrategyItems.empty());
}

namespace {

// One integer field: its element name, a loader that returns the field after a load, and the
// values expected when the element is missing and when its text is malformed.
struct IntDefault {
    const char *element;
    std::function<int(const pugi::xml_node &)> load;
    int missing;
    int bad;
};

// Loads a record whose field holds a sentinel first, so a default that is
// merely left in place does not pass.
template <class R> std::function<int(const pugi::xml_node &)> IntField(int R::*field)
{
    return [field](const pugi::xml_node &n) {
        R r;
        // None of the expected defaults is 7777, so a loader that skips the field shows up.
        r.*field = 7777;
        r.Load4Node(n);
        return r.*field;
    };
}

} // namespace

TEST(Records, IntegerDefaultsForMissingAndMalformedElements)
{
    // For most fields a malformed value falls back to the same default as a missing one. RecStep
    // is the exception: it reads 1 when missing but 0 when malformed.
    const IntDefault cases[] = {
        {"Idx", IntField(&TLabelPara::Idx), 0, 0},
        {"SNLen", IntField(&TLabelSN::SNLen), 5, 5},
        {"ValueStep", IntField(&TLabelSN::ValueStep), 1, 1},
        {"ActionEnd", IntField(&TLabelSN::ActionEnd), 0, 0},
        {"Style", IntField(&TLabelSN::Style), 0, 0},
        {"EnableCom", IntField(&TLabelScanSet::EnableCom), 0, 0},
        {"ComPort", IntField(&TLabelScanSet::ComPort), 0, 0},
        {"ComBaud", IntField(&TLabelScanSet::ComBaud), 0, 0},
        {"RepeatCnt", IntField(&TLabelScanSet::RepeatCnt), 1, 1},
        {"IsSave", IntField(&TLabelScanSet::IsSave), 0, 0},
        {"Len", IntField(&TLabelScanSet::Len), 0, 0},
        {"BatchCnt", IntField(&TLabelScanSet::BatchCnt), 1, 1},
        {"TableIndex", IntField(&TLabelSearchSet::TableIndex), 0, 0},
        {"RepeatCnt", IntField(&TLabelSearchSet::RepeatCnt), 1, 1},
        {"DriverID", IntField(&TLabelSql::DriverID), 0, 0},
        {"BeginPos", IntField(&TLabelSql::BeginPos), 0, 0},
        {"RecStep", IntField(&TLabelSql::RecStep), 1, 0},
        {"EnableWrite", IntField(&TLabelSql::EnableWrite), 0, 0},
        {"Delimeter", IntField(&TLabelTxtData::Delimeter), 0, 0},
        {"BeginPos", IntField(&TLabelTxtData::BeginPos), 0, 0},
        {"RecStep", IntField(&TLabelTxtData::RecStep), 1, 0},
        {"CurPos", IntField(&TLabelTxtData::CurPos), 0, 0},
        {"FieldIndex", IntField(&TLabelBatchGenNoRepeat::FieldIndex), 0, 0},
        {"IsDate1", IntField(&TLabelBatchGenNoRepeat::IsDate1), 0, 0},
        {"DateFmt2", IntField(&TLabelBatchGenNoRepeat::DateFmt2), 0, 0},
        {"SNLen", IntField(&TLabelBatchGenNoRepeat::SNLen), 5, 5},
        {"ValueStep", IntField(&TLabelBatchGenNoRepeat::ValueStep), 1, 1},
        {"Count", IntField(&TLabelBatchGenNoRepeat::Count), 100, 100},
        {"Style", IntField(&TLabelBatchGenNoRepeat::Style), 0, 0},
        {"Idx", IntField(&TLabelScanStrategyItem::Idx), 0, 0},
        {"Len", IntField(&TLabelScanStrategyItem::Len), 0, 0},
        {"DivideCnt", IntField(&TLabelScanStrategy::DivideCnt), 1, 1},
        {"DivideStyle", IntField(&TLabelScanStrategy::DivideStyle), 0, 0},
        {"DivideSeparator", IntField(&TLabelScanStrategy::DivideSeparator), 0, 0},
    };
    for (const IntDefault &c : cases) {
        SCOPED_TRACE(c.element);
        pugi::xml_document doc;
        pugi::xml_node root = NewXmlDocument(doc, "R");
        EXPECT_EQ(c.load(root), c.missing);
        pugi::xml_node e = root.append_child(c.element);
        // Empty text, letters, a fraction, a leading blank and a number beyond 32 bits all count
        // as malformed.
        for (const char *bad : {"", "x", "1.5", " 3", "99999999999"}) {
            SetXmlValue(e, QString::fromLatin1(bad));
            EXPECT_EQ(c.load(root), c.bad) << '"' << bad << '"';
        }
        SetXmlValue(e, QStringLiteral("-12"));
        // A negative whole number is read as written, so the defaults do not clamp values to zero
        // or above.
        EXPECT_EQ(c.load(root), -12);
    }
}

TEST(Records, TextAndFlagDefaults)
{
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, "R");

    TLabelSN sn;
    sn.Name = sn.ValueFirst = sn.ValueLast = sn.ValueCur = sn.CharsUsed = "stale";
    sn.LastJump4 = true;
    // A load from an empty root gives each missing field its default: Name and CharsUsed empty,
    // ValueFirst and ValueCur 1, ValueLast 999, and LastJump4 false.
    sn.Load4Node(root);
    EXPECT_EQ(sn.Name, "");
    EXPECT_EQ(sn.ValueFirst, "1");
    EXPECT_EQ(sn.ValueLast, "999");
    EXPECT_EQ(sn.ValueCur, "1");
    EXPECT_EQ(sn.CharsUsed, "");
    EXPECT_FALSE(sn.LastJump4);

    TLabelSql sql;
    sql.Server = sql.Database = sql.UserName = sql.Password = "stale";
    sql.Load4Node(root);
    // The connection fields default to fixed texts, and the password defaults to the settings
    // value.
    EXPECT_EQ(sql.Server, "127.0.0.1");
    EXPECT_EQ(sql.Database, "NorthWind");
    EXPECT_EQ(sql.UserName, "sa");
    EXPECT_EQ(sql.Password, DefaultSqlPassword());

    // an element present with empty text is the empty text, not the default
    for (const char *name : {"ValueFirst", "ValueLast", "ValueCur"})
        root.append_child(name);
    root.append_child("Server");
    sn.Load4Node(root);
    EXPECT_EQ(sn.ValueFirst, "");
    EXPECT_EQ(sn.ValueCur, "");
    sql.Load4Node(root);
    EXPECT_EQ(sql.Server, "");

    // flags: only "1" is true
    struct Flag { const char *text; bool value; } flags[] = {{"1", true}, {"0", false}, {"true", false},
                                                             {"-1", false}, {"", false}};
    // The same texts go to the counter's LastJump4 and the strategy's Enable, so both flag readers
    // are held to one rule.
    pugi::xml_node jump = root.append_child("LastJump4");
    pugi::xml_node enable = root.append_child("Enable");
    for (const Flag &f : flags) {
        SetXmlValue(jump, QString::fromLatin1(f.text));
        SetXmlValue(enable, QString::fromLatin1(f.text));
        sn.Load4Node(root);
        TLabelScanStrategy st;
        st.Load4Node(root);
        EXPECT_EQ(sn.LastJump4, f.value) << f.text;
        EXPECT_EQ(st.Enable, f.value) << f.text;
    }
}

TEST(Records, SqlPasswordDefaultComesFromTheSettings)
{
    // A new record takes its password from the settings default.
    EXPECT_EQ(TLabelSql().Password, "pw");
    // Changing the setting changes the password of records made afterwards and of loads that have
    // no Password element.
    SetDefaultSqlPassword("ab");
    EXPECT_EQ(TLabelSql().Password, "ab");
    pugi::xml_document doc;
    TLabelSql sql;
    sql.Password = "other";
    sql.Load4Node(NewXmlDocument(doc, "R"));
    EXPECT_EQ(sql.Password, "ab");
    // Restores the built-in default so that later tests see the starting value.
    SetDefaultSqlPassword(QString::fromUtf16(kDefaultSqlPassword));
    EXPECT_EQ(TLabelSql().Password, "pw");
}
