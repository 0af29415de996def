#pragma once
// Windows code pages through iconv, one character at a time: a character the
// code page lacks becomes "?", as Windows does.

#include <QByteArray>
#include <QString>

namespace plat {

constexpr int CP_ACP = 0;     // the system ANSI code page
constexpr int CP_UTF8 = 65001;

// The iconv name of a Windows code page number, empty when unknown.
QByteArray CodePageName(int codePage);
bool IsCodePageSupported(int codePage);

// Text to bytes in the code page. *lossless (when given) turns false when a
// character had to be replaced by "?". An unknown code page raises Exception.
QByteArray FromUnicode(const QString &text, int codePage, bool *lossless = nullptr);
// Bytes in the code page to text; an invalid byte becomes "?".
QString ToUnicode(const QByteArray &bytes, int codePage);

} // namespace plat
