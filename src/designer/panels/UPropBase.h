#pragma once
// What every property panel of the dock shares, and the dock that holds them.
//
// A panel shows one thing: an item panel the design surface's current item,
// the page panel the document. The design surface sets what it shows
// (SetOwnerObj), calls UpdateShow and brings it to the front of the holder;
// the panel's commits call the document's setters and then have the surface
// draw the label again (TLabelDesign::Invalidate) and mark its rulers.

#include <QDockWidget>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class TLabelDesign;
class TLabelItem;
class TLabelPrint;

class TFmPropBase : public QWidget {
    Q_OBJECT
public:
    explicit TFmPropBase(QWidget *parent = nullptr);

    // The design surface; set once when the main window makes the surface.
    // None once the surface is gone.
    TLabelDesign *OwnerDesigner() const;
    void SetOwnerDesigner(TLabelDesign *designer);

    // What the panel shows: the item and its document for an item panel, no
    // item and the document for the page panel; both none when nothing is
    // shown (a document that went away).
    void SetOwnerObj(TLabelItem *item, TLabelPrint *document);
    TLabelItem *OwnerItem() const { return FOwnerItem; }
    TLabelPrint *OwnerDocument() const { return FOwnerDocument; }
    // The shown item as the panel's item class, or none.
    template <class T> T *OwnerAs() const { return dynamic_cast<T *>(FOwnerItem); }

    // Fills the controls from what is shown (nothing when nothing is shown),
    // then UpdateState.
    virtual void UpdateShow() = 0;
    // Enables the editing controls by the lock rule.
    virtual void UpdateState() {}
    // The captions of the current language.
    virtual void UpdateMsg() = 0;

private:
    QPointer<TLabelDesign> FOwnerDesigner;
    TLabelItem *FOwnerItem = nullptr;
    TLabelPrint *FOwnerDocument = nullptr;
};

// The dock panel of the property panels: one page per panel, each in a
// scroll area with only the vertical scroll bar, and a caption naming the
// panel shown.
class TPropHolder : public QDockWidget {
    Q_OBJECT
public:
    explicit TPropHolder(QWidget *parent = nullptr);

    // Takes the panel into a page of its own (the holder becomes its parent).
    void AddPanel(TFmPropBase *panel);
    // Brings the panel's page to the front (adding it first when needed) and
    // sets the caption; with no panel an empty page is shown.
    void ShowPanel(TFmPropBase *panel, const QString &caption);
    // The panel in front, or none.
    TFmPropBase *CurrentPanel() const;
    // The scroll area of a panel's page (the wheel over the dock scrolls it).
    QScrollArea *PageOf(const TFmPropBase *panel) const;

private:
    QStackedWidget *FPages;
    QWidget *FEmpty;
};
