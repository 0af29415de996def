#include "label/print/UHelperPrint.h"

#include <limits>

#include "label/settings/UGLang.h"
#include "label/print/UPdfTextLayer.h"
#include "label/items/UShowText_app.h"
#include "platform/Platform.h"
#include "platform/PlatformImage.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cmath>
#include <limits>
#include <cups/cups.h>

const QString kPdfPrinterName = QStringLiteral("PDF");

namespace {
std::mutex gPdfLock;
QString gPdfFolder;
int gPdfDpi = 300;

// The CUPS destinations, freed with the object.
struct TCupsDests {
    cups_dest_t *dests = nullptr;
    int count = 0;
    TCupsDests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~TCupsDests() { cupsFreeDests(count, dests); }
    TCupsDests(const TCupsDests &) = delete;
    TCupsDests &operator=(const TCupsDests &) = delete;
};

// Dots per inch of a resolution text such as "203dpi", "300x600dpi" or
// "80dpcm"; 0 when the text is none.
int ParseResolution(const char *text)
{
    if (!text)
        return 0;
    const QString t = QString::fromLatin1(text).trimmed().toLower();
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:x\\d+)?(dpi|dpcm)$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return 0;
    const int v = m.captured(1).toInt();
    return m.captured(2) == QLatin1String("dpcm") ? int(RoundHalfEven(v * 2.54)) : v;
}

// The resolution a queue prints at, in dots per inch: the user's choice for
// the queue (lpoptions "printer-resolution", or the driver's "Resolution"),
// else the queue's default; 0 when CUPS tells none. A resolution of two
// values gives its horizontal one.
int QueueResolution(const QString &name)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest)
        return 0;
    int dpi = ParseResolution(cupsGetOption("printer-resolution", dest->num_options, dest->options));
    if (dpi <= 0)
        dpi = ParseResolution(cupsGetOption("Resolution", dest->num_options, dest->options));
    if (dpi <= 0) {
        if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            if (ipp_attribute_t *attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int x = ippGetResolution(attr, 0, &y, &units);
                dpi = units == IPP_RES_PER_CM ? int(RoundHalfEven(x * 2.54)) : x;
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(1, dest);
    return dpi > 0 ? dpi : 0;
}

// The page of a queue's job in whole points, each side rounded up so that
// the label's last dots lie on it.
QPageSize WholePointPage(const QPageSize &page)
{
    // (Qt's own size in points is rounded to the nearest)
    const QSizeF pt = page.size(QPageSize::Millimeter) * (72 / 25.4);
    auto up = [](double v) { return std::max(1, int(std::ceil(v - 1e-6))); };
    return QPageSize(QSize(up(pt.width()), up(pt.height())), QString(), QPageSize::ExactMatch);
}

QString SafeFileName(QString s)
{
    for (QChar &c : s)
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 32)
            c = '_';
    return s.isEmpty() ? QStringLiteral("Task") : s;
}
} // namespace

TPrinter::TPrinter() { SelectDefault(); }

TPrinter::~TPrinter()
{
    if (FPainter)
        Abort();
    else if (FCompletion) {
        // the labels drawn are in the file: it is completed, not lost
        try {
            EndDoc();
        } catch (...) {
        }
    }
}

void TPrinter::SetPdfOptions(const QString &folder, int dpi)
{
    std::lock_guard lock(gPdfLock);
    gPdfFolder = folder;
    gPdfDpi = dpi > 0 ? dpi : 300;
}

QString TPrinter::PdfFolder()
{
    std::lock_guard lock(gPdfLock);
    return gPdfFolder.isEmpty() ? plat::DataPath(QStringLiteral("PDF")) : gPdfFolder;
}

int TPrinter::PdfDpi()
{
    std::lock_guard lock(gPdfLock);
    return gPdfDpi;
}

void TPrinter::Refresh()
{
    FQueues.clear();
    FDescriptions.clear();
    FDefaultQueue.clear();
    FDpiKnown.clear();
    FMaxCopiesKnown.clear();
    TCupsDests d;
    for (int i = 0; i < d.count; ++i) {
        if (d.dests[i].instance)
            continue;
        FQueues << QString::fromUtf8(d.dests[i].name);
        FDescriptions << QString::fromUtf8(cupsGetOption("printer-info", d.dests[i].num_options, d.dests[i].options));
        if (d.dests[i].is_default)
            FDefaultQueue = FQueues.back();
    }
    FListed = true;
}

