/*
 * Sets up and reads back the shared scene of the scan and search window tests. The constructor
 * points PDF printing at a temporary folder at 254 dpi, links the fake main window to the
 * document, records every message box (answering OK) and every reported exception, and builds a 30
 * x 20 mm label holding a 16 mm QR Code placed 2 mm from its corner. Printed() finds the PDF jobs
 * in the order they were written, renders each page at that same dpi and decodes its QR Code. The
 * destructor replaces the global hooks again, because the handlers set here capture `this` and
 * must not outlive the fixture.
 */
#include "automation/scan/ScanKit.h"

#include "automation/kit/UWinKit.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar2D.h"
#include "platform/Platform.h"
#include "support/BarcodeKit.h"

#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace scankit {

namespace {
constexpr Length mm = kLengthPerMm;
// The same dpi is used to write the PDFs and to render them back, so 1 mm is always 10 pixels on
// both sides.
constexpr int kDpi = 254;
} // namespace

TScanFixture::TScanFixture(const QString &content) : settings(plat::DataPath(QStringLiteral("Setting.ini")))
{
    // This has to be set before any window prints; otherwise a job would not land in pdfDir, where
    // Printed() and Jobs() look.
    TPrinter::SetPdfOptions(pdfDir.path(), kDpi);
    main.Doc = &doc;
    SetMainLink(&main);
    plat::SetMessageBoxHandler([this](const QString &text, const QString &caption, int, int) {
        boxes.push_back({text, caption});
        return int(plat::idOK);
    });
    plat::SetExceptionHandler([this](const Exception &e) { errors << e.Message(); });

    doc.SetWidth(30 * mm);
    doc.SetHeight(20 * mm);
    doc.SetPaperWidth(30 * mm);
    doc.SetPaperHeight(20 * mm);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(QStringLiteral("PDF"));
    doc.AddPara(std::make_unique<TLabelPara>(QStringLiteral("P1"), QString(), 0));
    auto *qr = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
    qr->SetText(content);
    qr->OffsetTo(2 * mm, 2 * mm);
    qr->SetWidth(16 * mm);
    qr->SetHeight(16 * mm);
    qr->StopSizing();
    // Scanning is tied to P1, the parameter the QR Code shows, so a scanned value turns up in the
    // printed code.
    doc.LabelScanSet().ParaName = QStringLiteral("P1");
}

TScanFixture::~TScanFixture()
{
    SetMainLink(nullptr);
    plat::SetExceptionHandler(nullptr);
    plat::SetMessageBoxHandler([](const QString &, const QString &, int, int) { return int(plat::idOK); });
    TPrinter::SetPdfOptions(QString(), 300);
}

namespace {
// The jobs of the folder in the order they were written: the title is the
// time of the job, a second job of the same millisecond gets "_1", "_2", ….
QStringList JobFiles(const QString &dir)
{
    // The lazy first group takes the title and the optional group takes the number: "t.pdf" gives
    // ("t", 0) and "t_10.pdf" gives ("t", 10), so "_10" sorts after "_2" as a number and not as
    // text.
    static const QRegularExpression re(QStringLiteral("^(.*?)(?:_(\\d+))?\\.pdf$"));
    QStringList files = QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    auto key = [](const QString &f) {
        const QRegularExpressionMatch m = re.match(f);
        return std::make_pair(m.captured(1), m.captured(2).toInt());
    };
    std::sort(files.begin(), files.end(), [&](const QString &a, const QString &b) { return key(a) < key(b); });
    for (QString &f : files)
        f = QDir(dir).filePath(f);
    return files;
}
} // namespace

QStringList TScanFixture::Printed() const
{
    QStringList texts;
    for (const QString &file : JobFiles(pdfDir.path())) {
        QPdfDocument pdf;
        if (pdf.load(file) != QPdfDocument::Error::None) {
            // A file that cannot be loaded still adds one entry, so a broken job shows up in the
            // results instead of being silently skipped.
            texts << QStringLiteral("<unreadable>");
            continue;
        }
        for (int i = 0; i < pdf.pageCount(); ++i) {
            const QSizeF pt = pdf.pagePointSize(i);
            // PDF sizes are in points, at 72 per inch: a 30 mm page is about 85.04 pt, and 85.04 /
            // 72 * 254 gives 300 px.
            const QSize px(qRound(pt.width() / 72 * kDpi), qRound(pt.height() / 72 * kDpi));
            QImage page(px, QImage::Format_RGB32);
            // Drawing the render onto a white page keeps any transparent pixels white in the RGB
            // image.
            page.fill(Qt::white);
            QPainter(&page).drawImage(0, 0, pdf.render(i, px));
            testkit::DecodeOptions o;
            o.Formats = ZXing::BarcodeFormat::QRCode;
            // The code sits only 2 mm, or 20 px, from the label edge, so a 20-pixel margin is
            // added around the page before decoding.
            texts << testkit::DecodeOne(testkit::WithQuietZone(page, 20), o).Text;
        }
    }
    return texts;
}

int TScanFixture::Jobs() const { return int(JobFiles(pdfDir.path()).size()); }

void TScanFixture::PinCom1(const QString &device)
{
    settings.ComPorts = {TComPortItem(QStringLiteral("COM1"), device)};
}

void TScanFixture::RequireDigits()
{
    auto check = std::make_unique<TLabelCheck>();
    check->Name = QStringLiteral("digits");
    check->CheckAction = QStringLiteral("Check_IsDigit");
    check->ParaA = QStringLiteral("[#%P1%#]");
    doc.CheckItems().push_back(std::move(check));
}

QStringList Lines(const QPlainTextEdit *memo)
{
    QStringList lines = memo->toPlainText().split(u'\n');
    // Splitting empty text gives one empty string; clearing it makes an empty log give zero lines.
    if (lines.size() == 1 && lines[0].isEmpty())
        lines.clear();
    return lines;
}

bool WaitFor(const std::function<bool()> &condition, int msecs)
{
    return QTest::qWaitFor(condition, msecs);
}

} // namespace scankit
