// Start-up: the process-wide objects in their order, the data module, the
// main window, the printed-record store, the data window and the print-server
// window; then the message loop; then everything in reverse, windows before
// the settings and log they use.
#include "automation/data/UData.h"
#include "automation/server/UPrintServer.h"
#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/UMainDesign.h"
#include "label/store/UDMBar.h"
#include "label/store/UDMMaster.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/settings/ULog.h"
#include "platform/Platform.h"
#include "platform/PlatformSignals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// With BARLABEL_EXIT_AFTER_FIRST_PAINT set the program reports the time from
// its start to the first paint of the design surface and ends (the start-up
// benchmark).
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(const QElapsedTimer &clock) : FClock(clock) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !FDone) {
            FDone = true;
            std::printf("first-paint-ms %.3f\n", FClock.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        }
        return false;
    }

private:
    const QElapsedTimer &FClock;
    bool FDone = false;
};

// Event handlers run inside plat::Guard; whatever still escapes one is caught
// here, so no exception crosses the event loop.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            plat::HandleCurrentException();
            return false;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    TApplication app(argc, argv);
    QApplication::setApplicationName(plat::ProgramName());
    QApplication::setWindowIcon(kit::Icon(QStringLiteral("bl-program")));
    plat::DataFolder();
    // SIGTERM, SIGINT and SIGHUP end the program as File > Exit does, asking
    // nothing: a print-server job ends between two labels, its labels go out
    // and its client gets its reply; unsaved edits go to a recovery copy.
    TFmMainDesign *mainForSignals = nullptr;
    bool ending = false;
    plat::TTerminationSignals termination([&](int) {
        if (ending)
            return;
        ending = true;
        if (mainForSignals)
            mainForSignals->ExitUnattended();
        else
            QApplication::quit();
    });
    // The watcher ends before the windows' and the application's own ends
    // have run; a further signal then finds the signals still caught.
    termination.KeepCaughtAfterEnd();
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (!offscreen)
        kit::InstallMessageBoxes();
    // Every window opens inside the screen's available area.
    kit::KeepWindowsOnScreen();

    // The clipboard format stays registered until the process ends.
    static TGVar var;
    auto log = std::make_unique<TLog>();
    std::unique_ptr<TGSET> gset;
    std::unique_ptr<TGPaper> paper;
    std::unique_ptr<TGLang> lang;
    try {
        gset = std::make_unique<TGSET>(plat::DataPath(QStringLiteral("Setting.ini")));
        paper = std::make_unique<TGPaper>(plat::DataPath(QStringLiteral("Paper.ini")));
        lang = std::make_unique<TGLang>();
    } catch (const Exception &e) {
        log->WriteString(QString::fromLatin1(e.ClassName()), e.Message());
        plat::MessageBox(e.Message(), QString(), plat::mbOK, plat::miError);
        return 1;
    }
    gset->InstallExceptionHandler();
    // The "PDF" printer writes where the settings say.
    TPrinter::SetPdfOptions(gset->PdfFolder, TPrinter::PdfDpi());

    // The data table's module exists before the main window, because loading a
    // label fills its table; the printed-record store follows the main window.
    auto bar = std::make_unique<TdmBar>();
    dmBar = bar.get();
    TdmBarSqlSource sqlSource(*bar);
    TLabelPrint::SetDefaultSqlSource(&sqlSource);

    int result = 0;
    {
        auto mainWindow = std::make_unique<TFmMainDesign>();
        mainForSignals = mainWindow.get();
        bar->OnRefreshLabel = [w = mainWindow.get()] { plat::Guard([w] { w->RefreshValues(); }); };
        auto master = std::make_unique<TdmMaster>();
        dmMaster = master.get();

        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        std::unique_ptr<TFirstPaint> firstPaint;
        if (qEnvironmentVariableIsSet("BARLABEL_EXIT_AFTER_FIRST_PAINT")) {
            firstPaint = std::make_unique<TFirstPaint>(clock);
            mainWindow->Designer()->installEventFilter(firstPaint.get());
        }
        mainWindow->show();
        plat::Guard([&] { mainWindow->StartUp(arguments); });
        // The data window follows the main window's document; it stays
        // hidden until the data command shows it.
        auto data = std::make_unique<TFmData>();
        plat::Guard([&] { mainWindow->SetDataWindow(data.get()); });
        // A row change of the data table refreshes the label and moves the grid.
        bar->OnRefreshLabel = [w = mainWindow.get(), d = data.get()] {
            plat::Guard([w, d] {
                w->RefreshValues();
                d->CurrentRowChanged();
            });
        };
        // The print-server window: hidden until its command shows it; with
        // auto-run it starts the server and sends the designer to the tray.
        std::unique_ptr<TFmPrintServer> server;
        plat::Guard([&] {
            server = std::make_unique<TFmPrintServer>(mainWindow->HasFilePara());
            TFmPrintServer *fm = server.get();
            mainWindow->SetServerWindow(fm, [fm] { return fm->idServer().IsActive(); });
            mainWindow->SetDialogFactory(QStringLiteral("ActionPrintService"), [fm](TFmMainDesign *) {
                fm->show();
                fm->raise();
                fm->activateWindow();
                return std::unique_ptr<QDialog>();
            });
        });

        if (qEnvironmentVariableIsSet("BARLABEL_EXIT_AFTER_STARTUP"))
            QTimer::singleShot(0, &app, [] { QApplication::quit(); });
        // a signal taken in a start-up message box has ended that box's loop
        if (!ending)
            result = app.exec();
        mainForSignals = nullptr;

        // Windows go before the data modules, the data modules before the
        // settings and the log they use.
        server.reset();
        bar->OnRefreshLabel = nullptr;
        mainWindow.reset();
        data.reset();
        dmMaster = nullptr;
        master.reset();
    }
    bar->OnRefreshLabel = nullptr;
    TLabelPrint::SetDefaultSqlSource(nullptr);
    dmBar = nullptr;
    bar.reset();

    gset.reset();
    paper.reset();
    lang.reset();
    log.reset();
    return result;
}
