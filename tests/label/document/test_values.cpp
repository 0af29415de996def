// Resolution of placeholders in templates: every kind, the order between the
// kinds, expressions, and the external SQL source through a stand-in.

#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "support/TestKit.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One case: its description, the template, and the value GetTextValue must give.
struct Row {
    const char *what;
    QString tmpl;
    QString expected;
};

// A document with parameters, counters, a data row, text-file lines and
// expressions that the tables below refer to.
class Values : public ::testing::Test {
protected:
    // Several parameters carry a placeholder of another kind in their value.
    // GS1IdentifiersAndOrder uses them to show which kinds are still resolved after a parameter
    // brings them in.
    void SetUp() override
    {
        Para("P1", "ABCDE");
        Para("P.", "dot");
        Para("PX", "px");
        Para("a.b(c)+?", "X");
        Para("Lit", "\\1$1$&");
        Para("HasDate", "[#@y@#]");
        Para("HasSN", "[#&SN1&#]");
        Para("HasExp", "[#?Check?#]");
        Para("HasP1", "[#%P1%#]");
        Para("Digits", "400638133393");
        Para("Loop", "[#?L?#]");
        Para("HasCtl", "[#{65}#]");
        Para("HasField", "[#(field1)#]");
        Para("HasVar", "[#<PageIdx>#]");
        Para("HasCol", "[#T0T#]");
        Para("HasAI", "[#A01A#]");

        // SN1 keeps the default width, which the SerialCounters rows show as 5: 12 prints as
        // A-00012-Z.
        auto sn = std::make_unique<TLabelSN>("SN1");
        sn->Prefix = "A-";
        sn->Suffix = "-Z";
        sn->ValueCur = "12";
        doc.AddSN(std::move(sn));
        auto custom = std::make_unique<TLabelSN>("S.x");
        custom->Style = 4;
        custom->CharsUsed = "XYZ";
        custom->SNLen = 4;
        custom->ValueCur = "YZ";
        doc.AddSN(std::move(custom));
        auto wide = std::make_unique<TLabelSN>("Wide");
        wide->SNLen = 2;
        wide->ValueCur = "12345";
        doc.AddSN(std::move(wide));

        TDataTable &t = doc.MemTable();
        const int row = t.Append();
        t.SetValue(row, "field1", "ABCDEF");
        t.SetValue(row, "id", 7);
        t.SetValue(row, "field2", "[#%P1%#]");

        // CurPos 1 makes the second line, d,,f|g, the current one for text-file columns.
        doc.listTxtData = {"a,b,c", "d,,f|g"};
        doc.LabelTxtData().CurPos = 1;

        // Check depends on a parameter. S refers to itself, X and Y refer to each other, and L
        // comes back to itself through the Loop parameter.
        Exp("Check", "CheckSum_Mod10", "[#%Digits%#]");
        Exp("B", "CheckSum_Mod10", "12");
        Exp("A3", "KeskCheckSum", "abcdefg");
        Exp("S", "KeskCheckSum", "ab[#?S?#]");
        Exp("X", "KeskCheckSum", "[#?Y?#]");
        Exp("Y", "KeskCheckSum", "[#?X?#]");
        Exp("L", "KeskCheckSum", "[#%Loop%#]xyz");
        Exp("Paras", "KeskCheckSum", "[#%P1%#][#(field1)#]");
    }

    void Para(const char *name, const char *value) { doc.AddPara(std::make_unique<TLabelPara>(name, value)); }

    TLabelExp *Exp(const QString &name, const QString &action, const QString &paraA)
    {
        auto e = std::make_unique<TLabelExp>();
        e->Name = name;
        e->CacuAction = action;
        e->ParaA = paraA;
        TLabelExp *p = e.get();
        doc.ExpItems().push_back(std::move(e));
        return p;
    }

    // isGS1 is passed through, so the same rows can be checked with and without GS1 handling.
    void Check(const std::vector<Row> &rows, bool isGS1 = false)
    {
        for (const Row &r : rows) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(doc.GetTextValue(r.tmpl, isGS1), r.expected) << r.tmpl.toStdString();
        }
    }

    TLabelPrint doc;
};

} // namespace

