#pragma once
// An edit box for signed whole numbers: digits, "-", Backspace and Enter pass;
// every other typed character is discarded (see UVecCurrenceEdit.h).

#include "automation/kit/UWinKit.h"

class TVecIntegerEdit : public kit::TCommitEdit {
    Q_OBJECT
public:
    explicit TVecIntegerEdit(QWidget *parent = nullptr);
    static bool KeyAllowed(QChar key);

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
