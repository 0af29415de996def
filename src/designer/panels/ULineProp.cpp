/*
 * Builds the line item's panel: a line width field and four drop-down lists for the pen style and
 * the start, end and dash caps, placed in a group below the position group. Each control commits
 * through a TLabelPrint setter for the selected items, with repaint and rulers but no full refill.
 * ShowItem fills the controls from a TLabelLine, and MsgItem translates the captions and replaces
 * the cap list texts.
 */
#include "designer/panels/ULineProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UPanelControls.h"
#include "designer/panels/UShapeGlyphs.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A cap list: its glyphs with the built-in texts.
kit::TCloseUpComboBox *CapList(const char *name, QWidget *parent, const QStringList &texts,
                               QIcon (*glyph)(int, bool), bool atEnd)
{
    // When glyph is given it receives each entry's index and atEnd; otherwise every entry gets
    // DashCapGlyph of its index.
    auto *list = panel::List(name, {}, parent);
    list->setIconSize(kCapGlyphSize);
    for (int i = 0; i < texts.size(); ++i)
        list->addItem(glyph ? glyph(i, atEnd) : DashCapGlyph(i), texts[i]);
    return list;
}

} // namespace

QStringList TFmLineProp::CapItems()
{
    // The entry order is the cap value itself: BindCloseUp passes the chosen index to the setter,
    // and ShowItem selects the entry by the line's cap value, so the order must match the item's
    // numbering.
    return {QStringLiteral("无"),       QStringLiteral("方形"),     QStringLiteral("圆形"),
            QStringLiteral("三角形"),   QStringLiteral("无锚点"),   QStringLiteral("方形锚点"),
            QStringLiteral("圆形锚点"), QStringLiteral("菱形锚点"), QStringLiteral("箭头锚点")};
}

QStringList TFmLineProp::DashCapItems()
{
    // Same rule for the dash cap, with three entries.
    return {QStringLiteral("无"), QStringLiteral("圆形"), QStringLiteral("三角形")};
}

TFmLineProp::TFmLineProp(QWidget *parent) : TFmItemPropBase("PropertyLine", parent)
{
    setObjectName(QStringLiteral("FmLineProp"));

    grp2 = NewPanelGroup("grp2", "其它", this);
    QGridLayout *g2 = NewPanelGrid(grp2);
    lab5 = NewPanelLabel("lab5", "线粗", grp2);
    txtLineWidth = NewPanelField("txtLineWidth", grp2);
    panel::AddRow(g2, lab5, txtLineWidth);
    labPenStyle = NewPanelLabel("labPenStyle", "线型", grp2);
    cmbPenStyle = PenStyleList(grp2);
    panel::AddRow(g2, labPenStyle, cmbPenStyle);
    labCapStart = NewPanelLabel("labCapStart", "起点线帽", grp2);
    cmbCapStart = CapList("cmbCapStart", grp2, CapItems(), LineCapGlyph, false);
    panel::AddRow(g2, labCapStart, cmbCapStart);
    labCapEnd = NewPanelLabel("labCapEnd", "终点线帽", grp2);
    cmbCapEnd = CapList("cmbCapEnd", grp2, CapItems(), LineCapGlyph, true);
    panel::AddRow(g2, labCapEnd, cmbCapEnd);
    labCapDash = NewPanelLabel("labCapDash", "虚线线帽", grp2);
    cmbCapDash = CapList("cmbCapDash", grp2, DashCapItems(), nullptr, false);
    panel::AddRow(g2, labCapDash, cmbCapDash);
    PanelLayout()->addWidget(grp2);

    // No acRefill, so the lists and the field are not refilled; AfterCommit still shows the
    // position group again, since a new width can change the item's box.
    BindLength(txtLineWidth, TParseRule::Strict, &TLabelPrint::SetSelectedItemLineWidth, acRepaint | acRulers);
    BindCloseUp(cmbPenStyle, &TLabelPrint::SetSelectedItemPenStyle, acRepaint | acRulers);
    BindCloseUp(cmbCapStart, &TLabelPrint::SetSelectedItemCapStart, acRepaint | acRulers);
    BindCloseUp(cmbCapEnd, &TLabelPrint::SetSelectedItemCapEnd, acRepaint | acRulers);
    BindCloseUp(cmbCapDash, &TLabelPrint::SetSelectedItemCapDash, acRepaint | acRulers);

    AddLockable({txtLineWidth, cmbPenStyle, cmbCapStart, cmbCapEnd, cmbCapDash});
    // Called last, once all controls exist, so this class's MsgItem fills them.
    UpdateMsg();
}

void TFmLineProp::ShowItem(TLabelItem &item)
{
    // An item that is not a TLabelLine leaves the controls as they are.
    auto *line = dynamic_cast<TLabelLine *>(&item);
    if (!line)
        return;
    ShowText(txtLineWidth, PanelMm(line->LineWidth()));
    // Selecting an entry from code does not emit CloseUp, so filling the lists commits nothing.
    cmbPenStyle->setCurrentIndex(line->PenStyle());
    cmbCapStart->setCurrentIndex(line->CapStart());
    cmbCapEnd->setCurrentIndex(line->CapEnd());
    cmbCapDash->setCurrentIndex(line->CapDash());
}

void TFmLineProp::MsgItem(const TLangSection &sec)
{
    sec.Caption(grp2, "GroupOther", QStringLiteral("其它"));
    sec.Caption(lab5, "Label_LineWidth", QStringLiteral("线宽"));
    sec.Caption(labPenStyle, "Label_LineStyle", QStringLiteral("线型"));
    sec.Caption(labCapStart, "Label_StartLineCap", QStringLiteral("起点线帽"));
    sec.Caption(labCapEnd, "Label_StopLineCap", QStringLiteral("终点线帽"));
    sec.Caption(labCapDash, "Label_DotLineCap", QStringLiteral("虚线线帽"));
    // The cap texts: entries the file lacks keep their built-in texts (a
    // short list must not stop the language switch halfway).
    const QStringList caps = sec.Items("CapStartItem", CapItems());
    panel::ReplaceItems(cmbCapStart, caps);
    panel::ReplaceItems(cmbCapEnd, caps);
    panel::ReplaceItems(cmbCapDash, sec.Items("CapDashItem", DashCapItems()));
}
