// The streaming XML reader of workbook parts (USelectSheetXml.h).
#include "automation/sheets/USelectSheetXml.h"

#include "automation/sheets/USelectSheetInternal.h"

#include <cstring>

namespace wbook {

namespace {

std::string_view LocalName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void AppendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string_view XmlAttr(const std::vector<TXmlAttr> &attrs, std::string_view name)
{
    for (const TXmlAttr &a : attrs)
        if (a.Name == name)
            return a.Value;
    return {};
}

TXmlScanner::TXmlScanner(TXmlHandler &handler, QString partName) : FHandler(handler), FPart(std::move(partName)) {}

void TXmlScanner::Fail(const char *what) const
{
    throw Damaged(QStringLiteral("part \"%1\": %2").arg(FPart, QLatin1String(what)));
}

void TXmlScanner::Feed(QByteArrayView piece)
{
    if (FFirst) {
        // the encoding by the first three bytes, gathered from pieces as small as one
        FHead.append(piece.data(), size_t(piece.size()));
        if (FHead.size() < 3)
            return;
        FFirst = false;
        const auto b = [&](size_t i) { return i < FHead.size() ? uchar(FHead[i]) : 0x100u; };
        // UTF-16 by its byte-order mark, or by "<" beside a zero byte
        if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0))
            FDecoder = QStringDecoder(QStringDecoder::Utf16LE);
        else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<'))
            FDecoder = QStringDecoder(QStringDecoder::Utf16BE);
        const std::string head = std::move(FHead);
        FHead.clear();
        const size_t skip = !FDecoder.isValid() && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF ? 3 : 0;
        Append(QByteArrayView(head.data() + skip, qsizetype(head.size() - skip)));
    } else {
        Append(piece);
    }
    Scan(false);
}

void TXmlScanner::Append(QByteArrayView piece)
{
    if (FPos > 0) {
        FBuf.erase(0, FPos);
        FPos = 0;
    }
    if (FDecoder.isValid()) {
        QString text = FDecoder.decode(piece);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QByteArray utf8 = text.toUtf8();
        FBuf.append(utf8.constData(), size_t(utf8.size()));
    } else {
        FBuf.append(piece.data(), size_t(piece.size()));
    }
}

void TXmlScanner::Finish()
{
    if (FFirst && !FHead.empty()) { // a part of fewer than three bytes
        FFirst = false;
        Append(QByteArrayView(FHead.data(), qsizetype(FHead.size())));
    }
    Scan(true);
    if (!FRootSeen)
        Fail("no document element");
    if (!FOpen.empty())
        Fail("the part ends inside an element");
}

void TXmlScanner::EmitText(size_t from, size_t to)
{
    if (FOpen.empty())
        return; // blanks around the document element
    const std::string_view raw(FBuf.data() + from, to - from);
    const size_t amp = raw.find('&');
    if (amp == std::string_view::npos) {
        FHandler.Text(raw);
        return;
    }
    FText.assign(raw.data(), amp);
    for (size_t i = amp; i < raw.size();) {
        if (raw[i] != '&') {
            const size_t next = raw.find('&', i);
            const size_t end = next == std::string_view::npos ? raw.size() : next;
            FText.append(raw.data() + i, end - i);
            i = end;
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12)
            Fail("an entity without its end");
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        if (name == "lt")
            FText += '<';
        else if (name == "gt")
            FText += '>';
        else if (name == "amp")
            FText += '&';
        else if (name == "quot")
            FText += '"';
        else if (name == "apos")
            FText += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            uint32_t cp = 0;
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                Fail("an invalid character reference");
            for (char c : digits) {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    Fail("an invalid character reference");
                cp = cp * (hex ? 16 : 10) + uint32_t(d);
                if (cp > 0x10FFFF)
                    Fail("an invalid character reference");
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                Fail("an invalid character reference");
            AppendUtf8(FText, cp);
        } else {
            Fail("an unknown entity");
        }
        i = semi + 1;
    }
    FHandler.Text(FText);
}