QStringList TPrinter::Printers()
{
    Refresh();
    return FQueues + QStringList{kPdfPrinterName};
}

QString TPrinter::DefaultPrinter()
{
    if (!FListed)
        Refresh();
    return FDefaultQueue.isEmpty() ? kPdfPrinterName : FDefaultQueue;
}

int TPrinter::FindQueue(const QString &name) const
{
    for (qsizetype i = 0; i < FQueues.size(); ++i)
        if (FQueues[i].compare(name, Qt::CaseInsensitive) == 0 ||
            (!FDescriptions[i].isEmpty() && FDescriptions[i].compare(name, Qt::CaseInsensitive) == 0))
            return int(i);
    return -1;
}

bool TPrinter::SelectPrinter(const QString &name)
{
    if (name.compare(kPdfPrinterName, Qt::CaseInsensitive) == 0) {
        FName = kPdfPrinterName;
        FDevMode = TDevMode();
        return true;
    }
    if (!FListed)
        Refresh();
    int i = FindQueue(name);
    if (i < 0) {
        // perhaps added since the queues were read
        Refresh();
        i = FindQueue(name);
    }
    if (i < 0)
        return false;
    FName = FQueues[i];
    FDevMode = TDevMode();
    return true;
}

void TPrinter::SelectDefault()
{
    if (!SelectPrinter(DefaultPrinter()))
        SelectPrinter(kPdfPrinterName);
}

bool TPrinter::IsPdf() const { return FName == kPdfPrinterName; }

QString TPrinter::Description() const
{
    const qsizetype i = FQueues.indexOf(FName);
    return i >= 0 ? FDescriptions.at(i) : QString();
}

int TPrinter::DpiX() const
{
    if (IsPdf())
        return PdfDpi();
    if (const auto known = FDpiKnown.constFind(FName); known != FDpiKnown.constEnd())
        return *known;
    // The dots of the printer itself: a label drawn at any other resolution
    // is resampled by the driver, and the bars of a barcode come out a dot
    // wider or narrower here and there.
    int dpi = QueueResolution(FName);
    if (dpi <= 0) {
        QPrinter p(QPrinter::HighResolution);
        p.setPrinterName(FName);
        dpi = p.resolution() > 0 ? p.resolution() : 300;
    }
    FDpiKnown.insert(FName, dpi);
    return dpi;
}

int TPrinter::DpiY() const { return DpiX(); }

int TPrinter::MaxCopies(const QString &name)
{
    if (name.compare(kPdfPrinterName, Qt::CaseInsensitive) == 0)
        return 1;
    if (const auto known = FMaxCopiesKnown.constFind(name); known != FMaxCopiesKnown.constEnd())
        return *known;
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest)
        return 1;
    int result = 1;
    if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t *attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "copies")) {
            int upper = 1;
            ippGetRange(attr, 0, &upper);
            result = upper > 0 ? upper : 1;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    FMaxCopiesKnown.insert(name, result);
    return result;
}

