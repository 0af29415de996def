#pragma once
// The code-page picker: the Windows code pages by number, short name and
// display name. Code pages this system cannot convert are listed greyed, with
// a note saying so.

#include "automation/pickers/UPickerForm.h"

class TFmCodePageSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmCodePageSelect(QWidget *parent = nullptr);
    void UpdateMsg();

    // The chosen code page as decimal text.
    QString CodePage;

protected:
    void TakeResult(int row) override;
};
