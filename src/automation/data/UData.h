#pragma once
// The data window: the label's data table in a grid with a filter, the
// commands that fill, empty, export and walk it, the label's data settings
// (where printing starts, stepping, print-once, automatic import), and the
// timer of the automatic import. Its filtered grid is the row cursor the
// print engine walks (TLabelPrint::SetPrintRows), so the filter limits what
// prints. One window lives from start-up to the end, hidden until shown.

#include "automation/data/UDataGrid.h"
#include "automation/kit/UVoskForm.h"

#include <QTimer>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;
class TLabelPrint;
class TGridFooter;
enum class TDataFileKind;
namespace kit {
class TUpdateTimer;
}

class TFmData : public TVoskForm {
    Q_OBJECT
public:
    // Restores the window's place from the settings, adds the footer count
    // and applies the language; the timer runs from here on.
    explicit TFmData(QWidget *parent = nullptr);
    ~TFmData() override;

    // The document whose settings the window shows and whose table it shows
    // (its DataCursor); may be none. Setting it points the document's print
    // rows at this window's grid and reloads the controls from it (changes
    // not yet written are dropped). The main window sets it at start-up, on
    // New and Open, before freeing a document (to it or none) and before
    // showing the window.
    TLabelPrint *aLabelPrint() const { return FALabelPrint; }
    void SetaLabelPrint(TLabelPrint *doc);

    // The controls from the document's settings, and back (the latter sets
    // the document's SettingChanged). Nothing happens without a document.
    void ReadSetting();
    void WriteSetting();
    void UpdateMsg();

    // The grid and the row cursor over it.
    QTableView *view1() const { return FView; }
    TDataGridProxy &GridRows() { return *FProxy; }
    TDataGridModel &GridModel() { return *FModel; }
    // The filter of the grid (applied at once; written into the label by WriteSetting).
    void SetFilter(const TDataFilter &filter);
    const TDataFilter &Filter() const { return FProxy->Filter(); }
    // Shows the document's table in use again: after its table was chosen
    // anew, or the shared table changed from outside.
    void RefreshTable();
    // The table's current row moved (a print, the scan window): the grid
    // follows in the next turn of the event loop.
    void CurrentRowChanged();

    // ---- commands (the handlers of ActionList1) ----
    void ActionBatchGenExecute();
    void ActionFirstNoPrintExecute();
    void ActionClearNoPrintExecute();
    void ActionClearPrintExecute();
    void ActionClearAllExecute();
    void ActionImportTxtExecute();
    void ActionImportExcelExecute();
    void ActionImportCSVExecute();
    void ActionExportTxtExecute();
    void ActionExportExcelExecute();
    void ActionGenBmpExecute();
    // The automatic import (Timer1, every 3000 ms).
    void Timer1Timer();
    QTimer &Timer1() { return FTimer1; }

    // The file of the metafile export for a row: the row's field1 made safe
    // as one file name inside the folder (separators, control characters and
    // leading dots replaced, cut to fit a file name), or the row number when
    // nothing is left of it, with ".svg".
    static QString MetafileName(const QString &field1, int rowNumber);
    // A file's last-write time as the label stores it (days since 1899-12-30),
    // and whether two such times are the same millisecond.
    static double FileTimeDays(const QString &fileName);
    static bool SameMillisecond(double a, double b);

    // Texts of the current language.
    QString sMsgSureClear;
    QString sMsgClear;
    QString sMsgExport;
    QString sMsgExportComplete;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    enum class TClearKind { NoPrint, Print, All };
    void BuildControls();
    void BuildFilterBar(QWidget *host);
    void ConnectControls();
    void UpdateActions();
    void SyncGridRow();
    void ApplyFieldLabels();
    void ShowFilterText();
    void AddFilterCondition(const TFilterCond &cond);
    void GridContextMenu(const QPoint &pos);
    void ClearRows(TClearKind kind);
    void ImportFromMenu(TDataFileKind kind);
    // Reads a file into a new table of the data table's fields.
    TDataTable ReadImportFile(const QString &fileName, TDataFileKind kind, bool ignoreFirst, bool askSheet);
    void StorePlace();
    QStringList FieldNames() const;
    QString FieldCaption(const QString &field) const;
    QString FileFilter(const char *which) const;

    TLabelPrint *FALabelPrint = nullptr;

    TDataGridModel *FModel = nullptr;
    TDataGridProxy *FProxy = nullptr;
    QTableView *FView = nullptr;
    TGridFooter *FFooter = nullptr;
    kit::TUpdateTimer *FGridSync = nullptr;
    bool FSyncing = false;
    bool FImporting = false;
    QTimer FTimer1;

    QToolBar *FToolBar = nullptr;
    QToolButton *btClear = nullptr;
    QToolButton *btImport = nullptr;
    QToolButton *btExport = nullptr;
    QToolButton *btBatchGen = nullptr;
    QToolButton *btLocate = nullptr;
    QToolButton *btGenBmp = nullptr;
    QAction *FGenBmpButton = nullptr; // the toolbar's place of btGenBmp

    QAction *ActionBatchGen = nullptr;
    QAction *ActionFirstNoPrint = nullptr;
    QAction *ActionClearNoPrint = nullptr;
    QAction *ActionClearPrint = nullptr;
    QAction *ActionClearAll = nullptr;
    QAction *ActionImportTxt = nullptr;
    QAction *ActionImportExcel = nullptr;
    QAction *ActionImportCSV = nullptr;
    QAction *ActionExportTxt = nullptr;
    QAction *ActionExportExcel = nullptr;
    QAction *ActionGenBmp = nullptr;
    QAction *ActionFilterByValue = nullptr;

    QGroupBox *rgPrintPos1 = nullptr;
    QRadioButton *rbPrintPosFirst = nullptr;
    QRadioButton *rbPrintPosCur = nullptr;
    QButtonGroup *FPrintPos = nullptr;
    QGroupBox *rgMoveStep1 = nullptr;
    QRadioButton *rbMoveStep0 = nullptr;
    QRadioButton *rbMoveStep1 = nullptr;
    QButtonGroup *FMoveStep = nullptr;
    QCheckBox *cbPrintOnce1 = nullptr;
    QCheckBox *Check_AutoImport1 = nullptr;
    QCheckBox *Check_IgnoreFirstLine1 = nullptr;
    QLineEdit *Edit_ImportFileName1 = nullptr;

    QLabel *labFilter = nullptr;
    QComboBox *cbFilterField = nullptr;
    QComboBox *cbFilterOp = nullptr;
    QLineEdit *txtFilterValue = nullptr;
    QComboBox *cbFilterJoin = nullptr;
    QPushButton *btFilterAdd = nullptr;
    QPushButton *btFilterClear = nullptr;
    QLabel *labFilterText = nullptr;
    QString FFilterNone;
    QStringList FFilterOps;
    QStringList FFilterJoins;
};

// The one data window of the process (the main window is given it at start-up), or none.
TFmData *FmData();
void SetFmData(TFmData *form);
