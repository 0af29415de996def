// Workbook values as a spreadsheet shows them: files saved by LibreOffice and
// Gnumeric (formula results, Booleans, dates past 2100, durations, whole
// numbers up to 2^53) read by us and by xlrd and openpyxl; texts that look
// like the package's escapes; lengths in characters; sheets read as streams
// with what is kept counted.
#include "automation/sheets/ImportKit.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/sheets/USelectSheetBook.h"
#include "automation/sheets/USelectSheetXml.h"
#include "label/UHelperPub.h"
#include "support/TestKit.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <random>
#include <gtest/gtest.h>

using namespace importkit;

namespace {

const QString N = QStringLiteral("<null>");

QList<QStringList> SheetRows(const TSheetData &data)
{
    QList<QStringList> rows;
    for (int r = 1; r <= data.RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c <= data.ColCount(); ++c)
            row << data.Cell(r, c);
        rows << row;
    }
    return rows;
}

// The first sheet as xlrd (".xls") or openpyxl (".xlsx", read-only, cached
// formula results) gives it, each value written as we write cells: Booleans
// TRUE/FALSE, whole numbers in full, dates "yyyy-mm-dd", times and durations
// "hh:mm:ss".
QList<QStringList> ReferenceRows(const QString &file)
{
    static const QString script = QStringLiteral(R"(
import sys, json, datetime
def num(v):
    if isinstance(v, bool): return "TRUE" if v else "FALSE"
    if isinstance(v, int): return str(v)
    if isinstance(v, float):
        return str(int(v)) if v == int(v) and abs(v) <= 2**53 else "%.15g" % v
    return str(v)
def hms(secs):
    secs = round(secs)
    return "%02d:%02d:%02d" % (secs // 3600, secs // 60 % 60, secs % 60)
def stamp(d):
    return d.strftime("%Y-%m-%d") if d.time() == datetime.time(0) else d.strftime("%Y-%m-%d %H:%M:%S")
def xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
    out = []
    for r in wb.worksheets[0].iter_rows():
        row = []
        for c in r:
            v = c.value
            if v is None: row.append("")
            elif isinstance(v, datetime.datetime): row.append(stamp(v))
            elif isinstance(v, datetime.time): row.append(v.strftime("%H:%M:%S"))
            elif isinstance(v, datetime.timedelta): row.append(hms(v.total_seconds()))
            else: row.append(num(v))
        out.append(row)
    return out
def xls(path):
    import xlrd
    b = xlrd.open_workbook(path, formatting_info=True)
    s = b.sheet_by_index(0)
    out = []
    for r in range(s.nrows):
        row = []
        for c in range(s.ncols):
            x = s.cell(r, c)
            if x.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): row.append("")
            elif x.ctype == xlrd.XL_CELL_BOOLEAN: row.append("TRUE" if x.value else "FALSE")
            elif x.ctype == xlrd.XL_CELL_ERROR: row.append(xlrd.error_text_from_code[x.value])
            elif x.ctype == xlrd.XL_CELL_DATE:
                fmt = b.format_map[b.xf_list[x.xf_index].format_key].format_str.lower()
                if "[h" in fmt: row.append(hms(x.value * 86400))
                elif x.value < 1: row.append(xlrd.xldate.xldate_as_datetime(x.value, b.datemode).strftime("%H:%M:%S"))
                else: row.append(stamp(xlrd.xldate.xldate_as_datetime(x.value, b.datemode)))
            elif x.ctype == xlrd.XL_CELL_NUMBER: row.append(num(x.value))
            else: row.append(x.value)
        out.append(row)
    return out
p = sys.argv[1]
print(json.dumps(xls(p) if p.lower().endswith(".xls") else xlsx(p), ensure_ascii=False))
)");
    const QJsonArray rows = QJsonDocument::fromJson(RunPython(script, {file}).toUtf8()).array();
    QList<QStringList> out;
    for (const QJsonValue &r : rows) {
        QStringList row;
        for (const QJsonValue &c : r.toArray())
            row << c.toString();
        out << row;
    }
    return out;
}

QByteArray Row(int r, const QByteArray &cells) { return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>"; }

} // namespace

