#pragma once
// The system-variable picker: the print counters, the label's GUID and the
// GS1 function character.

#include "automation/pickers/UPickerForm.h"

class TFmAddSysVar : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmAddSysVar(QWidget *parent = nullptr);
    void UpdateMsg();

    QString VarName;

protected:
    void TakeResult(int row) override;
};
