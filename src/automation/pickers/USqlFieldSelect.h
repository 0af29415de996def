#pragma once
// The external-database field picker: the field names of the external read
// query. The query is opened from the label's SQL source when it is not open
// yet; an open query is used as it is, whatever the settings now say.

#include "automation/pickers/UPickerForm.h"
#include "label/document/ULabelPrint.h"

class TFmSqlFieldSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmSqlFieldSelect(QWidget *parent = nullptr);
    void UpdateMsg();
    // The label's SQL source and the connection and query that read it.
    void SetData(TLabelSql *aSet, TLabelPrint::TSqlRowSource *source);
    // Opens the query when it is not open and lists its fields in order.
    // Failures raise the driver's own error.
    void GetFields();

    TLabelSql *aSet = nullptr;
    QString FieldName;

protected:
    void TakeResult(int row) override;

private:
    TLabelPrint::TSqlRowSource *FSource = nullptr;
};
