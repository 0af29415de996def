#include "label/ULabelPrint.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <QStringView>
#include <algorithm>
#include <limits>

// Placeholder resolution: "[#" + mark + inner text + closing mark + "#]".
//
// The placeholders of a kind are found by a scanner of our own rather than a
// regular expression: it finds what the lazy pattern "\[#M.+?C#\]" (no line
// break inside) finds, compiles nothing, and keeps working on texts that are
// not well-formed UTF-16 (a lone surrogate from a data row or a control
// character), where the regular-expression engine refuses the whole subject.

namespace {

QChar CloseMark(QChar mark)
{
    switch (mark.unicode()) {
    case u'{': return u'}';
    case u'(': return u')';
    case u'<': return u'>';
    default: return mark;
    }
}

QString Opening(QChar mark) { return QStringLiteral("[#") + mark; }
QString Closing(QChar mark) { return CloseMark(mark) + QStringLiteral("#]"); }

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Finds placeholders of one kind from left to right. Both searches only move
// forward, so a whole text costs one pass whatever it holds.
class TPlaceholderScanner {
public:
    TPlaceholderScanner(const QString &text, QChar mark)
        : FText(text), FOpen{u'[', u'#', mark}, FClose{CloseMark(mark), u'#', u']'}
    {
    }

    // The next placeholder at or after FPos: its start and the length of its
    // inner text (at least one character, no line break).
    bool Next(qsizetype &start, qsizetype &innerLen)
    {
        const QStringView open(FOpen, 3), close(FClose, 3);
        for (;;) {
            const qsizetype i = FText.indexOf(open, FPos);
            if (i < 0)
                return false;
            const qsizetype inner = i + 3;
            if (FCloseAt < inner + 1) {
                FCloseAt = FText.indexOf(close, inner + 1);
                if (FCloseAt < 0)
                    return false; // no closing after this opening, nor after any later one
            }
            if (FBreakAt < inner) {
                FBreakAt = inner;
                while (FBreakAt < FText.size() && !IsLineBreak(FText.at(FBreakAt)))
                    ++FBreakAt;
            }
            if (FBreakAt < FCloseAt) {
                // the line ends first: no opening before the break can close
                FPos = FBreakAt + 1;
                continue;
            }
            start = i;
            innerLen = FCloseAt - inner;
            FPos = FCloseAt + 3;
            return true;
        }
    }

private:
    const QString &FText;
    const QChar FOpen[3];
    const QChar FClose[3];
    qsizetype FPos = 0;
    qsizetype FCloseAt = -1; // the first closing at or after the last search origin
    qsizetype FBreakAt = -1; // the first line break at or after the last inner start
};

QStringList InnerTexts(const QString &text, QChar mark)
{
    QStringList list;
    TPlaceholderScanner scan(text, mark);
    qsizetype start = 0, len = 0;
    while (scan.Next(start, len))
        list << text.mid(start + 3, len);
    return list;
}

bool HasPlaceholder(const QString &text, QChar mark)
{
    qsizetype start = 0, len = 0;
    return TPlaceholderScanner(text, mark).Next(start, len);
}

// Replaces, for each inner text in the order found, every occurrence of that
// whole placeholder with its value; names and values are taken literally.
template <class ValueOf> QString ReplaceKind(const QString &sTxt, QChar mark, ValueOf valueOf)
{
    const QStringList inners = InnerTexts(sTxt, mark);
    if (inners.isEmpty())
        return sTxt;
    QString s = sTxt;
    const QString open = Opening(mark), close = Closing(mark);
    for (const QString &inner : inners) {
        const QString value = valueOf(inner);
        s.replace(open + inner + close, value, Qt::CaseSensitive);
    }
    return s;
}

// A number of a part form: decimal digits with an optional sign, within 32
// bits; anything else reads 0.
int64_t PartNumber(const QString &s)
{
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok && !s.isEmpty() && !s.at(0).isSpace() && !s.back().isSpace() ? v : 0;
}

// count characters of v from start: a start below 0 counts as 0 (the count
// stays), a start at or past the end and a negative count give the empty text.
QString TakePart(const QString &v, int64_t start, int64_t count)
{
    if (start < 0)
        start = 0;
    if (start >= v.size() || count < 0)
        return QString();
    return v.mid(qsizetype(start), qsizetype(std::min<int64_t>(count, v.size() - start)));
}

constexpr int64_t kToEnd = std::numeric_limits<int64_t>::max();

QString ParaPart(const QString &v, const QStringList &parts)
{
    switch (parts.size()) {
    case 2: return TakePart(v, PartNumber(parts[1]), kToEnd);
    case 3: return TakePart(v, PartNumber(parts[1]), PartNumber(parts[2]));
    default: return v;
    }
}

QString FieldPart(const QString &v, const QStringList &parts)
{
    const bool fromEnd = parts.size() > 1 && parts[1] == u"B";
    if (fromEnd && parts.size() == 3)
        return TakePart(v, 0, int64_t(v.size()) - PartNumber(parts[2]));
    if (fromEnd && parts.size() == 4) {
        const int64_t p = PartNumber(parts[2]), n = PartNumber(parts[3]);
        return TakePart(v, int64_t(v.size()) - p - n, n);
    }
    return fromEnd && parts.size() > 3 ? v : ParaPart(v, parts);
}

// The single character of a control-character code. Codes beyond the basic
// plane give their surrogate pair; codes beyond Unicode the replacement
// character.
QString ControlChar(int64_t code)
{
    if (code <= 0xFFFF)
        return QString(QChar(char16_t(code)));
    if (code <= 0x10FFFF) {
        const char32_t c = char32_t(code);
        return QString::fromUcs4(&c, 1);
    }
    return QString(QChar::ReplacementCharacter);
}

} // namespace

