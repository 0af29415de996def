#include "label/document/ULabelPrint.h"

#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <QRandomGenerator>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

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

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The first place at or after `from` where the three characters stand. The
// search runs on the first character (a vector scan) and compares the other
// two: a long text without any of them, as most are, costs one quick pass.
qsizetype FindMark(QStringView text, const QChar (&mark)[3], qsizetype from)
{
    const qsizetype n = text.size();
    while (from >= 0 && from + 3 <= n) {
        const qsizetype i = text.indexOf(mark[0], from);
        if (i < 0 || i + 3 > n)
            return -1;
        if (text[i + 1] == mark[1] && text[i + 2] == mark[2])
            return i;
        from = i + 1;
    }
    return -1;
}

// Whether "[#" stands anywhere in the text.
bool HasOpening(QStringView text)
{
    for (qsizetype i = text.indexOf(u'['); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'[', i + 1))
        if (text[i + 1] == u'#')
            return true;
    return false;
}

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
        for (;;) {
            const qsizetype i = FindMark(FText, FOpen, FPos);
            if (i < 0)
                return false;
            const qsizetype inner = i + 3;
            if (FCloseAt < inner + 1) {
                FCloseAt = FindMark(FText, FClose, inner + 1);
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

// ---- replacing the placeholders of one kind ----------------------------------
//
// Each inner text found in the given text, in order and duplicates included,
// has every occurrence of its whole placeholder in the text as it stands then
// replaced with its value; a value may bring in placeholders that a later
// inner text replaces. Done literally that is a pass over the whole text per
// placeholder. The same result comes in rounds: a round indexes every opening
// of the text with the inner text its closing gives (the only placeholder
// that can stand there), then takes the inner texts one after another and
// replaces their indexed occurrences, for as long as no replacement can
// change what another opening reads or make a new opening. A replacement that
// could ends the round; the next round indexes the text anew. Texts whose
// values bring in no placeholder of the kind take one round whatever their
// size.

// Inner texts are keyed by a polynomial hash modulo 2^61 - 1 with a base
// drawn once per process; equal keys are compared as text before use.
constexpr uint64_t kHashMod = (uint64_t(1) << 61) - 1;

uint64_t MulMod(uint64_t a, uint64_t b)
{
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    uint64_t r = uint64_t(p & kHashMod) + uint64_t(p >> 61);
    r = (r & kHashMod) + (r >> 61);
    return r >= kHashMod ? r - kHashMod : r;
}

uint64_t HashBase()
{
    static const uint64_t base = 1000003 + QRandomGenerator::system()->bounded(quint64(1) << 40);
    return base;
}

uint64_t AddChar(uint64_t h, QChar c)
{
    const uint64_t r = MulMod(h, HashBase()) + c.unicode() + 1;
    return r >= kHashMod ? r - kHashMod : r;
}

uint64_t KeyOf(uint64_t hash, qsizetype len) { return hash ^ (uint64_t(len) * 0x9E3779B97F4A7C15ull); }

class TKindReplacer {
public:
    using ValueOf = std::function<QString(const QString &)>;
    using Charge = std::function<void(qsizetype)>;
    using Built = std::function<void(qsizetype size, qsizetype given)>;

    TKindReplacer(QChar mark, ValueOf valueOf, Charge charge, Built built)
        : FOpen{u'[', u'#', mark}, FClose{CloseMark(mark), u'#', u']'}, FValueOf(std::move(valueOf)),
          FCharge(std::move(charge)), FBuilt(std::move(built))
    {
    }

    QString Run(const QString &sTxt, const QStringList &inners)
    {
        FText = sTxt;
        FGiven = sTxt.size();
        qsizetype next = 0;
        while (next < inners.size()) {
            Index();
            bool roundEnds = false;
            while (next < inners.size() && !roundEnds) {
                const QString &inner = inners.at(next++);
                roundEnds = Step(inner, FValueOf(inner));
            }
            Build();
        }
        return FText;
    }

private:
    struct TOpening {
        qsizetype pos;
        qsizetype len; // of the inner text
    };
    struct TRegion {
        qsizetype start, end;
        QString value;
    };

    QStringView Opening() const { return QStringView(FOpen, 3); }

    // The openings of the text whose inner text is closed on its line, keyed
    // by that inner text.
    void Index()
    {
        FCharge(FText.size());
        FOpenings.clear();
        FKeyed.clear();
        FGroupKey.clear();
        FGroupBegin.clear();
        FGroupEnd.clear();
        FGroupItems.clear();
        const qsizetype n = FText.size();
        qsizetype closeAt = -1, breakAt = -1;
        for (qsizetype i = FindMark(FText, FOpen, 0); i >= 0; i = FindMark(FText, FOpen, i + 3)) {
            const qsizetype inner = i + 3;
            if (closeAt < inner + 1) {
                closeAt = FindMark(FText, FClose, inner + 1);
                if (closeAt < 0)
                    break; // no later opening closes either
            }
            if (breakAt < inner) {
                breakAt = inner;
                while (breakAt < n && !IsLineBreak(FText.at(breakAt)))
                    ++breakAt;
            }
            if (breakAt < closeAt)
                continue;
            FOpenings.push_back({i, closeAt - inner});
        }
        if (FOpenings.empty())
            return;
        // prefix hashes of the text for the inner texts' keys, from the first
        // opening to the last closing (the rest is no inner text); the
        // powers of the base are kept from round to round
        const size_t from = size_t(FOpenings.front().pos) + 3;
        size_t to = from;
        for (const TOpening &o : FOpenings)
            to = std::max(to, size_t(o.pos) + 3 + size_t(o.len));
        FPrefix.resize(to - from + 1);
        FPrefix[0] = 0;
        for (size_t i = from; i < to; ++i)
            FPrefix[i - from + 1] = AddChar(FPrefix[i - from], FText.at(qsizetype(i)));
        if (FPower.empty())
            FPower.push_back(1);
        while (FPower.size() < to - from + 1)
            FPower.push_back(MulMod(FPower.back(), HashBase()));
        const std::vector<uint64_t> &prefix = FPrefix, &power = FPower;
        FDestroyed.assign(FOpenings.size(), 0);
        FReachBefore.assign(FOpenings.size(), -1);
        qsizetype reach = -1;
        for (size_t k = 0; k < FOpenings.size(); ++k) {
            const TOpening &o = FOpenings[k];
            const size_t l = size_t(o.pos) + 3 - from, r = l + size_t(o.len);
            const uint64_t h = (prefix[r] + kHashMod - MulMod(prefix[l], power[r - l])) % kHashMod;
            FKeyed.push_back({KeyOf(h, o.len), int(k)});
            FReachBefore[k] = reach;
            reach = std::max(reach, o.pos + o.len + 6);
        }
        // the openings grouped by key, each group in text order: flat
        // arrays, so a round allocates nothing per opening
        std::sort(FKeyed.begin(), FKeyed.end());
        for (size_t i = 0; i < FKeyed.size(); ++i) {
            if (i == 0 || FKeyed[i].first != FKeyed[i - 1].first) {
                FGroupKey.push_back(FKeyed[i].first);
                FGroupBegin.push_back(int(i));
                FGroupEnd.push_back(int(i));
            }
            FGroupItems.push_back(FKeyed[i].second);
            ++FGroupEnd.back();
        }
    }

    // Replaces the indexed occurrences of one placeholder; true when the
    // replacement may have changed what the index holds.
    bool Step(const QString &inner, const QString &value)
    {
        uint64_t h = 0;
        for (QChar c : inner)
            h = AddChar(h, c);
        const uint64_t key = KeyOf(h, inner.size());
        const auto found = std::lower_bound(FGroupKey.begin(), FGroupKey.end(), key);
        if (found == FGroupKey.end() || *found != key)
            return false;
        const size_t group = size_t(found - FGroupKey.begin());
        const int begin = FGroupBegin[group];
        int &end = FGroupEnd[group];
        if (begin == end)
            return false;
        FHits.clear();
        std::vector<int> &hits = FHits;
        bool changed = false;
        qsizetype lastEnd = -1;
        for (int i = begin; i < end; ++i) {
            const int k = FGroupItems[size_t(i)];
            const TOpening &o = FOpenings[size_t(k)];
            if (FDestroyed[size_t(k)] || o.pos < lastEnd || o.len != inner.size()
                || QStringView(FText).mid(o.pos + 3, o.len) != inner)
                continue;
            hits.push_back(k);
            lastEnd = o.pos + o.len + 6;
            // an opening before this one reads past its start
            if (FReachBefore[size_t(k)] > o.pos)
                changed = true;
        }
        for (int k : hits) {
            const TOpening &o = FOpenings[size_t(k)];
            const qsizetype start = o.pos, end = o.pos + o.len + 6;
            // the openings inside the placeholder go with it
            for (size_t j = size_t(k); j < FOpenings.size() && FOpenings[j].pos < end; ++j)
                FDestroyed[j] = 1;
            const int r = int(FRegions.size());
            FRegions.push_back({start, end, value});
            if (value.isEmpty()) {
                FSkipLeft[end] = start;
                FSkipRight[start] = end;
            } else {
                FEndingAt[end] = r;
                FStartingAt[start] = r;
            }
        }
        // the group keeps the openings still standing
        int kept = begin;
        for (int i = begin; i < end; ++i)
            if (!FDestroyed[size_t(FGroupItems[size_t(i)])])
                FGroupItems[size_t(kept++)] = FGroupItems[size_t(i)];
        end = kept;
        if (hits.empty())
            return changed;
        // a new opening inside the value or across its ends
        if (value.contains(Opening()))
            return true;
        for (int k : hits) {
            const TOpening &o = FOpenings[size_t(k)];
            const QString before = CharsBefore(o.pos), after = CharsAfter(o.pos + o.len + 6);
            const bool made = value.size() <= 4 ? (before + value + after).contains(Opening())
                                                : (before + value.left(2)).contains(Opening())
                                                      || (value.right(2) + after).contains(Opening());
            if (made)
                return true;
        }
        return changed;
    }

    // Up to two characters before the position (of the round's text) in the
    // text as the round has replaced it so far.
    QString CharsBefore(qsizetype pos)
    {
        QString out;
        while (out.size() < 2 && pos > 0) {
            pos = Skip(FSkipLeft, pos);
            if (pos <= 0)
                break;
            const auto r = FEndingAt.find(pos);
            if (r != FEndingAt.end()) {
                const TRegion &region = FRegions[size_t(r->second)];
                out.prepend(region.value.right(2 - out.size()));
                pos = region.start;
            } else {
                out.prepend(FText.at(--pos));
            }
        }
        return out;
    }

    QString CharsAfter(qsizetype pos)
    {
        QString out;
        while (out.size() < 2 && pos < FText.size()) {
            pos = Skip(FSkipRight, pos);
            if (pos >= FText.size())
                break;
            const auto r = FStartingAt.find(pos);
            if (r != FStartingAt.end()) {
                const TRegion &region = FRegions[size_t(r->second)];
                out.append(region.value.left(2 - out.size()));
                pos = region.end;
            } else {
                out.append(FText.at(pos++));
            }
        }
        return out;
    }

    // Follows the links over placeholders replaced by nothing, shortening them.
    static qsizetype Skip(std::unordered_map<qsizetype, qsizetype> &links, qsizetype pos)
    {
        qsizetype root = pos;
        for (auto it = links.find(root); it != links.end(); it = links.find(root))
            root = it->second;
        while (pos != root) {
            auto it = links.find(pos);
            if (it == links.end())
                break;
            pos = std::exchange(it->second, root);
        }
        return root;
    }

    // The round's replacements applied.
    void Build()
    {
        if (FRegions.empty())
            return;
        std::sort(FRegions.begin(), FRegions.end(),
                  [](const TRegion &a, const TRegion &b) { return a.start < b.start; });
        // the work is counted before the text is made, so a text that values
        // would blow up fails before it takes the memory
        qsizetype size = FText.size();
        for (const TRegion &r : FRegions)
            size += r.value.size() - (r.end - r.start);
        FCharge(FText.size() + size);
        FBuilt(size, FGiven);
        QString out;
        out.reserve(size);
        qsizetype at = 0;
        for (const TRegion &r : FRegions) {
            out.append(QStringView(FText).mid(at, r.start - at));
            out.append(r.value);
            at = r.end;
        }
        out.append(QStringView(FText).mid(at));
        FText = std::move(out);
        FRegions.clear();
        FEndingAt.clear();
        FStartingAt.clear();
        FSkipLeft.clear();
        FSkipRight.clear();
    }

    const QChar FOpen[3];
    const QChar FClose[3];
    ValueOf FValueOf;
    Charge FCharge;
    Built FBuilt;
    QString FText;
    qsizetype FGiven = 0;            // the size of the text the replacement started from
    std::vector<TOpening> FOpenings; // by position
    std::vector<uint64_t> FPrefix, FPower;
    std::vector<char> FDestroyed;
    // the furthest end of the placeholders of the openings before each one
    std::vector<qsizetype> FReachBefore;
    std::vector<std::pair<uint64_t, int>> FKeyed; // (key, opening), sorted
    std::vector<uint64_t> FGroupKey;              // each key once, sorted
    std::vector<int> FGroupBegin, FGroupEnd;      // its openings in FGroupItems
    std::vector<int> FGroupItems;
    std::vector<int> FHits;
    std::vector<TRegion> FRegions;
    std::unordered_map<qsizetype, int> FEndingAt, FStartingAt;
    std::unordered_map<qsizetype, qsizetype> FSkipLeft, FSkipRight;
};

// A text of this few placeholders of a kind is replaced as literally as it
// reads, placeholder by placeholder over the whole text: a bounded number of
// passes, and quicker than indexing for the short texts of labels.
constexpr qsizetype kLiteralUpTo = 8;

template <class ValueOf, class Charge>
QString ReplaceKind(const QString &sTxt, QChar mark, ValueOf valueOf, Charge charge)
{
    const QStringList inners = InnerTexts(sTxt, mark);
    if (inners.isEmpty())
        return sTxt;
    if (inners.size() > kLiteralUpTo)
        return TKindReplacer(mark, valueOf, charge,
                             [charge](qsizetype size, qsizetype given) { charge.Built(size, given); })
            .Run(sTxt, inners);
    QString s = sTxt;
    const QChar open[3] = {u'[', u'#', mark}, close[3] = {CloseMark(mark), u'#', u']'};
    for (const QString &inner : inners) {
        const QString value = valueOf(inner);
        QString whole;
        whole.reserve(inner.size() + 6);
        whole.append(open, 3).append(inner).append(close, 3);
        // the work is counted before the text is made: a value longer than
        // its placeholder grows the text by it at every occurrence
        const qsizetype n = value.size() > whole.size() ? s.count(whole) : 0;
        charge(s.size() + n * value.size());
        if (n > 0)
            charge.Built(s.size() + n * (value.size() - whole.size()), sTxt.size());
        s.replace(whole, value);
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

TLabelPrint::TResolveScope::TResolveScope(TLabelPrint &doc) : Doc(doc)
{
    if (Doc.FResolveDepth++ == 0) {
        Doc.FResolveWork = 0;
        Doc.FParaIndex.Built = Doc.FSNIndex.Built = Doc.FExpIndex.Built = false;
        ++Doc.FResolution;
    }
}

TLabelPrint::TResolveScope::~TResolveScope() { --Doc.FResolveDepth; }

void TLabelPrint::ChargeResolveWork(int64_t units)
{
    FResolveWork += units;
    FResolveWorkDone += units;
    if (FResolveWork > kMaxResolveWork)
        throw Exception(CommonMsg(&TGLang::sMsgContentTooComplex));
}

void TLabelPrint::ChargeBuilt(qsizetype size, qsizetype given)
{
    const qsizetype growth = size - (FTemplateSize >= 0 ? FTemplateSize : given);
    if (growth > kMaxGrowthChars)
        throw Exception(CommonMsg(&TGLang::sMsgContentTooComplex));
    FLargestGrowth = std::max(FLargestGrowth, growth);
}

void TLabelPrint::TCharge::operator()(qsizetype units) const { Doc->ChargeResolveWork(units); }

void TLabelPrint::TCharge::Built(qsizetype size, qsizetype given) const
{
    Doc->ChargeBuilt(size, given);
}

QString TLabelPrint::GetTextValue(const QString &text, bool isGS1)
{
    // no placeholder of any kind, and no expression, without "[#"
    if (!HasOpening(text))
        return text;
    const TResolveScope scope(*this);
    ChargeResolveWork(kResolveCallWork + text.size());
    // what the steps build is measured against this text (an expression's
    // parameter resolved on the way against its own)
    struct TTemplate {
        qsizetype &size;
        const qsizetype outer;
        ~TTemplate() { size = outer; }
    } within{FTemplateSize, std::exchange(FTemplateSize, text.size())};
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

// ---- lookups and the memo of a text's resolution ----------------------------

// The lookups one resolution of a text made, each kind and inner text once.
// A lookup giving two values within the resolution (a clock passing a
// second) spoils the notes: that text is resolved in full next time.
struct TLabelPrint::TLookupNotes {
    std::vector<TValueLookup> List;
    std::unordered_map<QString, size_t> Index; // the mark and the inner text
    bool Spoiled = false;

    void Note(QChar mark, const QString &inner, const QString &value)
    {
        QString key;
        key.reserve(inner.size() + 1);
        key.append(mark).append(inner);
        const auto [at, added] = Index.try_emplace(std::move(key), List.size());
        if (added)
            List.push_back({mark, inner, value});
        else if (List[at->second].Value != value)
            Spoiled = true;
    }
};

QString TLabelPrint::LookupUnnoted(QChar mark, const QString &inner, bool IsGS1)
{
    switch (mark.unicode()) {
    case u'{': return ControlChar(HexOrDecToInt(inner));
    case u'@': return DateCodeValue(inner, plat::Now());
    case u'%': {
        const QStringList parts = inner.split(u',', Qt::KeepEmptyParts);
        return ParaPart(GetParaValue(parts[0]), parts);
    }
    case u'&': return GetSNValue(inner);
    case u'(': {
        const QStringList parts = inner.split(u',', Qt::KeepEmptyParts);
        return FieldPart(GetFieldValue(parts[0]), parts);
    }
    case u'$': return GetSqlFieldValue(inner);
    case u'<': return SysVarValue(inner, IsGS1);
    case u'T': return GetTxtDataFieldValue(int(PartNumber(inner)));
    case u'A': return inner;
    case u'?': return GetExpValue(inner, IsGS1);
    default: return QString();
    }
}

QString TLabelPrint::LookupValue(QChar mark, const QString &inner, bool IsGS1)
{
    if (!FNotes || FLookupDepth > 0)
        return LookupUnnoted(mark, inner, IsGS1);
    TLookupNotes *notes = FNotes;
    ++FLookupDepth;
    QString value;
    try {
        value = LookupUnnoted(mark, inner, IsGS1);
    } catch (...) {
        --FLookupDepth;
        throw;
    }
    --FLookupDepth;
    notes->Note(mark, inner, value);
    return value;
}

QString TLabelPrint::GetTextValue(const QString &text, bool isGS1, TValueMemo &memo)
{
    if (!HasOpening(text)) {
        memo = TValueMemo();
        return text;
    }
    const TResolveScope scope(*this);
    const bool sameText = memo.Text.size() == text.size() &&
                          (memo.Text.constData() == text.constData() || memo.Text == text);
    const bool topLevel = FLookupDepth == 0 && FExpInProgress.empty();
    if (memo.Valid && memo.GS1 == isGS1 && sameText && topLevel) {
        // every value it looked up is still what it was: so is the text's
        bool same = true;
        for (const TValueLookup &l : memo.Lookups) {
            if (LookupUnnoted(l.Mark, l.Inner, isGS1) != l.Value) {
                same = false;
                break;
            }
        }
        if (same) {
            ++FTextsUnchanged;
            return memo.Value;
        }
    }
    memo = TValueMemo();
    ++FTextsResolved;
    if (FNotes || !topLevel)
        return GetTextValue(text, isGS1);
    TLookupNotes notes;
    FNotes = &notes;
    QString value;
    try {
        value = GetTextValue(text, isGS1);
    } catch (...) {
        FNotes = nullptr;
        throw;
    }
    FNotes = nullptr;
    if (!notes.Spoiled) {
        memo.Text = text;
        memo.GS1 = isGS1;
        memo.Value = value;
        memo.Lookups = std::move(notes.List);
        memo.Valid = true;
    }
    return value;
}

QString TLabelPrint::ReplaceControlChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'{', [this](const QString &code) { return LookupValue(u'{', code, false); }, Charger());
}

QString TLabelPrint::ReplaceDateChar(const QString &sTxt)
{
    // the clock is read anew for every code
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'@', [this](const QString &code) { return LookupValue(u'@', code, false); }, Charger());
}

QString TLabelPrint::ReplaceParaChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'%', [this](const QString &inner) { return LookupValue(u'%', inner, false); }, Charger());
}

