// Text imports and exports: delimited lines, CSV quoting, the field classes,
// the text export and its round trip, and copying query rows.
#include "automation/sheets/ImportKit.h"
#include "automation/sheets/USelectSheet.h"
#include "label/store/UDMAccess.h"
#include "label/UHelperPub.h"
#include "support/TestKit.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace importkit;

namespace {

// The three text fields most cases import into; a part's position in a line picks its field from
// this list, so the first part goes to field1.
const QStringList kFields3{QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3")};

// field1 ... field3 of the label's table
QList<QStringList> Rows3(const TDataTable &t) { return RowsOf(t, 1, 3); }

} // namespace

// Each case imports into a fresh table and compares field1 to field3 as texts. A field no part
// reached reads "<null>", while a part that was present but empty reads "", so the expectations
// tell a missing part from an empty one.
TEST(ImportLines, CasesOfTheLineRoad)
{
    // How RowsOf writes a field the import never set.
    const QString N = QStringLiteral("<null>");
    // start is the number of leading lines skipped before importing. delimiters is a set: any one
    // of its characters ends a part.
    struct Case {
        const char *name;
        QStringList lines;
        QStringList fields;
        QList<QChar> delimiters;
        int start;
        QList<QStringList> expected;
    };
    // In the case-insensitive case, part "a" goes to FIELD2, which is field2, and part "b" goes to
    // Field1, which is field1, so field1..field3 read "b", "a", null. In the tab case the trailing
    // tab makes an empty third part, so field3 is "" rather than null. The comma in "1,5" stays
    // because only the tab splits.
    const QList<Case> cases = {
        {"adjacent delimiters leave the second field empty", {QStringLiteral("a,,c")}, kFields3, {','}, 0,
         {{"a", "", "c"}}},
        {"start line 1 never imports the first line, even the only one", {QStringLiteral("a,b,c")}, kFields3, {','}, 1,
         {}},
        {"start line 1 skips only the first line", {QStringLiteral("h1,h2"), QStringLiteral("a,b")}, kFields3, {','}, 1,
         {{"a", "b", N}}},
        {"blank lines are passed over", {QStringLiteral(""), QStringLiteral("  \t "), QStringLiteral("x")}, kFields3,
         {','}, 0, {{"x", N, N}}},
        {"parts are trimmed; parts beyond the list are dropped", {QStringLiteral(" a , b ,c,d,e")}, kFields3, {','}, 0,
         {{"a", "b", "c"}}},
        {"an empty field name drops its part",
         {QStringLiteral("a,b,c")},
         {QStringLiteral("field1"), QString(), QStringLiteral("field3")},
         {','}, 0, {{"a", N, "c"}}},
        {"quotes mean nothing on the line road", {QStringLiteral("\"a,b\",c")}, kFields3, {','}, 0,
         {{"\"a", "b\"", "c"}}},
        {"every delimiter of the set splits", {QStringLiteral("a;b|c")}, kFields3, {';', '|'}, 0, {{"a", "b", "c"}}},
        {"a tab splits; a comma stays", {QStringLiteral("1,5\t二\t")}, kFields3, {'\t'}, 0, {{"1,5", "二", ""}}},
        {"field names ignore case",
         {QStringLiteral("a,b")},
         {QStringLiteral("FIELD2"), QStringLiteral("Field1")},
         {','}, 0, {{"b", "a", N}}},
    };
    // A new table per case, so rows from one case never carry into the next.
    for (const Case &c : cases) {
        TDataTable table;
        ImportLinesToDataSet(c.lines, table, c.fields, c.delimiters, c.start);
        // The case name goes into the failure message, so a failing case can be told from the
        // others.
        EXPECT_EQ(Rows3(table), c.expected) << c.name;
    }
}

// Each case imports the single line "k<TAB>text" into a two-field TTestDataSet and checks what the
// second field stored. The table pins behaviour that differs by spelling and range: Integer takes
// "True" as 1 but "true" as 0, and reads "$1F" as hex 31. Unparsable or overflowing texts such as
// "4x" or 99999999999 store 0 rather than raising.
TEST(ImportLines, FieldClassesStoreAsThePartTableSays)
{
    using C = TFieldClass;
    // raises marks texts the import rejects with an Exception. For those the data set must end
    // with no rows at all.
    struct Case {
        C cls;
        QString text;
        QVariant expected; // invalid: the field stays empty
        bool raises = false;
    };
    const QDateTime stamp(QDate(2024, 3, 5), QTime(10, 20, 30));
    // Worked values: Currency keeps four decimals, so 2.123456 becomes 2.1235. Smallint takes -300
    // but raises on 40000. Largeint holds 99999999999 where Integer stores 0. Boolean reads "2" as
    // true and "no" as false. An empty TimeStamp text leaves the field empty, while a dotted
    // day-first date raises.
    const QList<Case> cases = {
        {C::Integer, QStringLiteral("True"), 1},
        {C::Integer, QStringLiteral("true"), 0},
        {C::Integer, QStringLiteral("False"), 0},
        {C::Integer, QStringLiteral("42"), 42},
        {C::Integer, QStringLiteral("$1F"), 31},
        {C::Integer, QStringLiteral("4x"), 0},
        {C::Integer, QStringLiteral("99999999999"), 0},
        {C::Smallint, QStringLiteral("-300"), -300},
        {C::Smallint, QStringLiteral("40000"), QVariant(), true},
        {C::Largeint, QStringLiteral("99999999999"), qlonglong(99999999999LL)},
        {C::Largeint, QStringLiteral("True"), qlonglong(1)},
        {C::BCD, QStringLiteral("1.25"), 1.25},
        {C::BCD, QStringLiteral("abc"), 0.0},
        {C::Currency, QStringLiteral("2.123456"), 2.1235},
        {C::Float, QStringLiteral("-1.5E3"), -1500.0},
        {C::Single, QStringLiteral("0.5"), QVariant(0.5f)},
        {C::Boolean, QStringLiteral("true"), true},
        {C::Boolean, QStringLiteral("FALSE"), false},
        {C::Boolean, QStringLiteral("2"), true},
        {C::Boolean, QStringLiteral("no"), false},
        {C::TimeStamp, QStringLiteral("2024-03-05 10:20:30"), stamp},
        {C::TimeStamp, QString(), QVariant()},
        {C::TimeStamp, QStringLiteral("05.03.2024"), QVariant(), true},
        {C::String, QStringLiteral("文本"), QStringLiteral("文本")},
    };
    for (const Case &c : cases) {
        // A fresh data set per case, keyed by a String field, so the field under test is always
        // index 1 of the stored row.
        TTestDataSet ds({{QStringLiteral("key"), TFieldClass::String}, {QStringLiteral("v"), c.cls}});
        const QStringList lines{QStringLiteral("k\t") + c.text};
        if (c.raises) {
            EXPECT_THROW(ImportLinesToDataSet(lines, ds, {QStringLiteral("key"), QStringLiteral("v")}, {'\t'}, 0),
                         Exception)
                << S(c.text);
            // A rejected line leaves no partial row behind.
            EXPECT_TRUE(ds.Rows.empty());
            continue;
        }
        ImportLinesToDataSet(lines, ds, {QStringLiteral("key"), QStringLiteral("v")}, {'\t'}, 0);
        // ASSERT ends this case when the row is missing, so Rows[0] is never read out of range.
        ASSERT_EQ(ds.Rows.size(), 1u) << S(c.text);
        EXPECT_EQ(ds.Rows[0][1], c.expected) << S(c.text) << " gave " << S(ds.Rows[0][1].toString());
        // Each successful import calls BeginRun and EndRun exactly once around its work.
        EXPECT_EQ(ds.Runs, 1);
        EXPECT_EQ(ds.Ended, 1);
    }
    // numbers read the user's decimal separator only
    testkit::ScopedDecimalSeparator comma(',');
    // With the decimal separator set to a comma for this scope, "1,5" reads as 1.5 in the Float
    // field. "2.5" in the Currency field is then no number and stores 0.0. The tab delimiter keeps
    // the comma inside its part.
    TTestDataSet ds({{QStringLiteral("a"), TFieldClass::Float}, {QStringLiteral("b"), TFieldClass::Currency}});
    ImportLinesToDataSet({QStringLiteral("1,5\t2.5")}, ds, {QStringLiteral("a"), QStringLiteral("b")}, {'\t'}, 0);
    ASSERT_EQ(ds.Rows.size(), 1u);
    EXPECT_EQ(ds.Rows[0][0], QVariant(1.5));
    EXPECT_EQ(ds.Rows[0][1], QVariant(0.0));
}

// The unknown field only raises when a line has a part for it. "a" has one part and imports.
// "b\tc" reaches 'nosuch' and throws, so "d" is never read.
TEST(ImportLines, AMissingFieldRaisesWhenReachedAndEarlierRowsStay)
{
    TDataTable table;
    const QStringList fields{QStringLiteral("field1"), QStringLiteral("nosuch")};
    try {
        ImportLinesToDataSet({QStringLiteral("a"), QStringLiteral("b\tc"), QStringLiteral("d")}, table, fields, {'\t'}, 0);
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        // The message names the missing field exactly as listed.
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'nosuch' not found"));
    }
    // Only the row imported before the failing line stays; the failing line adds nothing.
    EXPECT_EQ(Rows3(table), (QList<QStringList>{{"a", "<null>", "<null>"}}));
    // a value longer than the field is refused with its row; the rows before stay
    TDataTable t2;
    // 101 characters is one more than field1 holds; the workbook tests quote its limit as at most
    // 100.
    EXPECT_THROW(ImportLinesToDataSet({QStringLiteral("ok"), QString(101, u'x')}, t2, kFields3, {'\t'}, 0),
                 EDatabaseError);
    EXPECT_EQ(Rows3(t2), (QList<QStringList>{{"ok", "<null>", "<null>"}}));
}

// Importing 500 lines must notify the table once after the run, not once per appended row. That
// means one Reset change and one scroll, with the cursor on the last row (499) and controls
// enabled again.
TEST(ImportLines, TheTableIsToldOnceAfterTheRun)
{
    TDataTable table;
    int changes = 0, resets = 0, scrolls = 0;
    // Counts every change and, separately, those of kind Reset; the bool adds as 0 or 1.
    table.SetOnChange([&](TDataChange c, int, int) {
        ++changes;
        resets += c == TDataChange::Reset;
    });
    table.SetAfterScroll([&] { ++scrolls; });
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("a%1\tb").arg(i);
    ImportLinesToDataSet(lines, table, kFields3, {'\t'}, 0);
    EXPECT_EQ(table.Count(), 500);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(table.Current(), 499);
    EXPECT_FALSE(table.ControlsDisabled());
}

// Each case is written to a file and imported with the Csv split. The same file is then read as
// lines by ReadTextFileLines and split by the line importer with Csv, so both entry points must
// agree on quoting.
TEST(ImportCsv, QuotingOfTheCsvRoad)
{
    const QString N = QStringLiteral("<null>");
    struct Case {
        const char *name;
        QString text;
        int start;
        QList<QStringList> expected;
    };
    // In "a,  \"b,c\" ,d" the blanks before the quote and the space after the closing quote both
    // vanish, giving b,c. In the start-line case the quoted header covers two physical lines but
    // counts as one record, so start 1 skips both. An unterminated quote takes the rest of the
    // file, line break included.
    const QList<Case> cases = {
        {"a quoted comma stays inside its value", QStringLiteral("\"Smith, John\",42,x\r\n"), 0,
         {{"Smith, John", "42", "x"}}},
        {"doubled quotes stand for one", QStringLiteral("\"say \"\"hi\"\"\",b\n"), 0, {{"say \"hi\"", "b", N}}},
        {"a line break inside quotes stays in the value", QStringLiteral("\"two\r\nlines\",b\nc,d"), 0,
         {{"two\r\nlines", "b", N}, {"c", "d", N}}},
        {"blanks before an opening quote are dropped", QStringLiteral("a,  \"b,c\" ,d"), 0, {{"a", "b,c", "d"}}},
        {"a quote inside an unquoted value is a character", QStringLiteral("5\" disk,x"), 0, {{"5\" disk", "x", N}}},
        {"start line counts records", QStringLiteral("\"h\nh\",x\na,b\n"), 1, {{"a", "b", N}}},
        {"blank lines are passed over", QStringLiteral("\n  \na\n\n"), 0, {{"a", N, N}}},
        {"an unterminated quote runs to the end", QStringLiteral("a,\"b\nc"), 0, {{"a", "b\nc", N}}},
        {"empty values between commas", QStringLiteral(",,z"), 0, {{"", "", "z"}}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // One file name is reused; WriteAll truncates it, so no case sees the bytes of the one
        // before.
        const QString file = dir.filePath(QStringLiteral("t.csv"));
        WriteAll(file, c.text.toUtf8());
        TDataTable table;
        ImportTextFile(file, table, kFields3, {','}, c.start, TTextSplit::Csv);
        EXPECT_EQ(Rows3(table), c.expected) << c.name;
        // the same text as lines
        TDataTable fromLines;
        // ReadTextFileLines splits at line ends first, so a quoted break reaches the CSV splitter
        // as separate lines that it must join again.
        ImportLinesToDataSet(ReadTextFileLines(file), fromLines, kFields3, {','}, c.start, TTextSplit::Csv);
        if (c.text.contains(u'\r'))
            continue; // lines lose the CR of a break inside quotes
        EXPECT_EQ(Rows3(fromLines), c.expected) << c.name << " (lines)";
    }
}

// The same text is written as UTF-8 with and without a mark, and as UTF-16 in both byte orders
// with their marks. Every file must import to the same two rows, so the encoding is chosen from
// the leading bytes.
TEST(ImportText, EncodingsByByteOrderMark)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("中文\t한국어\tÀçcént\r\nzwei\tdrei");
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The UTF-16 bytes are built by hand, one 16-bit unit per QChar: low byte first for
    // little-endian, high byte first for big-endian. Every character of the text is in the basic
    // plane, so no surrogate pairs arise.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const QList<Case> cases = {
        {"UTF-8 without a mark", text.toUtf8()},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 little-endian", le},
        {"UTF-16 big-endian", be},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("e.txt"));
        WriteAll(file, c.bytes);
        TDataTable table;
        ImportTextFile(file, table, kFields3, {'\t'}, 0);
        // The CRLF line end leaves no stray CR in "Àçcént", and the two-part second line leaves
        // field3 null.
        EXPECT_EQ(Rows3(table), (QList<QStringList>{{"中文", "한국어", "Àçcént"}, {"zwei", "drei", "<null>"}})) << c.name;
    }
    TDataTable table;
    // A file that does not exist raises EFOpenError rather than importing nothing.
    EXPECT_THROW(ImportTextFile(dir.filePath(QStringLiteral("missing.txt")), table, kFields3, {'\t'}, 0), EFOpenError);
}