// The code is hexadecimal after 0X, otherwise decimal; lower-case 0x41 still gives 65, an A.
// Blanks inside a hexadecimal code are ignored. Text with no number gives code 0. Codes above the
// basic plane become a surrogate pair, and codes beyond Unicode become the replacement character.
TEST_F(Values, ControlCharacters)
{
    Check({
        {"hexadecimal", "a[#{0X0D}#]b", "a\rb"},
        {"decimal", "a[#{13}#]b", "a\rb"},
        {"lower-case x is read as an integer", "[#{0x41}#]", "A"},
        {"blanks inside a hexadecimal code", "[#{0X 4 1}#]", "A"},
        {"no number gives code 0", "[#{abc}#]", QString(QChar(0))},
        {"beyond the basic plane", "[#{0X1F600}#]", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"beyond Unicode", "[#{0X7FFFFFFF}#]", QString(QChar::ReplacementCharacter)},
        {"no inner text is no placeholder", "[#{}#]", "[#{}#]"},
        {"line break inside is no placeholder", "[#{1\n3}#]", "[#{1\n3}#]"},
    });
}

TEST_F(Values, DateCodesAndPatterns)
{
    const QDateTime newYearsEve(QDate(2024, 12, 31), QTime(13, 5, 9, 45));
    const QDateTime fifth(QDate(2025, 3, 5), QTime(7, 8, 9));
    const QDateTime eighteenth(QDate(2025, 6, 18), QTime(23, 59, 0));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct DateRow {
        const char *what;
        QDateTime now;
        QLocale locale;
        QString code;
        QString expected;
    } rows[] = {
        {"ISO week of 31 December 2024 is week 1", newYearsEve, us, "week", "01"},
        {"ISO week, two digits", fifth, us, "week", "10"},
        {"last digit of the year", newYearsEve, us, "y", "4"},
        {"month in base 36: December", newYearsEve, us, "ma", "C"},
        {"month in base 36: March", fifth, us, "ma", "3"},
        {"month as a letter: December", newYearsEve, us, "m_AL", "L"},
        {"month as a letter: March", fifth, us, "m_AL", "C"},
        {"day in base 36 on the 31st", newYearsEve, us, "da", "V"},
        {"day in base 36 on the 5th", fifth, us, "da", "5"},
        {"day in base 34 on the 18th", eighteenth, us, "da_34", "J"},
        {"day in base 34 on the 31st", newYearsEve, us, "da_34", "X"},
        {"ISO day of the week: Tuesday", newYearsEve, us, "dayofweek", "2"},
        {"day of a leap year", newYearsEve, us, "dayofyear", "366"},
        {"day of the year, three digits", fifth, us, "dayofyear", "064"},
        {"days since 2017 in base 36", newYearsEve, us, "date_cnt_20170101_36", "295"},
        {"days since 2017 in base 36, later", fifth, us, "date_cnt_20170101_36", "2AX"},
        {"year in hexadecimal", newYearsEve, us, "hex_year", "7E8"},
        {"day in hexadecimal", newYearsEve, us, "hex_day", "1F"},
        {"day in hexadecimal, two characters", fifth, us, "hex_day", "05"},
        {"pattern yyyymmdd", newYearsEve, us, "yyyymmdd", "20241231"},
        {"pattern mmddyyyy", newYearsEve, us, "mmddyyyy", "12312024"},
        {"pattern ddmmyyyy", newYearsEve, us, "ddmmyyyy", "31122024"},
        {"pattern yymmdd", newYearsEve, us, "yymmdd", "241231"},
        {"pattern mmddyy", newYearsEve, us, "mmddyy", "123124"},
        {"pattern mmdd", newYearsEve, us, "mmdd", "1231"},
        {"pattern ddmm", newYearsEve, us, "ddmm", "3112"},
        {"pattern hhnn", newYearsEve, us, "hhnn", "1305"},
        {"pattern hh:nn:ss", newYearsEve, us, "hh:nn:ss", "13:05:09"},
        {"pattern ddmmyy", fifth, us, "ddmmyy", "050325"},
        {"pattern hhnnss, 24 hours", newYearsEve, us, "hhnnss", "130509"},
        {"pattern hhnnss in the morning", fifth, us, "hhnnss", "070809"},
        {"mm after an hour token is minutes", newYearsEve, us, "hh:mm", "13:05"},
        {"mm after a day token is the month", newYearsEve, us, "dd mm", "31 12"},
        {"dashes whatever the locale", newYearsEve, de, "yyyy-mm-dd", "2024-12-31"},
        {"full date and time", newYearsEve, us, "yyyy-mm-dd hh:nn:ss", "2024-12-31 13:05:09"},
        {"milliseconds", newYearsEve, us, "ss.zzz", "09.045"},
        {"two-digit year", newYearsEve, us, "yy", "24"},
        {"the locale's date separator", newYearsEve, de, "dd/mm/yyyy", "31.12.2024"},
        {"the locale's time separator", newYearsEve, us, "hh:nn", "13:05"},
        {"quoted text stands as written", newYearsEve, us, "'dd'dd", "dd31"},
        {"capitals are the same tokens", newYearsEve, us, "YYYYMMDD", "20241231"},
        {"pattern characters in the code", newYearsEve, us, "dd.mm(yy)+?", "31.12(24)+?"},
        {"a code that is no fixed code and holds no token", newYearsEve, us, "Lot", "Lot"},
    };
    // The clock and the locale are replaced for each row. The locale guard ends with each
    // iteration.
    testkit::ScopedClock clock(newYearsEve);
    for (const DateRow &r : rows) {
        SCOPED_TRACE(r.what);
        clock.Set(r.now);
        testkit::ScopedLocale locale(r.locale);
        EXPECT_EQ(doc.GetTextValue("[#@" + r.code + "@#]", false), r.expected);
    }
    // every code reads the clock
    clock.Set(fifth);
    // All three codes in one text read the same replaced clock.
    EXPECT_EQ(doc.GetTextValue("[#@yyyymmdd@#]/[#@da@#]/[#@y@#]", false), "20250305/5/5");
}