void TPrinter::ApplyDevMode(QPagedPaintDevice *device) const
{
    if (FDevMode.dmPaperWidth > 0 && FDevMode.dmPaperLength > 0) {
        const QSizeF size(FDevMode.dmPaperWidth / 10.0, FDevMode.dmPaperLength / 10.0);
        device->setPageSize(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    }
    device->setPageOrientation(FDevMode.dmOrientation == TDevMode::DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                                      : QPageLayout::Portrait);
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TPrinter::BeginDoc()
{
    if (FPainter)
        throw Exception(QStringLiteral("Printing in progress"));
    if (FCompletion)
        EndDoc(); // the job before ends whole first
    FAborted = false;
    FPdfFile.clear();
    // Both printers draw into a PDF: the "PDF" printer into a file of its
    // folder, a queue into a temporary file that EndDoc hands to CUPS (as Qt's
    // own CUPS printer does, but a job aborted or failed is never sent).
    std::unique_ptr<QPdfWriter> writer;
    if (IsPdf()) {
        const QString folder = PdfFolder();
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(SafeFileName(FTitle));
        QString file = base + QStringLiteral(".pdf");
        for (int n = 1; QFileInfo::exists(file); ++n)
            file = base + QStringLiteral("_%1.pdf").arg(n);
        // texts inked as outlines under a text layer of their own
        writer = std::make_unique<TPdfTextWriter>(file);
        writer->setResolution(PdfDpi());
        FPdfFile = file;
    } else {
        auto spool = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("barlabel-job-XXXXXX.pdf")));
        if (!spool->open())
            throw Exception(CommonMsg(&TGLang::sMsgPrintCannotStart) +
                            QStringLiteral(" \"%1\": %2").arg(FName, spool->errorString()));
        writer = std::make_unique<QPdfWriter>(spool.get());
        // one unit of the canvas is one dot of the printer
        writer->setResolution(DpiX());
        writer->setProperty(kOutlineTextProperty, true);
        writer->setProperty(plat::kDotImagesProperty, true);
        FJobFile = std::move(spool);
        FJobQueue = FName;
    }
    writer->setTitle(FTitle);
    writer->setCreator(plat::ProgramName());
    ApplyDevMode(writer.get());
    if (FJobFile)
        writer->setPageSize(WholePointPage(writer->pageLayout().pageSize()));
    FDevice = std::move(writer);
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FDevice.get())) {
        FPainter.reset();
        DropJob();
        throw Exception(CommonMsg(&TGLang::sMsgPrintCannotStart) + QStringLiteral(" \"%1\"").arg(FName));
    }
    // Pictures (barcode symbols among them) go into the job without lossy
    // compression: a JPEG'd barcode has grey, blurred edges.
    FPainter->setRenderHint(QPainter::LosslessImageRendering);
}

void TPrinter::DropJob()
{
    FDevice.reset();
    FJobFile.reset(); // removes the temporary file
    FJobQueue.clear();
}

void TPrinter::NewPage()
{
    if (FDevice)
        FDevice->newPage();
}

void TPrinter::EndDoc()
{
    while (EndDocStep(std::numeric_limits<int>::max())) {
    }
}

bool TPrinter::EndDocStep(int pages)
{
    if (FCompletion) {
        if (FCompletion->Step(pages))
            return true;
        const std::unique_ptr<TPdfCompletion> done = std::move(FCompletion);
        if (done->Failed()) {
            QFile::remove(FPdfFile);
            throw Exception(CommonMsg(&TGLang::sMsgPrintJobNotSent) +
                            QStringLiteral(" \"%1\": %2").arg(FPdfFile, done->Why()));
        }
        FLastPdf = FPdfFile;
        return false;
    }
    if (!FPainter)
        return false;
    FPainter->end();
    FPainter.reset();
    if (!FJobFile) {
        // the file is complete: its texts are added as searchable text, its
        // pages made of whole dots
        std::vector<TPdfTextLine> lines;
        std::vector<TPdfGlyphForm> glyphs;
        int dpi = 0;
        if (auto *writer = dynamic_cast<TPdfTextWriter *>(FDevice.get())) {
            lines = writer->TakeLines();
            glyphs = writer->TakeGlyphs();
            dpi = writer->resolution();
        }
        DropJob();
        if (FPdfFile.isEmpty())
            return false;
        FCompletion = std::make_unique<TPdfCompletion>(FPdfFile, std::move(lines), dpi, std::move(glyphs));
        return EndDocStep(pages);
    }
    const QString queue = FJobQueue;
    auto notSent = [&](const QString &why) {
        DropJob();
        return Exception(CommonMsg(&TGLang::sMsgPrintJobNotSent) + QStringLiteral(" \"%1\": %2").arg(queue, why));
    };
    const QPageLayout layout = FDevice->pageLayout();
    FDevice.reset(); // the PDF is complete
    // a PDF that could not be written whole (a full disk) is not sent
    if (!FJobFile->flush() || FJobFile->error() != QFileDevice::NoError || FJobFile->size() <= 0)
        throw notSent(FJobFile->errorString());
    // The page by its size in whole points, as the PDF has it: CUPS passes
    // "PageSize=Custom.WxH" to the filters unchanged, where a "media" in
    // millimetres reached them rounded down to whole points, and a driver
    // took such a page for a named size a point or two off, printed it at
    // that size and, for a label size across, turned it.
    int count = 0;
    cups_option_t *options = nullptr;
    const QSize pt = layout.pageSize().sizePoints();
    count = cupsAddOption("PageSize", QStringLiteral("Custom.%1x%2").arg(pt.width()).arg(pt.height()).toUtf8().constData(),
                          count, &options);
    // and the copies when the queue makes them
    if (FDevMode.dmCopies > 1) {
        count = cupsAddOption("copies", QByteArray::number(FDevMode.dmCopies).constData(), count, &options);
        count = cupsAddOption("Collate", "True", count, &options);
    }
    if (layout.orientation() == QPageLayout::Landscape)
        count = cupsAddOption("landscape", "", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(),
                                   FJobFile->fileName().toLocal8Bit().constData(), FTitle.toUtf8().constData(),
                                   count, options);
    cupsFreeOptions(count, options);
    if (job <= 0)
        throw notSent(QString::fromUtf8(cupsLastErrorString()));
    DropJob();
    return false;
}

