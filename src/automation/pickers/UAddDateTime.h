#pragma once
// The date-code picker: the 26 date codes with their values right now, as
// the document resolves them, and the remarks of the language file.

#include "automation/pickers/UPickerForm.h"

#include <QStringList>

class TFmAddDateTime : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmAddDateTime(QWidget *parent = nullptr);
    void UpdateMsg();
    // The codes in the order the picker lists them.
    static QStringList DateCodes();

    QString FmtName;

protected:
    void TakeResult(int row) override;
};