// Starts count from 0: 1 gives BCDE, and 1,2 gives BC. A negative start or one that is not a
// number becomes 0, and the count is kept. A fourth part makes the placeholder yield the whole
// value.
TEST_F(Values, ParametersAndTheirParts)
{
    Check({
        {"the four forms", "[#%P1%#]-[#%P1,1%#]-[#%P1,1,2%#]-[#%P1,1,2,3%#]", "ABCDE-BCDE-BC-ABCDE"},
        {"negative start counts as 0, count kept", "[#%P1,-2,2%#]", "AB"},
        {"negative start to the end", "[#%P1,-2%#]", "ABCDE"},
        {"start at the end", "[#%P1,5%#]", ""},
        {"start beyond the end", "[#%P1,9,2%#]", ""},
        {"negative count", "[#%P1,1,-1%#]", ""},
        {"count cut at the end", "[#%P1,3,10%#]", "DE"},
        {"start that is no number", "[#%P1,x,2%#]", "AB"},
        {"empty start", "[#%P1,%#]", "ABCDE"},
        {"start with blanks is no number", "[#%P1, 2%#]", "ABCDE"},
        {"unknown name", "<[#%Nope%#]>", "<>"},
        {"names are case-sensitive", "<[#%p1%#]>", "<>"},
        {"pattern characters in a name", "[#%a.b(c)+?%#]", "X"},
        {"a dot matches only a dot", "[#%P.%#][#%PX%#]", "dotpx"},
        {"values are substituted literally", "[#%Lit%#]", "\\1$1$&"},
        {"same placeholder twice", "[#%P1%#][#%P1%#]", "ABCDEABCDE"},
    });
}

// A custom alphabet fills with its first character, so YZ at width 4 is XXYZ.
TEST_F(Values, SerialCounters)
{
    Check({
        {"prefix, filled value, suffix", "[#&SN1&#]", "A-00012-Z"},
        {"custom alphabet fills with its first character", "[#&S.x&#]", "XXYZ"},
        {"a value longer than its width stays whole", "[#&Wide&#]", "12345"},
        {"unknown counter", "<[#&Nope&#]>", "<>"},
        {"names are case-sensitive", "<[#&sn1&#]>", "<>"},
    });
}

