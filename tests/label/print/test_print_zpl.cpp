// Printing on a ZPL label printer: the test CUPS server's queue with CUPS's
// own Zebra ZPL driver (sample.drv's zebra.ppd, 203 dpi) sends its jobs to a
// raw-socket listener of the test kit; the graphics the driver downloads are
// turned back into pictures and the barcodes on them read back.
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "support/BarcodeKit.h"
#include "support/CupsKit.h"
#include "support/TestKit.h"
#include "support/ZintKit.h"
#include "support/ZplKit.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <iostream>
#include <zint.h>

#include "label/items/test_bar1d_kit.h"
#include "label/print/test_oned_kit.h"
#include "label/print/test_printed_text_kit.h"

namespace
{
using namespace barkit;
using T = TbcBarcodeType;

constexpr int kDpi = 203;

struct TZplEnv {
    QString Queue; // the ZPL queue; empty without a test server
    QString Dir;   // the server's folder
};

TZplEnv ZplEnv()
{
    TZplEnv e;
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return e;
    e.Queue = qEnvironmentVariable("BARLABEL_TEST_CUPS_ZPL_QUEUE");
    e.Dir = qEnvironmentVariable("BARLABEL_TEST_CUPS_DIR");
    if (e.Dir.isEmpty() || !QDir(e.Dir).exists())
        e.Queue.clear();
    return e;
}

// With BARLABEL_TEST_ZPL_KEEP=<folder> the captured labels are kept there as
// PNG files.
void Keep(const QImage &label, const QString &name)
{
    const QString dir = qEnvironmentVariable("BARLABEL_TEST_ZPL_KEEP");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        label.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// ---- the kit's ZPL reader and listener, without a server ------------------------------

namespace
{

// The rows of a picture as "1" (black) and "0" (white).
QStringList Dots(const QImage &img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += qGray(img.pixel(x, y)) < 128 ? '1' : '0';
        rows << row;
    }
    return rows;
}

} // namespace

// Every form of ZPL's compressed hex: plain digits, a row repeated (":"),
// a counted run ("H" = 2) and the rest of a row filled with 0 (",") or 1
// ("!"); the graphic recalled at its field origin within the label home.
TEST(ZplKit, GraphicDataInEveryCompressedForm)
{
    const QByteArray zpl = "~DGR:T.GRF,10,2,\nF0F0:HF,0!IA8\n"
                           "^XA^LH1,0^FO1,1^XGR:T.GRF,1,1^FS^XZ\n";
    QString why;
    const std::vector<testkit::ZplLabel> labels = testkit::ZplLabels(zpl, &why);
    ASSERT_EQ(labels.size(), 1u) << why.toStdString();
    const QStringList graphic = {"1111000011110000", "1111000011110000", "1111111100000000",
                                 "0000111111111111", "1010101010101000"};
    QStringList expected = {QString(18, '0')};
    for (const QString &row : graphic)
        expected << "00" + row;
    EXPECT_EQ(Dots(labels[0].Picture), expected);
    EXPECT_EQ(labels[0].Copies, 1);
    EXPECT_FALSE(labels[0].Inverted);
}

// A run may pass the end of a row and the largest counts add up ("z" = 400,
// "p" = 200); a name without device and extension is the same object.
TEST(ZplKit, LongRunsAcrossRowsAndMagnification)
{
    QString why;
    auto labels = testkit::ZplLabels("~DGBAR,500,25,zzpF^XA^FO0,0^XGR:BAR.GRF^FS^XZ", &why);
    ASSERT_EQ(labels.size(), 1u) << why.toStdString();
    EXPECT_EQ(labels[0].Picture.size(), QSize(200, 20));
    EXPECT_EQ(Dots(labels[0].Picture), QStringList(20, QString(200, '1')));
    // "gA" (20 x A) spans three rows of eight nibbles; magnified 2 x 3
    labels = testkit::ZplLabels("~DGR:M.GRF,12,4,gA,\n^XA^PW70^LL10^PQ3^POI^XGM,2,3^FS^XZ", &why);
    ASSERT_EQ(labels.size(), 1u) << why.toStdString();
    const testkit::ZplLabel &l = labels[0];
    EXPECT_EQ(l.Picture.size(), QSize(70, 10)); // ^PW and ^LL
    EXPECT_EQ(l.Copies, 3);
    EXPECT_TRUE(l.Inverted);
    const QStringList dots = Dots(l.Picture);
    // 0xA magnified twice is 11001100; the graphic is 64 dots wide, 9 high
    const QString a = QString("1100").repeated(16) + QString(6, '0');
    EXPECT_EQ(dots.mid(0, 6), QStringList(6, a)); // rows 1 and 2, thrice each
    EXPECT_EQ(dots.mid(6, 3),
              QStringList(3, QString("1100").repeated(8) + QString(38, '0'))); // four nibbles, ","
    EXPECT_EQ(dots[9], QString(70, '0')); // below the graphic, within ^LL
}

// Malformed streams are refused with a reason, never read as pictures.
TEST(ZplKit, MalformedStreamsAreRefused)
{
    const struct {
        QByteArray Zpl;
        const char *Reason;
    } cases[] = {
        {"~DGR:T.GRF,4,2,\nFFFF", "the data ends at row 2 of 2"},
        {"~DGR:T.GRF,4,2,\nFF#F", "character '#'"},
        {"~DGR:T.GRF,4,2,\n:FFFF", "':' with no whole row before it at row 1"},
        {"~DGR:T.GRF,4,2,\nFF:FF", "':' with no whole row before it at row 1"},
        {"~DGR:T.GRF,4,2,\nFFFFH,", "a repeat count before ','"},
        {"~DGR:T.GRF,4,2,\nQF", "a run past the last row"},
        {"~DGR:T.GRF,5,2,\nFFFFFFFFFF", "graphic of 5 bytes in rows of 2"},
        {"~DGR:T.GRF,4\nFFFFFFFF", "~DG without its sizes"},
        {"~DGR:T.GRF,4,2,\nFFFFFFFFF", "stray character 'F'"},
        {"~DGR:T.GRF,4,2,FFFFFFFF^XA^IDT^XGT^FS^XZ", "^XG of R:T.GRF, which was not downloaded"},
        {"^XA^XGR:NONE.GRF,1,1^FS^XZ", "^XG of R:NONE.GRF, which was not downloaded"},
        {"^XZ", "^XZ without ^XA"},
        {"^XA^FO0,0", "a format without ^XZ"},
    };
    for (const auto &c : cases) {
        QString why;
        EXPECT_TRUE(testkit::ZplLabels(c.Zpl, &why).empty()) << c.Zpl.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.Reason)))
            << c.Zpl.toStdString() << ": " << why.toStdString();
    }
    // a format that recalls nothing prints no label
    QString why;
    EXPECT_TRUE(testkit::ZplLabels("^XA^PW100^XZ", &why).empty());
    EXPECT_TRUE(why.isEmpty());
}

