/*
 * Reads and writes the JSON of print-server requests. TJsonObjectReader reads a top-level object a
 * batch of members at a time through its TReader, which keeps its position between calls.
 * ParseJsonObject drives that reader to the end in one go and returns either every member or none.
 * TJsonObjectScanner works on raw bytes as they arrive, following only strings and bracket depth
 * to tell when the first object has closed; it does not check the JSON itself. JsonQuote writes a
 * string back as a JSON literal.
 */
#include "automation/server/UPrintServerJson.h"

// A recursive-descent reader over the text. Every value is also copied as
// compact text: its tokens as written, without the blanks between them. The
// top object is read a number of members at a time, where it stopped before.
class TJsonObjectReader::TReader
{
public:
    // p and end point into the given string's buffer, so that string must outlive the reader and
    // stay unchanged; TJsonObjectReader hands it its own FText.
    explicit TReader(const QString &text) : p(text.constData()), end(text.constData() + text.size()) {}

    // The first call also takes the opening brace, and "{}" gives jrDone with no members. For
    // example, with `{"a":1,"b":2}` and maxMembers 1, the first call reads a, takes the comma and
    // returns jrMore; the second call reads b, meets the brace and returns jrDone.
    TState ReadMembers(std::vector<TJsonMember> &members, qsizetype maxMembers)
    {
        if (!FOpened) {
            SkipBlanks();
            if (p == end || *p != u'{')
                return jrBad;
            ++p;
            FOpened = true;
            SkipBlanks();
            if (p < end && *p == u'}') {
                ++p;
                return Close();
            }
        }
        // Each pass ends just past a comma and its blanks, so the next pass or call starts at a
        // member name. A trailing comma before "}" therefore fails, because a name must be a
        // string.
        for (qsizetype n = 0; n < maxMembers; ++n) {
            TJsonMember m;
            QString raw;
            if (!ReadString(&m.Name, raw))
                return jrBad;
            SkipBlanks();
            if (p == end || *p != u':')
                return jrBad;
            ++p;
            SkipBlanks();
            // a string member gives its characters, any other its compact text
            if (p < end && *p == u'"') {
                if (!ReadString(&m.Value, raw))
                    return jrBad;
            } else if (!ReadValue(1, m.Value)) {
                return jrBad;
            }
            members.push_back(std::move(m));
            SkipBlanks();
            // Text that ends here means the object never closed.
            if (p == end)
                return jrBad;
            if (*p == u'}') {
                ++p;
                return Close();
            }
            if (*p != u',')
                return jrBad;
            ++p;
            SkipBlanks();
        }
        return jrMore;
    }

private:
    // After the object's closing brace: nothing but blanks.
    TState Close()
    {
        // Anything after the closing brace other than blanks, such as a second object, makes the
        // whole read jrBad.
        SkipBlanks();
        return p == end ? jrDone : jrBad;
    }

