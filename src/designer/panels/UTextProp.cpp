/*
 * The property panel for text items. A font group holds the name list, the size list, the height
 * in millimetres and in dots, the width, the character and line spacing, and the wrap box. Below
 * these come four rows of checkable tool buttons for direction, horizontal and vertical alignment
 * and style, then three automatic-size boxes. The inversion box sits outside the group. Most
 * controls are bound to TLabelPrint setters for the selection, but the font name goes through
 * Commit to the shown item alone. ShowItem fills every control and records the shown style for the
 * toggle buttons. MsgItem sets the captions and swaps the size list's texts for the interface
 * language.
 */
#include "designer/panels/UTextProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UBarPropTables.h"
#include "designer/panels/UPanelControls.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Built once, on the first call, as a function-local static from UTF-8 literals. Later calls
// return the same list.
const QStringList &TextFontSizeEntries()
{
    static const QStringList entries = [] {
        const char *const sizes[] = {"一英寸 72",   "大特号 63",  "特号   54",    "初号   42", "小初   36",
                                     "大一   31.5", "一号   28",  "二号   21",    "小二   18", "三号   16",
                                     "四号   14",   "小四   12",  "五号   10.5",  "小五   9",  "六号   8",
                                     "小六   6.875", "七号   5.25", "八号   4.5"};
        QStringList list;
        for (const char *s : sizes)
            list << QString::fromUtf8(s);
        return list;
    }();
    return entries;
}

