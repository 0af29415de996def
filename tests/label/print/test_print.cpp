#include "label/store/UDMMaster.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr Length mm = kLengthPerMm;

// Prints to the "PDF" printer at 10 dots per millimetre into a folder of its
// own, with a record store of its own.
struct TPrintFixture {
    testkit::ScopedDataFolder folder;
    QTemporaryDir pdfDir;
    TdmMaster master;
    TLabelPrint doc;

    TPrintFixture()
    {
        TPrinter::SetPdfOptions(pdfDir.path(), 254);
        dmMaster = &master;
        // three columns and two rows of 20 x 10 mm labels
        testkit::SetSheet(doc, 20, 10, 3, 2);
        TLabelItem *box = testkit::AddBox(doc, 4, 4);
        box->OffsetTo(1 * mm, 1 * mm);
        auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
        sn->SNLen = 2;
        doc.AddSN(std::move(sn));
        doc.SetSaveTableName(QStringLiteral("rec"));
    }
    ~TPrintFixture()
    {
        dmMaster = nullptr;
        TPrinter::SetPdfOptions(QString(), 300);
    }
    void Save(const char *field, const char *text)
    {
        doc.SaveItems().push_back(
            std::make_unique<TLabelSaveItem>(QString::fromLatin1(field), QStringLiteral("号"), QString::fromUtf8(text)));
    }
    void Rows(int n)
    {
        TDataTable &t = doc.MemTable();
        for (int i = 1; i <= n; ++i)
            t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(QStringLiteral("R%1").arg(i)));
        t.First();
    }
    void Print(int copies, int records) { doc.Print(copies, records, false, 0, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), false); }
    QStringList Records(const char *column)
    {
        QStringList out;
        QSqlQuery q(master.connData().Database());
        q.exec(QStringLiteral("select %1 from \"rec\" order by ID").arg(QString::fromLatin1(column)));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The pages of the last job, rendered at 10 dots per millimetre on white.
    std::vector<QImage> Pages() { return testkit::PdfPages(Printer().LastPdfFile(), 254); }
};

// Whether the 4 x 4 mm box of the label in row r, column c is printed.
bool BoxAt(const QImage &page, int r, int c)
{
    const int x = 20 + 220 * c + 10 + 20; // label left + box left + half the box, in dots
    const int y = 20 + 120 * r + 10 + 20;
    return qGray(page.pixel(x, y)) < 128;
}

} // namespace

