#include "designer/panels/UBar1DProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UBarPropTables.h"
#include "designer/panels/UPanelControls.h"
#include "label/items/ULabelBar1D.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TFmBar1DProp::TFmBar1DProp(QWidget *parent) : TFmItemPropBase("PropertyBarcode", parent)
{
    setObjectName(QStringLiteral("FmBar1DProp"));

    // The module width, under the four rows of position and size.
    Label_mil = NewPanelLabel("Label_mil", "", grp1);
    if (auto *g = qobject_cast<QGridLayout *>(grp1->layout())) {
        g->removeWidget(Check_IsLock);
        const int row = g->rowCount();
        g->addWidget(Label_mil, row, 0, 1, g->columnCount());
        g->addWidget(Check_IsLock, row + 1, 0, 1, g->columnCount());
    }

    grp2 = NewPanelGroup("grp2", "条码", this);
    QGridLayout *g2 = NewPanelGrid(grp2);
    cb1 = panel::List("cb1", Bar1DTypeItems(), grp2);
    cb1->setMaxVisibleItems(25);
    panel::AddRow(g2, nullptr, cb1);
    lab5 = NewPanelLabel("lab5", "旋转角度", grp2);
    cbRotate = panel::List("cbRotate", RotationItems(), grp2);
    panel::AddRow(g2, lab5, cbRotate);
    ckPrintBetter = NewPanelBox("ckPrintBetter", "打印优化", grp2);
    panel::AddRow(g2, nullptr, ckPrintBetter);
    PanelLayout()->addWidget(grp2);

    GroupBox2 = NewPanelGroup("GroupBox2", "文本", this);
    QGridLayout *g3 = NewPanelGrid(GroupBox2);
    ckShowText = NewPanelBox("ckShowText", "显示文本", GroupBox2);
    panel::AddRow(g3, nullptr, ckShowText);
    txtFontName = panel::FontNameList(GroupBox2);
    panel::AddRow(g3, nullptr, txtFontName);
    labFontSize = NewPanelLabel("labFontSize", "字号", GroupBox2);
    ckFontSize = panel::List("ckFontSize", FontSizeItems(), GroupBox2);
    ckFontSize->setMaxVisibleItems(18);
    panel::AddRow(g3, labFontSize, ckFontSize);
    labFontHeight = NewPanelLabel("labFontHeight", "字体高度(mm)", GroupBox2);
    txtFontHeight = NewPanelField("txtFontHeight", GroupBox2);
    panel::AddRow(g3, labFontHeight, txtFontHeight);
    labFontWidth = NewPanelLabel("labFontWidth", "字体宽度(mm)", GroupBox2);
    txtFontWidth = NewPanelField("txtFontWidth", GroupBox2);
    panel::AddRow(g3, labFontWidth, txtFontWidth);
    labCharSpace = NewPanelLabel("labCharSpace", "字符间隔(mm)", GroupBox2);
    txtCharSpace = NewPanelField("txtCharSpace", GroupBox2);
    panel::AddRow(g3, labCharSpace, txtCharSpace);
    labAlign = NewPanelLabel("labAlign", "对齐方式", GroupBox2);
    btHAlign_left = panel::GlyphButton("btHAlign_left", kit::Icon(QStringLiteral("format-justify-left")), GroupBox2, true);
    btHAlign_center =
        panel::GlyphButton("btHAlign_center", kit::Icon(QStringLiteral("format-justify-center")), GroupBox2, true);
    btHAlign_right =
        panel::GlyphButton("btHAlign_right", kit::Icon(QStringLiteral("format-justify-right")), GroupBox2, true);
    auto *alignRow = new QWidget(GroupBox2);
    auto *ha = new QHBoxLayout(alignRow);
    ha->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {btHAlign_left, btHAlign_center, btHAlign_right})
        ha->addWidget(b);
    ha->addStretch();
    panel::AddRow(g3, labAlign, alignRow);
    labFontStyle = NewPanelLabel("labFontStyle", "字体样式", GroupBox2);
    btBold = panel::GlyphButton("btBold", kit::Icon(QStringLiteral("format-text-bold")), GroupBox2, true);
    auto *styleRow = new QWidget(GroupBox2);
    auto *hs = new QHBoxLayout(styleRow);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->addWidget(btBold);
    hs->addStretch();
    panel::AddRow(g3, labFontStyle, styleRow);
    PanelLayout()->addWidget(GroupBox2);

    BindCloseUp(cb1, &TLabelPrint::SetSelectedItemBarcodeType, acRepaint);
    BindCloseUp(cbRotate, &TLabelPrint::SetSelectedItemRotation, acRepaint | acRulers);
    BindCheck(ckPrintBetter, &TLabelPrint::SetSelectedItemPrintBetter, acRepaint | acRefill);
    BindCheck(ckShowText, &TLabelPrint::SetSelectedItemShowText, acRepaint);
    // A name chosen from the list, or typed and confirmed with Enter (a font
    // of another computer too).
    connect(txtFontName, &kit::TCloseUpComboBox::CloseUp, this,
            kit::Guarded([this] { FontNameChosen(txtFontName->currentText().trimmed()); }));
    BindCloseUp(ckFontSize, &TLabelPrint::SetSelectedItemFontSize, acAll);
    BindLength(txtFontHeight, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemFontHeight,
               acRepaint | acRulers);
    BindLength(txtFontWidth, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemFontWidth, acRepaint | acRulers);
    BindLength(txtCharSpace, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemCharSpace, acRepaint | acRulers);
    const QToolButton *align[] = {btHAlign_left, btHAlign_center, btHAlign_right};
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = const_cast<QToolButton *>(align[i]);
        connect(b, &QToolButton::clicked, this, kit::Guarded([this, b, i] {
                    // the button shows the item's alignment until the panel is filled again
                    b->setChecked(FShownHAlign == i);
                    Commit([i](TLabelPrint &doc, TLabelItem &) { doc.SetSelectedItemHAlign(i); }, acAll);
                }));
    }
    connect(btBold, &QToolButton::clicked, this, kit::Guarded([this] {
                btBold->setChecked(FShownBold);
                const bool bold = !FShownBold;
                Commit([bold](TLabelPrint &doc, TLabelItem &) { doc.SetSelectedItemFontWeight(bold); }, acAll);
            }));

    AddLockable({ckShowText, ckPrintBetter, cb1, cbRotate, txtFontName, ckFontSize, txtFontHeight, txtFontWidth,
                 txtCharSpace, btHAlign_left, btHAlign_center, btHAlign_right, btBold});
    UpdateMsg();
}

