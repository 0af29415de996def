#pragma once
// The control-character picker: the 32 C0 controls and DEL.

#include "automation/pickers/UPickerForm.h"

class TFmControlCharSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmControlCharSelect(QWidget *parent = nullptr);
    void UpdateMsg();

    // The decimal code of the chosen character.
    QString CharName;

protected:
    void TakeResult(int row) override;
};
