#pragma once
// The printed-record browser: the records that printing stored in a label's
// record table of "data.db3" for a range of days, with the columns of the
// label's save items, and their export as a workbook. It changes nothing.

#include "automation/kit/UVoskForm.h"
#include "label/store/UDMAccess.h"
#include "label/document/ULabelPrint.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QTableView;
class QToolBar;
class TGridFooter;
class TSqlRowsModel;
class TdmMaster;

class TFmDataBrow : public TVoskForm {
    Q_OBJECT
public:
    // Reads the record store given (the process's own when none); both dates today.
    explicit TFmDataBrow(QWidget *parent = nullptr, TdmMaster *master = nullptr);
    ~TFmDataBrow() override;

    // Sets the record table and the save items whose columns show, then searches.
    void SetList(const QString &aTableName, const TOwnList<TLabelSaveItem> *aList);
    void UpdateMsg();

    // ---- commands ----
    // The records printed from the start day to the end day, both included:
    // an end more than six calendar months after the start is brought back
    // to start + six months, an end before the start becomes the start.
    void ActionSearchExecute();
    // The save items' fields, USER_NAME and PRINT_TIME of the records shown,
    // as a workbook.
    void ActionExportExecute();

    // The range ActionSearch searches for these dates.
    static std::pair<QDate, QDate> SearchRange(QDate start, QDate end);
    // The query of a record table: the name is one quoted identifier.
    static QString SearchSql(const QString &tableName);

    // The rows shown (the records found).
    const TSqlDataSet &Records() const { return qrData; }
    int FooterCount() const;

    QString msTableName;
    const TOwnList<TLabelSaveItem> *mList = nullptr;
    QString sMsgExport, sMsgExportComplete;

    QToolBar *ToolBar1 = nullptr;
    QAction *ActionSearch = nullptr;
    QAction *ActionExport = nullptr;
    QLabel *Label_DateStart = nullptr, *Label_DateEnd = nullptr;
    QDateEdit *dtDateStart = nullptr, *dtDateEnd = nullptr;
    QTableView *cxGrid1 = nullptr;

private:
    void BuildControls();
    // Hides every column but the row number, the save items' fields (in
    // list order, with their captions), LABEL_DATE and PRINT_TIME.
    void ApplyColumns();

    TdmMaster &FMaster;
    TSqlDataSet qrData;
    TSqlRowsModel *FModel = nullptr;
    TGridFooter *FFooter = nullptr;
    QString FPrintTimeCaption;
};

// The browser the main window's command shows for the document: none
// without a document, a record table or save items.
std::unique_ptr<TFmDataBrow> NewFmDataBrow(TLabelPrint *doc, QWidget *parent);
