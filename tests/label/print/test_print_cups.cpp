// Printing through a real CUPS queue: a private cupsd with cups-pdf queues,
// started by scripts/start-cups.sh, which exports CUPS_SERVER and the
// BARLABEL_TEST_CUPS_* variables. The jobs' PDF files are read back with Qt
// Pdf: pages, page size, orientation and where the label's content landed.
// Without the variables every test here is skipped.
#include "label/settings/UGLang.h"
#include "platform/PlatformErrors.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "support/BarcodeKit.h"
#include "support/CupsKit.h"
#include "support/TestKit.h"

#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <gtest/gtest.h>

namespace {
constexpr Length mm = kLengthPerMm;
constexpr double kPointsPerMm = 72 / 25.4;
constexpr int kRenderDpi = 254; // 10 dots per millimetre

struct TCupsEnv {
    QString Queue;       // a plain cups-pdf queue
    QString Description; // its description
    QString Across;      // a queue named like a printer that takes the page across
    QString Out;         // where cups-pdf writes the jobs' files
    int MaxCopies = 0;   // the server's copy limit
};

// The test server's settings; empty Queue when it is not running.
TCupsEnv Env()
{
    TCupsEnv e;
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return e;
    e.Queue = qEnvironmentVariable("BARLABEL_TEST_CUPS_QUEUE");
    e.Description = qEnvironmentVariable("BARLABEL_TEST_CUPS_QUEUE_INFO");
    e.Across = qEnvironmentVariable("BARLABEL_TEST_CUPS_ACROSS_QUEUE");
    e.Out = qEnvironmentVariable("BARLABEL_TEST_CUPS_OUT");
    e.MaxCopies = qEnvironmentVariableIntValue("BARLABEL_TEST_CUPS_MAX_COPIES");
    if (e.Out.isEmpty() || !QDir(e.Out).exists())
        e.Queue.clear();
    return e;
}

// Waits, at most 30 seconds, for the jobs after `since` on `queue` to end,
// and returns the PDF files that appeared in `out` meanwhile (not in
// `before`); an empty list with a reason in *why when no job came, one
// failed, or the time ran out.
QStringList WaitForJobs(int since, const QString &queue, const QString &out, const QStringList &before, QString *why)
{
    if (!testkit::WaitForCupsJobs(since, queue, 30000, why))
        return {};
    QStringList files;
    for (const QString &f : QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        if (!before.contains(f))
            files << QDir(out).filePath(f);
    if (files.isEmpty())
        *why = QStringLiteral("the jobs ended without a file in %1").arg(out);
    return files;
}

// A 60 x 40 mm label, one on a page of its own size, with a filled 20 x 10 mm
// box 5 mm from its left and top edges, printed on the given queue.
std::unique_ptr<TLabelPrint> MakeLabel(const QString &queue, int angle)
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetPaperWidth(60 * mm);
    doc->SetPaperHeight(40 * mm);
    doc->SetWidth(60 * mm);
    doc->SetHeight(40 * mm);
    doc->SetColumnCount(1);
    doc->SetRowCount(1);
    doc->SetRotateAngle(angle);
    doc->SetIsDefPrinter(false);
    doc->SetPrinterName(queue);
    auto *box = static_cast<TLabelRect *>(doc->AddItem(std::make_unique<TLabelRect>(doc.get())));
    box->SetIsFill(true);
    box->OffsetTo(5 * mm, 5 * mm);
    box->SetWidth(20 * mm);
    box->SetHeight(10 * mm);
    return doc;
}

// Prints and returns the one PDF file of the job (empty after a failure).
QString PrintAndWait(TLabelPrint &doc, const TCupsEnv &env, int copies, int records, bool systemCopies)
{
    const int since = testkit::LastCupsJobId(doc.PrinterName());
    const QStringList before = QDir(env.Out).entryList(QDir::Files);
    doc.Print(copies, records, systemCopies, 0, QDateTime::currentDateTime(), false);
    QString why;
    const QStringList files = WaitForJobs(since, doc.PrinterName(), env.Out, before, &why);
    EXPECT_EQ(files.size(), 1) << why.toStdString();
    return files.size() == 1 ? files[0] : QString();
}

QImage RenderPage(QPdfDocument &pdf, int page)
{
    const QSizeF pt = pdf.pagePointSize(page);
    const QSize px(qRound(pt.width() / 72 * kRenderDpi), qRound(pt.height() / 72 * kRenderDpi));
    QImage img(px, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter(&img).drawImage(0, 0, pdf.render(page, px));
    return img;
}

// The dark pixels of a page: how many, and their centre in millimetres.
struct TInk {
    qint64 Count = 0;
    QPointF Centre;
};

TInk Ink(const QImage &page)
{
    TInk ink;
    double sx = 0, sy = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qGray(line[x]) < 128) {
                ++ink.Count;
                sx += x + 0.5;
                sy += y + 0.5;
            }
    }
    if (ink.Count > 0)
        ink.Centre = QPointF(sx / ink.Count / 10, sy / ink.Count / 10);
    return ink;
}

