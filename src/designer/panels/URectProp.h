#pragma once
// The panel of a shape item (rectangle, rounded rectangle, ellipse): line
// width, pen style, the shape, the corner radius and the fill.

#include "designer/panels/UItemPropBase.h"

class QCheckBox;

class TFmRectProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmRectProp(QWidget *parent = nullptr);

    QGroupBox *grp2;
    QLabel *labLineWidth;
    TVecCurrenceEdit *txtLineWidth;
    QLabel *labPenStyle;
    kit::TCloseUpComboBox *cmbPenStyle;
    QLabel *labShape;
    kit::TCloseUpComboBox *cmbShape;
    QLabel *labRadius;
    TVecCurrenceEdit *txtRadius;
    QCheckBox *cbIsFill;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;
};
