#pragma once
// Printers: the installed CUPS queues and the built-in "PDF" printer, the
// current printer with its device settings (paper, orientation, copies), its
// canvas and job, and the helper routines the print engine calls.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QTemporaryFile;
class QWidget;

// The built-in printer that writes each job to a PDF file.
extern const QString kPdfPrinterName; // "PDF"

// Device settings of a printer, in the units the label engine speaks.
struct TDevMode {
    enum Field { DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8, DM_COPIES = 0x100 };
    enum { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2, DMPAPER_USER = 256, DMBIN_MANUAL = 4 };
    int dmFields = 0;
    int dmOrientation = DMORIENT_PORTRAIT;
    int dmPaperSize = 0;
    int dmPaperLength = 0; // tenths of a millimetre
    int dmPaperWidth = 0;  // tenths of a millimetre
    int dmDefaultSource = 0;
    int dmCopies = 1;
    QByteArray DriverExtra; // options of the queue kept with the settings
};

class TPdfCompletion;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();

    // Installed queues followed by the built-in "PDF" printer, read afresh.
    QStringList Printers();
    // Reads the queues and the default queue from CUPS and forgets what was
    // learnt of them (resolutions, copies). Until the next Refresh the
    // questions below are answered from what was read: a print job asks them
    // several times, and each would be a round trip to the CUPS server.
    void Refresh();
    // The desktop's default queue; "PDF" when there is none.
    QString DefaultPrinter();
    // Selects a printer by queue name or description (without regard to case);
    // false when there is none of that name (after reading the queues afresh,
    // in case it was added since).
    bool SelectPrinter(const QString &name);
    void SelectDefault();
    QString PrinterName() const { return FName; }
    // The queue's description (its "printer-info"), empty for "PDF".
    QString Description() const;
    bool IsPdf() const;

    TDevMode *DevMode() { return &FDevMode; }
    int DpiX() const;
    int DpiY() const;
    int MaxCopies(const QString &name);
    void SetCopies(int n) { FDevMode.dmCopies = n < 1 ? 1 : n; }
    int Copies() const { return FDevMode.dmCopies; }
    void SetTitle(const QString &title) { FTitle = title; }
    QString Title() const { return FTitle; }

    // The job. BeginDoc raises Exception when the printer cannot start it,
    // EndDoc when the queue does not take the job; Abort sends nothing.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // EndDoc in steps: the "PDF" printer's file is completed `pages` pages
    // a step (a queue's job goes out in one); whether more steps are needed.
    // EndDoc finishes a job whose end has begun in steps.
    bool EndDocStep(int pages);
    void Abort();
    bool Printing() const { return FPainter != nullptr; }
    bool Aborted() const { return FAborted; }
    QPainter *Canvas() { return FPainter.get(); }
    // The file the last job of the "PDF" printer wrote.
    QString LastPdfFile() const { return FLastPdf; }

    // The canvas lock held while one label is drawn; returns the lock count.
    int LockCanvas();
    int UnlockCanvas();

    // The "PDF" printer's folder and resolution (from the settings).
    static void SetPdfOptions(const QString &folder, int dpi);
    static QString PdfFolder();
    static int PdfDpi();

private:
    void ApplyDevMode(QPagedPaintDevice *device) const;
    // Lets go of the job's PDF and its temporary file.
    void DropJob();

    int FindQueue(const QString &name) const;

    QString FName;
    bool FListed = false;
    QStringList FQueues;
    QStringList FDescriptions;
    QString FDefaultQueue;
    mutable QHash<QString, int> FDpiKnown;
    QHash<QString, int> FMaxCopiesKnown;
    TDevMode FDevMode;
    QString FTitle;
    // The job under way: the PDF it is drawn into, and for a queue the
    // temporary file of that PDF and the queue it goes to.
    std::unique_ptr<QPagedPaintDevice> FDevice;
    std::unique_ptr<QTemporaryFile> FJobFile;
    QString FJobQueue;
    std::unique_ptr<QPainter> FPainter;
    // The "PDF" printer's file being completed after its last page.
    std::unique_ptr<TPdfCompletion> FCompletion;
    QString FPdfFile;
    QString FLastPdf;
    bool FAborted = false;
    std::recursive_mutex FCanvasLock;
    int FLockCount = 0;
};

// The process-wide current printer.
TPrinter &Printer();

// While it lives, Printer() is the given printer: a print job run label by
// label between other work keeps a printer of its own, so that work (the
// designer printing, say) neither changes nor sees the job's.
class TPrinterScope {
public:
    explicit TPrinterScope(TPrinter &printer);
    ~TPrinterScope();
    TPrinterScope(const TPrinterScope &) = delete;
    TPrinterScope &operator=(const TPrinterScope &) = delete;

private:
    TPrinter *FPrevious;
};

int PrinterDpiX();
int PrinterDpiY();
double MmToPrinterX(double mm);
double MmToPrinterY(double mm);
QString GetCurPrinterName();
void SetPrinterUserPaper(int width, int length, int orientation);
int GetPrinterMaxCopies(const QString &name);
std::unique_ptr<TDevMode> CopyDevMode(const TDevMode *devMode);
// The queue's page setup; the confirmed settings become the queue's defaults.
bool EditPrinterDefaults(QWidget *parent);