// The page's size in points, within a point of the given millimetres.
void ExpectPageSize(QPdfDocument &pdf, int page, double wMm, double hMm)
{
    SCOPED_TRACE(page);
    const QSizeF pt = pdf.pagePointSize(page);
    EXPECT_NEAR(pt.width(), wMm * kPointsPerMm, 1);
    EXPECT_NEAR(pt.height(), hMm * kPointsPerMm, 1);
}

// The box alone is printed, centred at (xMm, yMm) on the page.
void ExpectBoxAt(QPdfDocument &pdf, int page, double xMm, double yMm)
{
    SCOPED_TRACE(page);
    const TInk ink = Ink(RenderPage(pdf, page));
    EXPECT_NEAR(ink.Count, 200 * 100, 200 * 100 / 10); // 20 x 10 mm at 10 dots per mm, and its outline
    EXPECT_NEAR(ink.Centre.x(), xMm, 0.5);
    EXPECT_NEAR(ink.Centre.y(), yMm, 0.5);
}

// A page of the label's paper (turned with it) with the box where the label's
// rotation puts it.
void ExpectLabelPage(QPdfDocument &pdf, int page, int angle)
{
    const bool turned = angle == 1 || angle == 3;
    ExpectPageSize(pdf, page, turned ? 40 : 60, turned ? 60 : 40);
    TFloatRect box{5, 5, 25, 15};
    RotateRectFInLabel(box, angle, 60, 40);
    ExpectBoxAt(pdf, page, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
}

} // namespace

// The tests share the server's output folder: ctest runs them one after
// another (the queue's resource lock).
class PrintCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = Env();
        if (env.Queue.isEmpty())
            GTEST_SKIP() << "no test CUPS server: run through scripts/test.sh, or eval \"$(bash "
                            "scripts/start-cups.sh start)\"";
    }
    testkit::ScopedDataFolder folder;
    TCupsEnv env;
};

TEST_F(PrintCups, TheQueueIsListedFoundAndReportsItsCopies)
{
    TPrinter &printer = Printer();
    EXPECT_TRUE(printer.Printers().contains(env.Queue));
    EXPECT_TRUE(printer.Printers().contains(kPdfPrinterName));
    ASSERT_TRUE(printer.SelectPrinter(env.Queue.toUpper()));
    EXPECT_EQ(printer.PrinterName(), env.Queue);
    ASSERT_TRUE(printer.SelectPrinter(kPdfPrinterName));
    ASSERT_TRUE(printer.SelectPrinter(env.Description.toLower()));
    EXPECT_EQ(printer.PrinterName(), env.Queue);
    EXPECT_EQ(GetCurPrinterName(), env.Queue);
    EXPECT_FALSE(printer.SelectPrinter(env.Queue + QStringLiteral("_absent")));
    EXPECT_EQ(GetPrinterMaxCopies(env.Queue), env.MaxCopies);
    // the queue's own resolution (cups-pdf's default), one canvas unit a dot
    ASSERT_TRUE(printer.SelectPrinter(env.Queue));
    EXPECT_EQ(PrinterDpiX(), 300);
    EXPECT_EQ(GetPrinterMaxCopies(env.Queue + QStringLiteral("_absent")), 1);
    printer.SelectDefault();
}

TEST_F(PrintCups, ALabelAndItsTurnedPrintAtTheirSizeAndOrientation)
{
    {
        auto doc = MakeLabel(env.Queue, 0);
        const QString file = PrintAndWait(*doc, env, 1, 2, false);
        ASSERT_FALSE(file.isEmpty());
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None) << file.toStdString();
        ASSERT_EQ(pdf.pageCount(), 2);
        ExpectLabelPage(pdf, 0, 0); // wider than high
        ExpectLabelPage(pdf, 1, 0);
    }
    {
        auto doc = MakeLabel(env.Queue, 1);
        const QString file = PrintAndWait(*doc, env, 1, 1, false);
        ASSERT_FALSE(file.isEmpty());
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None) << file.toStdString();
        ASSERT_EQ(pdf.pageCount(), 1);
        ExpectLabelPage(pdf, 0, 1); // higher than wide, the label turned on it
    }
}