namespace {
// Checkable buttons with 22-pixel icons. TabFocus means a mouse click does not take keyboard
// focus.
QToolButton *NewButton(const char *name, const char *icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(kit::Icon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(22, 22));
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

TFmTextProp::TFmTextProp(QWidget *parent) : TFmItemPropBase("PropertyText", parent)
{
    setObjectName(QStringLiteral("FmTextProp"));
    grp2 = NewPanelGroup("grp2", "字体", this);
    QGridLayout *g = NewPanelGrid(grp2);

    txtFontName = panel::FontNameList(grp2);
    // Row 0 of the grid: the name list spans all three columns. The rows below put a label in
    // column 0 and fields in columns 1 and 2.
    g->addWidget(txtFontName, 0, 0, 1, 3);

    labFontSize = NewPanelLabel("labFontSize", "字号", grp2);
    ckFontSize = new kit::TCloseUpComboBox(grp2);
    ckFontSize->setObjectName(QStringLiteral("ckFontSize"));
    ckFontSize->addItems(TextFontSizeEntries());
    ckFontSize->setMaxVisibleItems(18);
    g->addWidget(labFontSize, 1, 0);
    g->addWidget(ckFontSize, 1, 1, 1, 2);

    labFontHeight = NewPanelLabel("labFontHeight", "字体高度(mm)", grp2);
    txtFontHeight = NewPanelField("txtFontHeight", grp2);
    // The millimetre field and the dot field share row 2. Both are bound to the same height
    // setter, with different parse rules.
    txtFontHeight1 = NewPanelField("txtFontHeight1", grp2);
    g->addWidget(labFontHeight, 2, 0);
    g->addWidget(txtFontHeight, 2, 1);
    g->addWidget(txtFontHeight1, 2, 2);

    labFontWidth = NewPanelLabel("labFontWidth", "字体宽度(mm)", grp2);
    txtFontWidth = NewPanelField("txtFontWidth", grp2);
    g->addWidget(labFontWidth, 3, 0);
    g->addWidget(txtFontWidth, 3, 1);
    labFontGap = NewPanelLabel("labFontGap", "字符间隔(mm)", grp2);
    txtCharSpace = NewPanelField("txtCharSpace", grp2);
    g->addWidget(labFontGap, 4, 0);
    g->addWidget(txtCharSpace, 4, 1);
    labLineGap = NewPanelLabel("labLineGap", "行距(mm)", grp2);
    txtLineSpace = NewPanelField("txtLineSpace", grp2);
    g->addWidget(labLineGap, 5, 0);
    g->addWidget(txtLineSpace, 5, 1);

    ckWordWrap = NewPanelBox("ckWordWrap", "自动换行", grp2);
    // The wrap box takes row 6. The button rows start right after it.
    g->addWidget(ckWordWrap, 6, 0, 1, 3);

    // The direction, alignment and style rows: a label and its buttons.
    struct ButtonDef {
        QToolButton **field;
        const char *name, *icon;
    };
    const struct {
        QLabel **label;
        const char *labelName, *builtIn;
        std::initializer_list<ButtonDef> buttons;
    } buttonRows[] = {
        {&labOrientation,
         "labOrientation",
         "文字方向",
         {{&btFontD_up, "btFontD_up", "bl-textdir-up"},
          {&btFontD_left, "btFontD_left", "bl-textdir-left"},
          {&btFontD_down, "btFontD_down", "bl-textdir-down"},
          {&btFontD_right, "btFontD_right", "bl-textdir-right"}}},
        {&labAlignH,
         "labAlignH",
         "水平对齐",
         {{&btHAlign_left, "btHAlign_left", "format-justify-left"},
          {&btHAlign_center, "btHAlign_center", "format-justify-center"},
          {&btHAlign_right, "btHAlign_right", "format-justify-right"}}},
        {&labAlignV,
         "labAlignV",
         "垂直对齐",
         {{&btVAlign_top, "btVAlign_top", "format-align-vertical-top"},
          {&btVAlign_center, "btVAlign_center", "format-align-vertical-center"},
          {&btVAlign_bottom, "btVAlign_bottom", "format-align-vertical-bottom"}}},
        {&labFontStyle,
         "labFontStyle",
         "字体样式",
         {{&btBold, "btBold", "format-text-bold"},
          {&btItalic, "btItalic", "format-text-italic"},
          {&btUnderLine, "btUnderLine", "format-text-underline"}}},
    };
    // The four button rows take rows 7 to 10. This matches the fixed rows 11 to 13 of the boxes
    // below, so adding a row here means moving those rows too.
    int row = 7;
    for (const auto &r : buttonRows) {
        *r.label = NewPanelLabel(r.labelName, r.builtIn, grp2);
        auto *cell = new QWidget(grp2);
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        for (const ButtonDef &b : r.buttons) {
            *b.field = NewButton(b.name, b.icon, cell);
            h->addWidget(*b.field);
        }
        // The stretch keeps the buttons packed to the left of the cell.
        h->addStretch();
        g->addWidget(*r.label, row, 0);
        g->addWidget(cell, row, 1, 1, 2);
        ++row;
    }

    cbAutoWidth = NewPanelBox("cbAutoWidth", "自动宽度", grp2);
    cbAutoHeight = NewPanelBox("cbAutoHeight", "自动高度", grp2);
    cbAutoSmall = NewPanelBox("cbAutoSmall", "空间不足时自动缩小字体", grp2);
    g->addWidget(cbAutoWidth, 11, 0, 1, 3);
    g->addWidget(cbAutoHeight, 12, 0, 1, 3);
    g->addWidget(cbAutoSmall, 13, 0, 1, 3);
    PanelLayout()->addWidget(grp2);

    cbIsConvert = NewPanelBox("cbIsConvert", "黑白反显", this);
    PanelLayout()->addWidget(cbIsConvert);

    // ---- commits ----
    constexpr unsigned drawn = acRepaint | acRulers;
    connect(txtFontName, &kit::TCloseUpComboBox::CloseUp, this, kit::Guarded([this] { txtFontNameCommit(); }));
    BindCloseUp(ckFontSize, &TLabelPrint::SetSelectedItemFontSize, acAll);
    BindLength(txtFontHeight, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemFontHeight, drawn);
    // The dot field asks for acAll, while the millimetre field of the same height only asks for
    // the repaint and rulers.
    BindLength(txtFontHeight1, TParseRule::Dots, &TLabelPrint::SetSelectedItemFontHeight, acAll);
    BindLength(txtFontWidth, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemFontWidth, drawn);
    BindLength(txtCharSpace, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemCharSpace, drawn);
    BindLength(txtLineSpace, TParseRule::DecimalOrZero, &TLabelPrint::SetSelectedItemLineSpace, drawn);
    // Each button sends a fixed value. These values are the ones ShowItem compares against:
    // direction 0 up, 1 left, 2 down, 3 right; horizontal 0 left, 1 centre, 2 right; vertical 0
    // top, 1 centre, 2 bottom.
    const struct {
        QToolButton *button;
        void (TLabelPrint::*set)(int);
        int value;
    } valueButtons[] = {
        {btFontD_up, &TLabelPrint::SetSelectedItemCharFace, 0},   {btFontD_left, &TLabelPrint::SetSelectedItemCharFace, 1},
        {btFontD_down, &TLabelPrint::SetSelectedItemCharFace, 2}, {btFontD_right, &TLabelPrint::SetSelectedItemCharFace, 3},
        {btHAlign_left, &TLabelPrint::SetSelectedItemHAlign, 0},  {btHAlign_center, &TLabelPrint::SetSelectedItemHAlign, 1},
        {btHAlign_right, &TLabelPrint::SetSelectedItemHAlign, 2}, {btVAlign_top, &TLabelPrint::SetSelectedItemVAlign, 0},
        {btVAlign_center, &TLabelPrint::SetSelectedItemVAlign, 1}, {btVAlign_bottom, &TLabelPrint::SetSelectedItemVAlign, 2},
    };
    for (const auto &b : valueButtons)
        BindClick(b.button, [set = b.set, value = b.value](TLabelPrint &doc) { (doc.*set)(value); }, acAll);
    // Each style button sends the reverse of the style shown.
    BindClick(btBold, [this](TLabelPrint &doc) { doc.SetSelectedItemFontWeight(!FShownBold); }, acAll);
    BindClick(btItalic, [this](TLabelPrint &doc) { doc.SetSelectedItemItalic(!FShownItalic); }, acAll);
    BindClick(btUnderLine, [this](TLabelPrint &doc) { doc.SetSelectedItemUnderLine(!FShownUnderLine); }, acAll);
    BindCheck(ckWordWrap, &TLabelPrint::SetSelectedItemWordWrap, acAll);
    BindCheck(cbAutoWidth, &TLabelPrint::SetSelectedItemAutoWidth, acAll);
    BindCheck(cbAutoHeight, &TLabelPrint::SetSelectedItemAutoHeight, drawn);
    BindCheck(cbAutoSmall, &TLabelPrint::SetSelectedItemAutoSmall, acAll);
    // Inversion asks for a repaint and a refill, but not for acRulers.
    BindCheck(cbIsConvert, &TLabelPrint::SetSelectedItemIsConvert, acRepaint | acRefill);

    // The dot field of the font height and the inversion box stay enabled.
    AddLockable({txtFontName, txtFontHeight, txtFontWidth, txtCharSpace, txtLineSpace, ckFontSize, ckWordWrap,
                 btFontD_up, btFontD_left, btFontD_down, btFontD_right, btHAlign_left, btHAlign_center, btHAlign_right,
                 btVAlign_top, btVAlign_center, btVAlign_bottom, btBold, btItalic, btUnderLine, cbAutoWidth,
                 cbAutoHeight, cbAutoSmall});
    UpdateMsg();
}

// An empty or blank name is ignored. Otherwise only the shown text item takes the name, and
// ChangeSizeByFontSize runs after SetFontName, so the size is worked out from the new font.
void TFmTextProp::txtFontNameCommit()
{
    const QString name = txtFontName->currentText().trimmed();
    if (name.isEmpty())
        return;
    Commit(
        [&](TLabelPrint &, TLabelItem &item) {
            // The shown item alone, not the rest of the selection.
            if (auto *text = dynamic_cast<TLabelText *>(&item)) {
                text->SetFontName(name);
                text->ChangeSizeByFontSize();
            }
        },
        acRepaint | acRulers);
}

// Every control is filled from one TLabelText. A non-text item leaves all controls as they were.
void TFmTextProp::ShowItem(TLabelItem &item)
{
    auto *text = dynamic_cast<TLabelText *>(&item);
    if (!text)
        return;
    txtFontName->setEditText(text->FontName());
    ShowText(txtFontHeight, PanelMm(text->FontHeight()));
    ShowDots(txtFontHeight1, text->FontHeight());
    ShowText(txtFontWidth, PanelMm(text->FontWidth()));
    ckFontSize->setCurrentIndex(text->FontSizeIndex());
    ckWordWrap->setChecked(text->WordWrap());
    ShowText(txtCharSpace, PanelMm(text->CharSpace()));
    ShowText(txtLineSpace, PanelMm(text->LineSpace()));
    QToolButton *const faces[] = {btFontD_up, btFontD_left, btFontD_down, btFontD_right};
    // Exactly one direction button is checked when CharFace is 0 to 3; any other value leaves all
    // four unchecked. The alignment buttons below follow the same pattern.
    for (int i = 0; i < 4; ++i)
        faces[i]->setChecked(text->CharFace() == i);
    btHAlign_left->setChecked(text->HAlign() == 0);
    btHAlign_center->setChecked(text->HAlign() == 1);
    btHAlign_right->setChecked(text->HAlign() == 2);
    btVAlign_top->setChecked(text->VAlign() == 0);
    btVAlign_center->setChecked(text->VAlign() == 1);
    btVAlign_bottom->setChecked(text->VAlign() == 2);
    // Only weight 800 counts as bold. For example, weight 400 shows the button unchecked, and a
    // click then sends SetSelectedItemFontWeight(true).
    FShownBold = text->FontWeight() == 800;
    FShownItalic = text->Italic();
    FShownUnderLine = text->UnderLine();
    btBold->setChecked(FShownBold);
    btItalic->setChecked(FShownItalic);
    btUnderLine->setChecked(FShownUnderLine);
    cbAutoWidth->setChecked(text->AutoWidth());
    cbAutoHeight->setChecked(text->AutoHeight());
    cbAutoSmall->setChecked(text->AutoSmall());
    cbIsConvert->setChecked(text->IsConvert());
}

void TFmTextProp::MsgItem(const TLangSection &sec)
{
    // Each caption takes a key of the "PropertyText" section and a built-in fallback text.
    sec.Caption(grp2, "GroupFont", QString::fromUtf8("字体"));
    sec.Caption(labFontSize, "FontSize", QString::fromUtf8("字号"));
    sec.Caption(labFontHeight, "FontHeight", QString::fromUtf8("字体高度(mm)"));
    sec.Caption(labFontWidth, "FontWidth", QString::fromUtf8("字体宽度(mm)"));
    sec.Caption(labFontGap, "FontGap", QString::fromUtf8("字符间隔"));
    sec.Caption(labLineGap, "LineGap", QString::fromUtf8("行距(mm)"));
    sec.Caption(ckWordWrap, "WordWrap", QString::fromUtf8("自动换行"));
    sec.Caption(labOrientation, "Orientation", QString::fromUtf8("文字方向"));
    sec.Caption(labAlignH, "AlignH", QString::fromUtf8("水平对齐"));
    sec.Caption(labAlignV, "AlignV", QString::fromUtf8("垂直对齐"));
    sec.Caption(labFontStyle, "FontStyle", QString::fromUtf8("字体样式"));
    sec.Caption(cbAutoWidth, "cbAutoWidth", QString::fromUtf8("自动宽度"));
    sec.Caption(cbAutoHeight, "cbAutoHeight", QString::fromUtf8("自动高度"));
    sec.Caption(cbAutoSmall, "cbAutoSmall", QString::fromUtf8("空间不足时自动缩小字体"));
    sec.Caption(cbIsConvert, "cbIsConvert", QString::fromUtf8("黑白反显"));
    // The font sizes as the barcode panel shows them: Chinese names in the
    // Chinese interface, points alone in every other.
    panel::ReplaceItems(ckFontSize, FontSizeItems(InterfaceListTexts()));
}