// B counts from the end: Field1,B,2 drops the last two of ABCDEF, giving ABCD. B,1,2 takes two
// ending one before the end, giving DE. A start before the beginning becomes 0 and keeps its
// count: B,5,3 gives ABC.
TEST_F(Values, DataTableFields)
{
    Check({
        {"from the end, without the last 2", "[#(Field1,B,2)#]", "ABCD"},
        {"from the end, 2 ending 1 before the end", "[#(Field1,B,1,2)#]", "DE"},
        {"from position 2", "[#(Field1,2)#]", "CDEF"},
        {"3 from position 1", "[#(Field1,1,3)#]", "BCD"},
        {"field names ignore case", "[#(FIELD1)#]", "ABCDEF"},
        {"from the end, all of it cut", "[#(field1,B,9)#]", ""},
        {"from the end, negative count keeps all", "[#(field1,B,-1)#]", "ABCDEF"},
        {"from the end, start before the beginning", "[#(field1,B,5,3)#]", "ABC"},
        {"lower-case b is no number: 2 from the start", "[#(field1,b,2)#]", "AB"},
        {"B alone as the start", "[#(field1,B)#]", "ABCDEF"},
        {"four parts without B", "[#(field1,1,2,3)#]", "ABCDEF"},
        {"five parts", "[#(field1,B,1,2,3)#]", "ABCDEF"},
        {"empty name", "<[#(,1)#]>", "<>"},
        {"integer field", "[#(id)#]", "7"},
        {"null field", "<[#(field3)#]>", "<>"},
    });
}

// An unknown field name throws EDatabaseError, while a known field with no row gives an empty
// value.
TEST_F(Values, DataTableFieldFailures)
{
    EXPECT_THROW(doc.GetTextValue("[#(nofield)#]", false), EDatabaseError);
    // with no row every field is empty
    doc.MemTable().Clear();
    EXPECT_EQ(doc.GetTextValue("<[#(field1)#]>", false), "<>");
}

// FUC1 gives &1; only when the GS1 flag is set.
TEST_F(Values, SystemVariables)
{
    doc.gDataCnt = 10;
    doc.gDataIdx = 2;
    doc.gRepeatCnt = 3;
    doc.gRepeatIdx = 1;
    doc.gPageCnt = 5;
    doc.gPageIdx = 4;
    doc.SetLabelGuid("G-1");
    Check({
        {"counters", "[#<DataIdx>#]/[#<DataCnt>#] [#<RepeatIdx>#]/[#<RepeatCnt>#] [#<PageIdx>#]/[#<PageCnt>#]",
         "2/10 1/3 4/5"},
        {"GUID", "[#<GUID>#]", "G-1"},
        {"FNC1 outside GS1", "<[#<FUC1>#]>", "<>"},
        {"unknown name", "<[#<Nope>#]>", "<>"},
        {"names are case-sensitive", "<[#<pageidx>#]>", "<>"},
    });
    Check({{"FNC1 in a GS1 item", "[#<FUC1>#]", "&1;"}}, true);

    // An empty GUID makes GetTextValue generate an upper-case one and keep it as the label's GUID.
    doc.SetLabelGuid(QString());
    const QString guid = doc.GetTextValue("[#<GUID>#]", false);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(guid).hasMatch())
        << guid.toStdString();
    EXPECT_EQ(doc.LabelGuid(), guid);
}

// The current line d,,f|g splits at commas into d, an empty column, and f|g. Columns past the line
// are empty.
TEST_F(Values, TextFileColumns)
{
    Check({
        {"columns of the current line", "[#T0T#]|[#T1T#]|[#T2T#]", "d||f|g"},
        {"a column beyond the line after one with a value", "[#T2T#]-[#T5T#]", "f|g-"},
        {"no number is column 0", "[#TxT#]", "d"},
        {"negative column", "<[#T-1T#]>", "<>"},
    });
    // Delimiter 3 splits at the bar, so column 1 is g. Delimiter 9 falls back to the comma.
    doc.LabelTxtData().Delimeter = 3;
    Check({{"bar delimiter", "[#T1T#]", "g"}});
    doc.LabelTxtData().Delimeter = 9;
    doc.LabelTxtData().CurPos = 7;
    Check({{"past the end reads the last line, delimiter above 3 is a comma", "[#T0T#]", "d"}});
    doc.LabelTxtData().CurPos = -1;
    Check({{"a negative position gives nothing", "<[#T0T#]>", "<>"}});
    doc.listTxtData.clear();
    Check({{"no lines", "<[#T0T#]>", "<>"}});
}

