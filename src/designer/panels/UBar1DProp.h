#pragma once
// The panel of a one-dimensional barcode item: symbology, rotation, print
// optimisation and the module width it gives, and the font of the
// human-readable line (the font controls change the selected text items too).

#include "designer/panels/UItemPropBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TLabelBar1D;

class TFmBar1DProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmBar1DProp(QWidget *parent = nullptr);

    // In the position-and-size group: the module-width line.
    QLabel *Label_mil;
    // Barcode.
    QGroupBox *grp2;
    kit::TCloseUpComboBox *cb1;
    QLabel *lab5;
    kit::TCloseUpComboBox *cbRotate;
    QCheckBox *ckPrintBetter;
    // Text.
    QGroupBox *GroupBox2;
    QCheckBox *ckShowText;
    kit::TCloseUpComboBox *txtFontName;
    QLabel *labFontSize;
    kit::TCloseUpComboBox *ckFontSize;
    QLabel *labFontHeight;
    TVecCurrenceEdit *txtFontHeight;
    QLabel *labFontWidth;
    TVecCurrenceEdit *txtFontWidth;
    QLabel *labCharSpace;
    TVecCurrenceEdit *txtCharSpace;
    QLabel *labAlign;
    QToolButton *btHAlign_left, *btHAlign_center, *btHAlign_right;
    QLabel *labFontStyle;
    QToolButton *btBold;

protected:
    void ShowItem(TLabelItem &item) override;
    void ShowReadOuts(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;

private:
    // The font name typed or chosen: every selected text and barcode item.
    void FontNameChosen(const QString &name);

    // The alignment and weight UpdateShow last showed (the buttons send
    // what follows from them).
    int FShownHAlign = -1;
    bool FShownBold = false;
};
