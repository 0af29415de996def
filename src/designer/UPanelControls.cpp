#include "designer/UPanelControls.h"

#include "automation/UVecCurrenceEdit.h"
#include "automation/UWinKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace panel {

namespace {
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

QLabel *Label(const char *name, const QString &text, QWidget *parent)
{
    return Named(new QLabel(text, parent), name);
}

TVecCurrenceEdit *LengthField(const char *name, QWidget *parent)
{
    auto *e = Named(new TVecCurrenceEdit(parent), name);
    e->setMinimumWidth(60);
    return e;
}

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
    const int index = list->currentIndex();
    const QSignalBlocker block(list);
    for (int i = 0; i < items.size() && i < list->count(); ++i)
        list->setItemText(i, items[i]);
    list->setCurrentIndex(index);
}

QCheckBox *Check(const char *name, const QString &text, QWidget *parent)
{
    return Named(new QCheckBox(text, parent), name);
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

QGroupBox *Group(const char *name, const QString &title, QWidget *parent, QGridLayout **grid)
{
    auto *g = Named(new QGroupBox(title, parent), name);
    auto *layout = new QGridLayout(g);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(3);
    layout->setColumnStretch(1, 1);
    *grid = layout;
    return g;
}

void AddRow(QGridLayout *grid, QWidget *label, QWidget *control)
{
    const int row = grid->rowCount();
    if (label) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    } else {
        grid->addWidget(control, row, 0, 1, 2);
    }
}

} // namespace panel