// Each connection to the listener is one job, kept whole however large.
TEST(ZplKit, TheListenerKeepsOneJobPerConnection)
{
    testkit::RawSocketPrinter printer;
    ASSERT_TRUE(printer.Listening()) << printer.Error().toStdString();
    EXPECT_EQ(printer.DeviceUri(), QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port()));
    const QByteArray big(3 << 20, 'F');
    for (const QByteArray &job : {QByteArray("^XA^XZ"), big}) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(printer.Port()));
        ASSERT_TRUE(s.waitForConnected(5000));
        for (qsizetype at = 0; at < job.size();) {
            const qint64 n = s.write(job.constData() + at, std::min<qsizetype>(job.size() - at, 1 << 16));
            ASSERT_GT(n, 0);
            at += n;
            s.waitForBytesWritten(5000);
        }
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(5000);
    }
    ASSERT_TRUE(printer.WaitForJobs(2, 60000));
    const QList<QByteArray> jobs = printer.Jobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0], QByteArray("^XA^XZ"));
    EXPECT_EQ(jobs[1].size(), big.size());
    printer.Clear();
    EXPECT_TRUE(printer.Jobs().isEmpty());
}

// ---- printing through the ZPL queue ----------------------------------------------------

// The ZPL queue prints to the test's own listener. The tests share the queue:
// ctest runs them one after another (the queue's resource lock).
class PrintZpl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = ZplEnv();
        if (env.Queue.isEmpty())
            GTEST_SKIP()
                << "no ZPL queue on a test CUPS server: run through scripts/test.sh, or eval \"$(bash "
                   "scripts/start-cups.sh start)\"";
        ASSERT_TRUE(printer.Listening()) << printer.Error().toStdString();
        testkit::CancelCupsJobs(env.Queue);
        QString why;
        ASSERT_TRUE(testkit::SetCupsQueueDevice(env.Queue, printer.DeviceUri(), &why)) << why.toStdString();
    }
    // Prints the document as a user does and returns the labels of its job.
    std::vector<testkit::ZplLabel> PrintAndCapture(TLabelPrint &doc, int records = 1)
    {
        const int since = testkit::LastCupsJobId(env.Queue);
        printer.Clear();
        doc.Print(1, records, false, 0, QDateTime::currentDateTime(), false);
        QString why;
        EXPECT_TRUE(testkit::WaitForCupsJobs(since, env.Queue, 60000, &why)) << why.toStdString();
        EXPECT_TRUE(printer.WaitForJobs(1, 30000)) << "the listener got no job";
        const QList<QByteArray> jobs = printer.Jobs();
        if (jobs.size() != 1) {
            ADD_FAILURE() << jobs.size() << " jobs captured";
            return {};
        }
        std::vector<testkit::ZplLabel> labels = testkit::ZplLabels(jobs[0], &why);
        EXPECT_FALSE(labels.empty()) << why.toStdString();
        return labels;
    }

    void OneDimensionalReadBack(int boxMm, bool plainReads);

    testkit::ScopedDataFolder folder;
    TZplEnv env;
    testkit::RawSocketPrinter printer;
};