TEST(WorkBookValues, FilesOfSpreadsheetProgramsReadAsTheyShow)
{
    // tests/tools/make_workbook_fixtures.sh made them: formula results of
    // every kind, Booleans, dates, durations and whole numbers
    const QList<QStringList> common = {
        {"2", "two", "_x0041_"},
        {"key", "text", "#DIV/0!"},
        {"TRUE", "FALSE", "TRUE"}, // the third a formula, its number shown by a TRUE/FALSE format
        {"2100-03-01", "9999-12-31", "2100-02-28"},
        {"36:00:00", "00:30:00", "12:00:00"},
        // LibreOffice's ".xlsx" holds these in 15 digits, Gnumeric's files came from it
        {"1234567890123460", "9007199254740990", "1000000000000000"},
        {"2469135780246910", "-42", "3.25"},
    };
    struct TDiff {
        int Row, Col;
        const char *Reference;
        const char *Why;
    };
    struct Case {
        const char *file;
        QList<QStringList> rows;
        QList<TDiff> reference; // where a reference reader gives another value
    };
    QList<QStringList> lo = common;
    lo[0] = {"2", "two", "_x0041_"};
    lo[1][0] = "0"; // LibreOffice saves no text result of a formula in ".xls": its number 0 is the value
    lo[5] = {"1234567890123456", "9007199254740992", "1000000000000000"};
    lo[6][0] = "2469135780246912";
    QList<QStringList> gnumericXls = common;
    gnumericXls[0][2] = "_x005F_x0041_"; // Gnumeric kept the escape of the ".xlsx" it read as text
    const TDiff boolFormat{2, 2, "1", "xlrd and openpyxl give the number of a TRUE/FALSE format"};
    const TDiff duration{4, 0, "1900-01-01 12:00:00", "openpyxl reads [hh]:mm:ss as a date"};
    const QList<Case> cases = {
        {"lo.xls", lo, {boolFormat}},
        {"lo.xlsx", common, {boolFormat, duration}},
        {"gnumeric.xls", gnumericXls, {boolFormat}},
        {"gnumeric95.xls", gnumericXls, {boolFormat}},
        {"gnumeric.xlsx", common,
         {boolFormat, duration, {0, 2, "_x005F_x0041_", "openpyxl leaves an inline text's escapes"}}},
    };
    for (const Case &c : cases) {
        const QString file = QDir(QStringLiteral(TEST_DATA_DIR "/workbooks")).filePath(QString::fromLatin1(c.file));
        auto book = TWorkBook::Open(file);
        ASSERT_EQ(book->SheetNames(), QStringList{QStringLiteral("cells")}) << c.file;
        EXPECT_EQ(SheetRows(book->ReadSheet(1)), c.rows) << c.file;
        QList<QStringList> reference = c.rows;
        for (const TDiff &d : c.reference)
            reference[d.Row][d.Col] = QString::fromUtf8(d.Reference);
        EXPECT_EQ(ReferenceRows(file), reference) << c.file;

        // the computed first column keeps every row in its fields
        TDataTable table;
        testkit::ScopedMessageBoxes boxes;
        ImportExcelFile(file, table, DataTextFields(), 0, 0, false, true);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << c.file << ": " << S(boxes.Texts.join('\n'));
        ASSERT_EQ(table.Count(), 7) << c.file;
        EXPECT_EQ(RowsOf(table, 1, 4)[1], (QStringList{c.rows[1][0], "text", "#DIV/0!", N})) << c.file;
    }
}

// The minute and duration formats 45, 46 and 47 given by their built-in id
// alone (openpyxl's ".xlsx", xlwt's ".xls"; tests/tools/
// make_builtin_duration_fixtures.py made them) read as their codes do: 46
// keeps the hours past a day.
TEST(WorkBookValues, BuiltInDurationFormatsReadAsTheirCodes)
{
    for (const char *name : {"builtin_durations.xlsx", "builtin_durations.xls"}) {
        const QString file = QDir(QStringLiteral(TEST_DATA_DIR "/workbooks")).filePath(QString::fromLatin1(name));
        auto book = TWorkBook::Open(file);
        EXPECT_EQ(SheetRows(book->ReadSheet(1)),
                  (QList<QStringList>{{"46", "46", "45", "47"}, {"36:00:00", "12:00:00", "12:00:00", "12:00:00"}}))
            << name;
    }
}

