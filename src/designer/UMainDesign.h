#pragma once
// The main window: one open label document and one design surface between
// two rulers, the docked property panels, the menus and toolbars through
// which every command is reached, the recent files, the interface language,
// the zoom, the tray icon, and the requests other windows send it (refresh,
// save, zoom).

#include "automation/kit/UMainLink.h"
#include "platform/PlatformUnits.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QDockWidget;
class TPropHolder;
class TFmData;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class TLabelDesign;
class TLabelItem;
class TLabelPrint;
class TVecRuler;
class TVecScrollBox;
class QDialog;
namespace kit {
class TUpdateTimer;
}

class TFmMainDesign : public QMainWindow, public TMainLink {
    Q_OBJECT
public:
    explicit TFmMainDesign(QWidget *parent = nullptr);
    ~TFmMainDesign() override;

    // Start-up after the window exists: the file named on the command line
    // (all arguments joined with single blanks) or a new label, the recent
    // files, the tray, the language. A missing file gives a new label and its
    // message once the rest of start-up has run.
    void StartUp(const QStringList &arguments);
    // The arguments of the command line as one file name (empty for none).
    static QString JoinArguments(const QStringList &arguments);
    // The user manual's file, beside the executable (Help > User Manual).
    static QString ManualFileName();

    // ---- the document ----------------------------------------------------
    void OpenFile(const QString &sFileName);
    // Saves without a message; asks for a name when there is none. Whether
    // the label was saved.
    bool SaveMute();
    void SetZoom(double fZoom);
    void CacuZoomByLabel();
    // The fitted zoom of the label in an area of that many pixels.
    double FitZoom(QSize area) const;
    double Zoom() const;
    void ChangeLang();
    void UpdateMsg();
    void UpdateState();
    void CreateSubMenu();

    TLabelPrint *LabelPrint() const { return aLabelPrint.get(); }
    TLabelDesign *Designer() const { return aDesigner; }
    const QString &FileName() const { return FFileName; }
    bool HasFilePara() const { return FHasFilePara; }
    QAction *Action(const QString &name) const;
    QLabel *ZoomLabel() const { return Label1; }
    // The area the label is fitted into (the surface's scroll box viewport).
    QSize DesignArea() const;

    // The data window (made at start-up after the main window).
    void SetDataWindow(TFmData *data);
    TFmData *DataWindow() const;
    // A window that the language switch and UpdateMsg reach besides the
    // forms that track the language themselves (the print-server window).
    void SetServerWindow(QWidget *server, std::function<bool()> isListening);
    // Ends the program as File > Exit does, asking nothing (a termination
    // signal): edits not saved go to a recovery copy (KeepUnsavedWork) and
    // the label file itself stays as it was last saved.
    void ExitUnattended();
    // Writes the label's unsaved edits to a new file: beside the label file as
    // "<name>.recovered-<yyyyMMdd-hhmmss>.mpt", or in the data folder's
    // "Recovery/" when the label has no file or its folder takes no file.
    // The copy's path; empty when nothing was unsaved or nothing could be
    // written (the log says which).
    QString KeepUnsavedWork();

    // Factories of dialogs that later parts of the program provide; each is
    // created when its command runs and shown through kit::ExecDialog.
    using TDialogFactory = std::function<std::unique_ptr<QDialog>(TFmMainDesign *)>;
    void SetDialogFactory(const QString &actionName, TDialogFactory factory);

    // ---- TMainLink --------------------------------------------------------
    TLabelPrint *Document() override { return aLabelPrint.get(); }
    double DesignZoom() const override { return Zoom(); }
    QWidget *MainWidget() override { return this; }
    void RefreshValues() override;
    void SaveLabel() override;
    bool SaveLabelMute() override { return SaveMute(); }
    void ApplyZoom() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void Zoom100() override;
    void ZoomFit() override;
    void HideToTray() override;
    void LabelFileChangedOutside(const QString &fileName) override;

