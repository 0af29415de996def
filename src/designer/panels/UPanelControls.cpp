/*
 * Builds the small controls of the item panels. Each maker creates its widget under the given
 * parent and names it through Named, so the widget can be found by object name. It then sets the
 * widget's typing, sizing or button look. ReplaceItems renames a list's entries in place, and
 * AddRow puts a control, with or without its label, into the next row of a three-column grid.
 */
#include "designer/panels/UPanelControls.h"

#include "automation/kit/UWinKit.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace panel {

namespace {
// Sets the object name from a Latin-1 C string and returns the same pointer, so a maker can
// create, name and configure a widget in one expression.
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

QLineEdit *ReadOnlyField(const char *name, QWidget *parent)
{
    auto *e = Named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

kit::TCloseUpComboBox *List(const char *name, const QStringList &items, QWidget *parent)
{
    auto *c = Named(new kit::TCloseUpComboBox(parent), name);
    c->setEditable(false);
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    return c;
}

void ReplaceItems(QComboBox *list, const QStringList &items)
{
    // The index is saved, and signals stay blocked until the function returns, so renaming and
    // setting the index again emit nothing to the panel's handlers.
    const int index = list->currentIndex();
    const QSignalBlocker block(list);
    // Only indices both have are rewritten: with 9 entries and 3 texts, entries 3 to 8 keep their
    // old texts; surplus texts are dropped.
    for (int i = 0; i < items.size() && i < list->count(); ++i)
        list->setItemText(i, items[i]);
    list->setCurrentIndex(index);
}

kit::TCloseUpComboBox *FontNameList(QWidget *parent)
{
    auto *c = Named(new kit::TCloseUpComboBox(parent), "txtFontName");
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    c->addItems(QFontDatabase::families());
    return c;
}

QPushButton *Button(const char *name, const QString &text, QWidget *parent)
{
    return Named(new QPushButton(text, parent), name);
}

QToolButton *GlyphButton(const char *name, const QIcon &icon, QWidget *parent, bool checkable)
{
    auto *b = Named(new QToolButton(parent), name);
    b->setIcon(icon);
    b->setCheckable(checkable);
    b->setAutoRaise(!checkable);
    return b;
}

void AddRow(QGridLayout *grid, QWidget *label, QWidget *control)
{
    // Taking rowCount as the row places the new row after those already used. The control spans
    // columns 1 and 2 beside its label, or columns 0 to 2 alone.
    const int row = grid->rowCount();
    if (label) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1, 1, 2);
    } else {
        grid->addWidget(control, row, 0, 1, 3);
    }
}

} // namespace panel
