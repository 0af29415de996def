#pragma once
// Small helpers shared by the one-dimensional engine and its encoders; not
// for use outside src/barcode.

#include <QByteArray>
#include <QString>

namespace bcinternal {

// The class name that the engine's messages carry.
inline constexpr const char *kClassName = "TbcBarcode";

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A string of module counts "1".."4" alternating bar, space, bar, ... from
// the first, turned into the pattern alphabet: bars "5".."8", spaces "0".."3".
QByteArray WidthsToPattern(const QByteArray &widths);

// The text with every Code 128 token "&A;", "&B;", "&C;", "&S;", "&1;" to
// "&4;" removed (letters of any case).
QByteArray StripCode128Tokens(const QByteArray &text);

// An 8-bit text of the engine for a message.
QString MessageText(const QByteArray &text);

} // namespace bcinternal
