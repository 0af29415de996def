#pragma once
// The text panel: the position group, the font (name for the shown item
// only; size list, height in mm and dots, width, spacings), direction,
// alignment and style buttons, the wrap and automatic size boxes, and the
// inversion box.

#include "designer/panels/UItemPropBase.h"

#include <QStringList>

class QToolButton;

// The 18 entries of the font-size list: a Chinese type-size name and its
// size in points; the same in every language.
const QStringList &TextFontSizeEntries();

class TFmTextProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmTextProp(QWidget *parent = nullptr);

    QGroupBox *grp2;
    kit::TCloseUpComboBox *txtFontName;
    kit::TCloseUpComboBox *ckFontSize;
    TVecCurrenceEdit *txtFontHeight, *txtFontHeight1, *txtFontWidth, *txtCharSpace, *txtLineSpace;
    QToolButton *btFontD_up, *btFontD_left, *btFontD_down, *btFontD_right;
    QToolButton *btHAlign_left, *btHAlign_center, *btHAlign_right;
    QToolButton *btVAlign_top, *btVAlign_center, *btVAlign_bottom;
    QToolButton *btBold, *btItalic, *btUnderLine;
    QCheckBox *ckWordWrap, *cbAutoWidth, *cbAutoHeight, *cbAutoSmall, *cbIsConvert;
    QLabel *labFontSize, *labFontHeight, *labFontWidth, *labFontGap, *labLineGap, *labOrientation, *labAlignH,
        *labAlignV, *labFontStyle;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;

private:
    // The font name typed or chosen: the shown item alone takes it.
    void txtFontNameCommit();

    // The styles UpdateShow last showed; a click sends the opposite.
    bool FShownBold = false;
    bool FShownItalic = false;
    bool FShownUnderLine = false;
};
