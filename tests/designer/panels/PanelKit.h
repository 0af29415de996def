#pragma once
// Property panels under test: a document in the surface's host window with
// the panels docked as the main window docks them, and typing into fields as
// a person does (the text replaced, then Enter or Tab).

#include "designer/surface/DesignHost.h"

#include <QString>
#include <initializer_list>
#include <vector>

class QLineEdit;
class TFmPropBase;

namespace testkit {

// The stage's surface shows the panels; the host is the active window, so
// Tab moves the focus as it does on screen.
struct TPanelStage : TDesignStage {
    explicit TPanelStage(int dpi = 300);
    // Docks the panels and gives them the surface.
    void Dock(const TDesignPanels &panels);
    // Adds an item of the class; it becomes the only selected and current
    // item and the surface shows its panel.
    TLabelItem *Add(const char *className);
    // Selects exactly these items, the first current, and shows its panel.
    void Select(std::initializer_list<TLabelItem *> items);
    // Nothing current: the page panel.
    void SelectNone();
    // The control of that object name in the panel in front.
    template <class T> T *Control(const char *name) const
    {
        return Front() ? Front()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    TFmPropBase *Front() const;
};

// Types into a field as a person does: focus in, the whole text replaced by
// text (none: left as it is), then the key (Enter, or Tab to leave).
void TypeInto(QLineEdit *field, const char *text, int key);
// The same with the text put in as a paste does (the number fields' key
// filters let no letter be typed).
void PasteInto(QLineEdit *field, const char *text, int key);

} // namespace testkit