TEST(WorkBookValues, NumbersDatesAndDurationsAsShown)
{
    struct Case {
        double value;
        TDateKind kind;
        bool date1904;
        const char *text;
    };
    const QList<Case> cases = {
        {73109, TDateKind::Date, false, "2100-02-28"},
        {73110, TDateKind::Date, false, "2100-03-01"},
        {2958465, TDateKind::Date, false, "9999-12-31"},
        {2958465.5, TDateKind::DateTime, false, "9999-12-31 12:00:00"},
        {2958466, TDateKind::Date, false, "2958466"},
        {71648, TDateKind::Date, true, "2100-03-01"},
        {1.5, TDateKind::Elapsed, false, "36:00:00"},
        {0.5, TDateKind::Elapsed, false, "12:00:00"},
        {1000.25, TDateKind::Elapsed, false, "24006:00:00"},
        {1.5, TDateKind::Time, false, "12:00:00"},
        {1, TDateKind::Boolean, false, "TRUE"},
        {0, TDateKind::Boolean, false, "FALSE"},
        {1234567890123456, TDateKind::None, false, "1234567890123456"},
        {9007199254740992, TDateKind::None, false, "9007199254740992"},
        {-9007199254740992, TDateKind::None, false, "-9007199254740992"},
        {1e15, TDateKind::None, false, "1000000000000000"},
        {18014398509481984, TDateKind::None, false, "1.8014398509482E16"},
        {0.1, TDateKind::None, false, "0.1"},
        {-0.0, TDateKind::None, false, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkBookDateText(c.value, c.kind, c.date1904), QString::fromLatin1(c.text)) << c.value;
    // any other number in the general format's 15 digits, as FloatToStr writes it
    std::mt19937_64 random(20240305);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (i % 2)
            v = double(int64_t(random() % 2000000001) - 1000000000) / double(1 << (random() % 20));
        if (!std::isfinite(v) || v == std::floor(v))
            continue;
        ASSERT_EQ(WorkBookNumberText(v), FloatToStr(v)) << v;
    }
    const QList<std::pair<const char *, TDateKind>> formats = {
        {"[h]:mm:ss", TDateKind::Elapsed},
        {"[hh]:mm:ss", TDateKind::Elapsed},
        {"[mm]:ss", TDateKind::Elapsed},
        {"\"TRUE\";\"TRUE\";\"FALSE\"", TDateKind::Boolean},
        {"\"TRUE\";\"FALSE\"", TDateKind::Boolean},
        {"\"yes\";\"no\"", TDateKind::None},
        {"\"TRUE\"", TDateKind::None},
        {"yyyy-mm-dd [h]:mm", TDateKind::DateTime},
    };
    for (const auto &[code, kind] : formats)
        EXPECT_EQ(DateKindOfFormat(QString::fromUtf8(code)), kind) << code;
}