TEST(PrintEngine, RowsAndColumnsPagesAndRecords)
{
    TPrintFixture f;
    f.Rows(10);
    f.Save("SN_200", "[#(field1)#]");
    f.Save("FIELD_50_01", "[#&SN1&#]");
    f.Print(1, 20); // asks for more than the data table holds: 10 records
    const auto pages = f.Pages();
    ASSERT_EQ(pages.size(), 2u);
    // PDF pages come in whole points: within a point of the paper
    EXPECT_NEAR(pages[0].width(), 680, 3);
    EXPECT_NEAR(pages[0].height(), 260, 3);
    int onFirst = 0, onSecond = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            onFirst += BoxAt(pages[0], r, c);
            onSecond += BoxAt(pages[1], r, c);
        }
    EXPECT_EQ(onFirst, 6);
    EXPECT_EQ(onSecond, 4);
    EXPECT_TRUE(BoxAt(pages[1], 1, 0)); // the column changes fastest
    EXPECT_FALSE(BoxAt(pages[1], 1, 1));
    // the label's corner: the box starts 1 mm into the label, within a dot
    EXPECT_GE(qGray(pages[0].pixel(20 + 10 + 1, 20 + 10 + 1)), 0);
    EXPECT_LT(qGray(pages[0].pixel(31, 31)), 128);
    EXPECT_GT(qGray(pages[0].pixel(28, 28)), 128);
    EXPECT_EQ(f.Records("SN_200"), (QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"}));
    EXPECT_EQ(f.Records("FIELD_50_01"), (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    EXPECT_EQ(f.doc.SNs()[0]->ValueCur, "11");
    // every row was printed once
    TDataTable &t = f.doc.MemTable();
    EXPECT_EQ(t.Value(9, t.FieldIndex("print_cnt")).AsInteger(), 1);
    EXPECT_FALSE(t.Value(0, t.FieldIndex("print_time")).IsNull());
}

TEST(PrintEngine, CopiesComeInIdenticalPairs)
{
    TPrintFixture f;
    f.Save("FIELD_50_01", "[#&SN1&#]");
    f.Print(2, 3);
    const auto pages = f.Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(f.Records("FIELD_50_01"), (QStringList{"01", "01", "02", "02", "03", "03"}));
    EXPECT_EQ(f.doc.gPageCnt, 1);
}

TEST(PrintEngine, ACounterAtItsEndStopsTheJob)
{
    TPrintFixture f;
    f.Save("FIELD_50_01", "[#&SN1&#]");
    f.doc.SNs()[0]->ValueLast = QStringLiteral("3");
    f.Print(1, 10);
    EXPECT_EQ(f.Records("FIELD_50_01"), (QStringList{"01", "02", "03"}));
    // nothing left at all: the print fails
    testkit::ScopedMessageBoxes boxes;
    try {
        f.Print(1, 1);
        FAIL() << "printed past the counter's end";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("序列号已到达终点"));
    }
}

TEST(PrintEngine, ADuplicateRecordStopsThePrintAndKeepsTheFirst)
{
    TPrintFixture f;
    f.Save("SN_200", "[#&SN1&#]");
    f.Print(1, 1);
    EXPECT_EQ(f.Records("SN_200"), QStringList{"01"});
    f.doc.SNs()[0]->ValueCur = QStringLiteral("1");
    const QString before = Printer().LastPdfFile();
    try {
        f.Print(1, 1);
        FAIL() << "printed the same serial twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("不能重复打印,(号:01)"));
    }
    EXPECT_EQ(f.Records("SN_200"), QStringList{"01"});
    EXPECT_EQ(Printer().LastPdfFile(), before); // the aborted job left no file
}

// After its last label a long job's file is completed a few pages a step, so
// a job run step by step (the print server's) never waits for all its pages
// at once; a run stopped while its file is being completed sends it whole.
TEST(PrintEngine, ALongJobsFileIsCompletedInStepsAndWholeWhenStopped)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped during the completion" : "run to its end");
        TPrintFixture f;
        constexpr int kLabels = 1200; // 200 sheets of 6
        TLabelPrint::TPrintRun run(f.doc, 1, kLabels, false, 0, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), false);
        run.Start();
        int stepsAfterTheLast = 0;
        bool more = true;
        while (more) {
            if (run.Placed() == kLabels && ++stepsAfterTheLast == 2 && stop) {
                run.Fail();
                break;
            }
            more = run.Next();
        }
        EXPECT_EQ(run.Placed(), kLabels);
        EXPECT_FALSE(run.IsOpen());
        if (!stop) {
            EXPECT_GE(stepsAfterTheLast, 3); // 200 pages in steps of 64 at the most
        }
        // the file is whole, its completion appended (a second trailer)
        const QString file = Printer().LastPdfFile();
        ASSERT_FALSE(file.isEmpty());
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_EQ(pdf.readAll().count("startxref"), 2);
        QPdfDocument read;
        read.load(file);
        EXPECT_EQ(read.status(), QPdfDocument::Status::Ready);
        EXPECT_EQ(read.pageCount(), kLabels / 6);
    }
}

TEST(PrintEngine, NothingToPrintIsAnError)
{
    TPrintFixture f;
    f.Save("FIELD_50_01", "[#(field1)#]");
    EXPECT_THROW(f.Print(1, 1), Exception); // the data table shows no row
    f.Rows(2);
    EXPECT_THROW(f.Print(1, -1), Exception);
    f.doc.SetRowCount(0); // no division by zero: printed as one row
    f.Print(1, 2);
    EXPECT_EQ(f.Pages().size(), 1u);
}

