#pragma once
// Drop-down lists of the panels under test: choosing as a person does, and
// reading the entries.

#include "automation/kit/UWinKit.h"

#include <QStringList>

namespace testkit {

// The list opens, the entry is picked and the list closes (its commit).
inline void Choose(kit::TCloseUpComboBox *list, int index)
{
    list->showPopup();
    list->setCurrentIndex(index);
    list->hidePopup();
}

inline QStringList Entries(const QComboBox *list)
{
    QStringList s;
    for (int i = 0; i < list->count(); ++i)
        s << list->itemText(i);
    return s;
}

} // namespace testkit
