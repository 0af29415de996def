#pragma once
// Small helpers shared by the one-dimensional engine and its encoders; not
// for use outside src/barcode.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace bcinternal
{

// The class name that the engine's messages carry.
inline constexpr const char *kClassName = "TbcBarcode";

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Appends module counts "1".."4" that alternate bar, space, bar, ... from
// the first, in the pattern alphabet: bars "5".."8", spaces "0".."3".
inline void AppendWidths(std::string &out, const char *widths)
{
    for (int i = 0; widths[i]; ++i)
        out += char(widths[i] - '1' + ((i & 1) ? '0' : '5'));
}

// The Code 128 token at position i: its letter or digit in upper case when
// "&A;", "&B;", "&C;", "&S;" or "&1;" to "&4;" (letters of any case) stands
// there, else 0.
inline char Code128TokenAt(std::string_view t, size_t i)
{
    if (i + 2 < t.size() && t[i] == '&' && t[i + 2] == ';') {
        char c = t[i + 1];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c == 'A' || c == 'B' || c == 'C' || c == 'S' || (c >= '1' && c <= '4'))
            return c;
    }
    return 0;
}

inline std::string_view View(const QByteArray &b)
{
    return std::string_view(b.constData(), size_t(b.size()));
}

// An 8-bit text of the engine for a message.
QString MessageText(const QByteArray &text);

} // namespace bcinternal