namespace
{
using namespace onedkit;

// A 60 x 40 mm label, one on a page of its own size, on the given queue.
void SetLabel(TLabelPrint &doc, const QString &queue, int angle)
{
    doc.SetPaperWidth(60 * mm);
    doc.SetPaperHeight(40 * mm);
    doc.SetWidth(60 * mm);
    doc.SetHeight(40 * mm);
    doc.SetColumnCount(1);
    doc.SetRowCount(1);
    doc.SetRotateAngle(angle);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(queue);
}

// A label of cells in rows, each cell's box at its top left corner 5 mm in,
// no larger than the driver's widest page (8 inches) either way, so that it
// prints turned too.
class TSheet
{
public:
    TSheet(int pitchXMm, int pitchYMm)
        : FPitchX(pitchXMm), FPitchY(pitchYMm), FColumns(kSideMm / pitchXMm), FRows(kSideMm / pitchYMm)
    {
    }
    size_t Cells() const { return size_t(FColumns * FRows); }
    // The corner of cell i, in mm.
    QPoint Corner(size_t i) const { return {5 + int(i) % FColumns * FPitchX, 5 + int(i) / FColumns * FPitchY}; }
    // Paper and label as large as the first `count` cells need.
    void SizeFor(TLabelPrint &doc, size_t count) const
    {
        const int rows = (int(count) + FColumns - 1) / FColumns;
        const int columns = std::min(int(count), FColumns);
        const Length w = (5 + columns * FPitchX) * mm, h = (5 + rows * FPitchY) * mm;
        doc.SetPaperWidth(w);
        doc.SetPaperHeight(h);
        doc.SetWidth(w);
        doc.SetHeight(h);
    }

private:
    static constexpr int kSideMm = 195;
    int FPitchX, FPitchY, FColumns, FRows;
};

} // namespace

