/*
 * Stores a row filter (conditions joined by AND or OR) as bytes or hex text, and tests table rows
 * against it. Save writes a four-byte tag, a join byte, a big-endian 16-bit count, then per
 * condition an op byte and two length-prefixed UTF-8 texts. Load reads the same layout through
 * TReader and rejects any bad byte, unknown op or field, or trailing data. TDataFilterMatcher
 * converts each condition once (field index, case-folded value, parsed number), then Accepts
 * evaluates rows with early exit.
 */
#include "automation/data/UDataFilter.h"

#include "label/document/UDataTable.h"
#include "platform/PlatformLocale.h"

#include <QStringDecoder>

namespace {

constexpr char kMagic[] = {'B', 'L', 'F', 0x01};
// More conditions than anyone builds by hand: a count above it is damage.
constexpr int kMaxConds = 256;

// Swaps the locale's decimal separator for a dot before parsing, so with a comma separator "3,5"
// reads as 3.5; blank text is not a number.
bool ParseNumber(const QString &text, double &out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    const QChar sep = plat::DecimalSeparator();
    if (sep != u'.')
        s.replace(sep, u'.');
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

// High byte first: 300 is written as 0x01, 0x2C.
void PutU16(QByteArray &out, int v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void PutText(QByteArray &out, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // values are short (a field holds at most 100 characters); a longer one is
    // cut at a character boundary rather than written with a wrong count
    while (utf8.size() > 0xFFFF) {
        QString t = QString::fromUtf8(utf8);
        t.chop(1);
        utf8 = t.toUtf8();
    }
    PutU16(out, int(utf8.size()));
    out.append(utf8);
}

// Reads the stream front to back; any shortfall makes it bad.
class TReader {
public:
    explicit TReader(QByteArray b) : FBytes(std::move(b)) {}
    bool Bad() const { return FBad; }
    bool AtEnd() const { return FPos == FBytes.size(); }
    // Past the end it returns 0 and marks the reader bad without advancing, so every later read
    // also fails.
    int U8()
    {
        if (FPos + 1 > FBytes.size()) {
            FBad = true;
            return 0;
        }
        return quint8(FBytes[FPos++]);
    }
    int U16()
    {
        const int hi = U8();
        const int lo = U8();
        return (hi << 8) | lo;
    }
    QString Text()
    {
        const int n = U16();
        if (FBad || FPos + n > FBytes.size()) {
            FBad = true;
            return QString();
        }
        const QByteArray raw = FBytes.mid(FPos, n);
        FPos += n;
        // A stateless decoder makes any invalid UTF-8 sequence set hasError, which marks the whole
        // stream bad.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw);
        if (decoder.hasError())
            FBad = true;
        return text;
    }

private:
    const QByteArray FBytes;
    qsizetype FPos = 0;
    bool FBad = false;
};

} // namespace

// Blank and NotBlank test the cell alone; every other op compares with the condition's value.
bool FilterOpTakesValue(TFilterOp op) { return op != TFilterOp::Blank && op != TFilterOp::NotBlank; }

bool TDataFilter::Accepts(const TDataCursor &rows, int row) const
{
    return TDataFilterMatcher(*this, rows).Accepts(row);
}

// Op names are looked up by the enum's number and the join word by 0 for AND or 1 for OR; a
// missing entry gives empty text. For example, a Contains condition on "ab" gives Name contains
// "ab".
QString TDataFilter::Text(const std::function<QString(const QString &)> &labels, const QStringList &ops,
                          const QStringList &joinWords) const
{
    QStringList parts;
    for (const TFilterCond &c : Conds) {
        const int op = int(c.Op);
        QString part = labels(c.Field) + u' ' + ops.value(op);
        if (FilterOpTakesValue(c.Op))
            part += QStringLiteral(" \"") + c.Value + u'"';
        parts << part;
    }
    const QString join = joinWords.value(Or ? 1 : 0);
    return parts.join(u' ' + join + u' ');
}

QByteArray TDataFilter::Save() const
{
    QByteArray out(kMagic, sizeof kMagic);
    out.append(char(Or ? 1 : 0));
    // Conditions beyond kMaxConds are not written, so Load never meets a count it would refuse.
    const int n = std::min<int>(int(Conds.size()), kMaxConds);
    PutU16(out, n);
    for (int i = 0; i < n; ++i) {
        out.append(char(Conds[i].Op));
        PutText(out, Conds[i].Field);
        PutText(out, Conds[i].Value);
    }
    return out;
}

std::optional<TDataFilter> TDataFilter::Load(const QByteArray &bytes, const QStringList &fieldNames)
{
    if (!bytes.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return std::nullopt;
    TReader r(bytes.mid(sizeof kMagic));
    TDataFilter f;
    const int join = r.U8();
    if (join > 1)
        return std::nullopt;
    f.Or = join == 1;
    const int n = r.U16();
    if (r.Bad() || n > kMaxConds)
        return std::nullopt;
    for (int i = 0; i < n; ++i) {
        TFilterCond c;
        const int op = r.U8();
        c.Field = r.Text();
        c.Value = r.Text();
        // The op is checked after both texts are read, so a truncated record is reported as bad
        // rather than as an unknown op.
        if (r.Bad() || op >= kFilterOpCount)
            return std::nullopt;
        c.Op = TFilterOp(op);
        const auto known = std::find_if(fieldNames.begin(), fieldNames.end(), [&](const QString &name) {
            return name.compare(c.Field, Qt::CaseInsensitive) == 0;
        });
        if (known == fieldNames.end())
            return std::nullopt;
        // The field takes the spelling from fieldNames, not the stored one, so later lookups match
        // the table exactly.
        c.Field = *known;
        f.Conds << c;
    }
    // Bytes left after the last condition make the whole stream invalid.
    if (r.Bad() || !r.AtEnd())
        return std::nullopt;
    return f;
}

QString TDataFilter::ToHex() const
{
    // An empty filter becomes empty text, and FromHex turns empty text back into an empty filter.
    if (IsEmpty())
        return QString();
    return QString::fromLatin1(Save().toHex().toUpper());
}

std::optional<TDataFilter> TDataFilter::FromHex(const QString &hex, const QStringList &fieldNames)
{
    if (hex.isEmpty())
        return TDataFilter();
    if (hex.size() % 2 != 0)
        return std::nullopt;
    // QByteArray::fromHex skips characters that are not hex digits, so they are rejected here
    // first.
    for (const QChar ch : hex)
        if (!ch.isDigit() && !(ch >= u'a' && ch <= u'f') && !(ch >= u'A' && ch <= u'F'))
            return std::nullopt;
    return Load(QByteArray::fromHex(hex.toLatin1()), fieldNames);
}

// ---- TDataFilterMatcher ------------------------------------------------------------

TDataFilterMatcher::TDataFilterMatcher(const TDataFilter &filter, const TDataCursor &rows)
    : FRows(&rows), FOr(filter.Or)
{
    for (const TFilterCond &c : filter.Conds) {
        TCond m;
        m.Field = rows.FieldIndex(c.Field);
        m.Op = c.Op;
        m.Folded = c.Value.toCaseFolded();
        m.IsNumber = ParseNumber(c.Value, m.Number);
        // In an integer field an empty cell counts as 0 when compared with a number, so "less than
        // 1" matches unprinted rows.
        m.NullIsZero = m.Field >= 0 && rows.Field(m.Field).Type == TDataFieldType::Integer;
        FConds.push_back(std::move(m));
    }
}

bool TDataFilterMatcher::Holds(const TCond &c, int row) const
{
    // A field missing from the table never holds, for any op.
    if (c.Field < 0)
        return false;
    const TDataValue v = FRows->ValueAt(row, c.Field);
    if (c.Op == TFilterOp::Blank || c.Op == TFilterOp::NotBlank) {
        const bool blank = v.IsNull() || v.AsString().trimmed().isEmpty();
        return (c.Op == TFilterOp::Blank) == blank;
    }
    const QString text = v.AsString();
    switch (c.Op) {
    case TFilterOp::Contains: return text.contains(c.Folded, Qt::CaseInsensitive);
    case TFilterOp::NotContains: return !text.contains(c.Folded, Qt::CaseInsensitive);
    case TFilterOp::BeginsWith: return text.startsWith(c.Folded, Qt::CaseInsensitive);
    case TFilterOp::EndsWith: return text.endsWith(c.Folded, Qt::CaseInsensitive);
    default: break;
    }
    // equality and order: numbers as numbers (an empty count is 0, as
    // everywhere print counts are read), else texts without case
    int cmp = 0;
    double n = 0;
    const bool ordering = c.Op != TFilterOp::Equal && c.Op != TFilterOp::NotEqual;
    // Numbers compare as numbers: row "9.5" is less than "10", though as text it would sort after
    // it. When the condition is a number but the cell is not, Equal and NotEqual fall back to
    // comparing text.
    if (c.IsNumber && ((v.IsNull() && c.NullIsZero) || ParseNumber(text, n)))
        cmp = n < c.Number ? -1 : n > c.Number ? 1 : 0;
    else if (c.IsNumber && ordering)
        return false; // "less than 10" holds for numbers only
    else
        cmp = text.toCaseFolded().compare(c.Folded);
    switch (c.Op) {
    case TFilterOp::Equal: return cmp == 0;
    case TFilterOp::NotEqual: return cmp != 0;
    case TFilterOp::Less: return cmp < 0;
    case TFilterOp::LessEqual: return cmp <= 0;
    case TFilterOp::Greater: return cmp > 0;
    case TFilterOp::GreaterEqual: return cmp >= 0;
    default: return false;
    }
}

bool TDataFilterMatcher::Accepts(int row) const
{
    // With no conditions every row passes.
    if (FConds.empty())
        return true;
    for (const TCond &c : FConds) {
        const bool holds = Holds(c, row);
        if (FOr && holds)
            return true;
        if (!FOr && !holds)
            return false;
    }
    // Reaching the end means that with AND every condition held, and with OR none did.
    return !FOr;
}
