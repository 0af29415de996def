#pragma once
// Search-and-print: every scanned code is looked up in one field of the
// label's data table or of its external database query; a matching record
// becomes the current one and the label prints. Codes typed into the edit
// (ended by Enter) are searched also while the window is not working.
//
// The main window opens it modally on its document:
//   TFmSearchWork fm(mainWidget);
//   fm.SetData(&doc->LabelSearchSet(), doc);
//   kit::ExecDialog(fm);

#include "automation/scan/UScanWorkBase.h"

class TDataCursor;
class TLabelSearchSet;

// The data-table field a picked field name stands for: "字段3" and "Field3"
// are field3, and so is a name picked in another language ("Campo3").
QString DataFieldOfPicked(const QString &picked, const TDataCursor &rows);

class TFmSearchWork : public TFmScanWorkBase {
    Q_OBJECT
public:
    explicit TFmSearchWork(QWidget *parent = nullptr);

    void SetData(TLabelSearchSet *aLabelSearchSet, TLabelPrint *aLabelPrint);

    TLabelSearchSet *aSet = nullptr;

    void ActionStartExecute() override;
    void ActionSettingExecute() override;
    // Looks the value up and prints the record found with the copies given.
    void Search(const QString &value, int copies);
    void UpdateMsg();

private:
    void txtBarEnter() override;
    void CommScanReceiveData(const QByteArray &block) override;
    void ShowStopWork() override;
    bool LocateInDataTable(const QString &value);
    bool LocateInSqlQuery(const QString &value);

    QString msgNoMatch;
};
