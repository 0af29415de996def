// Workbook imports and exports: column letters, the used range, cells as a
// user sees them, sheet choice, our ".xls" and ".xlsx" read back by xlrd and
// openpyxl with their formatting, round trips, and damaged workbooks.
#include "automation/sheets/ImportKit.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/sheets/USelectSheetBook.h"
#include "label/UHelperPub.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace importkit;

namespace {

// The three text fields most workbook cases import into.
const QStringList kFields3{QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3")};
// How RowsOf and the JSON comparisons write a field the import never set.
const QString N = QStringLiteral("<null>");

QList<QStringList> Rows3(const TDataTable &t) { return RowsOf(t, 1, 3); }

// A cell of a sheetData: <c r="ref" ...>.
QByteArray Str(const char *ref, const char *text)
{
    // An inline-string cell, so no shared-strings part is needed. The text is pasted in unescaped,
    // so callers pass only text that is valid inside XML.
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray Num(const char *ref, const char *value, int style = -1)
{
    // A numeric cell. A style of -1, the default, omits the s attribute; any other value names
    // that cellXfs entry.
    return QByteArray("<c r=\"") + ref + "\"" + (style >= 0 ? " s=\"" + QByteArray::number(style) + "\"" : "") +
           "><v>" + value + "</v></c>";
}

// A row element carrying its 1-based number in r.
QByteArray Row(int r, const QByteArray &cells) { return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>"; }

// Reads a workbook with xlrd (".xls") or openpyxl (".xlsx"): the first sheet's
// name, cell texts, merged ranges, row heights (points), column widths and the
// formatting of a few cells.
QJsonObject ReadBack(const QString &file, bool xls)
{
    // formatting_info loads the xf records, fonts and colour map. Heights come in twentieths of a
    // point and widths in 1/256 of a character, hence the divisions. Fill is the RGB of the
    // pattern colour only for solid fills. Formats cover column 0 of rows 0 to 3.
    static const QString xlrdScript = QStringLiteral(R"(
import sys, json, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
def fmt(r, c):
    xf = b.xf_list[s.cell_xf_index(r, c)]
    return {"fill": list(b.colour_map.get(xf.background.pattern_colour_index) or []) if xf.background.fill_pattern == 1 else None,
            "size": b.font_list[xf.font_index].height / 20, "font": b.font_list[xf.font_index].name,
            "h": xf.alignment.hor_align, "v": xf.alignment.vert_align,
            "border": [xf.border.left_line_style, xf.border.right_line_style, xf.border.top_line_style, xf.border.bottom_line_style]}
print(json.dumps({"name": s.name, "sheets": b.nsheets,
  "rows": [[str(s.cell_value(r, c)) for c in range(s.ncols)] for r in range(s.nrows)],
  "merged": [list(m) for m in s.merged_cells],
  "heights": {str(r): s.rowinfo_map[r].height / 20 for r in s.rowinfo_map},
  "widths": {str(c): s.colinfo_map[c].width / 256 for c in s.colinfo_map},
  "formats": {str(r): fmt(r, 0) for r in range(min(s.nrows, 4))}}, ensure_ascii=False))
)");
    // row_dimensions keys are 1-based, so r - 1 gives the same 0-based keys as the xlrd script.
    // Empty cells read as "", like xlrd's, and widths are keyed by column letter.
    static const QString openpyxlScript = QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
s = wb.worksheets[0]
def fmt(r, c):
    x = s.cell(row=r + 1, column=c + 1)
    fill = x.fill.fgColor.rgb if x.fill.fill_type == "solid" else None
    return {"fill": fill, "size": x.font.sz, "font": x.font.name, "h": x.alignment.horizontal, "v": x.alignment.vertical,
            "border": [x.border.left.style, x.border.right.style, x.border.top.style, x.border.bottom.style]}
rows = [["" if v is None else str(v) for v in r] for r in s.iter_rows(values_only=True)]
print(json.dumps({"name": s.title, "sheets": len(wb.worksheets), "rows": rows,
  "merged": [str(m) for m in s.merged_cells.ranges],
  "heights": {str(r - 1): d.height for r, d in s.row_dimensions.items() if d.height},
  "widths": {k: d.width for k, d in s.column_dimensions.items() if d.width},
  "formats": {str(r): fmt(r, 0) for r in range(min(s.max_row, 4))}}, ensure_ascii=False))
)");
    // A failing script already fails the test inside RunPython. Output that is not a JSON object
    // yields an empty object, so later lookups read defaults.
    const QString out = RunPython(xls ? xlrdScript : openpyxlScript, {file});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Both scripts emit every cell as a string, so toString loses nothing.
QList<QStringList> JsonRows(const QJsonObject &o)
{
    QList<QStringList> rows;
    for (const QJsonValue &r : o.value(QStringLiteral("rows")).toArray()) {
        QStringList row;
        for (const QJsonValue &c : r.toArray())
            row << c.toString();
        rows << row;
    }
    return rows;
}

// A label table of the given field1 ... field3 rows.
void Fill(TDataTable &t, const QList<QStringList> &rows)
{
    for (const QStringList &r : rows) {
        // Texts go to field indexes 1 onward, in order; Append returns the new row's index.
        const int row = t.Append();
        for (int f = 0; f < r.size(); ++f)
            t.SetValue(row, f + 1, r[f]);
    }
}

} // namespace

// Bijective base 26: 25 is Z, 26 is AA, 27 is AB, 701 is ZZ, 702 is AAA, and 16383 is XFD. A
// negative index gives an empty text.
TEST(ColumnLetters, LettersOfColumnIndexes)
{
    const QList<std::pair<int, const char *>> cases = {{0, "A"},    {1, "B"},     {25, "Z"},     {26, "AA"}, {27, "AB"},
                                                      {51, "AZ"}, {52, "BA"},   {701, "ZZ"},   {702, "AAA"},
                                                      {16383, "XFD"}, {-1, ""}};
    for (const auto &[index, letters] : cases)
        EXPECT_EQ(ColumnLetters(index), QString::fromLatin1(letters)) << index;
}

TEST(WorkBookCells, DatesAndFormatsAsAUserSeesThem)
{
    struct Case {
        double serial;
        TDateKind kind;
        bool date1904;
        const char *text;
    };
    // Serial 1 is 1900-01-01, and serial 60 is kept as the 1900-02-29 the 1900 date system counts,
    // so 59 is Feb 28. 45356.5 adds half a day, giving 12:00:00, and 45356.99999999 rounds up to
    // the next midnight. In the 1904 system serial 0 is 1904-01-01. A negative serial falls back
    // to its number text.
    const QList<Case> cases = {
        {45356, TDateKind::Date, false, "2024-03-05"},
        {45356.5, TDateKind::DateTime, false, "2024-03-05 12:00:00"},
        {0.75, TDateKind::Time, false, "18:00:00"},
        {60, TDateKind::Date, false, "1900-02-29"},
        {59, TDateKind::Date, false, "1900-02-28"},
        {1, TDateKind::Date, false, "1900-01-01"},
        {0, TDateKind::Date, true, "1904-01-01"},
        {45356.99999999, TDateKind::DateTime, false, "2024-03-06 00:00:00"},
        {-1, TDateKind::Date, false, "-1"},
        {12.5, TDateKind::None, false, "12.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkBookDateText(c.serial, c.kind, c.date1904), QString::fromLatin1(c.text)) << c.serial;
    // A format counts as a date only for date or time tokens outside quoted text, escapes and
    // bracketed sections. "#,##0 \"day\"" has its d only inside quotes and "\\d0" escapes its d,
    // so both are None. [h] makes elapsed time, and mm next to ss reads as minutes.
    const QList<std::pair<const char *, TDateKind>> formats = {
        {"yyyy-mm-dd", TDateKind::Date},          {"m/d/yy h:mm", TDateKind::DateTime},
        {"h:mm AM/PM", TDateKind::Time},          {"[h]:mm:ss", TDateKind::Elapsed},
        {"mm:ss", TDateKind::Time},               {"mmm yyyy", TDateKind::Date},
        {"0.00", TDateKind::None},                {"General", TDateKind::None},
        {"#,##0 \"day\"", TDateKind::None},       {"[Red]0.00;[Blue]-0.00", TDateKind::None},
        {"0.00E+00", TDateKind::None},            {"yyyy\"年\"m\"月\"d\"日\"", TDateKind::Date},
        {"[$-409]dddd, mmmm dd, yyyy", TDateKind::Date}, {"\\d0", TDateKind::None},
    };
    for (const auto &[code, kind] : formats)
        EXPECT_EQ(DateKindOfFormat(QString::fromUtf8(code)), kind) << code;
    EXPECT_EQ(DateKindOfBuiltinFormat(14), TDateKind::Date);
    EXPECT_EQ(DateKindOfBuiltinFormat(22), TDateKind::DateTime);
    EXPECT_EQ(DateKindOfBuiltinFormat(20), TDateKind::Time);
    EXPECT_EQ(DateKindOfBuiltinFormat(57), TDateKind::Date);
    EXPECT_EQ(DateKindOfBuiltinFormat(2), TDateKind::None);
    // Built-in ids 45 and 47 are checked against the kind of the equivalent code, not a fixed
    // kind.
    EXPECT_EQ(DateKindOfBuiltinFormat(45), DateKindOfFormat(QStringLiteral("mm:ss")));
    EXPECT_EQ(DateKindOfBuiltinFormat(46), TDateKind::Elapsed);
    EXPECT_EQ(DateKindOfBuiltinFormat(47), DateKindOfFormat(QStringLiteral("mm:ss.0")));
}

// One sheet covers every cell type the reader handles. It has inline and shared strings, booleans,
// errors, formula strings, and numbers shown through a built-in date, a custom date-time and a
// number format.
TEST(ImportExcel, UsedRangeAndCellsOfAnXlsxPackage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cells.xlsx"));
    TXlsxParts p;
    // styles: 0 general, 1 built-in date, 2 custom date-time, 3 a number format
    p.Styles = "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd hh:mm\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"000000\"/></numFmts>"
               "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
    // The shared strings, from index 0: a plain text; rich runs "ri" and "ch" with a phonetic rPh
    // item; a text with spaces kept by xml:space; and a text with an _x001D_ escape.
    p.SharedStrings = "<si><t>共享</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh><t>x</t></rPh></si>"
                      "<si><t xml:space=\"preserve\"> pad </t></si><si><t>GS_x001D_01</t></si>";
    // the used range starts at column C, row 2; column D is empty; a cell
    // without a reference follows the one before it
    p.Sheets.append({QStringLiteral("Data"),
                     Row(2, Str("C2", "h1") + "<c r=\"E2\" t=\"s\"><v>0</v></c>") +
                         Row(3, Num("C3", "45356", 1) + Num("E3", "45356.5", 2) + "<c t=\"s\"><v>1</v></c>") +
                         Row(4, Num("C4", "123", 3) + "<c r=\"E4\" t=\"b\"><v>1</v></c>" +
                             "<c r=\"F4\" t=\"e\"><v>#N/A</v></c>") +
                         Row(5, Num("C5", "1.5E-3") + "<c r=\"E5\" t=\"str\"><v>formula</v></c>" +
                             "<c r=\"F5\" t=\"s\"><v>2</v></c>") +
                         "<row><c r=\"C6\" t=\"s\"><v>3</v></c><c r=\"D6\" s=\"1\"/></row>"});
    // A second sheet with a non-Latin name checks that SheetNames keeps workbook order.
    p.Sheets.append({QStringLiteral("第二"), Row(1, Str("A1", "second"))});
    WriteXlsx(file, p);

    auto book = TWorkBook::Open(file);
    EXPECT_EQ(book->SheetNames(), (QStringList{QStringLiteral("Data"), QStringLiteral("第二")}));
    // Sheets are numbered from 1, so ReadSheet(1) is "Data", and ReadSheet(3) of two sheets
    // throws.
    const TSheetData data = book->ReadSheet(1);
    // The used range is C2:F6: first row 2, first column 3 (C), 5 rows, and 4 columns from C to F,
    // since F3 to F5 hold values. Cell takes 1-based positions inside that range.
    EXPECT_EQ(data.FirstRow(), 2);
    EXPECT_EQ(data.FirstCol(), 3);
    EXPECT_EQ(data.RowCount(), 5);
    EXPECT_EQ(data.ColCount(), 4);
    QList<QStringList> cells;
    for (int r = 1; r <= data.RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c <= data.ColCount(); ++c)
            row << data.Cell(r, c);
        cells << row;
    }
    // The rich runs join as "rich" without the phonetic "x", and _x001D_ becomes the control
    // character. The unreferenced cell after E3 lands in F3, D6 has a style but no value and reads
    // "", and the boolean reads TRUE.
    EXPECT_EQ(cells, (QList<QStringList>{{"h1", "", "共享", ""},
                                         {"2024-03-05", "", "2024-03-05 12:00:00", "rich"},
                                         {"123", "", "TRUE", "#N/A"},
                                         {"0.0015", "", "formula", " pad "},
                                         {"GS\x1D" "01", "", "", ""}}));
    EXPECT_THROW(book->ReadSheet(3), Exception);

    // a used range starting at column C fills the first listed field from it;
    // with 4 used columns the fifth field stays empty
    TDataTable table;
    // Message boxes are captured for this scope; an empty list means no row failed.
    testkit::ScopedMessageBoxes boxes;
    ImportExcelFile(file, table, {QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"),
                                  QStringLiteral("field4"), QStringLiteral("field5")},
                    0, 0, false, false);
    EXPECT_TRUE(boxes.Texts.isEmpty()) << S(boxes.Texts.join('\n'));
    // Unlike the raw Cell text, " pad " arrives trimmed as "pad", and empty cells of the range
    // become null fields rather than "".
    EXPECT_EQ(RowsOf(table, 1, 5), (QList<QStringList>{{"h1", N, "共享", N, N},
                                                       {"2024-03-05", N, "2024-03-05 12:00:00", "rich", N},
                                                       {"123", N, "TRUE", "#N/A", N},
                                                       {"0.0015", N, "formula", "pad", N},
                                                       {"GS\x1D" "01", N, N, N, N}}));
}

// Each case imports the same five-row sheet into a four-field TTestDataSet with other skip
// settings. n is an Integer field: the number 5 stores 5, while the texts "n" and "True" store 0.
// Row 3 has no A cell, so its key stays null.
TEST(ImportExcel, SkipsAndFieldClassesOfTheSheetRoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("skip.xlsx"));
    TXlsxParts p;
    p.Prefix = "x"; // elements in a namespace prefix, as some writers save them
    p.Sheets.append({QStringLiteral("S"), Row(1, Str("A1", "head") + Str("B1", "n") + Str("C1", "w")) +
                                              Row(2, Str("A2", "a") + Num("B2", "5") + Str("C2", "3")) +
                                              Row(3, Str("B3", "orphan") + Str("C3", "x")) +
                                              Row(4, Str("A4", " b ") + Str("B4", "True") + Str("C4", "")) +
                                              Row(5, Str("A5", "tail") + Num("B5", "7"))});
    WriteXlsx(file, p);
    struct Case {
        const char *name;
        int skipStart, skipEnd;
        bool skipEmptyFirst;
        QList<QStringList> expected; // key, n (integer field), w, x
    };
    // With skipStart 1 and skipEmptyFirst, header row 1 and row 3 (no A3) are dropped, and " b "
    // is trimmed to "b". skipEnd 1 also drops "tail". 3 + 3 skips exceed the five rows and import
    // nothing.
    const QList<Case> cases = {
        {"everything; three used columns leave the fourth field empty", 0, 0, false,
         {{"head", "0", "w", N}, {"a", "5", "3", N}, {N, "0", "x", N}, {"b", "0", N, N}, {"tail", "7", N, N}}},
        {"first row skipped, rows with an empty first cell too", 1, 0, true,
         {{"a", "5", "3", N}, {"b", "0", N, N}, {"tail", "7", N, N}}},
        {"a row skipped at the end", 1, 1, true, {{"a", "5", "3", N}, {"b", "0", N, N}}},
        {"more skipped than there are rows", 3, 3, true, {}},
    };
    for (const Case &c : cases) {
        TTestDataSet ds({{QStringLiteral("key"), TFieldClass::String},
                         {QStringLiteral("n"), TFieldClass::Integer},
                         {QStringLiteral("w"), TFieldClass::Integer},
                         {QStringLiteral("x"), TFieldClass::String}});
        // w is an integer field the workbook road writes as text only when not empty
        ds.Fields[2].Class = TFieldClass::String;
        testkit::ScopedMessageBoxes boxes;
        ImportExcelFile(file, ds, {QStringLiteral("key"), QStringLiteral("n"), QStringLiteral("w"), QStringLiteral("x")},
                        c.skipStart,
                        c.skipEnd, false, c.skipEmptyFirst);
        // No message box means every remaining row imported without a failure.
        EXPECT_TRUE(boxes.Texts.isEmpty()) << c.name << ": " << S(boxes.Texts.join('\n'));
        QList<QStringList> rows;
        for (const auto &r : ds.Rows) {
            QStringList row;
            // An invalid QVariant is a field never written and prints as null; an integer prints
            // through toString, so 5 gives "5".
            for (const QVariant &v : r)
                row << (v.isValid() ? v.toString() : N);
            rows << row;
        }
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(ImportExcel, TheSheetIsChosenOrTheImportCancelled)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two.xlsx"));
    TXlsxParts p;
    p.Sheets.append({QStringLiteral("one"), Row(1, Str("A1", "1"))});
    p.Sheets.append({QStringLiteral("two"), Row(1, Str("A1", "2"))});
    WriteXlsx(file, p);
    QStringList offered;
    // Builds a picker that records the offered sheet names and answers with a 1-based sheet
    // number. answer is captured by value because it ends when choose returns; offered by
    // reference, so the test can read it.
    auto choose = [&](int answer) {
        return [&offered, answer](const QStringList &names) {
            offered = names;
            return answer;
        };
    };
    testkit::ScopedMessageBoxes boxes;
    TDataTable t1;
    // Answer 2 reads sheet "two".
    ImportExcelFile(file, t1, kFields3, 0, 0, true, true, choose(2));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(Rows3(t1), (QList<QStringList>{{"2", N, N}}));
    TDataTable t2;
    // Answer 0 cancels: no rows, and, as the final check shows, no message.
    ImportExcelFile(file, t2, kFields3, 0, 0, true, true, choose(0));
    EXPECT_EQ(t2.Count(), 0);
    TDataTable t3;
    offered.clear();
    // With false in place of the first true the picker is never asked, and the first sheet is
    // read.
    ImportExcelFile(file, t3, kFields3, 0, 0, false, true, choose(2));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(Rows3(t3), (QList<QStringList>{{"1", N, N}}));
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // a number past the sheets fails as the row-0 failure
    TDataTable t4;
    ImportExcelFile(file, t4, kFields3, 0, 0, true, true, choose(3));
    // The message is the row-0 prefix followed by the reader's own error text.
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("第 0 行数据无法导入, The workbook has no sheet 3")});
}

// Each case exports the same table under a name that picks the format. Only an .xls extension, in
// any case, writes the binary compound file; every other name writes a zip package. The first four
// bytes show which container was written.
TEST(ExportExcel, OurWorkBooksReadBackWithTheirFormatting)
{
    QTemporaryDir dir;
    TDataTable table;
    Fill(table, {{"条码", "바코드", "Àçcént"}, {"", "x", "00123"}});
    // Only row 0 gets a print count, so row 1 reads back "" in that column.
    table.SetValue(0, QStringLiteral("print_cnt"), 2);
    const QStringList fields{QStringLiteral("print_cnt"), QStringLiteral("field1"), QStringLiteral("field2"),
                             QStringLiteral("field3")};
    struct Case {
        const char *name;
        const char *file;
        bool xls;
        QString title;
    };
    const QList<Case> cases = {
        {"xls with a title", "t.xls", true, QStringLiteral("标题 Title")},
        {"xls without a title", "n.xls", true, QString()},
        {"upper-case XLS is the binary format", "U.XLS", true, QString()},
        {"xlsx with a title", "t.xlsx", false, QStringLiteral("标题 Title")},
        {"xlsx without a title", "n.xlsx", false, QString()},
        {"any other name is Office Open XML", "o.dat", false, QString()},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        ExportExcelFile(file, c.title, table, fields);
        const QByteArray head = ReadAll(file).left(4);
        EXPECT_EQ(head, c.xls ? QByteArray("\xD0\xCF\x11\xE0") : QByteArray("PK\x03\x04")) << c.name;
        const QJsonObject o = ReadBack(file, c.xls);
        // Every case names its single sheet "001", title or not.
        EXPECT_EQ(o.value(QStringLiteral("name")).toString(), QStringLiteral("001")) << c.name;
        EXPECT_EQ(o.value(QStringLiteral("sheets")).toInt(), 1) << c.name;
        QList<QStringList> expected;
        // A title takes its own row above the header, with text in the first column only.
        if (!c.title.isEmpty())
            expected << QStringList{c.title, "", "", ""};
        expected << QStringList{"打印次数", "字段1", "字段2", "字段3"} << QStringList{"2", "条码", "바코드", "Àçcént"}
                 << QStringList{"", "", "x", "00123"};
        EXPECT_EQ(JsonRows(o), expected) << c.name;
        // With a title the header moves down one row, so every index below is offset by header.
        const int header = c.title.isEmpty() ? 0 : 1;
        const QJsonObject heights = o.value(QStringLiteral("heights")).toObject();
        // Header rows are 38.25 points and data rows 18.75; a title row is 30.
        EXPECT_DOUBLE_EQ(heights.value(QString::number(header)).toDouble(), 38.25) << c.name;
        EXPECT_DOUBLE_EQ(heights.value(QString::number(header + 1)).toDouble(), 18.75) << c.name;
        EXPECT_DOUBLE_EQ(heights.value(QString::number(header + 2)).toDouble(), 18.75) << c.name;
        const QJsonObject formats = o.value(QStringLiteral("formats")).toObject();
        const QJsonObject hf = formats.value(QString::number(header)).toObject();
        const QJsonObject df = formats.value(QString::number(header + 1)).toObject();
        EXPECT_EQ(hf.value(QStringLiteral("size")).toDouble(), 10) << c.name;
        if (c.xls) {
            // The xls fill comes back as RGB 255, 192, 0, the same colour openpyxl reports as
            // FFFFC000.
            EXPECT_EQ(hf.value(QStringLiteral("fill")).toArray(), (QJsonArray{255, 192, 0})) << c.name;
            EXPECT_EQ(hf.value(QStringLiteral("h")).toInt(), 2) << c.name; // centred
            EXPECT_EQ(hf.value(QStringLiteral("v")).toInt(), 1) << c.name;
            // Data cells have a line style 1 border on all four sides; openpyxl reports the same
            // border as thin.
            EXPECT_EQ(df.value(QStringLiteral("border")).toArray(), (QJsonArray{1, 1, 1, 1})) << c.name;
            EXPECT_TRUE(df.value(QStringLiteral("fill")).isNull()) << c.name;
            const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
            // Column 0 (print_cnt) is 11 characters wide and column 1 is 100.
            EXPECT_DOUBLE_EQ(widths.value(QStringLiteral("0")).toDouble(), 11) << c.name; // print_cnt
            EXPECT_DOUBLE_EQ(widths.value(QStringLiteral("1")).toDouble(), 100) << c.name;
            if (!c.title.isEmpty()) {
                // xlrd gives merged ranges as half-open row and column spans, so (0, 1, 0, 4) is
                // row 0 across columns 0 to 3, the A1:D1 of the xlsx branch.
                EXPECT_EQ(o.value(QStringLiteral("merged")).toArray(), (QJsonArray{QJsonArray{0, 1, 0, 4}})) << c.name;
                EXPECT_DOUBLE_EQ(heights.value(QStringLiteral("0")).toDouble(), 30) << c.name;
                EXPECT_EQ(formats.value(QStringLiteral("0")).toObject().value(QStringLiteral("size")).toDouble(), 14);
            }
        } else {
            EXPECT_EQ(hf.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFFC000")) << c.name;
            EXPECT_EQ(hf.value(QStringLiteral("h")).toString(), QStringLiteral("center")) << c.name;
            EXPECT_EQ(hf.value(QStringLiteral("v")).toString(), QStringLiteral("center")) << c.name;
            EXPECT_EQ(df.value(QStringLiteral("border")).toArray(),
                      (QJsonArray{"thin", "thin", "thin", "thin"}))
                << c.name;
            const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
            // openpyxl widths are compared with a tolerance of 1 character.
            EXPECT_NEAR(widths.value(QStringLiteral("A")).toDouble(), 11, 1) << c.name;
            EXPECT_NEAR(widths.value(QStringLiteral("B")).toDouble(), 100, 1) << c.name;
            if (!c.title.isEmpty()) {
                EXPECT_EQ(o.value(QStringLiteral("merged")).toArray(), (QJsonArray{"A1:D1"})) << c.name;
                EXPECT_DOUBLE_EQ(heights.value(QStringLiteral("0")).toDouble(), 30) << c.name;
                EXPECT_EQ(formats.value(QStringLiteral("0")).toObject().value(QStringLiteral("size")).toDouble(), 14);
            }
        }
    }
}

TEST(ExportExcel, RoundTripThroughOurReadersInEveryLanguage)
{
    QTemporaryDir dir;
    const QStringList samples{QStringLiteral("条码标签"), QStringLiteral("바코드 라벨"), QStringLiteral("Étiquette à côté"),
                              QStringLiteral("條碼"), QStringLiteral("GS\x1D" "01"), QStringLiteral("0012"),
                              QStringLiteral("a&b<c>\"d'"), QStringLiteral("emoji 😀")};
    TDataTable table;
    // Forty rows of rotated samples suffixed with the row number, so no two rows are alike.
    // Escaping characters and a leading-zero text test that values stay text.
    for (int i = 0; i < 40; ++i) {
        table.Append();
        for (int f = 1; f <= 20; ++f)
            table.SetValue(i, f, samples[(i + f) % samples.size()] + QString::number(i));
        table.SetValue(i, QStringLiteral("print_cnt"), i);
        // Seconds are zero-padded to two digits, so row 5 gets 10:20:05.
        table.SetValue(i, QStringLiteral("print_time"), QStringLiteral("2024-03-05 10:20:%1").arg(i % 60, 2, 10, QChar(u'0')));
    }
    for (const char *name : {"r.xls", "r.xlsx"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        ExportDataExcel(file, table);
        TDataTable back;
        testkit::ScopedMessageBoxes boxes;
        // the header row is the first line the import skips
        ImportExcelFile(file, back, DataExcelFields(), 1, 0, false, true);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << S(boxes.Texts.join('\n'));
        EXPECT_EQ(RowsOf(back, 1, 22), RowsOf(table, 1, 22)) << name;
        // and read by the independent reader too
        const QJsonObject o = ReadBack(file, QByteArray(name).endsWith("xls"));
        const QList<QStringList> rows = JsonRows(o);
        // 41 rows: the header and 40 data rows.
        ASSERT_EQ(rows.size(), 41) << name;
        // JSON row 5 is data row 4, and column 2 is field1, after print_cnt and print_time, so it
        // holds sample (4 + 1) mod 8 followed by "4".
        EXPECT_EQ(rows[5][2], samples[(4 + 1) % samples.size()] + QStringLiteral("4")) << name;
    }
}

// 65536 data rows plus a header exceed the 65536 rows a BIFF sheet holds. The export must throw
// with the count in its message before touching the old file.
TEST(ExportExcel, ASheetTooLongForXlsIsRefusedBeforeWriting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.xls"));
    WriteAll(file, "old");
    TTestDataSet ds({{QStringLiteral("a"), TFieldClass::String}});
    // Every row gets one "x".
    ds.Rows.resize(65536, std::vector<QVariant>{QVariant(QStringLiteral("x"))});
    try {
        ExportExcelFile(file, QString(), ds, {QStringLiteral("a")});
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("65536"))) << S(e.Message());
    }
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
    // one row fewer fits: the header and 65535 rows, read back by our reader
    ds.Rows.pop_back();
    // The header plus 65535 rows is exactly 65536. The last row is marked so the final cell can be
    // checked.
    ds.Rows.back()[0] = QStringLiteral("last");
    ExportExcelFile(file, QString(), ds, {QStringLiteral("a")});
    auto book = TWorkBook::Open(file);
    const TSheetData data = book->ReadSheet(1);
    // RowCount includes the header, and Cell is 1-based, so row 65536 is the last data row.
    EXPECT_EQ(data.RowCount(), 65536);
    EXPECT_EQ(data.Cell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(data.Cell(65536, 1), QStringLiteral("last"));
    // an unwritable folder raises and writes nothing
    EXPECT_THROW(ExportExcelFile(dir.filePath(QStringLiteral("no/such.xlsx")), QString(), ds, {QStringLiteral("a")}),
                 Exception);
}

// Every damaged input must end as exactly one message box, with the row-0 prefix and its own
// reason, and an empty table; none of them may throw out of ImportExcelFile.
TEST(ImportExcel, DamagedWorkBooksFailWithTheRowMessage)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    TXlsxParts p;
    p.Sheets.append({QStringLiteral("S"), Row(1, Str("A1", "a")) + Row(2, Str("A2", "b"))});
    WriteXlsx(good, p);
    const QByteArray goodBytes = ReadAll(good);
    TDataTable forXls;
    Fill(forXls, {{"a"}, {"b"}});
    const QString goodXls = dir.filePath(QStringLiteral("good.xls"));
    ExportExcelFile(goodXls, QString(), forXls, {QStringLiteral("field1")});
    const QByteArray xlsBytes = ReadAll(goodXls);

    // a zip whose sheet part is a bomb: 8 MB of values under a 1 MB limit
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    TXlsxParts pb;
    // 8 << 20 characters of 'x' in one cell compress small in the zip but unpack far past the 1 MB
    // limit this case sets.
    pb.Sheets.append({QStringLiteral("S"), Row(1, Str("A1", QByteArray(8 << 20, 'x').constData()))});
    WriteXlsx(bomb, pb);
    // a sheet naming a shared string that is not there
    const QString badIndex = dir.filePath(QStringLiteral("index.xlsx"));
    TXlsxParts pi;
    pi.SharedStrings = "<si><t>only</t></si>";
    pi.Sheets.append({QStringLiteral("S"), Row(1, "<c r=\"A1\" t=\"s\"><v>5</v></c>")});
    WriteXlsx(badIndex, pi);
    // an encrypted package: a compound file whose stream is "EncryptionInfo"
    QByteArray encrypted = xlsBytes;
    {
        // Finds the UTF-16LE name "Workbook" in the compound file's directory and writes
        // "EncryptionInfo" and a terminating zero over it. The name-length field 64 bytes on gets
        // the byte count with the terminator: 2 × 15 = 30.
        const qsizetype at = encrypted.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
        ASSERT_GT(at, 0);
        const QString name = QStringLiteral("EncryptionInfo");
        for (int i = 0; i <= name.size(); ++i) {
            const ushort c = i < name.size() ? name.at(i).unicode() : 0;
            encrypted[at + 2 * i] = char(c & 0xFF);
            encrypted[at + 2 * i + 1] = char(c >> 8);
        }
        encrypted[at + 64] = char(2 * (name.size() + 1));
    }
    // a flipped byte inside the packed sheet
    QByteArray flipped = goodBytes;
    {
        const qsizetype at = flipped.indexOf("xl/worksheets/sheet1.xml");
        ASSERT_GT(at, 0);
        // Inverts some bits of the byte 30 on from the first place the part's name appears,
        // without choosing a value.
        flipped[at + 30] = char(flipped[at + 30] ^ 0x55);
    }

    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message; // what the row-0 message says after the comma
        // 0 leaves the part limit at its default; only the bomb case lowers it, to 1 << 20.
        int64_t limit = 0;
    };
    // Half a package loses the directory at the end of the zip. The broken sector table keeps the
    // 512-byte header and fills the rest with a single repeated byte.
    const QList<Case> cases = {
        {"not a workbook", QByteArray("field1\tfield2\n"), "The file is not a workbook"},
        {"an empty file", QByteArray(), "The file is not a workbook"},
        {"a truncated package", goodBytes.left(goodBytes.size() / 2), "The workbook is damaged"},
        {"a truncated xls", xlsBytes.left(700), "The workbook is damaged"},
        {"an xls with a broken sector table", xlsBytes.left(512) + QByteArray(xlsBytes.size() - 512, '\xEE'),
         "The workbook is damaged"},
        {"a zip bomb", ReadAll(bomb), "holds more than 1 MB of values", int64_t(1) << 20},
        {"a shared string that is not there", ReadAll(badIndex), "The workbook is damaged (shared string 5)"},
        {"an encrypted package", encrypted, "encrypted"},
        {"a flipped byte in a part", flipped, "The workbook is damaged"},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("bad.xlsx"));
        WriteAll(file, c.bytes);
        // The limit is reset right after the import, before any ASSERT can return early, so a
        // lowered limit never carries into later cases.
        SetWorkBookPartLimit(c.limit);
        TDataTable table;
        testkit::ScopedMessageBoxes boxes;
        ImportExcelFile(file, table, kFields3, 0, 0, false, true);
        SetWorkBookPartLimit(0);
        ASSERT_EQ(boxes.Texts.size(), 1) << c.name;
        EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("第 0 行数据无法导入, "))) << c.name << ": " << S(boxes.Texts[0]);
        EXPECT_TRUE(boxes.Texts[0].contains(QString::fromUtf8(c.message))) << c.name << ": " << S(boxes.Texts[0]);
        // A failure at row 0 imports nothing.
        EXPECT_EQ(table.Count(), 0) << c.name;
    }

    // a cell past the field size: the rows before it stay
    const QString longCell = dir.filePath(QStringLiteral("long.xlsx"));
    TXlsxParts pl;
    pl.Sheets.append({QStringLiteral("S"), Row(1, Str("A1", "a")) + Row(2, Str("A2", "b")) +
                                               Row(3, Str("A3", QByteArray(101, 'x').constData())) +
                                               Row(4, Str("A4", "d"))});
    WriteXlsx(longCell, pl);
    TDataTable table;
    testkit::ScopedMessageBoxes boxes;
    ImportExcelFile(longCell, table, kFields3, 0, 0, false, true);
    // Row 3's 101 characters fail with their sheet row number. Rows 1 and 2 stay, and row 4 is
    // never imported.
    EXPECT_EQ(boxes.Texts,
              QStringList{QStringLiteral("第 3 行数据无法导入, Value of field 'field1' too long: 101 characters, at most 100")});
    EXPECT_EQ(Rows3(table), (QList<QStringList>{{"a", N, N}, {"b", N, N}}));
    // a file that is not there cannot be copied
    EXPECT_THROW(ImportExcelFile(dir.filePath(QStringLiteral("missing.xlsx")), table, kFields3, 0, 0, false, true),
                 EFOpenError);
}

