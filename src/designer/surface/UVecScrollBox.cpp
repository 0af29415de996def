#include "designer/surface/UVecScrollBox.h"

#include "automation/kit/UWinKit.h"

#include <QScrollBar>

TVecScrollBox::TVecScrollBox(QWidget *parent) : QScrollArea(parent)
{
    // A scroll bar's value changes once the view has moved; releasing the
    // bar without moving it changes nothing and reports nothing.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, kit::Guarded([this] { DoHScroll(); }));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, kit::Guarded([this] { DoVScroll(); }));
}
