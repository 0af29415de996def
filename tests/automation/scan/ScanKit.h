#pragma once
// The ground of the scan and search window tests: a data folder and settings
// of their own, a one-label page with a QR Code of the parameter P1 printed
// to the "PDF" printer, what the message boxes, the exception handler and the
// main window were asked, and the printed jobs read back.

#include "automation/kit/UMainLink.h"
#include "label/settings/UGSet.h"
#include "label/document/ULabelPrint.h"
#include "support/TestKit.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QPlainTextEdit;

namespace scankit {

// The main window as the automation windows see it: counts the saves and
// the refreshes of the label's values; a silent save answers MuteSaved.
class TFakeMain : public TMainLink {
public:
    int Saves = 0;
    int MuteSaves = 0;
    int Refreshes = 0;
    bool MuteSaved = true;
    TLabelPrint *Doc = nullptr;
    TLabelPrint *Document() override { return Doc; }
    double DesignZoom() const override { return 1; }
    QWidget *MainWidget() override { return nullptr; }
    void RefreshValues() override { ++Refreshes; }
    void SaveLabel() override { ++Saves; }
    bool SaveLabelMute() override
    {
        ++MuteSaves;
        return MuteSaved;
    }
    void ApplyZoom() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void Zoom100() override {}
    void ZoomFit() override {}
    void HideToTray() override {}
    void LabelFileChangedOutside(const QString &) override {}
};

struct TBox {
    QString Text;
    QString Caption;
};

struct TScanFixture {
    testkit::ScopedDataFolder folder;
    QTemporaryDir pdfDir;
    TGSET settings;
    TLabelPrint doc;
    TFakeMain main;
    std::vector<TBox> boxes;
    QStringList errors;

    // A 30 x 20 mm label, one per page, holding a QR Code of `content`.
    explicit TScanFixture(const QString &content = QStringLiteral("[#%P1%#]"));
    ~TScanFixture();

    // The decoded QR Code of every page printed so far, job by job in the
    // order they were printed.
    QStringList Printed() const;
    int Jobs() const;
    // Pins COM1 to a device.
    void PinCom1(const QString &device);
    // Adds a check that fails when P1 holds anything but digits.
    void RequireDigits();
};

// How a print from a scan window ends, and what becomes of the label: saved
// by the main window, or left modified for the designer's close question.
struct TSaveCase {
    const char *Why;
    bool MainWindow, Saved, PrintFails;
    int Saves;
    bool Modified;
};
inline constexpr TSaveCase kSaveCases[] = {
    {"saved", true, true, false, 1, false},
    {"save cancelled", true, false, false, 1, true},
    {"no main window", false, false, false, 0, true},
    {"the print failed", true, true, true, 1, false},
};

// The lines of a log view.
QStringList Lines(const QPlainTextEdit *memo);
// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()> &condition, int msecs = 30000);

} // namespace scankit
