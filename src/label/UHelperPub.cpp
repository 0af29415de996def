/*
 * Shared helpers for label documents. They convert flags, variants, integers, lengths, floats and
 * date-times to and from text in the user's decimal separator. There is serial-number arithmetic
 * over any alphabet, a reversible text codec, and text-file reading that detects the byte order
 * mark. The pugixml helpers find children by case-insensitive name and write values. The
 * vecGet/SetSon* helpers pass lengths through StrToLength and LengthToStr, so lengths live in the
 * XML as decimal text. Setting up this file's statics also installs the allocation functions that
 * pugixml uses.
 */
#include "label/UHelperPub.h"

#include "platform/Platform.h"
#include "platform/PlatformMemory.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

// ---- flags and conversions ---------------------------------------------------

int BoolToInt(bool b) { return b ? 1 : 0; }
// Any nonzero value is true.
bool IntToBool(int64_t v) { return v != 0; }
QString BoolToFlagStr(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
// Only exactly "1" is true; "true", " 1" and "01" are false.
bool FlagStrToBool(const QString &s) { return s == QLatin1String("1"); }

int64_t VarToIntDef(const QVariant &v, int64_t def)
{
    // Other values are read as text through StrToInt64, so both 12 and "12" give 12, while "1.5"
    // or " 12" gives def.
    if (!v.isValid() || v.isNull())
        return def;
    bool ok = false;
    const int64_t r = StrToInt64(v.toString(), &ok);
    return ok ? r : def;
}

int64_t VarToInt(const QVariant &v) { return VarToIntDef(v, 0); }

QString VarToStrEmpty(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

QString JoinIntList(const QList<int> &list, const QString &separator)
{
    QStringList parts;
    for (int v : list)
        parts << QString::number(v);
    return parts.join(separator);
}

QString JoinCurrList(const QList<Length> &list, const QString &separator)
{
    QStringList parts;
    for (Length v : list) {
        // "0.##": hundredths of a millimetre, halves to even
        const int64_t hundredths = RoundHalfEven(double(v) / 100.0);
        const bool neg = hundredths < 0;
        // The magnitude is computed in unsigned arithmetic as -(h+1)+1, so the most negative value
        // does not overflow.
        const uint64_t a = neg ? uint64_t(-(hundredths + 1)) + 1 : uint64_t(hundredths);
        QString s = QString::number(a / 100);
        uint64_t frac = a % 100;
        if (frac) {
            QString f = QStringLiteral("%1").arg(frac, 2, 10, QChar('0'));
            while (f.endsWith('0'))
                f.chop(1);
            s += plat::DecimalSeparator() + f;
        }
        // The minus sign is written only for a nonzero magnitude, so a value that rounds to zero
        // prints "0", not "-0".
        parts << (neg && a ? QStringLiteral("-") + s : s);
    }
    return parts.join(separator);
}

QDateTime ParseStdDateTime(const QString &s)
{
    // This accepts year-month-day, optionally followed by hours and minutes with or without
    // seconds, and allows blanks at both ends. Missing seconds read as 0.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const auto m = re.match(s);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime t = m.captured(4).isEmpty()
                            ? QTime(0, 0)
                            : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // Numbers that match the pattern but make no valid calendar date or clock time, such as
        // month 13, fall through to the throw.
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
}

bool StrInArray(const QString &s, const QStringList &array) { return array.contains(s, Qt::CaseSensitive); }

QString SortCsvText(const QString &s)
{
    // Empty fields are kept and sorted with the others. The stable sort keeps fields that compare
    // equal in their original order.
    QStringList parts = s.split(',', Qt::KeepEmptyParts);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const QString &a, const QString &b) { return plat::LocaleCompareText(a, b) < 0; });
    return parts.join(',');
}

