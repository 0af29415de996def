#include "label/document/ULabelPrint.h"

#include "label/UHelperPub.h"
#include "platform/PlatformLocale.h"

#include <QLocale>
#include <QStringView>

// Date codes of "[#@" code "@#]": the fixed codes below, and any other code
// read as a date-time pattern of our own formatter.

namespace {

const QString kDigits36 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kDigits34 = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

QString Padded(int64_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QChar(u'0')); }

QString CharAt(const QString &digits, int i)
{
    return i >= 0 && i < digits.size() ? QString(digits.at(i)) : QString();
}

struct TDateCode {
    const char16_t *code;
    QString (*value)(const QDateTime &now);
};

const TDateCode kDateCodes[] = {
    {u"week", [](const QDateTime &t) { return Padded(t.date().weekNumber(), 2); }},
    {u"y", [](const QDateTime &t) { return Padded(t.date().year() % 10, 1); }},
    {u"ma", [](const QDateTime &t) { return CharAt(kDigits36, t.date().month()); }},
    {u"m_AL", [](const QDateTime &t) { return CharAt(kLetters, t.date().month() - 1); }},
    {u"da", [](const QDateTime &t) { return CharAt(kDigits36, t.date().day()); }},
    {u"da_34", [](const QDateTime &t) { return CharAt(kDigits34, t.date().day()); }},
    {u"dayofweek", [](const QDateTime &t) { return QString::number(t.date().dayOfWeek()); }},
    {u"dayofyear", [](const QDateTime &t) { return Padded(t.date().dayOfYear(), 3); }},
    // whole days since 2017-01-01 00:00: the days between the dates, as the
    // time of day only adds a fraction
    {u"date_cnt_20170101_36",
     [](const QDateTime &t) { return IntToBase36x3(QDate(2017, 1, 1).daysTo(t.date())); }},
    {u"hex_year", [](const QDateTime &t) { return QString::number(t.date().year(), 16).toUpper(); }},
    {u"hex_day", [](const QDateTime &t) { return QStringLiteral("%1").arg(t.date().day(), 2, 16, QChar(u'0')).toUpper(); }},
};

// The first separator character of a locale's short format, or def.
QChar FormatSeparator(const QString &format, QChar def)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return def;
}

// A date-time pattern. Letters form tokens by runs of one letter (either
// case): y/yy two-digit year, yyy and longer four-digit year; m, mm month
// (minutes right after an hour token), mmm short and mmmm long month name;
// d, dd day, ddd short and dddd long day name; h, hh hour of 24; n, nn
// minutes; s, ss seconds; z, zz milliseconds, zzz three digits. "/" and ":"
// are the locale's date and time separators; text in single or double quotes
// stands as written, and so does every other character.
QString FormatDatePattern(const QString &pattern, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QString out;
    QChar lastToken; // the last letter met, upper-cased
    QChar dateSep, timeSep;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(pattern).mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'/' || c == u':') {
            if (dateSep.isNull()) {
                const QLocale locale = plat::UserLocale();
                dateSep = FormatSeparator(locale.dateFormat(QLocale::ShortFormat), u'/');
                timeSep = FormatSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
            }
            out += c == u'/' ? dateSep : timeSep;
            ++i;
            continue;
        }
        const bool asciiLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!asciiLetter) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        QChar token = c.toUpper();
        if (token == u'M' && lastToken == u'H')
            token = u'N';
        switch (token.unicode()) {
        case u'Y': out += run <= 2 ? Padded(d.year() % 100, 2) : Padded(d.year(), 4); break;
        case u'M':
            if (run <= 2)
                out += Padded(d.month(), int(run));
            else
                out += plat::UserLocale().monthName(d.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'D':
            if (run <= 2)
                out += Padded(d.day(), int(run));
            else
                out += plat::UserLocale().dayName(d.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'H': out += Padded(t.hour(), run == 1 ? 1 : 2); break;
        case u'N': out += Padded(t.minute(), run == 1 ? 1 : 2); break;
        case u'S': out += Padded(t.second(), run == 1 ? 1 : 2); break;
        case u'Z': out += Padded(t.msec(), run < 3 ? 1 : 3); break;
        default: out += QStringView(pattern).mid(i, run); break;
        }
        lastToken = token;
        i += run;
    }
    return out;
}

} // namespace

QString TLabelPrint::DateCodeValue(const QString &code, const QDateTime &now)
{
    for (const TDateCode &c : kDateCodes)
        if (code == QStringView(c.code))
            return c.value(now);
    return FormatDatePattern(code, now);
}
