#pragma once
// The table panel: the position group, the border and inner line widths, the
// row and column counts with their "+" and "-" buttons, the row heights and
// column widths as lists of millimetres, the four border boxes and the
// buttons that make all rows or all columns equal.

#include "designer/panels/UItemPropBase.h"

class QPushButton;
class TVecIntegerEdit;

class TFmGridProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmGridProp(QWidget *parent = nullptr);

    // A line width that holds no number stands for 0.1 mm.
    static constexpr Length kDefLineWidth = 1000;
    // A typed count is kept within these (a count that is no number is 1).
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 1000;

    QGroupBox *grp2;
    QLabel *lab5, *labLineWidth, *labRows, *labCols, *labRowHeights, *labColWidths;
    TVecCurrenceEdit *txtLineWidthBorder, *txtLineWidthInner;
    TVecIntegerEdit *txtRowCnt, *txtColumnCnt;
    QPushButton *btRowInc, *btRowDec, *btColInc, *btColDec;
    kit::TCommitEdit *txtRowHeights, *txtColumnWidths;
    QCheckBox *ckHasTop, *ckHasBottom, *ckHasLeft, *ckHasRight;
    QPushButton *btRowEqual, *btColumnEqual;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;
};
