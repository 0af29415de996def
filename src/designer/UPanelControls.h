#pragma once
// Small makers of the controls the item panels are built of: each control
// gets its object name (the name tests and language texts find it by) and
// the panel's usual size, and a group box lays its rows out as "label,
// control" in a grid.

#include <QIcon>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TVecCurrenceEdit;
namespace kit {
class TCloseUpComboBox;
}

namespace panel {

QLabel *Label(const char *name, const QString &text, QWidget *parent);
// A millimetre field.
TVecCurrenceEdit *LengthField(const char *name, QWidget *parent);
// A field that shows a value and takes no typing.
QLineEdit *ReadOnlyField(const char *name, QWidget *parent);
// A fixed list (no typing) of these entries.
kit::TCloseUpComboBox *List(const char *name, const QStringList &items, QWidget *parent);
// Rewrites the texts of a list's entries (as many as both have); the entry
// chosen stays chosen and nothing is committed.
void ReplaceItems(QComboBox *list, const QStringList &items);
QCheckBox *Check(const char *name, const QString &text, QWidget *parent);
QPushButton *Button(const char *name, const QString &text, QWidget *parent);
// A small button with a glyph; checkable ones show a value as pressed.
QToolButton *GlyphButton(const char *name, const QIcon &icon, QWidget *parent, bool checkable = false);

// A group box with a grid of rows.
QGroupBox *Group(const char *name, const QString &title, QWidget *parent, QGridLayout **grid);
// Appends "label | control" as the grid's next row (the label may be none:
// the control then spans both columns).
void AddRow(QGridLayout *grid, QWidget *label, QWidget *control);

} // namespace panel