void TPrinter::Abort()
{
    FAborted = true;
    FCompletion.reset();
    if (FPainter)
        FPainter->end();
    FPainter.reset();
    DropJob();
    if (!FPdfFile.isEmpty())
        QFile::remove(FPdfFile);
}

int TPrinter::LockCanvas()
{
    FCanvasLock.lock();
    return ++FLockCount;
}

int TPrinter::UnlockCanvas()
{
    const int n = --FLockCount;
    FCanvasLock.unlock();
    return n;
}

namespace {
TPrinter *gScopedPrinter = nullptr;
} // namespace

TPrinter &Printer()
{
    if (gScopedPrinter)
        return *gScopedPrinter;
    static TPrinter printer;
    return printer;
}

TPrinterScope::TPrinterScope(TPrinter &printer) : FPrevious(gScopedPrinter)
{
    gScopedPrinter = &printer;
}

TPrinterScope::~TPrinterScope()
{
    gScopedPrinter = FPrevious;
}

int PrinterDpiX() { return Printer().DpiX(); }
int PrinterDpiY() { return Printer().DpiY(); }
double MmToPrinterX(double mm) { return mm * PrinterDpiX() / 25.4; }
double MmToPrinterY(double mm) { return mm * PrinterDpiY() / 25.4; }
QString GetCurPrinterName() { return Printer().PrinterName(); }

void SetPrinterUserPaper(int width, int length, int orientation)
{
    TDevMode *dm = Printer().DevMode();
    if (!dm)
        return;
    dm->dmFields |= TDevMode::DM_ORIENTATION | TDevMode::DM_PAPERSIZE | TDevMode::DM_PAPERLENGTH |
                    TDevMode::DM_PAPERWIDTH;
    dm->dmPaperSize = TDevMode::DMPAPER_USER;
    dm->dmPaperWidth = width;
    dm->dmPaperLength = length;
    dm->dmOrientation = orientation;
    dm->dmDefaultSource = TDevMode::DMBIN_MANUAL;
}

int GetPrinterMaxCopies(const QString &name) { return Printer().MaxCopies(name); }

std::unique_ptr<TDevMode> CopyDevMode(const TDevMode *devMode)
{
    return devMode ? std::make_unique<TDevMode>(*devMode) : nullptr;
}

bool EditPrinterDefaults(QWidget *parent)
{
    const QString name = GetCurPrinterName();
    if (Printer().IsPdf())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid())
        throw Exception(QStringLiteral("无法打开打印机: ") + name);
    QPageSetupDialog dlg(&printer, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The confirmed page becomes the queue's default options for this user.
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t *dest = cupsGetDest(name.toUtf8().constData(), nullptr, count, dests);
    bool stored = false;
    if (dest) {
        const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        const QByteArray media = QStringLiteral("Custom.%1x%2mm").arg(mm.width()).arg(mm.height()).toUtf8();
        dest->num_options = cupsAddOption("media", media.constData(), dest->num_options, &dest->options);
        const char *orient = printer.pageLayout().orientation() == QPageLayout::Landscape ? "4" : "3";
        dest->num_options = cupsAddOption("orientation-requested", orient, dest->num_options, &dest->options);
        stored = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
    }
    cupsFreeDests(count, dests);
    return stored;
}