// Blanks are removed and letters upper-cased before hex digits are read. Negative results and
// unparsable decimal text both give 0.
int64_t HexOrDecToInt(const QString &s)
{
    QString work = s;
    work.remove(' ');
    work = work.toUpper();
    int64_t v = 0;
    if (s.startsWith(QLatin1String("0X"))) {
        static const QString digits = QStringLiteral("0123456789ABCDEF");
        for (int i = 2; i < work.size(); ++i) {
            const int d = int(digits.indexOf(work.at(i))); // -1 for a non-digit
            // This check keeps v * 16 + 15 within int64_t; a longer hex number saturates at the
            // maximum instead of wrapping.
            if (v > (std::numeric_limits<int64_t>::max() - 15) / 16)
                return std::numeric_limits<int64_t>::max();
            v = v * 16 + d;
        }
    } else {
        bool ok = false;
        v = StrToInt64(s, &ok);
        if (!ok)
            v = 0;
    }
    return v < 0 ? 0 : v;
}

QString DistinctSortedChars(const QString &s)
{
    QList<QChar> chars(s.begin(), s.end());
    // Sorting by UTF-16 code unit puts equal characters side by side, so std::unique drops every
    // duplicate. Example: "banana" gives "abn".
    std::sort(chars.begin(), chars.end(), [](QChar a, QChar b) { return a.unicode() < b.unicode(); });
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return QString(chars.constData(), chars.size());
}

QString IntToBase36x3(int64_t n)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 46655 is the largest value that three base-36 digits can hold. Example: 1297 gives the
    // digits 1, 0 and 1, so "101".
    n = std::clamp<int64_t>(n, 0, 46655);
    const char out[3] = {digits[n / 1296], digits[(n % 1296) / 36], digits[n % 36]};
    return QString::fromLatin1(out, 3);
}

TFileEncoding DetectFileEncoding(const QString &fileName)
{
    QFile f(fileName);
    // A file that cannot be opened is reported as UTF-8; ReadTextFileText then throws on its own
    // open.
    if (!f.open(QIODevice::ReadOnly))
        return TFileEncoding::UTF8;
    // The buffer is zeroed, so a file shorter than four bytes cannot match a byte order mark by
    // chance. With no mark found, UTF-8 is assumed.
    unsigned char b[4] = {0, 0, 0, 0};
    f.read(reinterpret_cast<char *>(b), 4);
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return TFileEncoding::UTF8;
    if (b[0] == 0xFF && b[1] == 0xFE)
        return TFileEncoding::UTF16LE;
    if (b[0] == 0xFE && b[1] == 0xFF)
        return TFileEncoding::UTF16BE;
    return TFileEncoding::UTF8;
}