TEST(ExportText, Utf8WithAMarkCrLfAndOneLinePerRow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    TDataTable table;
    table.Append();
    table.SetValue(0, QStringLiteral("field1"), QStringLiteral("a\r\nb"));
    table.SetValue(0, QStringLiteral("field2"), QStringLiteral("tab\there\nlf"));
    table.SetValue(0, QStringLiteral("print_cnt"), 3);
    table.Append();
    table.SetValue(1, QStringLiteral("field3"), QStringLiteral("三"));
    ExportTextFile(file, table, {QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"),
                                 QStringLiteral("print_cnt")},
                   true, u';');
    // The header uses display names ('field1' becomes '字段1', 'print_cnt' becomes '打印次数') joined by
    // ';'. The data rows are joined by tabs. Breaks are dropped ("a\r\nb" becomes "ab") and a tab
    // becomes a space, so each row stays one CRLF line. Row 1 has only field3, so its line starts
    // with two empty fields.
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF") + QStringLiteral("字段1;字段2;字段3;打印次数\r\n"
                                                                         "ab\ttab herelf\t\t3\r\n"
                                                                         "\t\t三\t\r\n")
                                                              .toUtf8());
    // no header
    ExportTextFile(file, table, {QStringLiteral("field3")}, false, u'\t');
    // Row 0 has no field3, so it exports as an empty CRLF line after the mark, and row 1 as "三".
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF\r\n") + QStringLiteral("三\r\n").toUtf8());
    // an empty table deletes the file and writes none
    TDataTable empty;
    ExportTextFile(file, empty, kFields3, false, u'\t');
    EXPECT_FALSE(QFile::exists(file));
    // a field the table lacks writes nothing
    WriteAll(file, "old");
    EXPECT_THROW(ExportTextFile(file, table, {QStringLiteral("nosuch")}, false, u'\t'), EDatabaseError);
    // The unknown field raises before the file is opened for writing, so the old bytes survive.
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
    // a folder that cannot be written raises and leaves no file
    EXPECT_THROW(ExportTextFile(dir.filePath(QStringLiteral("no/such/dir.txt")), table, kFields3, false, u'\t'),
                 EFOpenError);
}