// The dots the driver sends are the dots the engine draws: a label with a
// one-dimensional symbol (modules of 2.7 dots, no trim) and a QR Code (modules
// of 6.5 dots), at label rotations 0 and 90, against the same label drawn in
// memory at 203 dpi. (Outlines of shapes may differ by a dot at their edges:
// the driver's rasteriser strokes lines by its own rule.)
TEST_F(PrintZpl, ThePrinterGetsTheDotsTheEngineDraws)
{
    ASSERT_TRUE(Printer().SelectPrinter(env.Queue));
    EXPECT_EQ(PrinterDpiX(), kDpi); // the driver's resolution, not the 1200 of Qt's PDF job
    for (int angle : {0, 1}) {
        SCOPED_TRACE(angle * 90);
        TLabelPrint doc;
        SetLabel(doc, env.Queue, angle);
        auto *bar = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
        bar->SetBarcodeType(int(T::bcCode128));
        bar->SetText(QStringLiteral("Dots 203"));
        bar->SetShowText(false);
        bar->SetPrintBetter(false);
        SetBox(*bar, 15 * mm, 3 * mm, 57 * mm, 18 * mm);
        auto *qr = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
        qr->SetBarcodeType(bcCodeQR);
        qr->SetText(QStringLiteral("ZPL"));
        SetBox(*qr, 3 * mm, 20 * mm, 20 * mm, 37 * mm);
        const auto labels = PrintAndCapture(doc);
        ASSERT_EQ(labels.size(), 1u);
        const QImage &got = labels[0].Picture;
        const QImage drawn = PrintLabel(doc, kDpi, angle);
        Keep(got, QStringLiteral("dots_%1").arg(angle * 90));
        // the page comes in whole points, rounded up: a dot less (CUPS's
        // rounding of the dots) to three more
        EXPECT_GE(got.width() - drawn.width(), -1);
        EXPECT_LE(got.width() - drawn.width(), 3);
        EXPECT_GE(got.height() - drawn.height(), -1);
        EXPECT_LE(got.height() - drawn.height(), 3);
        const QRect common = got.rect() & drawn.rect();
        EXPECT_TRUE(testkit::SameBlackWhite(got.copy(common), drawn.copy(common)));
    }
}

// Labels whose pages lie a point or a few off the driver's named sizes
// (1.25 x 3.00", 2.00 x 1.25", 80 x 50 mm, ...), at label rotations 0, 90,
// 180 and 270: each comes out at its own size and turn, the raster as wide
// and as long as the page of the label as turned in whole points (rounded
// up), and its barcode reads. (A job's "media" in millimetres reached the
// filters rounded down to whole points, which Ghostscript's CUPS device took
// for the named size across: a 32 x 77.2 mm label at 90 printed at 0, and
// pages near a named size printed at that size.)
TEST_F(PrintZpl, LabelsNearNamedSizesKeepTheirSizeAndTurn)
{
    const struct {
        double W, H; // the label in mm
        const char *Near;
    } sizes[] = {
        {32, 77.2, "w216h90 across"}, {49.74, 32.1, "w144h90"},  {39, 26, "w108h72"},
        {58.5, 32.5, "w162h90"},      {103.5, 51.5, "w288h144"}, {52.5, 83, "w142h227"},
        {71, 32.4, "w198h90"},        {77.5, 51.6, "w216h144"},  {32.4, 58.2, "w90h162"},
        {84, 51.7, "w234h144"},
    };
    auto wholePoints = [](double mmSide) { return int(std::ceil(mmSide * 72 / 25.4 - 1e-6)); };
    auto dots = [](int points) { return int(points * kDpi / 72.0 + 0.499); }; // as the driver's rasteriser
    int index = 0;
    for (const auto &size : sizes) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << size.W << " x " << size.H << " mm (" << size.Near << "), label "
                                            << angle * 90);
            TLabelPrint doc;
            SetLabel(doc, env.Queue, angle);
            doc.SetPaperWidth(Length(size.W * mm));
            doc.SetPaperHeight(Length(size.H * mm));
            doc.SetWidth(Length(size.W * mm));
            doc.SetHeight(Length(size.H * mm));
            const QString content = QStringLiteral("Z%1").arg(index++, 2, 10, QLatin1Char('0'));
            auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
            b->SetBarcodeType(int(T::bcCode128));
            b->SetText(content);
            b->SetShowText(false);
            b->SetPrintBetter(true);
            SetBox(*b, 3 * mm, 3 * mm, Length((size.W - 3) * mm), Length(std::min(size.H - 3, 20.0) * mm));
            const auto labels = PrintAndCapture(doc);
            ASSERT_EQ(labels.size(), 1u);
            const QImage &page = labels[0].Picture;
            const bool turned = angle % 2 == 1;
            const QSize expected(dots(wholePoints(turned ? size.H : size.W)),
                                 dots(wholePoints(turned ? size.W : size.H)));
            EXPECT_EQ(page.size(), expected);
            Keep(page, QStringLiteral("size_%1x%2_%3").arg(size.W).arg(size.H).arg(angle * 90));
            const TIntRect box = BoxOnPaper(doc, *b, kDpi, angle);
            const QImage upright = testkit::TurnQuarters(CutOut(page, box, 2, 0), AddQuarterTurns(angle, b->Rotation()));
            testkit::DecodeOptions o;
            o.Formats = F::Code128;
            EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(upright, 40), o).Text, content);
        }
    }
}