TEST(ImportExcel, MangledWorkBooksNeverCrashTheReaders)
{
    // bytes of good workbooks changed at random (a fixed seed): every one
    // either reads or fails with an Exception, and never reads out of bounds;
    // MANGLE_SEED and MANGLE_ROUNDS run other and longer series by hand
    QTemporaryDir dir;
    TDataTable table;
    Fill(table, {{"条码", "바코드", "Àçcént"}, {"", "x", "00123"}, {"long text of some length", "y", "z"}});
    const QString xls = dir.filePath(QStringLiteral("m.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("m.xlsx"));
    ExportExcelFile(xls, QStringLiteral("title"), table, DataExcelFields());
    ExportExcelFile(xlsx, QStringLiteral("title"), table, DataExcelFields());
    // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so 0 falls back
    // to the fixed seed and runs repeat.
    std::mt19937 random(qEnvironmentVariableIntValue("MANGLE_SEED") ? qEnvironmentVariableIntValue("MANGLE_SEED") : 20240305);
    const int kRounds = qEnvironmentVariableIntValue("MANGLE_ROUNDS") > 0 ? qEnvironmentVariableIntValue("MANGLE_ROUNDS") : 300;
    for (const QString &source : {xls, xlsx}) {
        const QByteArray good = ReadAll(source);
        // the workbook stream of the xls starts after the 512-byte header
        const qsizetype from = source.endsWith(QLatin1String(".xls")) ? 512 : 0;
        const QString file = dir.filePath(QStringLiteral("mangled"));
        int read = 0, failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            QByteArray bytes = good;
            // One to eight bytes change per round.
            const int changes = 1 + int(random() % 8);
            for (int k = 0; k < changes; ++k) {
                // Offsets fall in [from, size), so the xls header is never touched.
                const qsizetype at = from + qsizetype(random() % uint32_t(bytes.size() - from));
                bytes[at] = char(random() % 256);
            }
            // Rounds 9, 19, 29 and so on also cut the file at a random length no shorter than
            // from.
            if (round % 10 == 9)
                bytes.truncate(from + qsizetype(random() % uint32_t(bytes.size() - from)));
            WriteAll(file, bytes);
            try {
                auto book = TWorkBook::Open(file);
                for (int s = 1; s <= book->SheetCount(); ++s)
                    (void)book->ReadSheet(s);
                ++read;
            } catch (const Exception &) {
                ++failed;
            }
        }
        // Each round counts once, either as read or as failed.
        EXPECT_EQ(read + failed, kRounds);
        // At least one failure shows the changes really reached the parsers.
        EXPECT_GT(failed, 0) << S(source);
    }
}


TEST(ImportExcel, TheSheetPickerChoosesTheSheet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pick.xlsx"));
    TXlsxParts p;
    p.Sheets.append({QStringLiteral("一"), Row(1, Str("A1", "1"))});
    p.Sheets.append({QStringLiteral("二"), Row(1, Str("A1", "2"))});
    WriteXlsx(file, p);
    QStringList listed;
    {
        // The callback stands in for the user. It reads the combo's items, checks that the first
        // sheet is preselected and the title empty, selects the second sheet and presses OK, then
        // returns the result the click set.
        testkit::ScopedDialogs dialogs([&](QDialog &d) {
            auto *combo = d.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            for (int i = 0; i < combo->count(); ++i)
                listed << combo->itemText(i);
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_TRUE(d.windowTitle().isEmpty());
            combo->setCurrentIndex(1);
            d.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
            return d.result();
        });
        TDataTable table;
        ImportDataFile(file, TDataFileKind::Workbook, table, false, true);
        EXPECT_EQ(Rows3(table), (QList<QStringList>{{"2", N, N}}));
        // Exactly one dialog is shown, of class TFmSelectSheet.
        EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("TFmSelectSheet")});
    }
    // Checked after the scope, so the callback has run by then.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    // Cancel imports nothing and reports nothing
    testkit::ScopedMessageBoxes boxes;
    // Cancel: no rows and no message, like answer 0 of the picker callback.
    testkit::ScopedDialogs cancel([](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
        return d.result();
    });
    TDataTable table;
    ImportDataFile(file, TDataFileKind::Workbook, table, false, true);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST(ExportExcel, ALargeXlsNeedsMoreThanTheHeadersSectorTable)
{
    // past 109 sectors of the sector table (about 7 MB) the compound file
    // lists the rest in DIFAT sectors
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.xls"));
    TTestDataSet ds({{QStringLiteral("a"), TFieldClass::String}, {QStringLiteral("b"), TFieldClass::String},
                     {QStringLiteral("c"), TFieldClass::String}, {QStringLiteral("d"), TFieldClass::String}});
    for (int r = 0; r < 60000; ++r)
        ds.Rows.push_back({QStringLiteral("行%1甲").arg(r), QStringLiteral("row %1 b").arg(r),
                           QStringLiteral("%1-c-%2").arg(r).arg(r * 7), QStringLiteral("d%1").arg(r * 13)});
    ExportExcelFile(file, QString(), ds,
                    {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // 109 sector-table sectors, each listing 128 sectors of 512 bytes, address 109 × 128 × 512 =
    // 7,143,424 bytes. A larger file needs the extra table sectors.
    EXPECT_GT(QFileInfo(file).size(), 109 * 128 * 512);
    auto book = TWorkBook::Open(file);
    const TSheetData data = book->ReadSheet(1);
    // 60001: the header and 60000 rows.
    ASSERT_EQ(data.RowCount(), 60001);
    EXPECT_EQ(data.Cell(60001, 1), QStringLiteral("行59999甲"));
    // Row 29999's third value is 29999 and 29999 × 7 = 209993.
    EXPECT_EQ(data.Cell(30001, 3), QStringLiteral("29999-c-209993"));
    const QString out = RunPython(QStringLiteral(R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(s.nrows, s.cell_value(60000, 0), s.cell_value(30000, 2))
)"),
                                  {file});
    // xlrd's 0-based rows 60000 and 30000 are our 1-based 60001 and 30001.
    EXPECT_EQ(out.trimmed(), QStringLiteral("60001 行59999甲 29999-c-209993"));
}

TEST(ExportExcel, TextsPastTheSharedStringLimitGoIntoTheirCells)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inline.xls"));
    TDataTable table;
    for (int r = 0; r < 30; ++r)
        Fill(table, {{QStringLiteral("共%1").arg(r), QStringLiteral("same"), QStringLiteral("é%1").arg(r % 4)}});
    // With the limit at 10, texts past the shared table's capacity are stored in their cells. Both
    // our reader and xlrd must still read every row.
    SetXlsSharedStringLimit(10);
    ExportExcelFile(file, QString(), table, kFields3);
    // 0 restores the default limit for later tests.
    SetXlsSharedStringLimit(0);
    TDataTable back;
    testkit::ScopedMessageBoxes boxes;
    ImportExcelFile(file, back, kFields3, 1, 0, false, true);
    EXPECT_TRUE(boxes.Texts.isEmpty()) << S(boxes.Texts.join('\n'));
    EXPECT_EQ(Rows3(back), Rows3(table));
    const QList<QStringList> rows = JsonRows(ReadBack(file, true));
    // 31 rows: the header and 30 data rows.
    ASSERT_EQ(rows.size(), 31);
    // The last row is r = 29, and 29 mod 4 = 1, hence é1.
    EXPECT_EQ(rows[30], (QStringList{"共29", "same", "é1"}));
}