QString TLabelPrint::ReplaceSNChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(sTxt, u'&', [this](const QString &name) { return LookupValue(u'&', name, false); }, Charger());
}

QString TLabelPrint::ReplaceTableFieldChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'(', [this](const QString &inner) { return LookupValue(u'(', inner, false); }, Charger());
}

QString TLabelPrint::ReplaceSqlFieldChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(sTxt, u'$', [this](const QString &name) { return LookupValue(u'$', name, false); }, Charger());
}

QString TLabelPrint::ReplaceSysVarChar(const QString &sTxt, bool IsGS1)
{
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'<', [this, IsGS1](const QString &name) { return LookupValue(u'<', name, IsGS1); }, Charger());
}

QString TLabelPrint::ReplaceTxtFieldChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(
        sTxt, u'T', [this](const QString &n) { return LookupValue(u'T', n, false); }, Charger());
}

QString TLabelPrint::ReplaceAiChar(const QString &sTxt)
{
    const TResolveScope scope(*this);
    return ReplaceKind(sTxt, u'A', [this](const QString &inner) { return LookupValue(u'A', inner, false); }, Charger());
}

// ---- values ------------------------------------------------------------------

QString TLabelPrint::GetParaValue(const QString &ParaName) const
{
    const TLabelPara *p = FindByName(FParas, FParaIndex, ParaName);
    return p ? p->Value : QString();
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
    return FLabelTxtData->FieldOf(listTxtData.at(line), FieldIdx);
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
