#pragma once
// The GS1 application identifier picker: 158 identifiers with description,
// format, FNC1 mark and a valid sample. The identifier, its sample and (for
// the rows so marked) the FNC1 placeholder are written into the template.

#include "automation/pickers/UPickerForm.h"

#include <span>

// One identifier. A measure identifier's AI ends in "n", the digit that says
// where the decimal point stands; Dec is the digit written in its place.
struct TGs1AI {
    const char16_t *AI;
    const char16_t *Remark;
    const char16_t *Fmt;
    bool Fuc1;
    const char16_t *Demo;
    const char16_t *RemarkE;
    char16_t Dec;
};
std::span<const TGs1AI> Gs1AITable();
// The identifier as a label carries it: a trailing "n" replaced by Dec.
QString Gs1AICode(const TGs1AI &ai);

class TFmAddAI : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmAddAI(QWidget *parent = nullptr);
    void UpdateMsg();

    // The chosen identifier (decimal digit in place of "n"), its sample and
    // whether an FNC1 placeholder follows it.
    QString AIName;
    QString AIDemo;
    bool AIFuc1 = false;

protected:
    void TakeResult(int row) override;
};