// A queue whose name is one of the printers that take the page across gets a
// paper as wide as the label is high, fed in landscape: CUPS turns the page a
// quarter counter-clockwise onto it (the queue's "LandscapeOrientation: Plus90").
TEST_F(PrintCups, APrinterThatTakesThePageAcross)
{
    auto doc = MakeLabel(env.Across, 0);
    const QString file = PrintAndWait(*doc, env, 1, 1, false);
    ASSERT_FALSE(file.isEmpty());
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None) << file.toStdString();
    ASSERT_EQ(pdf.pageCount(), 1);
    ExpectPageSize(pdf, 0, 40, 60);
    // the box's centre (15, 10) on the label lands at (10, 60 - 15)
    ExpectBoxAt(pdf, 0, 10, 45);
    // turned by the label's own rotation the page goes in upright, as on any queue
    auto turned = MakeLabel(env.Across, 1);
    const QString file1 = PrintAndWait(*turned, env, 1, 1, false);
    ASSERT_FALSE(file1.isEmpty());
    QPdfDocument pdf1;
    ASSERT_EQ(pdf1.load(file1), QPdfDocument::Error::None) << file1.toStdString();
    ASSERT_EQ(pdf1.pageCount(), 1);
    ExpectLabelPage(pdf1, 0, 1);
}

// One label per page on a queue that makes copies: the driver makes them, the
// engine draws each record once.
TEST_F(PrintCups, CopiesAreMadeByTheQueue)
{
    auto doc = MakeLabel(env.Queue, 0);
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->SNLen = 2;
    doc->AddSN(std::move(sn));
    auto *bar = static_cast<TLabelBar1D *>(doc->AddItem(std::make_unique<TLabelBar1D>(doc.get())));
    bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
    bar->SetText(QStringLiteral("N[#&SN1&#]"));
    bar->OffsetTo(30 * mm, 20 * mm);
    bar->SetWidth(25 * mm);
    bar->SetHeight(12 * mm);
    const QString file = PrintAndWait(*doc, env, 3, 2, true);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(doc->gPageCnt, 2);
    EXPECT_EQ(doc->SNs()[0]->ValueCur, QStringLiteral("3")); // two records drawn
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None) << file.toStdString();
    ASSERT_EQ(pdf.pageCount(), 6);
    QStringList texts;
    for (int i = 0; i < pdf.pageCount(); ++i) {
        ExpectPageSize(pdf, i, 60, 40);
        testkit::DecodeOptions o;
        o.Formats = ZXing::BarcodeFormat::Code128;
        const testkit::Decoded d = testkit::DecodeOne(testkit::WithQuietZone(RenderPage(pdf, i), 30), o);
        texts << d.Text;
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"N01", "N01", "N01", "N02", "N02", "N02"}));
}

// The queue's printer device serves one job after another: what a job set
// (copies made by the queue, a turned page) or an aborted job does not carry
// over into the next.
TEST_F(PrintCups, AJobLeavesNothingBehindForTheNext)
{
    auto turned = MakeLabel(env.Queue, 1);
    const QString first = PrintAndWait(*turned, env, 3, 1, true);
    ASSERT_FALSE(first.isEmpty());
    auto doc = MakeLabel(env.Queue, 0);
    for (const bool abortBefore : {false, true}) {
        SCOPED_TRACE(abortBefore);
        if (abortBefore) {
            TPrinter &printer = Printer();
            ASSERT_TRUE(printer.SelectPrinter(env.Queue));
            printer.BeginDoc();
            printer.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
            printer.Abort();
            EXPECT_FALSE(printer.Printing());
        }
        const QString file = PrintAndWait(*doc, env, 1, 1, false);
        ASSERT_FALSE(file.isEmpty());
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None) << file.toStdString();
        ASSERT_EQ(pdf.pageCount(), 1);
        ExpectLabelPage(pdf, 0, 0);
    }
}

// A queue that refuses the job fails the print with the reason; nothing is
// reported as printed.
TEST_F(PrintCups, AQueueRefusingTheJobFailsThePrint)
{
    QString why;
    ASSERT_TRUE(testkit::SetCupsQueueAccepting(env.Queue, false, &why)) << why.toStdString();
    auto doc = MakeLabel(env.Queue, 0);
    QString error;
    try {
        doc->Print(1, 1, false, 0, QDateTime::currentDateTime(), false);
    } catch (const Exception &e) {
        error = e.Message();
    }
    ASSERT_TRUE(testkit::SetCupsQueueAccepting(env.Queue, true, &why)) << why.toStdString();
    EXPECT_TRUE(error.startsWith(CommonMsg(&TGLang::sMsgPrintJobNotSent))) << error.toStdString();
    EXPECT_TRUE(error.contains(env.Queue)) << error.toStdString();
    // the queue takes the next job again
    EXPECT_FALSE(PrintAndWait(*doc, env, 1, 1, false).isEmpty());
}
