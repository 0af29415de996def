#include "designer/panels/PanelKit.h"

#include "designer/panels/UPropBase.h"
#include "label/items/ULabelItemFactory.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace testkit {

TPanelStage::TPanelStage(int dpi) : TDesignStage(dpi)
{
    Host.Holder->setMinimumWidth(346);
    QApplication::setActiveWindow(&Host);
}

void TPanelStage::Dock(const TDesignPanels &panels)
{
    for (auto slot : kDesignPanelSlots)
        if (TFmPropBase *panel = panels.*slot) {
            panel->SetOwnerDesigner(Host.Designer);
            Host.Holder->AddPanel(panel);
        }
    Host.Designer->SetPanels(panels);
    Host.Designer->UpdateEditor();
}

TLabelItem *TPanelStage::Add(const char *className)
{
    TLabelItem *item = Doc.AddItem(CreateLabelItem(className, &Doc));
    Host.Designer->Invalidate();
    Host.Designer->UpdateEditor();
    return item;
}

void TPanelStage::Select(std::initializer_list<TLabelItem *> items)
{
    Doc.SelectNo();
    for (TLabelItem *item : items)
        item->SetSelected(true);
    Doc.CurPrintItem = items.size() ? *items.begin() : nullptr;
    Host.Designer->UpdateEditor();
}

void TPanelStage::SelectNone()
{
    Doc.SelectNo();
    Doc.CurPrintItem = nullptr;
    Host.Designer->UpdateEditor();
}

TFmPropBase *TPanelStage::Front() const { return Host.Holder->CurrentPanel(); }

void TypeInto(QLineEdit *field, const char *text, int key)
{
    field->setFocus();
    if (text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromUtf8(text));
    }
    QTest::keyClick(field, Qt::Key(key));
}

void PasteInto(QLineEdit *field, const char *text, int key)
{
    field->setFocus();
    field->selectAll();
    field->insert(QString::fromUtf8(text));
    QTest::keyClick(field, Qt::Key(key));
}

} // namespace testkit