QString ReadTextFileText(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray data = f.readAll();
    QStringConverter::Encoding enc = QStringConverter::Utf8;
    switch (DetectFileEncoding(fileName)) {
    case TFileEncoding::UTF16LE: enc = QStringConverter::Utf16LE; break;
    case TFileEncoding::UTF16BE: enc = QStringConverter::Utf16BE; break;
    default: break;
    }
    // The decoder drops a leading byte order mark, and any mark still left at the start is removed
    // below.
    QStringDecoder dec(enc, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = dec.decode(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList ReadTextFileLines(const QString &fileName)
{
    const QString text = ReadTextFileText(fileName);
    // lines end at CR LF, CR or LF; a break at the very end gives no empty line
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n" gives "a", "b", "c"; "a\n\nb" keeps the empty middle line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines << text.mid(start, i - start);
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// ---- numbers as text -----------------------------------------------------------

QString LengthToStr(Length v)
{
    const bool neg = v < 0;
    // The unsigned magnitude avoids overflow on the most negative value. The fraction is padded to
    // four digits and its trailing zeros are dropped, so a fraction of 500 becomes "0500", then
    // "05".
    const uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    QString s = QString::number(a / uint64_t(kLengthPerMm));
    const uint64_t frac = a % uint64_t(kLengthPerMm);
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar('0'));
        while (f.endsWith('0'))
            f.chop(1);
        s += plat::DecimalSeparator() + f;
    }
    return neg ? QStringLiteral("-") + s : s;
}

namespace {
// A decimal number in the user's separator: blanks around, sign, digits, one
// separator, digits, an optional exponent. Returns false for anything else.
bool ParseDecimal(const QString &s, long double &out)
{
    // The text is rebuilt as ASCII with '.' and read by a stream in the classic locale, so the
    // result does not depend on the C++ global locale. A sign is allowed only first or right after
    // the exponent letter. Example: with ',' as separator, " -1,5e3 " becomes "-1.5e3", which is
    // 1500, while "1.5" is rejected.
    const QString t = s.trimmed();
    const QChar sep = plat::DecimalSeparator();
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    bool mantDigits = false, seenSep = false, seenExp = false, expDigits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= '0' && c <= '9') {
            ascii += char(c.unicode());
            (seenExp ? expDigits : mantDigits) = true;
        } else if ((c == '+' || c == '-') &&
                   (i == 0 || (seenExp && (t.at(i - 1) == 'e' || t.at(i - 1) == 'E')))) {
            ascii += char(c.unicode());
        } else if (c == sep && !seenSep && !seenExp) {
            seenSep = true;
            ascii += '.';
        } else if ((c == 'e' || c == 'E') && mantDigits && !seenExp) {
            seenExp = true;
            ascii += 'e';
        } else {
            return false;
        }
    }
    // At least one mantissa digit is required, and at least one exponent digit when an exponent
    // letter is present, so "e5" and "1e" both fail.
    if (!mantDigits || (seenExp && !expDigits))
        return false;
    std::istringstream in(ascii);
    in.imbue(std::locale::classic());
    long double v = 0;
    in >> v;
    // Values that do not fit in a double are rejected as well.
    if (in.fail() || !std::isfinite(double(v)))
        return false;
    out = v;
    return true;
}
} // namespace

Length StrToLength(const QString &s, bool *ok)
{
    long double v = 0;
    if (ok)
        *ok = false;
    if (!ParseDecimal(s, v))
        return 0;
    // The range check comes before rounding, so the value given to RoundHalfEven fits in 64 bits.
    // Out-of-range text gives 0 with ok false. In-range text is then clamped to plus or minus
    // kMaxLength with ok still true.
    const long double scaled = v * kLengthPerMm;
    // the range of a currency value
    if (scaled > 9.2233720368547758e18L || scaled < -9.2233720368547758e18L)
        return 0;
    if (ok)
        *ok = true;
    return std::clamp<Length>(RoundHalfEven(double(scaled)), -kMaxLength, kMaxLength);
}

int64_t StrToInt64(const QString &s, bool *ok)
{
    // Decimal digits with an optional sign, or "$" / "0x" hexadecimal as the
    // platform's integer reader takes them; no blanks.
    bool good = false;
    int64_t v = 0;
    // Blanks at either end make the text invalid. "$FF" and "0xff" are both read in base 16.
    if (!s.isEmpty() && !s.at(0).isSpace() && !s.back().isSpace()) {
        if (s.startsWith('$'))
            v = s.mid(1).toLongLong(&good, 16);
        else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            v = s.mid(2).toLongLong(&good, 16);
        else
            v = s.toLongLong(&good, 10);
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

int StrToIntDef(const QString &s, int def)
{
    bool ok = false;
    const int64_t v = StrToInt64(s, &ok);
    // A value outside the int range gives def instead of being truncated.
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return def;
    return int(v);
}

QString FloatToStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // This uses 15 significant digits. The exponent is rewritten without a plus sign or leading
    // zeros, so "1e+20" becomes "1E20".
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        // "1e-05" -> "1E-5"
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        QString sign;
        if (exp.startsWith('-') || exp.startsWith('+')) {
            if (exp.startsWith('-'))
                sign = QStringLiteral("-");
            exp.remove(0, 1);
        }
        while (exp.size() > 1 && exp.startsWith('0'))
            exp.remove(0, 1);
        s = mant + QStringLiteral("E") + sign + exp;
    }
    s.replace('.', plat::DecimalSeparator());
    return s;
}

