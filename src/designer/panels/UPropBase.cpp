/*
 * Holds what one property panel shows, and provides the dock that stacks the panels. TPropHolder
 * keeps a QStackedWidget whose first page is an empty widget, and wraps every other panel in its
 * own scroll-area page. ShowPanel finds the panel's page, or adds one, and then switches to it.
 */
#include "designer/panels/UPropBase.h"

#include "designer/surface/ULabelDesign.h"

#include <QScrollArea>
#include <QStackedWidget>

TFmPropBase::TFmPropBase(QWidget *parent) : QWidget(parent) {}

// FOwnerDesigner is a QPointer, so this returns null once the surface has been destroyed.
TLabelDesign *TFmPropBase::OwnerDesigner() const { return FOwnerDesigner.data(); }

void TFmPropBase::SetOwnerDesigner(TLabelDesign *designer) { FOwnerDesigner = designer; }

// There is no check here; either pointer may be null.
void TFmPropBase::SetOwnerObj(TLabelItem *item, TLabelPrint *document)
{
    FOwnerItem = item;
    FOwnerDocument = document;
}

TPropHolder::TPropHolder(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("panelHoder"));
    // With no features, the dock cannot be closed, moved or floated.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    FPages = new QStackedWidget(this);
    FEmpty = new QWidget(FPages);
    FPages->addWidget(FEmpty);
    setWidget(FPages);
}

void TPropHolder::AddPanel(TFmPropBase *panel)
{
    // A null panel, or a panel that already has a page, is ignored, so each panel has at most one
    // page.
    if (!panel || PageOf(panel))
        return;
    auto *page = new QScrollArea(FPages);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->setWidget(panel);
    FPages->addWidget(page);
}

QScrollArea *TPropHolder::PageOf(const TFmPropBase *panel) const
{
    if (!panel)
        return nullptr;
    // Linear search over the pages. The empty page is not a QScrollArea and is skipped.
    for (int i = 0; i < FPages->count(); ++i)
        if (auto *page = qobject_cast<QScrollArea *>(FPages->widget(i)); page && page->widget() == panel)
            return page;
    return nullptr;
}

void TPropHolder::ShowPanel(TFmPropBase *panel, const QString &caption)
{
    if (panel && !PageOf(panel))
        AddPanel(panel);
    QScrollArea *page = PageOf(panel);
    // A null panel finds no page, so the empty page is brought to the front.
    FPages->setCurrentWidget(page ? static_cast<QWidget *>(page) : FEmpty);
    setWindowTitle(caption);
}

TFmPropBase *TPropHolder::CurrentPanel() const
{
    // When the empty page is in front the cast fails, and the result is null.
    if (auto *page = qobject_cast<QScrollArea *>(FPages->currentWidget()))
        return qobject_cast<TFmPropBase *>(page->widget());
    return nullptr;
}