// ---- detection ---------------------------------------------------------------

QStringList TLabelPrint::CollectInner(const QString &sTxt, QChar mark) { return InnerTexts(sTxt, mark); }

bool TLabelPrint::IsUseControlChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'{'); }
bool TLabelPrint::IsUseDateChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'@'); }
bool TLabelPrint::IsUseParaChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'%'); }
bool TLabelPrint::IsUseSNChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'&'); }
bool TLabelPrint::IsUseTableFieldChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'('); }
bool TLabelPrint::IsUseSqlFieldChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'$'); }
bool TLabelPrint::IsUseSysVarChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'<'); }
bool TLabelPrint::IsUseTxtFieldChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'T'); }
bool TLabelPrint::IsUseAiChar(const QString &sTxt) const { return HasPlaceholder(sTxt, u'A'); }

// ---- resolution --------------------------------------------------------------

QString TLabelPrint::GetTextValue(const QString &text, bool isGS1)
{
    // no placeholder of any kind, and no expression, without "[#"
    if (!text.contains(QLatin1String("[#")))
        return text;
    // each kind is replaced when the given text (not the working one) holds it
    QString s = text;
    if (IsUseControlChar(text))
        s = ReplaceControlChar(s);
    if (IsUseDateChar(text))
        s = ReplaceDateChar(s);
    if (IsUseParaChar(text))
        s = ReplaceParaChar(s);
    if (IsUseSNChar(text))
        s = ReplaceSNChar(s);
    if (IsUseTableFieldChar(text))
        s = ReplaceTableFieldChar(s);
    if (IsUseSqlFieldChar(text))
        s = ReplaceSqlFieldChar(s);
    if (IsUseSysVarChar(text))
        s = ReplaceSysVarChar(s, isGS1);
    if (IsUseTxtFieldChar(text))
        s = ReplaceTxtFieldChar(s);
    if (IsUseAiChar(text))
        s = ReplaceAiChar(s);
    return ReplaceExpChar(s, isGS1);
}

QString TLabelPrint::ReplaceControlChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'{', [](const QString &code) { return ControlChar(HexOrDecToInt(code)); });
}

QString TLabelPrint::ReplaceDateChar(const QString &sTxt)
{
    // the clock is read anew for every code
    return ReplaceKind(sTxt, u'@', [](const QString &code) { return DateCodeValue(code, plat::Now()); });
}

QString TLabelPrint::ReplaceParaChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'%', [this](const QString &inner) {
        const QStringList parts = inner.split(u',', Qt::KeepEmptyParts);
        return ParaPart(GetParaValue(parts[0]), parts);
    });
}

QString TLabelPrint::ReplaceSNChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'&', [this](const QString &name) { return GetSNValue(name); });
}

QString TLabelPrint::ReplaceTableFieldChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'(', [this](const QString &inner) {
        const QStringList parts = inner.split(u',', Qt::KeepEmptyParts);
        return FieldPart(GetFieldValue(parts[0]), parts);
    });
}

