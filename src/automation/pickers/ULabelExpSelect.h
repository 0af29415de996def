#pragma once
// The expression picker: the document's named expressions.

#include "automation/pickers/UPickerForm.h"
#include "label/document/ULabelPrint.h"

class TFmLabelExpSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmLabelExpSelect(QWidget *parent = nullptr);
    void UpdateMsg();
    // Fills the grid from the list; expressions without a name are left out.
    void SetList(TOwnList<TLabelExp> *aList);

    TOwnList<TLabelExp> *list = nullptr;
    QString ExpName;

protected:
    void TakeResult(int row) override;
};