TEST(WorkBookValues, EscapeLikeTextsAndLengthsInCharacters)
{
    QTemporaryDir dir;
    // texts a package would read as escapes keep their underscore escaped
    const QStringList texts{QStringLiteral("_x0041_"), QStringLiteral("a_x00e9_b_x005F_"), QStringLiteral("_x12_"),
                            QStringLiteral("_x00411_"), QStringLiteral("__x0041__x0042_")};
    // 51 and 100 emoji fit a field of 100 characters; 32767 emoji fit a cell
    const QString emoji51 = QString(51, QChar()).replace(QChar(), QStringLiteral("😀"));
    const QString emoji100 = QString(100, QChar()).replace(QChar(), QStringLiteral("😀"));
    ASSERT_EQ(emoji51.size(), 102);
    TDataTable table;
    const int row = table.Append();
    for (int f = 0; f < texts.size(); ++f)
        table.SetValue(row, f + 1, texts[f]);
    table.SetValue(row, texts.size() + 1, emoji51);
    table.SetValue(row, texts.size() + 2, emoji100);
    const QStringList expected = QStringList(texts) << emoji51 << emoji100;
    const QStringList fields = DataTextFields().mid(0, int(expected.size()));
    // openpyxl leaves the escapes of inline texts, so it shows what the package holds
    const QStringList stored = QStringList{QStringLiteral("_x005F_x0041_"), QStringLiteral("a_x005F_x00e9_b_x005F_x005F_"),
                                           QStringLiteral("_x12_"), QStringLiteral("_x00411_"),
                                           QStringLiteral("__x005F_x0041__x005F_x0042_")}
                               << emoji51 << emoji100;
    for (const char *name : {"e.xlsx", "e.xls"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        ExportExcelFile(file, QString(), table, fields);
        const bool xlsx = QByteArray(name).endsWith("xlsx");
        EXPECT_EQ(ReferenceRows(file).value(1), xlsx ? stored : expected) << name;
        TDataTable back;
        testkit::ScopedMessageBoxes boxes;
        ImportExcelFile(file, back, fields, 1, 0, false, true);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << name << ": " << S(boxes.Texts.join('\n'));
        EXPECT_EQ(RowsOf(back, 1, int(expected.size())), QList<QStringList>{expected}) << name;
    }
    // a cell holds 32767 characters however many of them are emoji
    TTestDataSet ds({{QStringLiteral("a"), TFieldClass::String}});
    ds.Rows.push_back({QString(32767, QChar()).replace(QChar(), QStringLiteral("😀"))});
    for (const char *name : {"long.xlsx", "long.xls"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_NO_THROW(ExportExcelFile(file, QString(), ds, {QStringLiteral("a")})) << name;
        EXPECT_EQ(TWorkBook::Open(file)->ReadSheet(1).Cell(2, 1).size(), 2 * 32767) << name;
    }
    ds.Rows.back()[0] = ds.Rows.back()[0].toString() + QStringLiteral("x");
    for (const char *name : {"over.xlsx", "over.xls"}) {
        EXPECT_THROW(ExportExcelFile(dir.filePath(QString::fromLatin1(name)), QString(), ds, {QStringLiteral("a")}),
                     Exception)
            << name;
    }
}

TEST(WorkBookValues, SheetsAreReadAsStreamsAndWhatIsKeptIsBounded)
{
    QTemporaryDir dir;
    SetWorkBookPartLimit(int64_t(1) << 20);
    struct Case {
        const char *name;
        QByteArray sheet;
        int rows;           // rows read, -1 when refused
        int64_t keptAtMost; // bytes the values take
    };
    // 8 MB of empty formatted cells and blanks: nothing to keep
    QByteArray empty;
    for (int r = 1; r <= 40000; ++r)
        empty += Row(r, "<c r=\"A" + QByteArray::number(r) + "\" s=\"0\"/>" + QByteArray(180, ' '));
    // 3 MB of XML whose values take less than the limit
    QByteArray wordy;
    for (int r = 1; r <= 20000; ++r)
        wordy += "<row r=\"" + QByteArray::number(r) + "\" spans=\"1:1\" customFormat=\"false\" ht=\"12.8\" "
                 "hidden=\"false\" customHeight=\"false\" outlineLevel=\"0\" collapsed=\"false\">"
                 "<c r=\"A" + QByteArray::number(r) + "\" s=\"0\" t=\"n\"><v>" + QByteArray::number(r) + "</v></c></row>";
    // the same cells with texts past the limit
    QByteArray large;
    for (int r = 1; r <= 20000; ++r)
        large += Row(r, "<c r=\"A" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" + QByteArray(40, 'x') +
                            "</t></is></c>");
    const QList<Case> cases = {
        {"blanks", empty, 0, 1000},
        {"wordy XML of few values", wordy, 20000, 1 << 20},
        {"values past the limit", large, -1, 0},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("s.xlsx"));
        TXlsxParts p;
        p.Sheets.append({QStringLiteral("S"), c.sheet});
        WriteXlsx(file, p);
        auto book = TWorkBook::Open(file);
        if (c.rows < 0) {
            try {
                (void)book->ReadSheet(1);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String("more than 1 MB"))) << c.name << ": " << S(e.Message());
            }
            continue;
        }
        EXPECT_GT(c.sheet.size(), 1 << 20) << c.name; // the XML alone is past the limit
        const TSheetData data = book->ReadSheet(1);
        EXPECT_EQ(data.RowCount(), c.rows) << c.name;
        EXPECT_LE(data.KeptBytes(), c.keptAtMost) << c.name;
        if (c.rows > 0) {
            EXPECT_EQ(data.Cell(c.rows, 1), QString::number(c.rows)) << c.name;
        }
    }
    // past the limit the import ends with the row message and keeps nothing
    const QString file = dir.filePath(QStringLiteral("s.xlsx"));
    TDataTable table;
    testkit::ScopedMessageBoxes boxes;
    ImportExcelFile(file, table, DataTextFields(), 0, 0, false, true);
    SetWorkBookPartLimit(0);
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("第 0 行数据无法导入, The sheet holds more than 1 MB of values")});
    EXPECT_EQ(table.Count(), 0);
}