namespace
{

// A line of the read-back table.
QString TableLine(const QString &symbol, int boxMm, int angle, const QString &optimisation, double module,
                  const TReadBack &r)
{
    return QStringLiteral("%1 | %2 mm | %3 | %4 | %5 dots (%6 mm) | %7 | %8")
        .arg(symbol, -20)
        .arg(boxMm, 2)
        .arg(angle * 90, 2)
        .arg(optimisation, -3)
        .arg(module, 0, 'f', 2)
        .arg(module * 25.4 / kDpi, 0, 'f', 3)
        .arg(r.Read ? QStringLiteral("reads") : QStringLiteral("does not read"))
        .arg(r.Got);
}

void PrintTable(const char *title, const QStringList &table)
{
    std::cout << "ZPL 203 dpi, " << title
              << ": symbology | box | label rotation | print optimisation | module | read back\n"
              << table.join('\n').toStdString() << std::endl;
}

} // namespace

// Every one-dimensional symbology in a box boxMm long, with print
// optimisation on and off, at label rotations 0 and 90, printed through the
// ZPL driver and read back from the driver's graphic. With print optimisation
// every module is the same whole number of dots and every symbol reads;
// without it every symbol reads when plainReads says so, and the table notes
// the module width the box gave beside what was read. The symbols lie side by
// side on sheets as large as the driver takes (a job's filters cost far more
// than the dots of its page).
void PrintZpl::OneDimensionalReadBack(int boxMm, bool plainReads)
{
    struct TSymbol {
        const TOneDCase *Case;
        bool Better;
    };
    std::vector<TSymbol> symbols;
    for (const TOneDCase &c : kOneD)
        for (bool better : {true, false})
            symbols.push_back({&c, better});
    const TSheet sheet(boxMm + 10, 32); // boxes boxMm x 25 mm
    QStringList table;
    for (int angle : {0, 1}) {
        for (size_t first = 0; first < symbols.size(); first += sheet.Cells()) {
            const size_t count = std::min(symbols.size() - first, sheet.Cells());
            TLabelPrint doc;
            SetLabel(doc, env.Queue, angle);
            sheet.SizeFor(doc, count);
            std::vector<TLabelBar1D *> bars;
            for (size_t i = 0; i < count; ++i) {
                const TSymbol &s = symbols[first + i];
                auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
                b->SetBarcodeType(int(s.Case->Typ));
                b->SetText(s.Case->Content);
                b->SetPrintBetter(s.Better);
                b->SetFontName(QStringLiteral("Arial"));
                b->SetFontHeight(3 * mm);
                const QPoint at = sheet.Corner(i);
                SetBox(*b, at.x() * mm, at.y() * mm, (at.x() + boxMm) * mm, (at.y() + 25) * mm);
                bars.push_back(b);
            }
            const auto labels = PrintAndCapture(doc);
            ASSERT_EQ(labels.size(), 1u);
            const QImage &page = labels[0].Picture;
            Keep(page, QStringLiteral("1d_%1mm_%2_%3").arg(boxMm).arg(angle * 90).arg(first));

            for (size_t i = 0; i < count; ++i) {
                const TOneDCase &c = *symbols[first + i].Case;
                const bool better = symbols[first + i].Better;
                TLabelBar1D *b = bars[i];
                SCOPED_TRACE(testing::Message() << BCdata[size_t(c.Typ)].Name << " label " << angle * 90
                                                << (better ? " optimised" : " plain"));
                const TIntRect box = BoxOnPaper(doc, *b, kDpi, angle);
                const int d = AddQuarterTurns(angle, b->Rotation());
                const int64_t w = b->Barcode().Width();
                ASSERT_GT(w, 0);
                const int64_t length = d % 2 == 0 ? box.Width() : box.Height();
                const double module =
                    better ? double(std::max<int64_t>(1, length / w)) : double(length) / double(w);
                const int n = int(std::max(1.0, std::floor(module)));
                const QImage upright = testkit::TurnQuarters(CutOut(page, box, 2, 0), d);
                // the bars end c + 2 dots above the box's foot (c the font height)
                const int barDepth =
                    upright.height() - 2 - (int(LengthToMm(b->FontHeight()) * kDpi / 25.4) + 2);
                const int row = barDepth - 3; // through every bar, half bars too
                const TReadBack r = Judge(c, upright, 12 * n + 10, barDepth, row);
                if (c.Typ == T::bcCodeMSI) {
                    // the human-readable line shows the standard check digit
                    EXPECT_EQ(b->Barcode().TextReal(),
                              testkit::ZintEncode(c.ZintSymbology, c.ZintText, 1).Text);
                }
                if (better || plainReads) {
                    EXPECT_TRUE(r.Read) << r.Got.toStdString() << " with modules of " << module << " dots";
                }
                if (better) {
                    // every module the same whole number of dots
                    const std::vector<int> runs = testkit::DrawnRunWidths(upright, row);
                    ASSERT_FALSE(runs.empty());
                    EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), n);
                    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [n](int run) { return run % n == 0; }))
                        << "runs not of whole modules of " << n << " dots";
                }
                table << TableLine(QLatin1String(BCdata[size_t(c.Typ)].Name), boxMm, angle,
                                   better ? QStringLiteral("on") : QStringLiteral("off"), module, r);
            }
        }
    }
    EXPECT_EQ(table.size(), qsizetype(2 * symbols.size()));
    PrintTable("one-dimensional", table);
}