qsizetype CodePointCount(QStringView s)
{
    // A high surrogate followed by a low surrogate counts as one code point; unpaired surrogates
    // count singly. Example: "a" followed by an emoji has size 3 and count 2.
    qsizetype n = s.size();
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate())
            --n;
    return n;
}

QString FloatToStrExact(double v)
{
    // The 15-digit form is kept when it reads back as the same double. Otherwise 17 significant
    // digits are used, which is enough to give back any double exactly.
    const QString s = FloatToStr(v);
    bool ok = false;
    if (!std::isfinite(v) || StrToFloatDef(s, 0, &ok) == v)
        return s;
    QString t = QString::number(v, 'g', 17);
    const qsizetype e = t.indexOf('e');
    if (e >= 0) {
        // "1.2345678901234567e+300" -> "1.2345678901234567E300"
        QString exp = t.mid(e + 1);
        const bool neg = exp.startsWith('-');
        if (exp.startsWith('-') || exp.startsWith('+'))
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith('0'))
            exp.remove(0, 1);
        t = t.left(e) + QStringLiteral("E") + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    t.replace('.', plat::DecimalSeparator());
    return t;
}

double StrToFloatDef(const QString &s, double def, bool *ok)
{
    long double v = 0;
    const bool good = ParseDecimal(s, v);
    if (ok)
        *ok = good;
    return good ? double(v) : def;
}

static const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

