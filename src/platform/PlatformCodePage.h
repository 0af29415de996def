#pragma once
// Windows code pages through iconv, one character at a time: a character the
// code page lacks becomes "?", as Windows does.

#include <QByteArray>
#include <QString>
#include <span>

namespace plat {

constexpr int CP_ACP = 0;     // the system ANSI code page
constexpr int CP_UTF8 = 65001;

// A Windows code page as the code-page pickers list it: its number, its usual
// short name and display name, and the iconv converter that carries it here
// (none, with the reason in Unusable, when this layer cannot convert it).
struct TCodePageInfo {
    int CodePage;
    const char *ShortName;
    const char *DisplayName;
    const char *IconvName;
    const char *Unusable;
};
// The 131 code pages in the pickers' order.
std::span<const TCodePageInfo> CodePageList();
// The entry of a code page, none when it is not in the list.
const TCodePageInfo *FindCodePage(int codePage);

// The iconv name of a Windows code page number, empty when unknown.
QByteArray CodePageName(int codePage);
bool IsCodePageSupported(int codePage);

// Text to bytes in the code page. *lossless (when given) turns false when a
// character had to be replaced by "?". An unknown code page raises Exception.
QByteArray FromUnicode(const QString &text, int codePage, bool *lossless = nullptr);
// Bytes in the code page to text; an invalid byte becomes "?".
QString ToUnicode(const QByteArray &bytes, int codePage);

} // namespace plat
