/*
 * Filters the characters typed into a signed decimal field. keyPressEvent asks TypesCharacter
 * whether a key types a single character, and KeyAllowed judges that character against the current
 * text and the caret; a refused character is swallowed, and everything else goes on to
 * TCommitEdit.
 */
#include "automation/kit/UVecCurrenceEdit.h"

#include "platform/PlatformLocale.h"

#include <QKeyEvent>


TVecCurrenceEdit::TVecCurrenceEdit(QWidget *parent) : kit::TCommitEdit(parent) {}

bool TVecCurrenceEdit::KeyAllowed(QChar key, const QString &text, int caret)
{
    const QChar sep = plat::DecimalSeparator();
    if (key >= QLatin1Char('1') && key <= QLatin1Char('9'))
        return true;
    // A zero is refused only while the whole text is "0" or "-0", so no run of leading zeros can
    // start.
    if (key == QLatin1Char('0'))
        return text != QLatin1String("0") && text != QLatin1String("-0");
    // A separator needs a character before the caret and must not already be in the text in either
    // of its forms.
    if (key == QLatin1Char('.') || key == sep)
        return caret > 0 && !text.contains(QLatin1Char('.')) && !text.contains(sep);
    if (key == QLatin1Char('-'))
        return caret == 0 && !text.contains(QLatin1Char('-'));
    return false;
}

void TVecCurrenceEdit::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (kit::TypesCharacter(e, &c) && !KeyAllowed(c, text(), cursorPosition())) {
        e->accept();
        return;
    }
    kit::TCommitEdit::keyPressEvent(e);
}