double DateTimeToDays(const QDateTime &dt)
{
    // Rebuilding from the date and time parts counts the wall-clock reading and ignores the time
    // zone. Example: day 1 at noon gives 1.5.
    const QDateTime local(dt.date(), dt.time());
    const qint64 days = kDayZero.date().daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    // before day zero the fraction still counts forward in time
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DaysToDateTime(double days)
{
    if (!std::isfinite(days))
        return kDayZero;
    const double whole = std::trunc(days);
    // The fraction is taken as an absolute value, the inverse of DateTimeToDays. Example: -1.25
    // gives day -1 plus six hours.
    const double frac = std::fabs(days - whole);
    const QDate d = kDayZero.date().addDays(qint64(whole));
    // This rounds to milliseconds; a fraction that rounds to a full day carries into the next day
    // through addMSecs.
    const int ms = int(std::llround(frac * 86400000.0));
    return QDateTime(d, QTime(0, 0)).addMSecs(ms);
}

QString DateTimeToFloatStr(const QDateTime &dt)
{
    // This writes fixed notation with 16 fractional digits, then the user's separator.
    QString s = QString::asprintf("%.16f", DateTimeToDays(dt));
    s.replace('.', plat::DecimalSeparator());
    return s;
}

// ---- serial arithmetic -------------------------------------------------------

const QString kSNErrIllegalChar = QStringLiteral("GetSNValue, 非法字符");

uint64_t GetSNValue(const QString &text, const QString &alphabet)
{
    // Each character's position in the alphabet is a digit in base alphabet-size, most significant
    // first. Example: with "0123456789", "042" gives 42, and empty text gives 0.
    const uint64_t base = uint64_t(alphabet.size());
    uint64_t v = 0;
    bool saturated = false;
    for (QChar c : text) {
        const qsizetype d = alphabet.indexOf(c);
        if (d < 0)
            throw Exception(kSNErrIllegalChar);
        // Once saturated, the remaining characters are still checked, so an illegal character
        // throws even after an overflow.
        if (saturated)
            continue;
        // This tests whether v * base + d would pass UINT64_MAX; if so the value saturates at
        // UINT64_MAX.
        if (v > (UINT64_MAX - uint64_t(d)) / (base ? base : 1) || (base == 0 && v != 0)) {
            saturated = true;
            v = UINT64_MAX;
            continue;
        }
        v = v * base + uint64_t(d);
    }
    return v;
}

QString SNValueToStr(const QString &alphabet, uint64_t value)
{
    const uint64_t base = uint64_t(alphabet.size());
    // Zero becomes empty text, not the alphabet's first character.
    if (value == 0)
        return QString();
    if (base < 2)
        throw Exception(kSNErrIllegalChar);
    QString out;
    while (value != 0) {
        // Digits come out least significant first and are prepended. Example: alphabet "01" and
        // value 5 give "101".
        out.prepend(alphabet.at(qsizetype(value % base)));
        value /= base;
    }
    return out;
}

QString NextSNValue(const QString &text, int32_t step, const QString &alphabet)
{
    const uint64_t v = GetSNValue(text, alphabet);
    uint64_t next;
    if (step < 0) {
        // Negating in 64 bits keeps the lowest int32_t step from overflowing. Results stop at 0
        // going down and at UINT64_MAX going up.
        const uint64_t down = uint64_t(-int64_t(step));
        next = v >= down ? v - down : 0;
    } else {
        const uint64_t up = uint64_t(step);
        next = v > UINT64_MAX - up ? UINT64_MAX : v + up;
    }
    // Leading zero digits are not kept. Example: in decimal, "09" plus 2 gives "11", and "005"
    // plus 1 gives "6".
    return SNValueToStr(alphabet, next);
}

int CompareSNValue(const QString &a, const QString &b, const QString &alphabet)
{
    const uint64_t va = GetSNValue(a, alphabet);
    const uint64_t vb = GetSNValue(b, alphabet);
    // This compares by value, so "007" and "7" are equal.
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

uint64_t MaxSNValue(const QString &alphabet, int digits)
{
    const uint64_t base = uint64_t(alphabet.size());
    if (base == 0 || digits <= 0)
        return 0;
    if (base == 1)
        return 0;
    // The result is base to the power digits, minus 1. Example: base 10 and 3 digits give 999; the
    // result saturates at UINT64_MAX.
    uint64_t p = 1;
    for (int i = 0; i < digits; ++i) {
        if (p > UINT64_MAX / base)
            return UINT64_MAX;
        p *= base;
    }
    return p - 1;
}

// A step of 0 means an unlimited count. Going up, the count covers the values from current to the
// maximum, both included, divided by the step. Example: decimal, 3 digits, current 990, step 1
// gives 10 values, or 9 with skip4, since skip4 removes one value in every base. Going down, the
// count is how many steps reach 0: current 10 with step -3 gives 3.
uint64_t SNLeftCount(const QString &current, const QString &alphabet, int digits, int32_t step, bool skip4)
{
    const uint64_t v = GetSNValue(current, alphabet);
    if (step == 0)
        return UINT64_MAX;
    if (step > 0) {
        const uint64_t u = MaxSNValue(alphabet, digits);
        if (v > u)
            return 0;
        uint64_t count = u - v;
        count = count == UINT64_MAX ? UINT64_MAX : count + 1;
        const uint64_t base = uint64_t(alphabet.size());
        if (skip4 && base > 0)
            count -= count / base;
        return count / uint64_t(step);
    }
    return v / uint64_t(-int64_t(step));
}

int ComparePadded(const QString &a, const QString &b, QChar pad)
{
    const qsizetype n = std::max(a.size(), b.size());
    // Both texts are padded on the left to the same length first. Example: with pad '0', "9" and
    // "10" compare as "09" and "10".
    return plat::LocaleCompare(a.rightJustified(n, pad), b.rightJustified(n, pad));
}

// ---- platform routines ---------------------------------------------------------

void ShellOpen(const QString &fileOrLink) { plat::OpenWithDesktop(fileOrLink); }

void ShowMsg(const QString &text, const QString &caption) { plat::MessageBox(text, caption, plat::mbOK); }

void ShowMsgLang(const QString &text, const QString &caption, int /*langId: buttons follow the interface language*/)
{
    plat::MessageBox(text, caption, plat::mbOK);
}

void PlayWaveResource(const QString &) { plat::Beep(); }

void SetAutoRun(const QString &valueName, const QString &valueText, bool enable)
{
    plat::SetAutoStartEntry(valueName, valueText, enable);
}

// ---- text codec ----------------------------------------------------------------

namespace {
// 52 letters, 10 digits and 10 punctuation characters in an order of our own.
const QString kCodecAlphabet =
    QStringLiteral("QwErTyUiOpAsDfGhJkLzXcVbNmqWeRtYuIoPaSdFgHjKlZxCvBnM3705912468-_.!+@#$%~");
constexpr int kCodecKey = 7;
const QString kCodecMarker = QStringLiteral("38");
const QString kCodecTail = QStringLiteral("05");
constexpr int kCodecSize = 72;
} // namespace

// The character at 1-based position p moves p * key places forward in the 72-character alphabet.
// Example: with key 7, the character at index 10 in position 1 becomes the one at index 17. The
// marker goes after the first two characters, and the key and tail are appended. A character
// outside the alphabet gives an error string instead.
QString TextCodecEncode(const QString &text, int key)
{
    Q_ASSERT(kCodecAlphabet.size() == kCodecSize);
    QString body;
    body.reserve(text.size());
    for (qsizetype p = 1; p <= text.size(); ++p) {
        const qsizetype i = kCodecAlphabet.indexOf(text.at(p - 1));
        if (i < 0)
            return QStringLiteral("xxxxxxx:Err4");
        body += kCodecAlphabet.at(qsizetype((i + p * key) % kCodecSize));
    }
    body.insert(std::min<qsizetype>(2, body.size()), kCodecMarker);
    return body + QString::number(key) + kCodecTail;
}

QString TextCodecEncodeDef(const QString &text) { return TextCodecEncode(text, kCodecKey); }

QString TextCodecDecode(const QString &text)
{
    if (text.size() <= 7)
        return QStringLiteral("xxxxxxx:Err1");
    if (!text.endsWith(kCodecTail))
        return QStringLiteral("xxxxxxx:Err2");
    // The key is read as the single character third from the end, so only keys 1 to 9 are
    // accepted.
    const QChar k = text.at(text.size() - 3);
    if (k < '1' || k > '9')
        return QStringLiteral("xxxxxxx:Err3");
    const int key = k.digitValue();
    QString body = text.left(text.size() - 3);
    // This removes the two marker characters at position 2.
    body.remove(2, 2);
    QString out;
    out.reserve(body.size());
    for (qsizetype p = 1; p <= body.size(); ++p) {
        const qsizetype i = kCodecAlphabet.indexOf(body.at(p - 1));
        if (i < 0)
            return QStringLiteral("xxxxxxx:Err4");
        // C++ % can give a negative result, so it is wrapped back into the alphabet's range.
        int64_t j = int64_t(i) - int64_t(p) * key;
        j %= kCodecSize;
        if (j < 0)
            j += kCodecSize;
        out += kCodecAlphabet.at(qsizetype(j));
    }
    return out;
}

// ---- XML ---------------------------------------------------------------------

namespace {
// The documents take their large blocks (a file's bytes as parsed, a long
// value) in huge pages where the kernel offers them.
void *XmlAllocate(size_t size)
{
    void *p = std::malloc(size);
    plat::AdviseLargeBuffer(p, size);
    return p;
}
// The lambda runs while this file's statics are set up and installs the allocator for pugixml
// allocations made after that; frees go to std::free to match the malloc.
const bool gXmlAllocator = [] {
    pugi::set_memory_management_functions(XmlAllocate, std::free);
    return true;
}();
} // namespace

bool ParseXml(pugi::xml_document &doc, const QByteArray &data)
{
    // Without parse_eol, CR characters are kept as they appear in the data. Text that is only
    // blanks and is an element's single child is kept. Declaration nodes are read into the tree.
    const unsigned flags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single | pugi::parse_declaration;
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()), flags, pugi::encoding_auto);
    return bool(r);
}

