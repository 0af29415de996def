#pragma once
// Edit boxes that take only what a number can hold: TVecCurrenceEdit for
// signed decimal numbers (millimetre values), TVecIntegerEdit for signed whole
// numbers. Only typed characters are filtered: navigation, Ctrl+C/V/X/A/Z and
// pasting pass unchanged. Both commit like every field (TCommitEdit).

#include "automation/kit/UWinKit.h"

class TVecCurrenceEdit : public kit::TCommitEdit {
    Q_OBJECT
public:
    explicit TVecCurrenceEdit(QWidget *parent = nullptr);
    // Whether a typed character may go into text at the caret position.
    // "." stands for the user's decimal separator too.
    static bool KeyAllowed(QChar key, const QString &text, int caret);

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