QString TLabelPrint::ReplaceSqlFieldChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'$', [this](const QString &name) { return GetSqlFieldValue(name); });
}

QString TLabelPrint::ReplaceSysVarChar(const QString &sTxt, bool IsGS1)
{
    return ReplaceKind(sTxt, u'<', [this, IsGS1](const QString &name) { return SysVarValue(name, IsGS1); });
}

QString TLabelPrint::ReplaceTxtFieldChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'T', [this](const QString &n) { return GetTxtDataFieldValue(int(PartNumber(n))); });
}

QString TLabelPrint::ReplaceAiChar(const QString &sTxt)
{
    return ReplaceKind(sTxt, u'A', [](const QString &inner) { return inner; });
}

// ---- values ------------------------------------------------------------------

QString TLabelPrint::GetParaValue(const QString &ParaName) const
{
    for (const auto &p : FParas)
        if (p->Name == ParaName)
            return p->Value;
    return QString();
}

QString TLabelPrint::GetFieldValue(const QString &FieldName)
{
    if (FieldName.isEmpty())
        return QString();
    // an unknown field raises the data layer's field-not-found error
    return DataCursor().FieldByName(FieldName).AsString();
}

QStringList TLabelPrint::SqlConnParams(const TLabelSql &sql)
{
    QStringList params;
    switch (sql.DriverID) {
    case 1: params << QStringLiteral("DriverID=FB") << QStringLiteral("CharacterSet=UTF8"); break;
    case 2: params << QStringLiteral("DriverID=MySQL") << QStringLiteral("CharacterSet=utf8"); break;
    default: params << QStringLiteral("DriverID=MSSQL"); break;
    }
    params << QStringLiteral("Server=") + sql.Server << QStringLiteral("Database=") + sql.Database
           << QStringLiteral("User_Name=") + sql.UserName << QStringLiteral("Password=") + sql.Password;
    return params;
}

QString TLabelPrint::GetSqlFieldValue(const QString &FieldName)
{
    TLabelSql &sql = *FLabelSql;
    try {
        if (!FSqlSource || !FSqlSource->IsQueryOpen()) {
            // after a failure nothing is tried again until the next print
            if (sql.FailTime > 0)
                return QString();
            if (!FSqlSource)
                throw EDatabaseError(QStringLiteral("No SQL source"));
            FSqlSource->Connect(SqlConnParams(sql));
            FSqlSource->OpenQuery(sql.SqlRead);
        }
        if (FSqlSource->IsEmpty())
            return QString();
        return FSqlSource->FieldText(FieldName);
    } catch (...) {
        // silent: the value is empty and the failure counted
        if (sql.FailTime < std::numeric_limits<int>::max())
            ++sql.FailTime;
        return QString();
    }
}

QString TLabelPrint::GetTxtDataFieldValue(int FieldIdx) const
{
    if (listTxtData.isEmpty() || FLabelTxtData->CurPos < 0)
        return QString();
    const qsizetype line = std::min<qsizetype>(FLabelTxtData->CurPos, listTxtData.size() - 1);
    const QStringList fields = listTxtData.at(line).split(FLabelTxtData->DelimiterChar(), Qt::KeepEmptyParts);
    return FieldIdx >= 0 && FieldIdx < fields.size() ? fields.at(FieldIdx) : QString();
}

QString TLabelPrint::SysVarValue(const QString &name, bool IsGS1)
{
    struct Counter {
        const char16_t *name;
        int TLabelPrint::*field;
    };
    static const Counter counters[] = {
        {u"DataCnt", &TLabelPrint::gDataCnt},     {u"DataIdx", &TLabelPrint::gDataIdx},
        {u"RepeatCnt", &TLabelPrint::gRepeatCnt}, {u"RepeatIdx", &TLabelPrint::gRepeatIdx},
        {u"PageCnt", &TLabelPrint::gPageCnt},     {u"PageIdx", &TLabelPrint::gPageIdx},
    };
    for (const Counter &c : counters)
        if (name == QStringView(c.name))
            return QString::number(this->*c.field);
    if (name == u"GUID") {
        if (FLabelGuid.isEmpty())
            NextGUID();
        return FLabelGuid;
    }
    if (name == u"FUC1")
        return IsGS1 ? QStringLiteral("&1;") : QString();
    return QString();
}