void TXmlScanner::Tag(size_t from, size_t to)
{
    // the text between "<" and ">"
    std::string_view t(FBuf.data() + from, to - from);
    if (!t.empty() && t[0] == '/') {
        size_t e = t.size();
        while (e > 1 && IsSpace(t[e - 1]))
            --e;
        const std::string_view name = t.substr(1, e - 1);
        if (FOpen.empty() || FOpen.back() != name)
            Fail("an end tag that does not close its element");
        FOpen.pop_back();
        FHandler.End(LocalName(name));
        return;
    }
    bool selfClosing = false;
    if (!t.empty() && t.back() == '/') {
        selfClosing = true;
        t.remove_suffix(1);
    }
    size_t i = 0;
    while (i < t.size() && !IsSpace(t[i]))
        ++i;
    const std::string_view name = t.substr(0, i);
    if (name.empty())
        Fail("a tag without a name");
    if (FOpen.empty() && FRootSeen)
        Fail("a second document element");
    FAttrs.clear();
    for (;;) {
        while (i < t.size() && IsSpace(t[i]))
            ++i;
        if (i >= t.size())
            break;
        const size_t nameStart = i;
        while (i < t.size() && t[i] != '=' && !IsSpace(t[i]))
            ++i;
        const std::string_view attr = t.substr(nameStart, i - nameStart);
        while (i < t.size() && IsSpace(t[i]))
            ++i;
        if (attr.empty() || i >= t.size() || t[i] != '=')
            Fail("an attribute without a value");
        ++i;
        while (i < t.size() && IsSpace(t[i]))
            ++i;
        if (i >= t.size() || (t[i] != '"' && t[i] != '\''))
            Fail("an attribute value without quotes");
        const char quote = t[i++];
        const size_t end = t.find(quote, i);
        if (end == std::string_view::npos)
            Fail("an attribute value without its end");
        FAttrs.push_back({LocalName(attr), t.substr(i, end - i)});
        i = end + 1;
    }
    FRootSeen = true;
    const std::string_view local = LocalName(name);
    FHandler.Start(local, FAttrs);
    if (selfClosing)
        FHandler.End(local);
    else
        FOpen.emplace_back(name);
}

void TXmlScanner::Scan(bool last)
{
    const size_t n = FBuf.size();
    while (FPos < n) {
        const char *b = FBuf.data();
        if (b[FPos] != '<') {
            const size_t lt = FBuf.find('<', FPos);
            size_t end = lt == std::string::npos ? n : lt;
            if (lt == std::string::npos && !last) {
                // an entity cut by the end of the piece waits for the next one
                const size_t amp = FBuf.rfind('&');
                if (amp != std::string::npos && amp >= FPos && FBuf.find(';', amp) == std::string::npos)
                    end = amp;
            }
            if (end > FPos)
                EmitText(FPos, end);
            FPos = end;
            if (lt == std::string::npos)
                break;
            continue;
        }
        const std::string_view rest(b + FPos, n - FPos);
        if (rest.size() < 2) {
            if (last)
                Fail("the part ends inside a tag");
            break;
        }
        auto skipTo = [&](const char *close, size_t from) -> size_t {
            const size_t e = FBuf.find(close, FPos + from);
            if (e == std::string::npos && last)
                Fail("the part ends inside markup");
            return e;
        };
        if (rest.size() < 9 && !last && rest[1] == '!') // "<!--", "<![CDATA[" or more to come
            break;
        if (rest.substr(0, 4) == "<!--") {
            const size_t e = skipTo("-->", 4);
            if (e == std::string::npos)
                break;
            FPos = e + 3;
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t e = skipTo("]]>", 9);
            if (e == std::string::npos)
                break;
            if (FOpen.empty())
                Fail("text outside the document element");
            FHandler.Text(std::string_view(b + FPos + 9, e - FPos - 9));
            FPos = e + 3;
        } else if (rest[1] == '!') {
            Fail("a document type declaration");
        } else if (rest[1] == '?') {
            const size_t e = skipTo("?>", 2);
            if (e == std::string::npos)
                break;
            FPos = e + 2;
        } else {
            // the end of the tag: the first ">" outside quoted values
            char quote = 0;
            size_t j = FPos + 1;
            for (; j < n; ++j) {
                const char c = b[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '<') {
                    Fail("a tag inside a tag");
                }
            }
            if (j >= n) {
                if (last)
                    Fail("the part ends inside a tag");
                break;
            }
            Tag(FPos + 1, j);
            FPos = j + 1;
        }
    }
}

} // namespace wbook