pugi::xml_node NewXmlDocument(pugi::xml_document &doc, const char *rootName, bool declaration)
{
    // reset discards any earlier content; the new root element is returned.
    doc.reset();
    if (declaration) {
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
    }
    return doc.append_child(rootName);
}

namespace {
// Collects what the document writes. The writer's own line breaks are LF
// only, so every CR comes from a value; a CR not followed by LF would be lost
// to a reader's line-end handling, so it is written as a character
// reference. Done on the bytes as they come, a run at a time.
struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    bool crPending = false; // a CR ended the last piece

    // The CR before `next`, or at the end (`next` null).
    void PutCr(const char *next) { out.append(next && *next == '\n' ? QByteArrayView("\r") : QByteArrayView("&#13;")); }

    void write(const void *data, size_t size) override
    {
        // room for the piece (escapes rarely add any), twice the room each
        // time; the room of a long document in huge pages where the kernel
        // offers them
        const qsizetype need = out.size() + qsizetype(size) + 16;
        if (need > out.capacity()) {
            QByteArray room;
            // The reserve is at least the need, which includes 16 spare bytes, or double the
            // current capacity, whichever is larger.
            room.reserve(std::max(need, 2 * out.capacity()));
            plat::AdviseLargeBuffer(room.data(), size_t(room.capacity())); // before the copy writes it
            room.append(out);
            out = std::move(room);
        }
        const char *p = static_cast<const char *>(data);
        const char *const end = p + size;
        // A CR held back from the last piece is decided by the first byte of this one.
        if (crPending && p < end) {
            PutCr(p);
            crPending = false;
        }
        while (p < end) {
            // Example: "a\rb" is written as "a&#13;b", "a\r\nb" passes unchanged, and a CR ending
            // the piece is held back.
            const auto *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
            if (!cr) {
                out.append(p, qsizetype(end - p));
                return;
            }
            out.append(p, qsizetype(cr - p));
            p = cr + 1;
            if (p == end) {
                crPending = true;
                return;
            }
            PutCr(p);
        }
    }