TEST(WorkBookValues, CellsInAnyOrderTheLaterValueWins)
{
    TSheetData data;
    data.Add(5, 3, u"e");
    data.Add(1, 1, u"a");
    data.Add(5, 1, u"c");
    data.Add(1, 1, u"b"); // the same cell again
    data.Add(3, 2, u"");  // no value
    data.Finish();
    EXPECT_EQ(data.FirstRow(), 2);
    EXPECT_EQ(data.FirstCol(), 2);
    EXPECT_EQ(SheetRows(data), (QList<QStringList>{{"b", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"c", "", "e"}}));
    // a reader going through the rows frees them; the rows after stay
    data.ReleaseRowsBefore(3);
    EXPECT_EQ(SheetRows(data), (QList<QStringList>{{"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"c", "", "e"}}));
    data.ReleaseRowsBefore(9);
    EXPECT_EQ(data.Cell(5, 1), QString());
    TSheetData none;
    none.Finish();
    none.ReleaseRowsBefore(2);
    EXPECT_EQ(none.RowCount(), 0);
    EXPECT_EQ(none.Cell(1, 1), QString());
}

namespace {

// The events of a part as one text: start tags with their attributes, end
// tags, and texts joined where they follow each other.
class TEventLog final : public wbook::TXmlHandler {
public:
    void Start(std::string_view name, const std::vector<wbook::TXmlAttr> &attrs) override
    {
        Flush();
        Log += "<" + std::string(name);
        for (const wbook::TXmlAttr &a : attrs)
            Log += " " + std::string(a.Name) + "=" + std::string(a.Value);
        Log += ">";
    }
    void End(std::string_view name) override
    {
        Flush();
        Log += "</" + std::string(name) + ">";
    }
    void Text(std::string_view text) override { Pending += text; }
    void Flush()
    {
        if (!Pending.empty())
            Log += "[" + Pending + "]";
        Pending.clear();
    }
    std::string Log, Pending;
};

// Reads xml in pieces of the given size; the log, or "error: ..." when it raises.
std::string Scan(const QByteArray &xml, qsizetype piece)
{
    TEventLog log;
    try {
        wbook::TXmlScanner scanner(log, QStringLiteral("p"));
        for (qsizetype at = 0; at < xml.size(); at += piece)
            scanner.Feed(QByteArrayView(xml).sliced(at, std::min(piece, xml.size() - at)));
        scanner.Finish();
    } catch (const Exception &e) {
        return "error: " + e.Message().toStdString();
    }
    log.Flush();
    return log.Log;
}

} // namespace

TEST(WorkBookXml, PiecesOfAnySizeGiveTheSameEvents)
{
    struct Case {
        const char *name;
        QByteArray xml;
        const char *events; // or the start of the error's detail
    };
    const QList<Case> cases = {
        {"declaration, prefixes, attributes and a self-closing tag",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:sheet xmlns:x=\"ns\"><x:c r=\"A1\" t='s'/><v>1</v></x:sheet>",
         "<sheet x=ns><c r=A1 t=s></c><v>[1]</v></sheet>"},
        {"entities, character references and CDATA",
         "<t>a&lt;b&gt;&amp;&quot;&apos;&#65;&#x4E2D;&#x1F600;<![CDATA[<&>]]>z</t>",
         "<t>[a<b>&\"'A中😀<&>z]</t>"},
        {"comments, instructions and a > inside a quoted value",
         "<!-- c --><a k=\"x>y\"><!-- <b> --><?pi x?>t</a><!-- after -->", "<a k=x>y>[t]</a>"},
        {"UTF-16 with a byte-order mark", QByteArray("\xFF\xFE", 2) + QByteArray("<\0a\0>\0\x2D\x4E<\0/\0a\0>\0", 16),
         "<a>[中]</a>"},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF<a>b</a>", "<a>[b]</a>"},
        {"an end tag of another element", "<a><b></a></b>", "error: The workbook is damaged (part \"p\": an end tag"},
        {"a document type declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
         "error: The workbook is damaged (part \"p\": a document type"},
        {"an unknown entity", "<a>&e;</a>", "error: The workbook is damaged (part \"p\": an unknown entity"},
        {"a part that ends inside an element", "<a><b>text</b>", "error: The workbook is damaged (part \"p\": the part ends"},
        {"a part that ends inside a tag", "<a><b x=\"1", "error: The workbook is damaged (part \"p\": the part ends"},
        {"no document element", "<!-- only -->", "error: The workbook is damaged (part \"p\": no document"},
        {"an invalid character reference", "<a>&#xD800;</a>", "error: The workbook is damaged (part \"p\": an invalid"},
    };
    for (const Case &c : cases) {
        const std::string whole = Scan(c.xml, c.xml.size() + 1);
        EXPECT_EQ(whole.substr(0, std::strlen(c.events)), std::string(c.events)) << c.name << ": " << whole;
        for (qsizetype piece : {1, 2, 3, 7})
            EXPECT_EQ(Scan(c.xml, piece), whole) << c.name << ", pieces of " << piece;
    }
}
