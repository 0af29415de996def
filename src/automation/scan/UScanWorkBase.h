#pragma once
// What the scan-and-print and search-and-print windows share: the tool bar
// (Start, Stop, Settings, Close), the code edit of keyboard-wedge scanners,
// the log view, the serial component, the working state and the refusal to
// close while working.

#include "automation/kit/UVoskForm.h"

#include <QString>

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QVBoxLayout;
class TCommScan;
class TLabelPrint;
class TLangSection;

// The separator lines of the log view after a printed batch and after a search.
extern const QString kScanBatchLine;   // 49 hyphens
extern const QString kSearchLine;      // 50 hyphens

class TFmScanWorkBase : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmScanWorkBase(QWidget *parent = nullptr);
    ~TFmScanWorkBase() override;

    TLabelPrint *aLabel = nullptr;
    bool IsWorking = false;

    QToolBar *ToolBar = nullptr;
    QAction *ActionStart = nullptr;
    QAction *ActionStop = nullptr;
    QAction *ActionSetting = nullptr;
    QAction *ActionExit = nullptr;
    QLabel *lbBarcode = nullptr;
    QLineEdit *txtBar = nullptr;
    QPlainTextEdit *cxMemo1 = nullptr;
    TCommScan *CommScan = nullptr;

    virtual void ActionStartExecute() = 0;
    virtual void ActionStopExecute();
    virtual void ActionSettingExecute() = 0;
    void ActionExitExecute();
    // Start, Settings and Close while idle, Stop while working.
    void UpdateState();
    // Appends a line to the log view.
    void logMemo(const QString &s);

protected:
    // The message texts both windows show.
    QString msgErr;
    QString msgErrOpenCom;
    QString msgStopWork;

    // Opens the serial port of the settings when they enable it; a port that
    // cannot be opened (or an index outside its list) is reported with
    // msgErrOpenCom and the answer is false.
    bool OpenCommWhenEnabled(int enableCom, int comPort, int comBaud);
    // Enter in the code edit.
    virtual void txtBarEnter() = 0;
    virtual void CommScanReceiveData(const QByteArray &block) = 0;
    // The stop-work message of a close refused while working.
    virtual void ShowStopWork() = 0;
    // The captions and messages both windows take from their sections.
    void UpdateCommonMsg(const TLangSection &sec, const QString &caption);
    // After a failed code: the edit keeps its text, selected, so the next
    // scan replaces it instead of being appended to it.
    void SelectCodeForNextScan();
    // After a print, succeeded or failed: the label is saved silently by the
    // main window, so advanced counters, counts and data are in its file; a
    // label that is not saved (no main window, a save cancelled or failed) is
    // marked modified, so closing the designer asks to save it.
    void SaveAfterPrint();
    // Room below the log view (the status bar of scan-and-print).
    QVBoxLayout *MainLayout() const { return FLayout; }

    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    QVBoxLayout *FLayout = nullptr;
};