    QByteArray Finish()
    {
        // A CR at the very end of the document is always written as a character reference.
        if (crPending)
            PutCr(nullptr);
        crPending = false;
        return std::move(out);
    }
};

} // namespace

QByteArray XmlToBytes(const pugi::xml_document &doc)
{
    ByteWriter w;
    doc.save(w, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.Finish();
}

bool XmlNameIs(const pugi::xml_node &node, const char *name)
{
    const char *n = node.name();
    bool ascii = true;
    // Names that are pure ASCII compare with strcasecmp; any other byte makes both names compare
    // as UTF-8 text without case.
    for (const char *p = n; *p && ascii; ++p)
        ascii = (unsigned char)*p < 0x80;
    for (const char *p = name; *p && ascii; ++p)
        ascii = (unsigned char)*p < 0x80;
    if (ascii)
        return strcasecmp(n, name) == 0;
    return QString::fromUtf8(n).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
}

pugi::xml_node vecFindNode(const pugi::xml_node &node, const char *name)
{
    if (!node)
        return {};
    // A name starting with '/' is matched case-insensitively against each child's full path; any
    // other name is matched by XmlNameIs. Only direct element children are searched, and the first
    // match wins.
    const bool byPath = name[0] == '/';
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (byPath ? QString::fromUtf8(c.path().c_str()).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0
                   : XmlNameIs(c, name))
            return c;
    }
    return {};
}

pugi::xml_node vecFindNodeDeep(const pugi::xml_node &node, const char *name)
{
    // Depth-first in document order without recursion: a file from outside
    // may nest elements as deep as it likes.
    pugi::xml_node c = node.first_child();
    while (c) {
        if (c.type() == pugi::node_element) {
            if (XmlNameIs(c, name))
                return c;
            if (c.first_child()) {
                c = c.first_child();
                continue;
            }
        }
        // the next node in document order that still lies below node
        while (!c.next_sibling()) {
            // The walk climbs until an ancestor has a next sibling; reaching node, or running out
            // of parents, ends the search.
            c = c.parent();
            if (!c || c == node)
                return {};
        }
        c = c.next_sibling();
    }
    return {};
}