    // ---- messages (for tests) --------------------------------------------
    QString sMsgMagnification, sMsgFileSave, sMsgSaveComplete, sMsgLabelNoCreate, sMsgError, sMsgModified, sMsgFile,
        sMsgNotExist, sMsgSureExit, sMsgLabelFile, sMsgChangedOutside, sMsgPdfFile, sMsgPdfWritten, sMsgManualMissing;

    // The commands of the window, by action name ("ActionNew", ...).
    void Execute(const QString &actionName);

    // The copies, records and "print all" of the print-count dialog.
    struct TPrintCount {
        int Repeat = 1;
        int Record = 1;
        bool PrintAll = false;
    };

signals:
    // The document was replaced by New or Open (the data window follows it).
    void DocumentReplaced(TLabelPrint *doc);
    // Before printing: the data window stores its settings in the label.
    void WriteDataSettings();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct TActionDef;
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateCentral();
    void CreateStatusBar();
    void CreateTray();
    void CreateDesigner();
    void ReplaceDocument(std::unique_ptr<TLabelPrint> doc);
    // Open without the recent list: the label read into a new document on
    // the data module's tables, then shown.
    void LoadLabelFile(const QString &sFileName);
    void ShowFileName();
    void Redraw();
    bool CloseQuestion();

    // Commands (UMainDesignCommands.cpp)
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionReopenExecute(const QString &path);
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void ActionPrintExecute();
    void ActionPreviewExecute();
    void ActionSettingExecute();
    void ActionDeleteExecute();
    void ActionSpaceExecute(bool horizontal);
    void ActionMoveCurrent(Length dx, Length dy);
    void AddItem(std::unique_ptr<TLabelItem> item);
    void ActionAddPicExecute();
    void ActionAddPdfExecute();
    void ActionRecordExecute(const QString &name);
    void ActionBrowDataExecute();
    void ActionManualExecute();
    void ActionLanguageExecute(const QString &word);
    void ShowFactoryDialog(const QString &actionName);
    void NN500Click(const QString &caption);
    void ExitFromTray();
    bool RequireDocument();
    bool AskPrintCount(TPrintCount &count, bool lockRepeat);
    void ShowPdfWritten(const QString &pdfBefore);

    std::unique_ptr<TLabelPrint> aLabelPrint;
    TLabelDesign *aDesigner = nullptr;
    TVecScrollBox *pnl3 = nullptr;
    TVecRuler *vcrlr1 = nullptr;
    TVecRuler *vcrlr2 = nullptr;
    QLabel *Panel_CheckResult = nullptr;
    TPropHolder *panelHoder = nullptr;
    QLabel *statFile = nullptr;
    QLabel *statLink = nullptr;
    QLabel *Label1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *MNReopen = nullptr;
    QMenu *menuFile = nullptr, *menuEdit = nullptr, *menuLanguage = nullptr, *menuApplication = nullptr,
          *menuHelp = nullptr;
    QToolBar *barTop = nullptr;
    QToolBar *barLeft = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N_Show = nullptr;
    QAction *N_Exit = nullptr;
    std::map<QString, QAction *> FActions;
    QActionGroup *FLanguageGroup = nullptr;
    kit::TUpdateTimer *FUpdateTimer = nullptr;
    QPointer<TFmData> FData;
    QPointer<QWidget> FServer;
    QPointer<QDialog> FFileLink;
    // The image store, made on first use and kept.
    QPointer<QDialog> FImageStore;
    QDialog *ImageStore();
    std::function<bool()> FServerListening;
    std::map<QString, TDialogFactory> FFactories;
    QString FFileName;
    bool FHasFilePara = false;
    // The label given on the command line stays fitted to the design area
    // while the window takes its final size (its layouts settling, the
    // window manager framing and placing it), until the user first acts.
    bool FFitToWindow = false;
    bool FExiting = false;
    // Label files the print server changed while the designer holds them.
    QStringList FChangedOutside;
};

// The main window of the running program (none before start-up made it).
TFmMainDesign *FmMainDesign();
