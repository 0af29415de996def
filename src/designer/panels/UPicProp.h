#pragma once
// The panels of a picture item and (UPdfProp) of a PDF page: keeping the
// content's proportions, quarter turns, background only, black and white, and
// the file-path template edited in the content editor.

#include "designer/panels/UItemPropBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TLabelPicItem;

// What the picture and the PDF panel share (both read the section
// "PropertyImage").
class TFmPicItemProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmPicItemProp(QWidget *parent = nullptr);

    // At the ends of the width and height rows: the width (bt1) or the
    // height (bt2) follows the other side in the content's proportions.
    QToolButton *bt1, *bt2;
    QGroupBox *grp2;
    QCheckBox *ckIsJustShow;
    QPushButton *bt4; // rotate left
    QPushButton *bt3; // rotate right
    QCheckBox *ckIsBlack;
    QGroupBox *GroupBoxPathPara;
    QLineEdit *txtPathPara;
    QPushButton *ButtonSelectPara;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;
    // Puts a button into the position-and-size group: at the end of a
    // field's row, or (no field) on a row of its own under the lock box.
    void AddToPositionGroup(QWidget *button, QWidget *rowOf = nullptr);

private:
    // The content editor on the shown item's path template.
    void ButtonSelectParaClick();
};

class TFmPicProp : public TFmPicItemProp {
    Q_OBJECT
public:
    explicit TFmPicProp(QWidget *parent = nullptr);
};
