#pragma once
// Numbers typed into fields: the user's decimal separator and "." are both
// taken (number pads and copied texts give "."), and lengths are shown with
// the user's separator.

#include "platform/PlatformUnits.h"

#include <QString>

namespace kit {

// A decimal number of millimetres as a Length; ok false (and 0) for a text
// that is no number.
Length FieldLength(const QString &text, bool *ok = nullptr);
// A whole number; ok false (and 0) for anything else.
int FieldInt(const QString &text, bool *ok = nullptr);
// A Length as the field shows it: decimals without trailing zeros.
QString LengthField(Length v);

} // namespace kit
