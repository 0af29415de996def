#pragma once
// The panel of a PDF page: the picture panel's controls, and two more: the
// label takes the page's size (ButtonFull), the item takes it
// (ButtonResetSize).

#include "designer/panels/UPicProp.h"

class TFmPdfProp : public TFmPicItemProp {
    Q_OBJECT
public:
    explicit TFmPdfProp(QWidget *parent = nullptr);

    // Under the lock box: the label becomes the page.
    QToolButton *ButtonFull;
    // The item takes the page's size where it stands.
    QToolButton *ButtonResetSize;

protected:
    void MsgItem(const TLangSection &sec) override;
};