    void SkipBlanks()
    {
        // Only the four JSON blanks are skipped; other control characters are not.
        while (p < end && (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r'))
            ++p;
    }

    static int HexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    // Four hex digits make one UTF-16 unit; "00e9" gives 0, 0, 14 and 9, so v = 14*16+9 = 233.
    bool ReadHex4(char16_t &out)
    {
        if (end - p < 4)
            return false;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(p[i]);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        p += 4;
        out = char16_t(v);
        return true;
    }

    // A string at p: its characters into decoded (when given), its literal
    // as written into raw. Control characters inside are taken as they are,
    // as hand-made requests carry them.
    bool ReadString(QString *decoded, QString &raw)
    {
        if (p == end || *p != u'"')
            return false;
        // start keeps the opening quote, so raw spans both quotes with the escapes as written.
        const QChar *start = p;
        ++p;
        QString out;
        for (;;) {
            if (p == end)
                return false;
            const QChar c = *p++;
            if (c == u'"')
                break;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (p == end)
                return false;
            const QChar e = *p++;
            switch (e.unicode()) {
            case u'"':
                out.append(u'"');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            case u'/':
                out.append(u'/');
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                char16_t u = 0;
                if (!ReadHex4(u))
                    return false;
                if (QChar::isLowSurrogate(u))
                    return false;
                if (QChar::isHighSurrogate(u)) {
                    char16_t low = 0;
                    if (end - p < 2 || p[0] != u'\\' || p[1] != u'u')
                        return false;
                    p += 2;
                    if (!ReadHex4(low) || !QChar::isLowSurrogate(low))
                        return false;
                    out.append(QChar(u));
                    out.append(QChar(low));
                } else {
                    out.append(QChar(u));
                }
                break;
            }
            // Unknown escapes such as \x fail the string.
            default:
                return false;
            }
        }
        raw = QString(start, p - start);
        if (decoded)
            *decoded = std::move(out);
        return true;
    }

    bool ReadDigits()
    {
        const QChar *s = p;
        while (p < end && *p >= u'0' && *p <= u'9')
            ++p;
        return p > s;
    }

    // The number follows the JSON grammar: an optional minus, then 0 or digits, an optional
    // fraction and an optional exponent. For "012", only the 0 is read, and the caller then fails
    // on the 1 where it expects a comma or a closing bracket. A bare "-" or "1." fails here.
    bool ReadNumber(QString &compact)
    {
        const QChar *start = p;
        if (p < end && *p == u'-')
            ++p;
        if (p == end)
            return false;
        if (*p == u'0')
            ++p;
        else if (!ReadDigits())
            return false;
        if (p < end && *p == u'.') {
            ++p;
            if (!ReadDigits())
                return false;
        }
        if (p < end && (*p == u'e' || *p == u'E')) {
            ++p;
            if (p < end && (*p == u'+' || *p == u'-'))
                ++p;
            if (!ReadDigits())
                return false;
        }
        compact.append(QStringView(start, p - start));
        return true;
    }

    bool ReadLiteral(const char16_t *word, QString &compact)
    {
        // On a mismatch p is left where the mismatch was, but a false return ends the whole read.
        const QChar *s = p;
        for (const char16_t *w = word; *w; ++w, ++p)
            if (p == end || p->unicode() != *w)
                return false;
        compact.append(QStringView(s, p - s));
        return true;
    }

    // Any value at p, appended to compact; depth is the nesting around it.
    bool ReadValue(int depth, QString &compact)
    {
        if (p == end)
            return false;
        switch (p->unicode()) {
        case u'"': {
            QString raw;
            if (!ReadString(nullptr, raw))
                return false;
            compact.append(raw);
            return true;
        }
        case u'{':
        case u'[': {
            // Opening a container adds a level; one more than kJsonMaxDepth fails the read instead
            // of recursing further.
            if (depth + 1 > kJsonMaxDepth)
                return false;
            const bool isObject = *p == u'{';
            const char16_t close = isObject ? u'}' : u']';
            // The compact text keeps every token and drops the blanks; `[ 1 , {"x" : true} ]`
            // becomes `[1,{"x":true}]`.
            compact.append(*p++);
            SkipBlanks();
            if (p < end && *p == close) {
                compact.append(*p++);
                return true;
            }
            for (;;) {
                if (isObject) {
                    QString raw;
                    if (!ReadString(nullptr, raw))
                        return false;
                    compact.append(raw);
                    SkipBlanks();
                    if (p == end || *p != u':')
                        return false;
                    compact.append(*p++);
                    SkipBlanks();
                }
                if (!ReadValue(depth + 1, compact))
                    return false;
                SkipBlanks();
                if (p == end)
                    return false;
                if (*p == close) {
                    compact.append(*p++);
                    return true;
                }
                if (*p != u',')
                    return false;
                compact.append(*p++);
                SkipBlanks();
            }
        }
        case u't':
            return ReadLiteral(u"true", compact);
        case u'f':
            return ReadLiteral(u"false", compact);
        case u'n':
            return ReadLiteral(u"null", compact);
        // Any other character also lands here, and it fails because no digit follows.
        default:
            return ReadNumber(compact);
        }
    }

    const QChar *p;
    const QChar *end;
    bool FOpened = false;
};

TJsonObjectReader::TJsonObjectReader(QString text)
    : FText(std::move(text)), FReader(std::make_unique<TReader>(FText))
{
}

TJsonObjectReader::~TJsonObjectReader() = default;

TJsonObjectReader::TState TJsonObjectReader::Read(std::vector<TJsonMember> &members, qsizetype maxMembers)
{
    // Once the state is jrDone or jrBad it stays that way, and later calls return it without
    // reading.
    if (FState == jrMore)
        FState = FReader->ReadMembers(members, maxMembers);
    return FState;
}

bool ParseJsonObject(const QString &text, std::vector<TJsonMember> &members)
{
    members.clear();
    TJsonObjectReader reader(text);
    TJsonObjectReader::TState state;
    // The reader is run in batches of 4096 members until it stops returning jrMore.
    while ((state = reader.Read(members, 4096)) == TJsonObjectReader::jrMore) {
    }
    if (state == TJsonObjectReader::jrDone)
        return true;
    // On failure the list is cleared, so callers never see a partial object.
    members.clear();
    return false;
}

// ---- TJsonObjectScanner ----------------------------------------------------------

TJsonObjectScanner::TState TJsonObjectScanner::Feed(const QByteArray &all)
{
    // Each call resumes at FPos over the whole buffer collected so far, which grows but keeps its
    // earlier bytes. The state stays jsNeedMore until the top object's brackets balance, and then
    // FEnd is the index just past its closing brace.
    static const char kBom[] = "\xEF\xBB\xBF";
    while (FState == jsNeedMore && FPos < all.size()) {
        const unsigned char c = static_cast<unsigned char>(all.at(FPos));
        if (!FStarted) {
            // blanks and control characters before the object, or a byte-order mark at the very start
            if (FPos == 0 && c == 0xEF) {
                if (all.size() < 3)
                    return FState; // wait for the rest of a possible mark
                if (all.startsWith(kBom)) {
                    FPos = 3;
                    continue;
                }
            }
            // Every byte up to 0x20 before the object is skipped, including NUL and other control
            // bytes.
            if (c <= 0x20) {
                ++FPos;
                continue;
            }
            if (c != '{') {
                FState = jsNotObject;
                return FState;
            }
            FStarted = true;
            FDepth = 1;
            ++FPos;
            continue;
        }
        ++FPos;
        // Brackets inside strings do not count. The escape flag skips the byte after a backslash,
        // so \" does not end the string. Multi-byte UTF-8 bytes are all 0x80 or above, so they
        // never look like quotes or brackets.
        if (FInString) {
            if (FEscape)
                FEscape = false;
            else if (c == '\\')
                FEscape = true;
            else if (c == '"')
                FInString = false;
            continue;
        }
        if (c == '"') {
            FInString = true;
        } else if (c == '{' || c == '[') {
            ++FDepth;
        } else if (c == '}' || c == ']') {
            // Closing braces and brackets count alike, without matching their kind. In `{"a":[1]}`
            // the depth goes 1, 2, 1 and then 0 at the last brace, so FEnd is 9; bytes after that
            // are never looked at.
            if (--FDepth == 0) {
                FState = jsComplete;
                FEnd = FPos;
            }
        }
    }
    return FState;
}

// ---- writing -----------------------------------------------------------------------

QString JsonQuote(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        switch (c.unicode()) {
        case u'"':
            out.append(QLatin1String("\\\""));
            continue;
        case u'\\':
            out.append(QLatin1String("\\\\"));
            continue;
        case u'\b':
            out.append(QLatin1String("\\b"));
            continue;
        case u'\f':
            out.append(QLatin1String("\\f"));
            continue;
        case u'\n':
            out.append(QLatin1String("\\n"));
            continue;
        case u'\r':
            out.append(QLatin1String("\\r"));
            continue;
        case u'\t':
            out.append(QLatin1String("\\t"));
            continue;
        default:
            break;
        }
        // A surrogate is copied as it is only when it forms a pair with its neighbour on the
        // correct side.
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        const bool pairedLow = c.isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate();
        if (c.unicode() < 0x20 || (c.isSurrogate() && !pairedHigh && !pairedLow))
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            out.append(c);
    }
    out.append(u'"');
    return out;
}