// A date, control character or parameter brought in by a value stays literal. A counter, field,
// system variable, column or identifier brought in is resolved only when the template itself holds
// that kind; expressions brought in are always resolved.
TEST_F(Values, GS1IdentifiersAndOrder)
{
    Check({{"identifiers lose their marks, FNC1 token", "[#A01A#]0950[#A10A#]ABC[#<FUC1>#]", "01095010ABC&1;"}}, true);
    testkit::ScopedClock clock(QDateTime(QDate(2024, 12, 31), QTime(12, 0)));
    Check({
        {"a date brought by a parameter stays", "[#%HasDate%#]", "[#@y@#]"},
        {"also when the template holds a date", "[#%HasDate%#][#@yy@#]", "[#@y@#]24"},
        {"a counter brought by a parameter stays alone", "[#%HasSN%#]", "[#&SN1&#]"},
        {"and is resolved beside a counter placeholder", "[#%HasSN%#]/[#&SN1&#]", "A-00012-Z/A-00012-Z"},
        {"an expression brought by a value is resolved", "[#%HasExp%#]", "1"},
        {"a control character brought by a parameter stays", "[#%HasCtl%#][#{66}#]", "[#{65}#]B"},
        {"a field brought by a parameter stays alone", "[#%HasField%#]", "[#(field1)#]"},
        {"and is resolved beside a field placeholder", "[#%HasField%#][#(id)#]", "ABCDEF7"},
        {"a system variable beside one", "[#%HasVar%#][#<DataCnt>#]", "11"},
        {"a text-file column beside one", "[#%HasCol%#]-[#T2T#]", "d-f|g"},
        {"an identifier beside one", "[#%HasAI%#][#A17A#]", "0117"},
        {"a parameter brought by a field stays", "[#(field2)#][#%P1%#]", "[#%P1%#]ABCDE"},
        {"same kind brought in, equal inner text later", "[#%HasP1%#][#%P1%#]", "ABCDEABCDE"},
        {"same kind brought in, nothing later", "[#%P1%#][#%HasP1%#]", "ABCDE[#%P1%#]"},
        {"line break splits a placeholder", "[#%P1\n%#]", "[#%P1\n%#]"},
        {"marks of another kind", "[#%P1&#]", "[#%P1&#]"},
        {"plain text", "no placeholders", "no placeholders"},
    });
    // a text that is not well-formed UTF-16 still resolves
    const QString lone = QString(QChar(0xD800));
    EXPECT_EQ(doc.GetTextValue(lone + "[#%P1%#]" + lone + "[#{65}#]", false), lone + "ABCDE" + lone + "A");
}

// The expected numbers match the length of the resolved ParaA. A self reference resolves empty
// inside: ab gives 2. The value 3 of B makes the outer name A3, and abcdefg gives 7.
TEST_F(Values, Expressions)
{
    Check({
        {"check digit of a parameter", "[#?Check?#]", "1"},
        {"innermost first, its value part of the outer name", "[#?A[#?B?#]?#]", "7"},
        {"a closing before the first opening stops", "x?#][#?B?#]", "x?#][#?B?#]"},
        {"unknown expression", "<[#?Nope?#]>", "<>"},
        {"names are not trimmed", "<[#? B?#]>", "<>"},
        {"parameters and fields inside", "[#?Paras?#]", "11"},
        {"self reference resolves empty inside", "[#?S?#]", "2"},
        {"mutual references end", "[#?X?#]", "1"},
        {"a value bringing the expression back", "[#?L?#]", "3"},
    });
    // the inner evaluation left the values of the last one evaluated
    EXPECT_EQ(doc.ExpItems()[3]->ParaA_Value, "ab");
}

// E499 refers to E500, which does not exist, so the chain ends empty. The levels above match a
// length of x plus a one-digit value, which gives 2.
TEST_F(Values, DeepExpressionChainsEnd)
{
    // E0 refers to E1 ... E499: no stack overflow, the deep end resolves empty
    for (int i = 0; i < 500; ++i)
        Exp(QStringLiteral("E%1").arg(i), "KeskCheckSum", QStringLiteral("x[#?E%1?#]").arg(i + 1));
    const QString v = doc.GetTextValue("[#?E0?#]", false);
    EXPECT_EQ(v, "2");
}

// Expression names are case-sensitive here. An unknown name gives an empty value and does not run
// Idle's action, so Value keeps its text.
TEST_F(Values, AbsentExpressionRunsNoAction)
{
    TLabelExp *e = Exp("Idle", "CheckSum_Mod10", "5");
    e->Value = "kept";
    EXPECT_EQ(doc.GetExpValue("idle", false), "");
    EXPECT_EQ(e->Value, "kept");
    EXPECT_EQ(doc.GetExpValue("Idle", false), "5");
}

