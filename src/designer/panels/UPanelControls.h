#pragma once
// Makers of the controls the item panels are built of, besides those of
// UItemPropBase: each control gets its object name (the name tests and
// language texts find it by), and a panel grid takes rows of "label, control".

#include <QIcon>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace kit {
class TCloseUpComboBox;
}

namespace panel {

// A field that shows a value and takes no typing.
QLineEdit *ReadOnlyField(const char *name, QWidget *parent);
// A fixed list (no typing) of these entries.
kit::TCloseUpComboBox *List(const char *name, const QStringList &items, QWidget *parent);
// Rewrites the texts of a list's entries (as many as both have); the entry
// chosen stays chosen and nothing is committed.
void ReplaceItems(QComboBox *list, const QStringList &items);
// The font-name box (txtFontName): the installed families to choose from,
// any other name typed (a font of another computer).
kit::TCloseUpComboBox *FontNameList(QWidget *parent);
QPushButton *Button(const char *name, const QString &text, QWidget *parent);
// A small button with a glyph; checkable ones show a value as pressed.
QToolButton *GlyphButton(const char *name, const QIcon &icon, QWidget *parent, bool checkable = false);

// Appends "label | control" as the next row of a panel grid (NewPanelGrid),
// the control over both value columns; without a label the control spans
// the whole row.
void AddRow(QGridLayout *grid, QWidget *label, QWidget *control);

} // namespace panel
