#include "platform/PlatformCodePage.h"

#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <cerrno>
#include <iconv.h>
#include <map>

namespace plat {
namespace {

// One pair of converters per code page and thread.
struct Converters {
    iconv_t to = iconv_t(-1);   // UTF-32LE -> code page
    iconv_t from = iconv_t(-1); // code page -> UTF-32LE
    // Every ASCII character is its own single byte (not so in EBCDIC, the
    // national ISO 646 variants or UTF-16).
    bool asciiSame = false;
    ~Converters()
    {
        if (to != iconv_t(-1))
            iconv_close(to);
        if (from != iconv_t(-1))
            iconv_close(from);
    }
};

Converters *ConvertersFor(int codePage)
{
    thread_local std::map<int, Converters> cache;
    auto it = cache.find(codePage);
    if (it != cache.end())
        return &it->second;
    const QByteArray name = CodePageName(codePage);
    if (name.isEmpty())
        return nullptr;
    Converters &c = cache[codePage];
    c.to = iconv_open(name.constData(), "UTF-32LE");
    c.from = iconv_open("UTF-32LE", name.constData());
    if (c.to == iconv_t(-1) || c.from == iconv_t(-1)) {
        cache.erase(codePage);
        return nullptr;
    }
    c.asciiSame = true;
    for (char32_t ch = 0; ch < 0x80 && c.asciiSame; ++ch) {
        char in[4] = {char(ch), 0, 0, 0};
        char buf[8];
        char *ip = in;
        char *op = buf;
        size_t il = 4, ol = sizeof buf;
        iconv(c.to, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(c.to, &ip, &il, &op, &ol);
        c.asciiSame = r == 0 && op - buf == 1 && buf[0] == char(ch);
    }
    return &c;
}

int Resolve(int codePage) { return codePage == CP_ACP ? SystemAnsiCodePage() : codePage; }

} // namespace

QByteArray CodePageName(int codePage)
{
    const int cp = Resolve(codePage);
    if (cp == CP_UTF8)
        return "UTF-8";
    const TCodePageInfo *info = FindCodePage(cp);
    return info && info->IconvName ? QByteArray(info->IconvName) : QByteArray();
}

bool IsCodePageSupported(int codePage) { return ConvertersFor(Resolve(codePage)) != nullptr; }

QByteArray FromUnicode(const QString &text, int codePage, bool *lossless)
{
    if (lossless)
        *lossless = true;
    const int cp = Resolve(codePage);
    if (cp == CP_UTF8)
        return text.toUtf8();
    Converters *c = ConvertersFor(cp);
    if (!c)
        throw Exception(QStringLiteral("Unsupported code page %1").arg(codePage));
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> ucs4 = text.toUcs4();
    for (uint ch : ucs4) {
        if (ch < 0x80 && c->asciiSame) {
            out.append(char(ch));
            continue;
        }
        char in[4] = {char(ch & 0xFF), char((ch >> 8) & 0xFF), char((ch >> 16) & 0xFF), char(ch >> 24)};
        char buf[16];
        char *ip = in;
        char *op = buf;
        size_t il = 4, ol = sizeof buf;
        iconv(c->to, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(c->to, &ip, &il, &op, &ol);
        if (r == size_t(-1) || r > 0 || il != 0) {
            // r > 0 counts irreversible (approximated) conversions
            out.append('?');
            if (lossless)
                *lossless = false;
        } else {
            out.append(buf, int(op - buf));
        }
    }
    return out;
}

QString ToUnicode(const QByteArray &bytes, int codePage)
{
    const int cp = Resolve(codePage);
    if (cp == CP_UTF8)
        return QString::fromUtf8(bytes);
    Converters *c = ConvertersFor(cp);
    if (!c)
        throw Exception(QStringLiteral("Unsupported code page %1").arg(codePage));
    QString out;
    out.reserve(bytes.size());
    iconv(c->from, nullptr, nullptr, nullptr, nullptr);
    const char *p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        char32_t u[1];
        char *ip = const_cast<char *>(p);
        char *op = reinterpret_cast<char *>(u);
        size_t il = left, ol = sizeof u;
        const size_t r = iconv(c->from, &ip, &il, &op, &ol);
        const size_t used = left - il;
        if (op != reinterpret_cast<char *>(u)) {
            out.append(QString::fromUcs4(u, 1));
            p += used;
            left -= used;
            continue;
        }
        if (r == size_t(-1) && errno == E2BIG && used > 0) {
            p += used;
            left -= used;
            continue;
        }
        // invalid or incomplete sequence: one byte becomes "?"
        out.append(QChar('?'));
        iconv(c->from, nullptr, nullptr, nullptr, nullptr);
        ++p;
        --left;
    }
    return out;
}

} // namespace plat
