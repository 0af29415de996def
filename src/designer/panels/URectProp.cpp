/*
 * The property panel for shape items. An "other" group holds the line width, pen style, shape,
 * corner radius and fill controls. Each control is bound to a document setter for the selection,
 * with its own redraw flags. ShowItem reads the same values back from a TLabelRect, and MsgItem
 * sets the captions from the "PropertyShape" section. The constructor applies the captions itself
 * once every control exists.
 */
#include "designer/panels/URectProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UPanelControls.h"
#include "designer/panels/UShapeGlyphs.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TFmRectProp::TFmRectProp(QWidget *parent) : TFmItemPropBase("PropertyShape", parent)
{
    setObjectName(QStringLiteral("FmRectProp"));

    grp2 = NewPanelGroup("grp2", "其它", this);
    QGridLayout *g2 = NewPanelGrid(grp2);
    labLineWidth = NewPanelLabel("labLineWidth", "线粗", grp2);
    txtLineWidth = NewPanelField("txtLineWidth", grp2);
    panel::AddRow(g2, labLineWidth, txtLineWidth);
    labPenStyle = NewPanelLabel("labPenStyle", "线型", grp2);
    // The glyph lists hold one entry per value with no text, so a list index is the value itself:
    // 0 to 4 for pen styles and 0 to 2 for shapes.
    cmbPenStyle = PenStyleList(grp2);
    panel::AddRow(g2, labPenStyle, cmbPenStyle);
    labShape = NewPanelLabel("labShape", "形状", grp2);
    cmbShape = RectShapeList(grp2);
    panel::AddRow(g2, labShape, cmbShape);
    labRadius = NewPanelLabel("labRadius", "圆角半径", grp2);
    txtRadius = NewPanelField("txtRadius", grp2);
    panel::AddRow(g2, labRadius, txtRadius);
    cbIsFill = NewPanelBox("cbIsFill", "填充", grp2);
    panel::AddRow(g2, nullptr, cbIsFill);
    PanelLayout()->addWidget(grp2);

    // Line width and pen style change the selected lines too.
    BindLength(txtLineWidth, TParseRule::Strict, &TLabelPrint::SetSelectedItemLineWidth, acRepaint | acRulers);
    // Both lists commit when they close up. ShowItem later sets the index straight from the item's
    // value, so the list order must match the item's numbering.
    BindCloseUp(cmbPenStyle, &TLabelPrint::SetSelectedItemPenStyle, acRepaint | acRulers);
    BindCloseUp(cmbShape, &TLabelPrint::SetSelectedItemRectShape, acRepaint);
    // The radius only changes the drawing, so it asks for a repaint without acRulers. Line width,
    // pen style and fill also mark the rulers.
    BindLength(txtRadius, TParseRule::Strict, &TLabelPrint::SetSelectedItemRadius, acRepaint);
    BindCheck(cbIsFill, &TLabelPrint::SetSelectedItemIsFill, acRepaint | acRulers);

    // All five editing controls are disabled by the lock rule.
    AddLockable({txtLineWidth, cmbPenStyle, cmbShape, txtRadius, cbIsFill});
    UpdateMsg();
}

// Lengths are shown through PanelMm. An item that is not a TLabelRect leaves the fields as they
// were.
void TFmRectProp::ShowItem(TLabelItem &item)
{
    auto *shape = dynamic_cast<TLabelRect *>(&item);
    if (!shape)
        return;
    ShowText(txtLineWidth, PanelMm(shape->LineWidth()));
    cmbPenStyle->setCurrentIndex(shape->PenStyle());
    cmbShape->setCurrentIndex(shape->RectShape());
    ShowText(txtRadius, PanelMm(shape->Radius()));
    cbIsFill->setChecked(shape->IsFill());
}

void TFmRectProp::MsgItem(const TLangSection &sec)
{
    sec.Caption(grp2, "GroupOther", QStringLiteral("其它"));
    sec.Caption(labShape, "Shape", QStringLiteral("形状"));
    sec.Caption(labLineWidth, "LineWidth", QStringLiteral("线粗"));
    sec.Caption(labPenStyle, "LineStyle", QStringLiteral("线型"));
    sec.Caption(labRadius, "Radius", QStringLiteral("圆角半径"));
    sec.Caption(cbIsFill, "IsFill", QStringLiteral("填充"));
}
