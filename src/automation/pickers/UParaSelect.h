#pragma once
// The parameter picker: the document's parameters with their values.

#include "automation/pickers/UPickerForm.h"
#include "label/document/ULabelPrint.h"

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