// Lines of "H" with letter spacing of 0, 1 and 2 mm, at label rotations 0
// and 90: on the driver's graphic every H starts within a dot of where the
// design puts it. (Qt scaled the spacing, already in dots, by the queue's
// resolution over the screen's: 1 mm printed as 2.)
TEST_F(PrintZpl, SpacedTextKeepsItsDesignedPitch)
{
    constexpr int kChars = 8;
    const double spacings[] = {0, 1, 2};
    for (int angle : {0, 1}) {
        SCOPED_TRACE(angle * 90);
        TLabelPrint doc;
        SetLabel(doc, env.Queue, angle);
        std::vector<TLabelText *> items;
        for (size_t i = 0; i < std::size(spacings); ++i)
            items.push_back(printedtext::AddText(doc, "HHHHHHHH", "Arial", 3.5, spacings[i], 3, 3 + 8 * double(i)));
        const auto labels = PrintAndCapture(doc);
        ASSERT_EQ(labels.size(), 1u);
        Keep(labels[0].Picture, QStringLiteral("pitch_%1").arg(angle * 90));
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(testing::Message() << spacings[i] << " mm");
            const printedtext::TPrinted p = printedtext::Printed(doc, *items[i], kDpi, angle);
            const std::vector<int> starts = printedtext::StemStarts(printedtext::Upright(labels[0].Picture, p));
            ASSERT_EQ(starts.size(), size_t(2 * kChars));
            const double pitch = printedtext::PitchOfH(p.Font);
            for (int c = 1; c < kChars; ++c)
                EXPECT_NEAR(starts[size_t(2 * c)] - starts[0], c * pitch, 1.0) << "H " << c + 1;
        }
    }
}

// Symbols 50 mm long, modules of two dots and more: every symbol reads with
// print optimisation and without.
TEST_F(PrintZpl, OneDimensionalSymbolsOf50mmReadBack)
{
    OneDimensionalReadBack(50, true);
}