void TFmBar1DProp::FontNameChosen(const QString &name)
{
    if (name.isEmpty())
        return;
    Commit([&name](TLabelPrint &doc, TLabelItem &) { doc.SetSelectedItemFontName(name); }, acRepaint | acRulers);
}

void TFmBar1DProp::ShowReadOuts(TLabelItem &item)
{
    if (auto *bar = dynamic_cast<TLabelBar1D *>(&item))
        Label_mil->setText(ModuleWidthLine(bar->ModuleCount(), bar->Width(), bar->Owner()->DPI(), bar->PrintBetter()));
}

void TFmBar1DProp::ShowItem(TLabelItem &item)
{
    auto *bar = dynamic_cast<TLabelBar1D *>(&item);
    if (!bar)
        return;
    ckShowText->setChecked(bar->ShowText());
    ckPrintBetter->setChecked(bar->PrintBetter());
    cb1->setCurrentIndex(bar->BarcodeType());
    cbRotate->setCurrentIndex(bar->Rotation());
    txtFontName->setEditText(bar->FontName());
    ShowText(txtFontHeight, PanelMm(bar->FontHeight()));
    ShowText(txtFontWidth, PanelMm(bar->FontWidth()));
    ckFontSize->setCurrentIndex(bar->FontSizeIndex());
    ShowText(txtCharSpace, PanelMm(bar->CharSpace()));
    FShownHAlign = bar->HAlign();
    btHAlign_left->setChecked(FShownHAlign == 0);
    btHAlign_center->setChecked(FShownHAlign == 1);
    btHAlign_right->setChecked(FShownHAlign == 2);
    FShownBold = bar->FontWeight() == 800;
    btBold->setChecked(FShownBold);
}

void TFmBar1DProp::MsgItem(const TLangSection &sec)
{
    sec.Caption(grp2, "GroupBarcode", QStringLiteral("条码"));
    sec.Caption(lab5, "Rotate", QStringLiteral("旋转角度"));
    sec.Caption(ckPrintBetter, "PrintBetter", QStringLiteral("打印优化"));
    sec.Caption(GroupBox2, "GroupText", QStringLiteral("文本"));
    sec.Caption(ckShowText, "ShowText", QStringLiteral("显示文本"));
    sec.Caption(labFontSize, "FontSize", QStringLiteral("字号"));
    sec.Caption(labFontHeight, "FontHeight", QStringLiteral("字体高度(mm)"));
    sec.Caption(labFontWidth, "FontWidth", QStringLiteral("字体宽度(mm)"));
    sec.Caption(labCharSpace, "FontGap", QStringLiteral("字符间隔"));
    sec.Caption(labAlign, "AlignStyle", QStringLiteral("对方方式"));
    sec.Caption(labFontStyle, "FontStyle", QStringLiteral("字体样式"));
    // The font sizes: Chinese names in the Chinese interface, points alone
    // in every other; the entry chosen stays chosen.
    panel::ReplaceItems(ckFontSize, FontSizeItems(InterfaceListTexts()));
}
