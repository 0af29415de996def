#pragma once
// The panel of an inverted block: position, size and lock only.

#include "designer/panels/UItemPropBase.h"

class TFmConvertProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmConvertProp(QWidget *parent = nullptr);

protected:
    void ShowItem(TLabelItem &) override {}
};
