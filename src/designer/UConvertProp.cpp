#include "designer/UConvertProp.h"

TFmConvertProp::TFmConvertProp(QWidget *parent) : TFmItemPropBase("PropertyReverse", parent)
{
    setObjectName(QStringLiteral("FmConvertProp"));
    UpdateMsg();
}
