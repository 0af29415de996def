/*
 * Swallows each typed character that is not a digit or "-"; other keys go on to TCommitEdit, which
 * commits the value.
 */
#include "automation/kit/UVecIntegerEdit.h"

#include <QKeyEvent>

TVecIntegerEdit::TVecIntegerEdit(QWidget *parent) : kit::TCommitEdit(parent) {}

bool TVecIntegerEdit::KeyAllowed(QChar key)
{
    // Unlike the decimal edit, this check looks at neither the caret nor the present text.
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('-');
}

void TVecIntegerEdit::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (kit::TypesCharacter(e, &c) && !KeyAllowed(c)) {
        e->accept();
        return;
    }
    kit::TCommitEdit::keyPressEvent(e);
}
