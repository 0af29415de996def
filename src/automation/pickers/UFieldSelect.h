#pragma once
// Picks one of the data table's fields 1 … 20 by its name in the interface
// language ("字段1", "Field1", …) for the search settings.

#include "automation/kit/UVoskForm.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

class TFmFieldSelect : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmFieldSelect(QWidget *parent = nullptr);

    static constexpr int kFieldCount = 20;

    // The name taken by OK.
    QString FieldName;

    QTableView *cxGrid1 = nullptr;
    QStandardItemModel *memData = nullptr;
    QPushButton *ActionOK = nullptr;
    QPushButton *ActionCancel = nullptr;

    // Takes the current row's NAME and closes with OK (also a double click).
    void ActionOKExecute();
    void ActionCancelExecute();
    void UpdateMsg();
};
