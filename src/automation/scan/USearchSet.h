#pragma once
// The settings of search-and-print: which table is searched (the data table
// or the external database query), in which field, the copies of codes
// typed in, and the serial port. They are the label's TLabelSearchSet.

#include "automation/scan/UScanSetBase.h"

class QLineEdit;
class TLabelSearchSet;

class TFmSearchSet : public TFmScanSetBase {
    Q_OBJECT
public:
    explicit TFmSearchSet(QWidget *parent = nullptr);

    void SetData(TLabelSearchSet *aLabelSearchSet, TLabelPrint *aLabelPrint);
    void ReadSetting();
    void UpdateMsg();

    TLabelSearchSet *aSet = nullptr;

    QLabel *lbDataTable = nullptr;
    QComboBox *cbTableIndex = nullptr;
    QLabel *lbSearchField = nullptr;
    QLineEdit *txtFieldName = nullptr;
    QPushButton *ActionSelectField = nullptr;

    // The data table's fields (index 0) or the external query's.
    void ActionSelectFieldExecute();

protected:
    void SaveSetting() override;
};
