#pragma once
// The database dialog: edits the label's external SQL source (database
// type, server, database, user and password, the read query, where printing
// starts and how it steps, the optional write-back command), tests the
// connection, fetches the read query into its grid, tests the write-back
// command on the current row, and copies the fetched rows into the data
// table. It works on the data module's connection, read query and write
// command, which printing uses as they are left.

#include "automation/kit/UVoskForm.h"

#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolBar;
class QToolButton;
class TDataCursor;
class TLabelPrint;
class TLabelSql;
class TSqlRowsModel;
class TdmBar;
namespace kit {
class TUpdateTimer;
}

class TFmDataSql : public TVoskForm {
    Q_OBJECT
public:
    // Works on the data module given (the process's own when none).
    explicit TFmDataSql(QWidget *parent = nullptr, TdmBar *dm = nullptr);
    ~TFmDataSql() override;

    // Binds the record and loads the controls from it; closing the dialog,
    // whatever the button, stores the controls into it again.
    void SetData(TLabelSql *aLabelSql);
    // The table the transfer appends to: the data module's table in use
    // unless given (the document's table in use).
    void SetTransferTarget(TDataCursor *rows) { FTarget = rows; }
    void UpdateMsg();

    // ---- commands ----
    void ActionSaveExecute();
    void ActionCancelExecute();
    // Connects with the controls' settings and reports success.
    void ActionTestExecute();
    // Connects, runs the read query and shows its rows.
    void ActionGetDataExecute();
    // Binds the write-back command's ":name" parameters to the fields of the
    // current row (a name that is no field is refused before anything runs),
    // asks, since the command changes the database, and runs it.
    void ActionTestWriteExecute();
    // Appends every fetched row to the data table: column i of the query
    // into field(i+1), the first 20 columns at most.
    void ActionSaveAs1Execute();

    // The controls into the record.
    void SaveSetting();
    // The grid's current row moved: the query follows, the label shows its values.
    void GridRowChanged(int row);

    TLabelSql *aSet = nullptr;
    // Messages in the program's language (Chinese or English).
    QString sMsgSaveOK, sMsgSave, sMsgConnectOK, sMsgExeOK, sMsgField, sMsgNotExist;
    // The question before the write-back test runs its command.
    QString sMsgTestWriteAsk;

    QToolBar *ToolBar1 = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionTest = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionGetData = nullptr;
    QAction *ActionTestWrite = nullptr;
    QAction *ActionSaveAs1 = nullptr;
    QToolButton *btSaveTo = nullptr;
    QLabel *lbDriverID = nullptr, *lbServer = nullptr, *lbUser = nullptr, *lbPass = nullptr, *lbDBName = nullptr;
    QLabel *lbBeginPos = nullptr, *lbRecStep = nullptr, *lbSqlRead = nullptr, *lbSqlWrite = nullptr;
    QComboBox *cmbDriverID = nullptr;
    QLineEdit *txtServer = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QLineEdit *txtDBName = nullptr;
    QComboBox *cmbBeginPos = nullptr;
    QComboBox *cmbRecStep = nullptr;
    QCheckBox *ckEnabeWrite = nullptr;
    QPlainTextEdit *txtSqlRead = nullptr;
    QPlainTextEdit *txtSqlWrite = nullptr;
    QTableView *cxGrid1 = nullptr;
    TSqlRowsModel *dsSql = nullptr;

    // Stores the controls into the record, then closes.
    void done(int r) override;

private:
    void BuildControls();
    void ReadSetting();
    // Closes the connection and opens it again with the controls' settings.
    void Connect();
    // Connects and runs the read query; the grid shows what the query holds
    // afterwards, also when it failed.
    void OpenReadQuery();
    // The grid's columns from the query: the row number, then a column per field.
    void ShowColumns();
    void SyncGridRow();
    void UpdateActions();
    TDataCursor *Target() const;

    TdmBar &FDm;
    TDataCursor *FTarget = nullptr;
    kit::TUpdateTimer *FUpdate = nullptr;
    bool FSyncing = false;
};

// The dialog the main window's database command shows for the document
// (none without a document or data module): bound to the document's SQL
// source, transferring into its table in use.
std::unique_ptr<TFmDataSql> NewFmDataSql(TLabelPrint *doc, QWidget *parent);