// Eight rows of 20 fields each get sample (row + field) mod 8, so every sample appears in every
// column and every row. The GS control character and an emoji outside the basic plane must survive
// export and import unchanged.
TEST(ExportText, RoundTripThroughTheTextImportInEveryLanguage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("round.txt"));
    const QStringList samples{QStringLiteral("条码标签"),  QStringLiteral("바코드 라벨"), QStringLiteral("Étiquette à côté"),
                              QStringLiteral("Straße über"), QStringLiteral("條碼"),       QStringLiteral("código ação"),
                              QStringLiteral("GS\x1D" "01"),  QStringLiteral("emoji 😀")};
    TDataTable table;
    for (int i = 0; i < samples.size(); ++i) {
        table.Append();
        for (int f = 1; f <= 20; ++f)
            table.SetValue(i, f, samples[(i + f) % samples.size()]);
    }
    ExportDataText(file, table);
    TDataTable back;
    ImportDataFile(file, TDataFileKind::Text, back, false, false);
    EXPECT_EQ(RowsOf(back, 1, 20), RowsOf(table, 1, 20));
}

// An in-memory SQLite connection under a unique name gives a two-row query.
// CopyQueryToDataSet(query, table, 3, 1) copies its 3 columns in order onto fields from index 1,
// appending after the rows already there.
TEST(CopyQuery, QueryRowsGoToTheTargetFieldsByPosition)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t (a text, b integer, c real)")));
        // The SQL NULL in b must arrive as a null field, not as 0 or "".
        ASSERT_TRUE(q.exec(QStringLiteral("insert into t values ('甲', 7, 1.5), ('乙', NULL, 2.25)")));
        TSqlDataSet query;
        query.SqlText = QStringLiteral("select a, b, c from t");
        query.Open(db);
        TDataTable table;
        table.Append();
        // This existing row shows the copy appends rather than replacing.
        table.SetValue(0, QStringLiteral("field1"), QStringLiteral("kept"));
        CopyQueryToDataSet(query, table, 3, 1);
        EXPECT_EQ(RowsOf(table, 1, 4), (QList<QStringList>{{"kept", "<null>", "<null>", "<null>"},
                                                          {"甲", "7", "1.5", "<null>"},
                                                          {"乙", "<null>", "2.25", "<null>"}}));
        // Asking for 4 columns of a 3-column query raises.
        EXPECT_THROW(CopyQueryToDataSet(query, table, 4, 1), EDatabaseError);
        // a query takes no rows
        EXPECT_THROW(CopyQueryToDataSet(table, query, 1, 0), EDatabaseError);
    }
    // db and query were destroyed with the inner block; removeDatabase warns when a connection is
    // still in use.
    QSqlDatabase::removeDatabase(name);
}

