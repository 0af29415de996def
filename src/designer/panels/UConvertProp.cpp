/*
 * Sets up the inverted-block panel, which adds no controls beyond its base.
 */
#include "designer/panels/UConvertProp.h"

TFmConvertProp::TFmConvertProp(QWidget *parent) : TFmItemPropBase("PropertyReverse", parent)
{
    setObjectName(QStringLiteral("FmConvertProp"));
    UpdateMsg();
}
