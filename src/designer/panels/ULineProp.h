#pragma once
// The panel of a line item: line width, pen style and the caps at its start,
// at its end and on its dashes.

#include "designer/panels/UItemPropBase.h"

#include <QStringList>

class TFmLineProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmLineProp(QWidget *parent = nullptr);

    // The built-in texts of the cap lists (codes 0 to 8 and 0 to 2).
    static QStringList CapItems();
    static QStringList DashCapItems();

    QGroupBox *grp2;
    QLabel *lab5;
    TVecCurrenceEdit *txtLineWidth;
    QLabel *labPenStyle;
    kit::TCloseUpComboBox *cmbPenStyle;
    QLabel *labCapStart;
    kit::TCloseUpComboBox *cmbCapStart;
    QLabel *labCapEnd;
    kit::TCloseUpComboBox *cmbCapEnd;
    QLabel *labCapDash;
    kit::TCloseUpComboBox *cmbCapDash;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;
};