TEST(PrintEngine, PreviewLeavesTheDocumentAsItWas)
{
    TPrintFixture f;
    f.Rows(10);
    f.Save("FIELD_50_01", "[#&SN1&#][#(field1)#]");
    f.doc.MemTable().SetRecNo(4);
    f.doc.SNs()[0]->CharsUsed = QStringLiteral("0123456789"); // as counting leaves it
    const QByteArray before = f.doc.SaveToBytes();
    QImage page;
    f.doc.Preview(1, 10, page, 1);
    EXPECT_EQ(page.size(), QSize(680, 260));
    EXPECT_EQ(page.pixelColor(300, 5), QColor(0xC0, 0xC0, 0xC0)); // the paper around the labels
    EXPECT_TRUE(BoxAt(page, 0, 0));
    EXPECT_TRUE(BoxAt(page, 1, 0));
    EXPECT_FALSE(BoxAt(page, 1, 1)); // page 2 holds records 7 to 10
    EXPECT_EQ(f.doc.gDataIdx, 11);
    EXPECT_EQ(f.doc.SaveToBytes(), before);
    EXPECT_TRUE(f.Records("FIELD_50_01").isEmpty());
}

TEST(PrintEngine, PaperFollowsRotationAndPrinter)
{
    TPrintFixture f;
    f.doc.SetRotateAngle(1);
    f.Print(1, 1);
    const auto pages = f.Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width(), 260, 3); // portrait, width = paper height
    EXPECT_NEAR(pages[0].height(), 680, 3);
    EXPECT_EQ(Printer().DevMode()->dmPaperWidth, 260);
    EXPECT_EQ(Printer().DevMode()->dmPaperLength, 680);
    f.doc.SetRotateAngle(0);
    f.doc.SetPaperWidth(600500); // 60.05 mm -> 600 tenths (halves to even)
    f.Print(1, 1);
    EXPECT_EQ(Printer().DevMode()->dmPaperWidth, 600);
    f.doc.SetPaperWidth(601500);
    f.Print(1, 1);
    EXPECT_EQ(Printer().DevMode()->dmPaperWidth, 602);
}

namespace {
// A read query with fixed fields and one row; the write command records its runs.
class TFakeSql : public TLabelPrint::TSqlRowSource {
public:
    QStringList Fields{"F1", "ID"};
    QStringList Written;
    QList<QList<std::pair<QString, QVariant>>> Runs;
    bool IsQueryOpen() const override { return true; }
    void Connect(const QStringList &) override {}
    void OpenQuery(const QStringList &) override {}
    bool IsEmpty() const override { return false; }
    QString FieldText(const QString &name) const override { return name + "v"; }
    int RecordCount() const override { return 1; }
    int RecNo() const override { return 1; }
    QStringList FieldNames() const override { return Fields; }
    QVariant FieldValue(const QString &name) const override { return name + "v"; }
    void PrepareWrite(const QStringList &sql) override { Written = sql; }
    void ExecWrite(const QList<std::pair<QString, QVariant>> &values) override { Runs << values; }
};
} // namespace

TEST(PrintEngine, SqlWriteBackParameters)
{
    TPrintFixture f;
    TFakeSql sql;
    f.doc.SetSqlSource(&sql);
    f.doc.LabelSql().SqlRead = {"select F1, ID from t"};
    f.doc.LabelSql().SqlWrite = {"update t set F1 = :F1", "where ID = :ID"};
    f.doc.LabelSql().EnableWrite = 1;
    f.doc.LabelSql().RecStep = 0;
    f.Save("FIELD_50_01", "[#$F1$#]");
    QStringList params;
    f.doc.SetSqlWritePara(params);
    EXPECT_EQ(params, (QStringList{"F1", "ID"}));
    f.Print(1, 2);
    ASSERT_EQ(sql.Runs.size(), 2); // one run per printed record
    EXPECT_EQ(sql.Runs[0][1].second.toString(), "IDv");
    EXPECT_EQ(f.Records("FIELD_50_01"), (QStringList{"F1v", "F1v"}));
    // a parameter that is no field of the read query fails before anything prints
    sql.Fields = {"F1"};
    const QString before = Printer().LastPdfFile();
    try {
        f.Print(1, 1);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("字段ID不存在"));
    }
    EXPECT_EQ(Printer().LastPdfFile(), before);
    f.doc.SetSqlSource(nullptr);
}