// Symbols 25 mm long, modules of one to ten dots: every symbol reads with
// print optimisation; without it those of modules under about two and a half
// dots may not (the table tells which).
TEST_F(PrintZpl, OneDimensionalSymbolsOf25mmReadBack)
{
    OneDimensionalReadBack(25, false);
}

// QR Code, PDF417 and Data Matrix at two sizes, at label rotations 0 and 90:
// zxing reads every one back from the driver's graphic (the six symbols of a
// rotation on one sheet).
TEST_F(PrintZpl, TwoDimensionalSymbolsReadBack)
{
    struct Case {
        int Type;
        const char *Name;
        QString Content;
        ZXing::BarcodeFormat Format;
        int Sizes[2]; // box widths in mm
    } cases[] = {
        {bcCodeQR, "QR Code", "https://example.com/label?id=42", F::QRCode, {25, 12}},
        {bcCodePDF417, "PDF417", "PDF417 label 0123456789", F::PDF417, {50, 25}},
        {bcCodeDataMatrix, "Data Matrix", "Data Matrix 0123456789", F::DataMatrix, {20, 10}},
    };
    struct TSymbol {
        const Case *C;
        int BoxMm;
        TLabelBar2D *Item;
    };
    const TSheet sheet(60, 60);
    QStringList table;
    for (int angle : {0, 1}) {
        TLabelPrint doc;
        SetLabel(doc, env.Queue, angle);
        sheet.SizeFor(doc, 2 * std::size(cases));
        std::vector<TSymbol> symbols;
        for (const Case &c : cases) {
            for (int boxMm : c.Sizes) {
                auto *b = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
                b->SetBarcodeType(c.Type);
                b->SetText(c.Content);
                const QPoint at = sheet.Corner(symbols.size());
                SetBox(*b, at.x() * mm, at.y() * mm, (at.x() + boxMm) * mm, (at.y() + boxMm) * mm);
                b->StopSizing(); // the box takes the symbol's proportions, as in the designer
                symbols.push_back({&c, boxMm, b});
            }
        }
        const auto labels = PrintAndCapture(doc);
        ASSERT_EQ(labels.size(), 1u);
        const QImage &page = labels[0].Picture;
        Keep(page, QStringLiteral("2d_%1").arg(angle * 90));

        for (const TSymbol &s : symbols) {
            const Case &c = *s.C;
            TLabelBar2D *b = s.Item;
            SCOPED_TRACE(testing::Message() << c.Name << " " << s.BoxMm << " mm label " << angle * 90);
            const TIntRect box = BoxOnPaper(doc, *b, kDpi, angle);
            const int d = AddQuarterTurns(angle, b->Rotation());
            const QImage upright = testkit::TurnQuarters(CutOut(page, box, 2, 0), d);
            testkit::DecodeOptions o;
            o.Formats = c.Format;
            o.Pure = true;
            const QImage padded = testkit::WithQuietZone(upright, 40);
            testkit::Decoded read = testkit::DecodeOne(padded, o);
            if (read.Format.isEmpty()) {
                o.Pure = false;
                read = testkit::DecodeOne(padded, o);
            }
            TReadBack r;
            r.Read = read.Text == c.Content;
            r.Got = read.Format.isEmpty() ? QStringLiteral("nothing") : read.Text;
            EXPECT_TRUE(r.Read) << r.Got.toStdString();
            // dots per module across the symbol: the box over the symbol's modules
            const int pixelsPerModule = c.Type == bcCodeQR       ? b->QRPixelSize()
                                        : c.Type == bcCodePDF417 ? b->PDFPixelWidth()
                                                                 : b->DMPixelSize();
            b->PrepareView(b->Rotation());
            const double modules = b->SymbolBounds().width() / std::max(1, pixelsPerModule);
            const double module = double(d % 2 == 0 ? box.Width() : box.Height()) / std::max(1.0, modules);
            table << TableLine(QLatin1String(c.Name), s.BoxMm, angle, QStringLiteral("-"), module, r);
        }
    }
    EXPECT_EQ(table.size(), qsizetype(2 * 2 * std::size(cases)));
    PrintTable("two-dimensional", table);
}