// ---- the external SQL source -------------------------------------------------

namespace {

// Connect counts calls, records the parameters, and throws on Refuse. OpenQuery records the
// statement and throws on BadStatement before opening. FieldText looks names up regardless of case
// and throws EDatabaseError for a field it lacks.
class FakeSql : public TLabelPrint::TSqlRowSource {
public:
    bool IsQueryOpen() const override { return Open; }
    void Connect(const QStringList &params) override
    {
        ++Connects;
        Params = params;
        if (Refuse)
            throw EDatabaseError("Can't connect to server");
    }
    void OpenQuery(const QStringList &sqlRead) override
    {
        Sql = sqlRead;
        if (BadStatement)
            throw EDatabaseError("syntax error");
        Open = true;
    }
    bool IsEmpty() const override { return Rows.isEmpty(); }
    QString FieldText(const QString &name) const override
    {
        for (auto it = Rows.begin(); it != Rows.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }

    bool Open = false;
    bool Refuse = false;
    bool BadStatement = false;
    int Connects = 0;
    QStringList Params, Sql;
    QHash<QString, QString> Rows;
};

} // namespace

// The first SQL field connects and opens the query once. Later fields reuse the open query. Values
// are inserted literally, and field names ignore case.
TEST(SqlFields, OpensOnceAndReadsTheCurrentRow)
{
    TLabelPrint doc;
    FakeSql sql;
    sql.Rows = {{"Name", "Widget"}, {"Qty", "$1\\1"}};
    doc.SetSqlSource(&sql);
    TLabelSql &s = doc.LabelSql();
    s.DriverID = 2;
    s.Server = "db.local";
    s.Database = "shop";
    s.UserName = "u";
    s.Password = "p";
    s.SqlRead = {"select *", "from goods"};

    EXPECT_EQ(doc.GetTextValue("[#$Name$#]:[#$QTY$#]", false), "Widget:$1\\1");
    EXPECT_EQ(sql.Connects, 1);
    EXPECT_EQ(sql.Params, QStringList({"DriverID=MySQL", "CharacterSet=utf8", "Server=db.local", "Database=shop",
                                       "User_Name=u", "Password=p"}));
    EXPECT_EQ(sql.Sql, s.SqlRead);
    EXPECT_EQ(s.FailTime, 0);

    // a field the query lacks is empty and counted; the open query still serves
    EXPECT_EQ(doc.GetTextValue("<[#$Price$#]>[#$name$#]", false), "<>Widget");
    EXPECT_EQ(s.FailTime, 1);
    EXPECT_EQ(sql.Connects, 1);

    // an open query without rows gives empty values, no failure
    sql.Rows.clear();
    EXPECT_EQ(doc.GetTextValue("<[#$Name$#]>", false), "<>");
    EXPECT_EQ(s.FailTime, 1);
}

// After a refused connection, FailTime is nonzero. Later fields in the same text, and in later
// texts, neither reconnect nor count again.
TEST(SqlFields, AnUnreachableServerIsTriedOncePerPrint)
{
    TLabelPrint doc;
    FakeSql sql;
    sql.Refuse = true;
    doc.SetSqlSource(&sql);
    EXPECT_EQ(doc.GetTextValue("<[#$A$#][#$B$#]>", false), "<>");
    EXPECT_EQ(doc.GetTextValue("<[#$C$#]>", false), "<>");
    EXPECT_EQ(sql.Connects, 1);
    EXPECT_EQ(doc.LabelSql().FailTime, 1);

    // the next print clears the count; the server is back
    doc.LabelSql().FailTime = 0;
    sql.Refuse = false;
    sql.Rows = {{"A", "a"}};
    EXPECT_EQ(doc.GetTextValue("[#$A$#]", false), "a");
    EXPECT_EQ(sql.Connects, 2);
}

// With no source set, a field is empty and counts one failure. A bad statement fails after one
// connection.
TEST(SqlFields, FailuresOfTheStatementAndAMissingSource)
{
    TLabelPrint doc;
    EXPECT_EQ(doc.GetTextValue("<[#$A$#]>", false), "<>");
    EXPECT_EQ(doc.LabelSql().FailTime, 1);

    FakeSql sql;
    sql.BadStatement = true;
    doc.SetSqlSource(&sql);
    doc.LabelSql().FailTime = 0;
    EXPECT_EQ(doc.GetTextValue("<[#$A$#]>", false), "<>");
    EXPECT_EQ(doc.LabelSql().FailTime, 1);
    EXPECT_EQ(sql.Connects, 1);
}

// Driver 0, and any number not listed, give MSSQL. FB and MySQL add their character sets. Unset
// server, database and user fields fall back to fixed defaults.
TEST(SqlFields, ConnectionParametersByDriver)
{
    struct {
        int driver;
        QStringList head;
    } rows[] = {
        {0, {"DriverID=MSSQL"}},
        {1, {"DriverID=FB", "CharacterSet=UTF8"}},
        {2, {"DriverID=MySQL", "CharacterSet=utf8"}},
        {7, {"DriverID=MSSQL"}},
    };
    for (const auto &r : rows) {
        TLabelSql s;
        s.DriverID = r.driver;
        s.Password = "pw";
        EXPECT_EQ(TLabelPrint::SqlConnParams(s),
                  r.head + QStringList({"Server=127.0.0.1", "Database=NorthWind", "User_Name=sa", "Password=pw"}))
            << r.driver;
    }
}

// The generator is seeded, so every run checks the same 3000 texts. ASSERT stops at the first text
// that differs.
TEST(PlaceholderScan, FindsWhatTheLazyPatternFinds)
{
    // random texts of openings, closings and line breaks, checked against the
    // regular expressions of the placeholder syntax ("." taking no line break)
    struct Kind {
        bool (TLabelPrint::*isUse)(const QString &) const;
        const char *pattern;
    } kinds[] = {
        {&TLabelPrint::IsUseControlChar, R"(\[#\{[^\r\n]+?\}#\])"},
        {&TLabelPrint::IsUseDateChar, R"(\[#@[^\r\n]+?@#\])"},
        {&TLabelPrint::IsUseParaChar, R"(\[#%[^\r\n]+?%#\])"},
        {&TLabelPrint::IsUseSNChar, R"(\[#&[^\r\n]+?&#\])"},
        {&TLabelPrint::IsUseTableFieldChar, R"(\[#\([^\r\n]+?\)#\])"},
        {&TLabelPrint::IsUseSqlFieldChar, R"(\[#\$[^\r\n]+?\$#\])"},
        {&TLabelPrint::IsUseSysVarChar, R"(\[#<[^\r\n]+?>#\])"},
        {&TLabelPrint::IsUseTxtFieldChar, R"(\[#T[^\r\n]+?T#\])"},
        {&TLabelPrint::IsUseAiChar, R"(\[#A[^\r\n]+?A#\])"},
    };
    const QStringList pieces = {"[#A", "A#]", "[#{", "}#]", "[#@", "@#]", "[#%", "%#]", "[#&", "&#]", "[#(", ")#]",
                                "[#$", "$#]", "[#<", ">#]", "[#T", "T#]", "[#", "#]", "[", "]", "#", "A", "x",
                                "\r", "\n"};
    QRandomGenerator random(20250305);
    TLabelPrint doc;
    const QRegularExpression ai(kinds[8].pattern);
    for (int n = 0; n < 3000; ++n) {
        QString text;
        const int len = random.bounded(16);
        for (int i = 0; i < len; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        for (const Kind &k : kinds)
            ASSERT_EQ((doc.*k.isUse)(text), QRegularExpression(k.pattern).match(text).hasMatch())
                << k.pattern << " in " << text.toStdString();
        // the identifier marks go, and each inner text found is replaced in turn
        QString expected = text;
        for (auto it = ai.globalMatch(text); it.hasNext();) {
            // mid(3) and chopped(3) take off the three-character opening and closing marks.
            const QString inner = it.next().captured(0).mid(3).chopped(3);
            expected.replace("[#A" + inner + "A#]", inner);
        }
        ASSERT_EQ(doc.ReplaceAiChar(text), expected) << text.toStdString();
    }
}

// ---- resolution in one pass gives what replacing placeholder by placeholder gives

namespace {

// Replacing as the placeholders were found, each over the whole text.
QString ReplaceOneByOne(const QString &text, const QString &open, const QString &close, const QString &pattern,
                        const std::function<QString(const QString &)> &value)
{
    QString s = text;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) {
        const QString inner = it.next().captured(0).mid(3).chopped(3);
        s.replace(open + inner + close, value(inner));
    }
    return s;
}

// Searching again and again for the first closing and the last opening
// before it, replacing the placeholder between them.
QString ExpressionsOneByOne(const QString &text, const std::function<QString(const QString &)> &value)
{
    QString s = text;
    for (;;) {
        // A closing before position 3 cannot have an opening before it. With no closing, indexOf
        // gives -1, which also ends the loop.
        const qsizetype close = s.indexOf(QLatin1String("?#]"));
        if (close < 3)
            return s;
        // The nearest opening before the first closing is the innermost. For [#?A[#?B?#]?#], B is
        // replaced first, then the outer name is read with B's value inside.
        const qsizetype open = s.lastIndexOf(QLatin1String("[#?"), close - 3);
        if (open < 0)
            return s;
        s.replace(open, close + 3 - open, value(s.mid(open + 3, close - open - 3)));
    }
}

} // namespace

// Each text gets a fresh document. Names with a comma are part forms and get no parameter, and
// about a quarter of the names are left unknown. The names a, b and ab may be added, so brought-in
// placeholders can resolve.
TEST(PlaceholderResolution, ValuesBringingPlaceholdersResolveAsOneByOne)
{
    // random texts of marks, names and line breaks; parameter values that
    // bring in openings, closings, whole placeholders and nothing at all
    const QStringList pieces = {"[#%", "%#]", "[#", "#]", "[", "]", "#", "%", "a", "b", "ab", "\n", "[#%a%#]"};
    QRandomGenerator random(20260101);
    auto randomText = [&](int maxPieces) {
        QString t;
        for (int i = 0, n = random.bounded(maxPieces + 1); i < n; ++i)
            t += pieces.at(random.bounded(int(pieces.size())));
        return t;
    };
    const QString pattern = R"(\[#%[^\r\n]+?%#\])";
    for (int n = 0; n < 6000; ++n) {
        const QString text = randomText(14);
        TLabelPrint doc;
        QHash<QString, QString> values;
        for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) {
            const QString inner = it.next().captured(0).mid(3).chopped(3);
            if (inner.contains(u',') || values.contains(inner) || random.bounded(4) == 0)
                continue;
            values.insert(inner, randomText(3));
            doc.AddPara(std::make_unique<TLabelPara>(inner, values.value(inner)));
        }
        for (const char *name : {"a", "b", "ab"})
            if (!values.contains(name) && random.bounded(2)) {
                values.insert(name, randomText(3));
                doc.AddPara(std::make_unique<TLabelPara>(name, values.value(name)));
            }
        const QString expected =
            ReplaceOneByOne(text, "[#%", "%#]", pattern, [&](const QString &inner) { return values.value(inner); });
        ASSERT_EQ(doc.ReplaceParaChar(text).toStdString(), expected.toStdString()) << text.toStdString();
    }
}