QString XmlValue(const pugi::xml_node &node) { return QString::fromUtf8(node.text().get()); }

void SetXmlValue(pugi::xml_node node, const QString &value) { SetXmlValue(node, QStringView(value)); }

void SetXmlValue(pugi::xml_node node, QStringView value)
{
    // An empty value is an element without text, as a parser reads it back.
    if (value.isEmpty()) {
        // This removes every text and CDATA child and leaves child elements in place.
        while (pugi::xml_node t = node.find_child([](pugi::xml_node n) {
                   return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
               }))
            node.remove_child(t);
        return;
    }
    // (a NUL, which XML cannot hold, ends the value as before)
    const QByteArray utf8 = value.toUtf8();
    const auto *nul = static_cast<const char *>(std::memchr(utf8.constData(), 0, size_t(utf8.size())));
    node.text().set(utf8.constData(), nul ? size_t(nul - utf8.constData()) : size_t(utf8.size()));
}

QString vecGetSonValue(const pugi::xml_node &node, const char *name, const QString &def)
{
    const pugi::xml_node c = vecFindNode(node, name);
    return c ? XmlValue(c) : def;
}

void vecSetSonValue(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_node c = vecFindNode(node, name);
    // The first matching child is overwritten; a child is appended only when none matches.
    if (!c)
        c = node.append_child(name);
    SetXmlValue(c, value);
}

void vecGetSonStrList(const pugi::xml_node &node, const char *name, QStringList *list)
{
    if (!list)
        return;
    // Each matching direct child is appended in document order; the list is not cleared first.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && XmlNameIs(c, name))
            list->append(XmlValue(c));
}

void vecSetSonStrList(pugi::xml_node node, const char *name, const QStringList *list, int cnt)
{
    if (!list)
        return;
    int written = 0;
    for (const QString &s : *list) {
        // A cnt of 0 or less writes the whole list.
        if (cnt > 0 && written >= cnt)
            break;
        SetXmlValue(node.append_child(name), s);
        ++written;
    }
}

void vecGetSonCurrList(const pugi::xml_node &node, const char *name, QList<Length> *list)
{
    if (!list)
        return;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && XmlNameIs(c, name))
            list->append(StrToLength(XmlValue(c)));
}

void vecSetSonCurrList(pugi::xml_node node, const char *name, const QList<Length> *list)
{
    if (!list)
        return;
    for (Length v : *list)
        SetXmlValue(node.append_child(name), LengthToStr(v));
}

void vecSetSonStrArray(pugi::xml_node node, const char *name, const QStringList &array)
{
    vecSetSonStrList(node, name, &array, 0);
}

Length vecGetSonLength(const pugi::xml_node &node, const char *name, const QString &def)
{
    // A missing child gives def, which is parsed the same way as stored text.
    return StrToLength(vecGetSonValue(node, name, def));
}

void vecSetSonLength(pugi::xml_node node, const char *name, Length value)
{
    vecSetSonValue(node, name, LengthToStr(value));
}

int vecGetSonInt(const pugi::xml_node &node, const char *name, int missingDef, int badDef)
{
    const pugi::xml_node c = vecFindNode(node, name);
    if (!c)
        return missingDef;
    // A missing child and unreadable text give different defaults.
    return StrToIntDef(XmlValue(c), badDef);
}

void vecSetSonInt(pugi::xml_node node, const char *name, int64_t value)
{
    vecSetSonValue(node, name, QString::number(value));
}

bool vecGetSonBool(const pugi::xml_node &node, const char *name, const char *def)
{
    return FlagStrToBool(vecGetSonValue(node, name, QString::fromLatin1(def)));
}

void vecSetSonBool(pugi::xml_node node, const char *name, bool value)
{
    vecSetSonValue(node, name, BoolToFlagStr(value));
}
