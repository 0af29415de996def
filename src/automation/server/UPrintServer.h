#pragma once
// The print-server window: the port, Start and Stop, auto-run with the
// session, who may connect, the list of file short names and the log of the
// run. Start-up creates it after the main window and keeps it hidden until
// the main window's print-service command shows it; it lives until the
// program ends, and with it the server.

#include "automation/server/UPrintServerEngine.h"
#include "automation/kit/UVoskForm.h"
#include "automation/kit/UWinKit.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TFmPathItemList;
class TVecIntegerEdit;

class TFmPrintServer : public TVoskForm
{
    Q_OBJECT
public:
    // Builds the window and runs FormCreate: with auto-run set, the server
    // starts unless another process answers on the port, and the main window
    // (TMainLink) is hidden to the tray unless the program was started with a
    // label file on its command line (HasFilePara).
    explicit TFmPrintServer(bool HasFilePara = false, QWidget *parent = nullptr);
    ~TFmPrintServer() override;

    void UpdateMsg();
    // Starts listening on the port of txtPort; below 1000 (or above 65535)
    // fails with the message, as does a port that cannot be opened.
    void ActStartExecute();
    void ActStopExecute();
    // The list of short names, modally.
    void ActSettingExecute();
    void UpdateState();
    // One line of the log view: "hh:mm:ss" and the text (the server writes
    // the program's log itself).
    void LogMsg_self(const QString &sMsg);
    // Several lines at once, all with the time of now.
    void LogLines_self(const QStringList &lines);

    TPrintServerEngine &idServer() { return *FServer; }

    // The Exec line of a desktop entry running the program: the path quoted
    // as the desktop-entry rules ask.
    static QString DesktopExecLine(const QString &program);

    QToolBar *toolBar;
    QAction *ActStart;
    QAction *ActStop;
    QAction *ActSetting;
    QToolButton *btStart;
    QToolButton *btStop;
    QToolButton *btList;
    QLabel *lblPort;
    TVecIntegerEdit *txtPort;
    QCheckBox *cbAutoRun;
    QCheckBox *cbAllInterfaces;
    QLabel *lblAllowedClients;
    kit::TCommitEdit *txtAllowedClients;
    QPlainTextEdit *txtRec;

private:
    void FormCreate(bool HasFilePara);
    void txtPortPropertiesEditValueChanged();
    void cbAutoRunClick();
    void cbAllInterfacesClick();
    void txtAllowedClientsChanged();
    // The port of txtPort (10086 when it is no whole number).
    int PortValue() const;

    std::unique_ptr<TPrintServerEngine> FServer;
    std::unique_ptr<TFmPathItemList> FPathItemList;
    kit::TUpdateTimer *FUpdate;
};