TEST(PlaceholderResolution, ExpressionsResolveAsOneByOne)
{
    const QStringList pieces = {"[#?", "?#]", "[#", "#]", "?", "A", "B", "x", "\n", "[#?#]"};
    QRandomGenerator random(20260102);
    TLabelPrint doc;
    // GetExpValue is the reference, so the test checks only the order of replacement, not the
    // expression values.
    for (auto [name, para] : {std::pair{"A", "abcdefg"}, std::pair{"B", ""}, std::pair{"AB", "x"}}) {
        auto e = std::make_unique<TLabelExp>();
        e->Name = name;
        e->CacuAction = "KeskCheckSum";
        e->ParaA = para;
        doc.ExpItems().push_back(std::move(e));
    }
    for (int n = 0; n < 6000; ++n) {
        QString text;
        for (int i = 0, k = random.bounded(15); i < k; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        const QString expected =
            ExpressionsOneByOne(text, [&](const QString &name) { return doc.GetExpValue(name, false); });
        ASSERT_EQ(doc.ReplaceExpChar(text, false).toStdString(), expected.toStdString()) << text.toStdString();
        // the dependency list takes the names in the same order
        QStringList names, expectedNames;
        doc.GetSonExps(text, names);
        // Dependencies are collected in the same order with empty values. Blank names and
        // case-insensitive repeats are skipped, as GetSonExps does.
        ExpressionsOneByOne(text, [&](const QString &name) {
            if (!name.trimmed().isEmpty() && !expectedNames.contains(name, Qt::CaseInsensitive))
                expectedNames << name;
            return QString();
        });
        ASSERT_EQ(names, expectedNames) << text.toStdString();
    }
}
