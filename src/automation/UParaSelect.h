#pragma once
// The parameter picker: the document's parameters with their values.

#include "automation/UPickerForm.h"
#include "label/ULabelPrint.h"

class TFmParaSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmParaSelect(QWidget *parent = nullptr);
    void UpdateMsg();
    // Fills the grid from the list, in list order.
    void SetList(TOwnList<TLabelPara> *aList);

    TOwnList<TLabelPara> *list = nullptr;
    QString ParaName;

protected:
    void TakeResult(int row) override;
};