// Only the extension decides, ignoring case: .txt is Text and .csv is Csv. Anything else,
// including .tsv or a bare name "txt" with no dot, is Workbook.
TEST(DataFiles, KindsByName)
{
    struct Case {
        const char *name;
        TDataFileKind kind;
    };
    for (const Case &c : {Case{"a.txt", TDataFileKind::Text}, Case{"A.TXT", TDataFileKind::Text},
                          Case{"b.csv", TDataFileKind::Csv}, Case{"B.Csv", TDataFileKind::Csv},
                          Case{"c.tsv", TDataFileKind::Workbook}, Case{"d.xls", TDataFileKind::Workbook},
                          Case{"e.xlsx", TDataFileKind::Workbook}, Case{"txt", TDataFileKind::Workbook}})
        EXPECT_EQ(DataFileKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
    // The text route uses 20 fields. The workbook route lists print_cnt and print_time ahead of
    // field1.
    EXPECT_EQ(DataTextFields().size(), 20);
    EXPECT_EQ(DataExcelFields().mid(0, 3),
              (QStringList{QStringLiteral("print_cnt"), QStringLiteral("print_time"), QStringLiteral("field1")}));
}

TEST(ImportCsv, ALargeFileParsedInPiecesKeepsItsRecordsInOrder)
{
    // a file past a megabyte is cut at record starts and parsed on several
    // threads; quoted values with commas, quotes and line breaks must not be
    // cut, wherever the pieces fall
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.csv"));
    QString text;
    QList<QStringList> expected;
    // Each second value holds a quote, a comma and a CRLF, so it is quoted with the quote doubled.
    // Line ends alternate between CRLF and LF, so piece boundaries fall in varied places.
    for (int r = 0; r < 40000; ++r) {
        QStringList row{QStringLiteral("%1").arg(r), QStringLiteral("q\"%1\",\r\nx").arg(r % 7),
                        QStringLiteral("第%1行").arg(r)};
        text += row[0] + QStringLiteral(",\"") + QString(row[1]).replace(u'"', QStringLiteral("\"\"")) +
                QStringLiteral("\",") + row[2] + (r % 3 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        if (r % 1000 == 999)
            text += QStringLiteral("   \n"); // a blank line now and then
        expected << row;
    }
    WriteAll(file, text.toUtf8());
    // 1 << 20 characters means at least as many UTF-8 bytes, so the file is past a megabyte and
    // the piece-wise path runs.
    ASSERT_GT(text.size(), 1 << 20);
    TDataTable table;
    // Start 1 skips record 0, which is why the expected list drops its first row.
    ImportTextFile(file, table, kFields3, {','}, 1, TTextSplit::Csv);
    expected.removeFirst();
    EXPECT_EQ(Rows3(table), expected);
    // the same as plain tab text
    QString tabs;
    for (const QStringList &r : expected)
        tabs += r[0] + u'\t' + r[2] + QStringLiteral("\n");
    WriteAll(file, tabs.toUtf8());
    TDataTable plain;
    ImportTextFile(file, plain, {QStringLiteral("field1"), QStringLiteral("field3")}, {'\t'}, 0);
    ASSERT_EQ(plain.Count(), expected.size());
    // Spot checks at the last row and at row 12345 confirm the pieces were joined in order.
    EXPECT_EQ(plain.Value(plain.Count() - 1, 3).AsString(), expected.last()[2]);
    EXPECT_EQ(plain.Value(12345, 1).AsString(), expected[12345][0]);
}
