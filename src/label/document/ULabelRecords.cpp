/*
 * Supplies the caption lists and alphabets that the record editors index by number, the
 * check-character functions that TLabelExp::DoAction and TLabelCheck::DoCheck call, and the XML
 * persistence of every record. Each record's stored fields sit in one constant table that the
 * generic SaveFields and LoadFields walk, so a table's order is its write order. TLabelSN counts
 * in the alphabet of its style, converting through GetSNValue and SNValueToStr and comparing
 * through CompareSNValue or CompareSNDigits. The fallback SQL password is the one piece of state
 * shared across records, and a mutex guards it. Each Load4Node also resets the runtime-only
 * members that are never stored.
 */
#include "label/document/ULabelRecords.h"
#include "label/document/UCsvText.h"

#include "label/settings/UGSet.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <array>
#include <mutex>
#include <type_traits>
#include <variant>

// ---- choices the record editors offer --------------------------------------

const QStringList &SNStyleCaptions()
{
    // Index i is TLabelSN::Style i; index 4 is the style whose alphabet is CharsUsed. Each list is
    // built once, on first call, by a function-local static.
    static const QStringList list = {QStringLiteral("十进制(0-9)"), QStringLiteral("十六进制(0-9,A-F)"),
                                     QStringLiteral("36进制(0-9,A-Z)"), QStringLiteral("34进制(0-9,A-Z,去IO)"),
                                     QStringLiteral("自定义")};
    return list;
}

QString SNStyleAlphabet(int style)
{
    // The order matches styles 0..3; the fourth alphabet has 34 characters, the same as
    // kMod34Alphabet.
    static const std::array<QString, 4> alphabets = {
        QStringLiteral("0123456789"),
        QStringLiteral("0123456789ABCDEF"),
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"),
    };
    // Style 4, negative or larger styles give the empty text, which callers reject by its size
    // being under two.
    return style >= 0 && style < int(alphabets.size()) ? alphabets[size_t(style)] : QString();
}

const QStringList &SNActionEndCaptions()
{
    static const QStringList list = {QStringLiteral("停止打印"), QStringLiteral("重置为开始值")};
    return list;
}

const QStringList &SqlDriverNames()
{
    static const QStringList list = {QStringLiteral("MS SQL Server"), QStringLiteral("FireBird"),
                                     QStringLiteral("MySQL")};
    return list;
}

const QStringList &BeginPosCaptions()
{
    static const QStringList list = {QStringLiteral("从第一笔记录开始打印"), QStringLiteral("从当前记录开始打印")};
    return list;
}

const QStringList &RecStepCaptions()
{
    static const QStringList list = {QStringLiteral("打印一笔向下移动一行"), QStringLiteral("不移动")};
    return list;
}

const QStringList &TxtDelimiterCaptions()
{
    static const QStringList list = {QStringLiteral("逗号[ , ]"), QStringLiteral("TAB"), QStringLiteral("分号[ ; ]"),
                                     QStringLiteral("竖线[ | ]")};
    return list;
}

const QStringList &DivideStyleCaptions()
{
    static const QStringList list = {QStringLiteral("按分隔符拆分"), QStringLiteral("按长度拆分")};
    return list;
}

const QStringList &DivideSeparatorCaptions()
{
    static const QStringList list = {QStringLiteral("逗号(,)"), QStringLiteral("TAB(0x09)"),
                                     QStringLiteral("分号(;)")};
    return list;
}

const QStringList &ComPortNames()
{
    // The immediately invoked lambda fills the list once; index i names port COM(i+1).
    static const QStringList list = [] {
        QStringList l;
        for (int i = 1; i <= 24; ++i)
            l << QStringLiteral("COM%1").arg(i);
        return l;
    }();
    return list;
}

const QStringList &ComBaudRates()
{
    static const QStringList list = {QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                                     QStringLiteral("19200"), QStringLiteral("9600")};
    return list;
}

// ---- check characters ------------------------------------------------------

namespace {

// Any character outside ASCII '0'..'9' counts 0 and never fails, so a sum over DigitValue always
// sets ok to true.
int DigitValue(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0; }

// Weights 3, 1, 3, ... from the last character: the sum of weight x digit,
// where digit maps a character to its value (or -1 when it has none).
template <class Digit> int64_t WeightedSum(const QString &s, Digit digit, bool *ok)
{
    int64_t sum = 0;
    int64_t weight = 3;
    // Worked example for "123", from the last character: 3*3 + 2*1 + 1*3 = 14.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const int d = digit(s.at(i));
        // One character without a value ends the whole sum: ok false and 0.
        if (d < 0) {
            *ok = false;
            return 0;
        }
        sum += d * weight;
        weight = weight == 3 ? 1 : 3;
    }
    *ok = true;
    return sum;
}

// Index of a character in this alphabet is its digit value 0..33; any other character gives -1,
// which makes WeightedSum fail.
const QString kMod34Alphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");

// A row holds the candidate letters and an offset added to the digit sum before dividing by 18 to
// pick one.
struct KeskRow {
    const char *row;
    int offset;
};
// Indexed by the count of digits 1..9 among the first 18 characters, minus one.
constexpr std::array<KeskRow, 18> kKeskRows = {{
    {"CD", 12},       {"FG", 6},        {"IJ", 0},        {"KLM", 12},      {"NOP", 6},       {"QRST", 0},
    {"TUVW", -6},     {"VWXYZ", 6},     {"YZABC", 0},     {"BCDEF", -6},    {"DEFGHI", 6},    {"GHIJKLM", 0},
    {"JKLMNOP", -6},  {"MNOPQRS", -12}, {"OPQRSTUV", 0},  {"RSTUVWXY", -6}, {"UVWXYZAB", -12}, {"XYZABCDEF", -18},
}};

} // namespace

QString Mod10CheckDigit(const QString &s)
{
    bool ok = false;
    // The ok result is ignored because DigitValue never returns a negative value. Example: "123"
    // sums to 14, 14 % 10 is 4, so the result is "6"; the empty text sums to 0 and gives "0".
    const int64_t sum = WeightedSum(s, DigitValue, &ok);
    return sum % 10 == 0 ? QStringLiteral("0") : QString::number(10 - sum % 10);
}

QString Mod34CheckChar(const QString &s)
{
    bool ok = false;
    const int64_t sum = WeightedSum(s, [](QChar c) { return int(kMod34Alphabet.indexOf(c)); }, &ok);
    if (!ok)
        return QStringLiteral("error");
    const int64_t r = sum % 34;
    // r lies in 1..33 here, so 34 - r stays inside the alphabet. Example: "A" has value 10 at
    // weight 3, sum 30, r 30, giving the character at index 4, "4".
    return r == 0 ? QStringLiteral("0") : QString(kMod34Alphabet.at(qsizetype(34 - r)));
}

QString KeskCheckChar(const QString &s)
{
    // Example: "12345" gives "5"; the empty text gives "0".
    if (s.size() < 18)
        return QString::number(s.size());
    int a = 0;
    int i = 0;
    // Only the first 18 characters count; a sums their decimal values and i counts the nonzero
    // digits, with non-digits adding nothing to either.
    for (QChar c : QStringView(s).left(18)) {
        const int d = DigitValue(c);
        a += d;
        if (d > 0)
            ++i;
    }
    // Eighteen characters with no digit 1..9 among them skip the table.
    if (i == 0)
        return QStringLiteral("A");
    const KeskRow &row = kKeskRows[size_t(i - 1)];
    // a lies in i..9i, which keeps the position inside the row for every i
    const int pos = (a + row.offset) / 18;
    return QString(QChar::fromLatin1(row.row[pos]));
}

// ---- persistence helpers ---------------------------------------------------

namespace {

// One stored field of a record: its element and the defaults its reader takes.
template <class R> struct Field {
    const char *element;
    // The member pointer's type picks whether the field is read and written as text, integer or
    // flag.
    std::variant<QString R::*, int R::*, bool R::*> member;
    int missing = 0;               // integer: the element is absent
    int bad = 0;                   // integer: its text is no integer
    const char16_t *text = u"";    // text: the element is absent
    // When set, it replaces text and is called again at every load, so it follows the current
    // settings.
    QString (*textFn)() = nullptr; // text: a default that the settings decide
};

template <class R> constexpr Field<R> Text(const char *element, QString R::*m, const char16_t *def = u"")
{
    // The default text is kept as a UTF-16 literal so the table can stay constexpr; it becomes a
    // QString only when loaded.
    return {element, m, 0, 0, def, nullptr};
}
template <class R> constexpr Field<R> TextFrom(const char *element, QString R::*m, QString (*def)())
{
    return {element, m, 0, 0, u"", def};
}
template <class R> constexpr Field<R> Int(const char *element, int R::*m, int missing = 0, int bad = 0)
{
    return {element, m, missing, bad, u"", nullptr};
}
// A flag carries no default of its own; LoadFields reads a missing one as "0".
template <class R> constexpr Field<R> Flag(const char *element, bool R::*m) { return {element, m, 0, 0, u"", nullptr}; }

// Writes the fields in table order, each as one child element.
template <class R, size_t N> void SaveFields(const R &r, pugi::xml_node node, const Field<R> (&fields)[N])
{
    // std::visit selects the branch by member type at compile time through if constexpr; no branch
    // is chosen at run time.
    for (const Field<R> &f : fields)
        std::visit(
            [&](auto m) {
                const auto &v = r.*m;
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                    vecSetSonValue(node, f.element, v);
                else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>)
                    vecSetSonBool(node, f.element, v);
                else
                    vecSetSonInt(node, f.element, v);
            },
            f.member);
}

template <class R, size_t N> void LoadFields(R &r, const pugi::xml_node &node, const Field<R> (&fields)[N])
{
    for (const Field<R> &f : fields)
        std::visit(
            [&](auto m) {
                auto &v = r.*m;
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                    v = vecGetSonValue(node, f.element, f.textFn ? f.textFn() : QString::fromUtf16(f.text));
                else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>)
                    v = vecGetSonBool(node, f.element, "0");
                else
                    v = vecGetSonInt(node, f.element, f.missing, f.bad);
            },
            f.member);
}

// The container element name under node, emptied, or appended when missing.
pugi::xml_node SonContainer(pugi::xml_node node, const char *name)
{
    // Clearing an existing container keeps repeated saves into one node from piling up stale
    // children.
    pugi::xml_node c = vecFindNode(node, name);
    if (!c)
        return node.append_child(name);
    // Removing the first child until none is left empties the container whatever kinds of node it
    // holds.
    while (pugi::xml_node child = c.first_child())
        c.remove_child(child);
    return c;
}

void SaveStrList(pugi::xml_node node, const char *name, const QStringList &list)
{
    vecSetSonStrList(SonContainer(node, name), "Item", &list);
}

void LoadStrList(const pugi::xml_node &node, const char *name, QStringList &list)
{
    // Clearing first means a node without the container loads an empty list rather than keeping
    // the old entries.
    list.clear();
    if (const pugi::xml_node c = vecFindNode(node, name))
        vecGetSonStrList(c, "Item", &list);
}

using P = TLabelPara;
// The element names in these tables are the file format; renaming one makes older files load its
// default.
constexpr Field<P> kParaFields[] = {Text("Name", &P::Name), Text("Value", &P::Value), Int("Idx", &P::Idx)};

using SN = TLabelSN;
// The defaults mirror the member initialisers of TLabelSN, so a missing element and a new counter
// agree. ValueCur_o, FPastZero and IsUsed are not stored.
constexpr Field<SN> kSNFields[] = {
    Text("Name", &SN::Name),
    Text("Prefix", &SN::Prefix),
    Text("Suffix", &SN::Suffix),
    Int("SNLen", &SN::SNLen, 5, 5),
    Text("ValueFirst", &SN::ValueFirst, u"1"),
    Int("ValueStep", &SN::ValueStep, 1, 1),
    Text("ValueLast", &SN::ValueLast, u"999"),
    Text("ValueCur", &SN::ValueCur, u"1"),
    Int("ActionEnd", &SN::ActionEnd),
    Flag("LastJump4", &SN::LastJump4),
    Int("Style", &SN::Style),
    Text("CharsUsed", &SN::CharsUsed),
};

using SC = TLabelScanSet;
// RepeatCnt and BatchCnt read 1 both when absent and when their text is no integer.
constexpr Field<SC> kScanSetFields[] = {
    Text("ParaName", &SC::ParaName), Int("EnableCom", &SC::EnableCom), Int("ComPort", &SC::ComPort),
    Int("ComBaud", &SC::ComBaud),    Int("RepeatCnt", &SC::RepeatCnt, 1, 1), Text("Prefix", &SC::Prefix),
    Text("Suffix", &SC::Suffix),     Int("IsSave", &SC::IsSave),        Text("FileName", &SC::FileName),
    Int("Len", &SC::Len),            Int("BatchCnt", &SC::BatchCnt, 1, 1),
};

using SE = TLabelSearchSet;
constexpr Field<SE> kSearchSetFields[] = {
    Int("TableIndex", &SE::TableIndex), Text("FieldName", &SE::FieldName), Int("EnableCom", &SE::EnableCom),
    Int("ComPort", &SE::ComPort),       Int("ComBaud", &SE::ComBaud),      Int("RepeatCnt", &SE::RepeatCnt, 1, 1),
};

// The lists "SqlRead" and "SqlWrite" follow these.
using SQ = TLabelSql;
// RecNo and FailTime are not stored; Password falls back to DefaultSqlPassword at load time.
constexpr Field<SQ> kSqlFields[] = {
    Int("DriverID", &SQ::DriverID),
    Text("Server", &SQ::Server, u"127.0.0.1"),
    Text("Database", &SQ::Database, u"NorthWind"),
    Text("UserName", &SQ::UserName, u"sa"),
    TextFrom("Password", &SQ::Password, DefaultSqlPassword),
    Int("BeginPos", &SQ::BeginPos),
    Int("RecStep", &SQ::RecStep, 1, 0),
    Int("EnableWrite", &SQ::EnableWrite),
};

using TD = TLabelTxtData;
// OldPos is not stored, so SavePos must run again after a load before LoadPos.
constexpr Field<TD> kTxtDataFields[] = {
    Text("FileName", &TD::FileName), Int("Delimeter", &TD::Delimeter), Int("BeginPos", &TD::BeginPos),
    Int("RecStep", &TD::RecStep, 1, 0), Int("CurPos", &TD::CurPos),
};

using BG = TLabelBatchGenNoRepeat;
// Count reads 100 when missing or unreadable, matching the member default.
constexpr Field<BG> kBatchGenFields[] = {
    Int("FieldIndex", &BG::FieldIndex),
    Text("Prefix1", &BG::Prefix1),
    Text("Prefix2", &BG::Prefix2),
    Text("Prefix3", &BG::Prefix3),
    Text("Suffix1", &BG::Suffix1),
    Text("Suffix2", &BG::Suffix2),
    Text("Suffix3", &BG::Suffix3),
    Int("IsDate1", &BG::IsDate1),
    Int("IsDate2", &BG::IsDate2),
    Int("DateFmt1", &BG::DateFmt1),
    Int("DateFmt2", &BG::DateFmt2),
    Int("SNLen", &BG::SNLen, 5, 5),
    Text("ValueFirst", &BG::ValueFirst, u"1"),
    Int("ValueStep", &BG::ValueStep, 1, 1),
    Int("Count", &BG::Count, 100, 100),
    Int("Style", &BG::Style),
    Text("CharsUsed", &BG::CharsUsed),
};

using SI = TLabelSaveItem;
// Value is not stored and keeps whatever it held across a load.
constexpr Field<SI> kSaveItemFields[] = {Text("FieldName", &SI::FieldName), Text("Caption", &SI::Caption),
                                         Text("Text", &SI::Text)};

using EX = TLabelExp;
constexpr Field<EX> kExpFields[] = {
    Text("Name", &EX::Name),
    Text("CacuAction", &EX::CacuAction),
    Text("ParaA", &EX::ParaA),
    Text("ParaB", &EX::ParaB),
    Text("ParaC", &EX::ParaC),
    Text("ParaA_Value", &EX::ParaA_Value),
    Text("ParaB_Value", &EX::ParaB_Value),
    Text("ParaC_Value", &EX::ParaC_Value),
    Text("Value", &EX::Value),
    Text("SonExps", &EX::SonExps),
};

using CK = TLabelCheck;
constexpr Field<CK> kCheckFields[] = {
    Text("Name", &CK::Name), Text("CheckAction", &CK::CheckAction), Text("ParaA", &CK::ParaA),
    Text("MinV", &CK::MinV), Text("MaxV", &CK::MaxV),               Text("ParaA_Value", &CK::ParaA_Value),
};

using SSI = TLabelScanStrategyItem;
constexpr Field<SSI> kStrategyItemFields[] = {Int("Idx", &SSI::Idx), Int("Len", &SSI::Len),
                                              Text("ParaName", &SSI::ParaName)};

// The container "StrategyItems" follows these.
using SS = TLabelScanStrategy;
// DivideCnt defaults to 1 in both the missing and the bad case.
constexpr Field<SS> kStrategyFields[] = {
    Flag("Enable", &SS::Enable),
    Int("DivideCnt", &SS::DivideCnt, 1, 1),
    Int("DivideStyle", &SS::DivideStyle),
    Int("DivideSeparator", &SS::DivideSeparator),
};

} // namespace

// ---- TLabelPara --------------------------------------------------------------

void TLabelPara::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kParaFields); }

void TLabelPara::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kParaFields); }

// ---- TLabelSN ----------------------------------------------------------------

namespace {

// The empty text passes against any alphabet; a non-empty text fails against an empty one.
bool AllInAlphabet(const QString &s, const QString &alphabet)
{
    for (QChar c : s)
        if (!alphabet.contains(c))
            return false;
    return true;
}

} // namespace

int CompareSNDigits(const QString &a, const QString &b, const QString &alphabet)
{
    if (alphabet.size() < 2 || !AllInAlphabet(a, alphabet) || !AllInAlphabet(b, alphabet))
        throw Exception(kSNErrIllegalChar);
    // Stripping leading zero digits makes "007" equal "7" in decimal, and an all-zero text
    // compares equal to "0".
    const QChar zero = alphabet.at(0);
    auto significant = [zero](const QString &s) {
        qsizetype i = 0;
        while (i < s.size() && s.at(i) == zero)
            ++i;
        return QStringView(s).mid(i);
    };
    const QStringView x = significant(a), y = significant(b);
    // With no leading zeros left, more digits means a larger value: "10" beats "9".
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (qsizetype i = 0; i < x.size(); ++i) {
        // Digits rank by position in the alphabet, not by character code, which matters for a
        // custom CharsUsed in any order.
        const qsizetype dx = alphabet.indexOf(x.at(i)), dy = alphabet.indexOf(y.at(i));
        if (dx != dy)
            return dx < dy ? -1 : 1;
    }
    return 0;
}

void TLabelSN::SaveCur()
{
    // SaveCur and LoadCur snapshot and restore the counter's position and its past-zero flag
    // together. LoadCur before any SaveCur sets ValueCur empty.
    ValueCur_o = ValueCur;
    FPastZero_o = FPastZero;
}

void TLabelSN::LoadCur()
{
    ValueCur = ValueCur_o;
    FPastZero = FPastZero_o;
}

// Unlike CountingAlphabet it leaves CharsUsed untouched, so it can stay const.
QString TLabelSN::Alphabet() const { return Style == 4 ? CharsUsed : SNStyleAlphabet(Style); }

QString TLabelSN::CountingAlphabet()
{
    // Styles 0..3 overwrite CharsUsed with their own alphabet; style 4 and any other style count
    // in whatever CharsUsed already holds.
    if (Style >= 0 && Style <= 3)
        CharsUsed = SNStyleAlphabet(Style);
    // no base to count in: refuse rather than divide by zero or loop
    if (CharsUsed.size() < 2)
        throw Exception(kSNErrIllegalChar);
    return CharsUsed;
}

bool TLabelSN::IsEnd()
{
    // This may raise the illegal-character error before any comparison.
    const QString alphabet = CountingAlphabet();
    const int cmp = CompareSNValue(ValueCur, ValueLast, alphabet);
    // A step of 0 counts as a down counter here.
    bool passed = ValueStep >= 1 ? cmp > 0 : cmp < 0;
    // below zero lies below every last value; the flag counts only while the
    // counter still stands where the stop left it
    if (ValueStep < 1 && FPastZero && GetSNValue(ValueCur, alphabet) == 0)
        passed = true;
    // Only end action 0 reports the end; with action 1 this is never true.
    return passed && ActionEnd == 0;
}

void TLabelSN::NextValue(int nCnt)
{
    const QString alphabet = CountingAlphabet();
    // The test compares the texts exactly, so "0999" does not match "999". The reset ignores nCnt.
    if (ActionEnd == 1 && ValueCur == ValueLast) {
        ValueCur = ValueFirst;
        FPastZero = false;
        return;
    }
    // The product is formed in 64 bits so a large nCnt times ValueStep cannot overflow int.
    const int64_t delta = int64_t(nCnt) * int64_t(ValueStep);
    auto advance = [&](const QString &from) {
        const uint64_t v = GetSNValue(from, alphabet);
        uint64_t next;
        if (delta < 0) {
            // Negating delta + 1 and adding 1 gives the magnitude without overflow even at the
            // lowest int64 value; delta -3 gives 2 + 1 = 3.
            const uint64_t down = uint64_t(-(delta + 1)) + 1;
            FPastZero = v < down;
            next = FPastZero ? 0 : v - down;
        } else {
            FPastZero = false;
            // An up step that would pass the largest uint64 value stays at that value.
            next = v > UINT64_MAX - uint64_t(delta) ? UINT64_MAX : v + uint64_t(delta);
        }
        // zero is written as one zero digit, so it still prints and compares
        return next == 0 ? QString(alphabet.at(0)) : SNValueToStr(alphabet, next);
    };
    ValueCur = advance(ValueCur);
    // The test looks at the literal character '4', and the extra step is a full delta taken only
    // once. Example: decimal, step 1, from "3" goes to "4" and then "5".
    if (LastJump4 && ValueCur.endsWith(u'4'))
        ValueCur = advance(ValueCur);
}

bool TLabelSN::CheckSNValue(const QString &sCur) const
{
    // It uses Alphabet(), not CountingAlphabet, so for styles 0..3 it works even while CharsUsed
    // is stale.
    const QString alphabet = Alphabet();
    if (sCur.isEmpty() || alphabet.size() < 2 || !AllInAlphabet(sCur, alphabet))
        return false;
    // A step of 0 skips the bound checks altogether.
    if (ValueStep != 0) {
        // a bound that is no value of this alphabet admits nothing
        if (!AllInAlphabet(ValueFirst, alphabet) || !AllInAlphabet(ValueLast, alphabet))
            return false;
        const int toLast = CompareSNDigits(sCur, ValueLast, alphabet);
        const int toFirst = CompareSNDigits(sCur, ValueFirst, alphabet);
        // Up counters must lie in ValueFirst..ValueLast, down counters in ValueLast..ValueFirst.
        // Example: step 1, bounds "1" and "999": "1000" fails because toLast is 1.
        if (ValueStep > 0 ? (toLast > 0 || toFirst < 0) : (toLast < 0 || toFirst > 0))
            return false;
    }
    // The length is that of sCur as written, leading zeros included, without Prefix or Suffix.
    return sCur.size() <= SNLen;
}

void TLabelSN::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kSNFields); }

void TLabelSN::Load4Node(const pugi::xml_node &node)
{
    LoadFields(*this, node, kSNFields);
    // FPastZero is runtime state, so a loaded counter starts not past zero.
    FPastZero = false;
}

// ---- TLabelScanSet -------------------------------------------------------------

void TLabelScanSet::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kScanSetFields); }

void TLabelScanSet::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kScanSetFields); }

// ---- TLabelSearchSet -----------------------------------------------------------

void TLabelSearchSet::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kSearchSetFields); }

void TLabelSearchSet::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kSearchSetFields); }

// ---- TLabelSql -----------------------------------------------------------------

namespace {
// The default while no settings are loaded (before start-up made them).
std::mutex gSqlPasswordLock;
// It is used only while GSet() returns null; its initial value comes from kDefaultSqlPassword.
QString gSqlPassword = QString::fromUtf16(kDefaultSqlPassword);
} // namespace

QString DefaultSqlPassword()
{
    // Once settings exist they take precedence and the mutex-guarded fallback is no longer read.
    if (const TGSET *settings = GSet())
        return settings->SqlPassword;
    std::lock_guard<std::mutex> lock(gSqlPasswordLock);
    return gSqlPassword;
}

void SetDefaultSqlPassword(const QString &password)
{
    // With settings present the fallback is left unchanged, so it keeps its last value if the
    // settings later go away.
    if (TGSET *settings = GSet()) {
        settings->SqlPassword = password;
        return;
    }
    std::lock_guard<std::mutex> lock(gSqlPasswordLock);
    gSqlPassword = password;
}

// The password is copied at construction, so a later change of the default leaves existing sources
// as they are.
TLabelSql::TLabelSql() : Password(DefaultSqlPassword()) {}

void TLabelSql::Save2Node(pugi::xml_node node) const
{
    SaveFields(*this, node, kSqlFields);
    // The lists follow the fields, each in its own container that is emptied before writing.
    SaveStrList(node, "SqlRead", SqlRead);
    SaveStrList(node, "SqlWrite", SqlWrite);
}

void TLabelSql::Load4Node(const pugi::xml_node &node)
{
    LoadFields(*this, node, kSqlFields);
    LoadStrList(node, "SqlRead", SqlRead);
    LoadStrList(node, "SqlWrite", SqlWrite);
    // FailTime is runtime-only and restarts at zero on each load.
    FailTime = 0;
}

// ---- TLabelTxtData -------------------------------------------------------------

QChar TLabelTxtData::DelimiterChar() const
{
    // Any index outside 1..3, negative included, falls back to the comma.
    switch (Delimeter) {
    case 1: return u'\t';
    case 2: return u';';
    case 3: return u'|';
    default: return u',';
    }
}

QStringList TLabelTxtData::ReadRecords() const
{
    // Non-comma delimiters get no quoting, so a record is simply one line of the file.
    if (DelimiterChar() != u',')
        return ReadTextFileLines(FileName);
    std::vector<TTextRecord> records;
    QStringList raw;
    // Only the raw record texts are returned; the parsed records are discarded, and FieldOf parses
    // each record again.
    ParseCsvRecords(ReadTextFileText(FileName), u',', records, &raw);
    return raw;
}

QString TLabelTxtData::FieldOf(const QString &record, qsizetype n) const
{
    const QChar delimiter = DelimiterChar();
    // The comma case keeps quoted values together with any commas inside them.
    if (delimiter == u',')
        return CsvValueAt(record, delimiter, n);
    const QStringList fields = record.split(delimiter, Qt::KeepEmptyParts);
    // A negative n also gives the empty text.
    return n >= 0 && n < fields.size() ? fields.at(n) : QString();
}

void TLabelTxtData::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kTxtDataFields); }

void TLabelTxtData::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kTxtDataFields); }

// ---- TLabelBatchGenNoRepeat ----------------------------------------------------

void TLabelBatchGenNoRepeat::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kBatchGenFields); }

void TLabelBatchGenNoRepeat::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kBatchGenFields); }

// ---- TLabelSaveItem ------------------------------------------------------------

void TLabelSaveItem::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kSaveItemFields); }

void TLabelSaveItem::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kSaveItemFields); }

// ---- TLabelExp -----------------------------------------------------------------

void TLabelExp::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kExpFields); }

void TLabelExp::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kExpFields); }

void TLabelExp::DoAction()
{
    struct Action {
        const char16_t *name;
        QString (*fn)(const QString &);
    };
    // The names are matched case-sensitively and exactly; each action works on ParaA_Value alone.
    static const Action actions[] = {
        {u"KeskCheckSum", KeskCheckChar},
        {u"KeskEncode", TextCodecEncodeDef},
        {u"KeskDecode", TextCodecDecode},
        {u"CheckSum_Mod10", Mod10CheckDigit},
        {u"CheckSum_Mod34", Mod34CheckChar},
    };
    // Clearing Value first means an unknown action leaves it empty.
    Value.clear();
    for (const Action &a : actions)
        if (CacuAction == QStringView(a.name)) {
            Value = a.fn(ParaA_Value);
            return;
        }
}

// ---- TLabelCheck ---------------------------------------------------------------

void TLabelCheck::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kCheckFields); }

void TLabelCheck::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kCheckFields); }

namespace {

// A bound's integer value; 0 when it is no number.
int64_t BoundValue(const QString &s)
{
    bool ok = false;
    const int64_t v = StrToInt64(s, &ok);
    // A bound that is no number counts as 0, so MaxV "abc" caps the length at 0.
    return ok ? v : 0;
}

// Whether a length lies outside the bounds that are given.
bool OutsideLengthBounds(qsizetype n, const QString &minV, const QString &maxV)
{
    // Empty bounds are ignored. Example: MinV "3" and MaxV empty fail a length of 2 and pass a
    // length of 10.
    return (!minV.isEmpty() && n < BoundValue(minV)) || (!maxV.isEmpty() && n > BoundValue(maxV));
}

template <class Pred> bool AllCodePoints(const QString &s, Pred pred)
{
    // Converting to UCS-4 tests a surrogate pair as one code point; the empty text passes every
    // predicate.
    for (char32_t c : s.toUcs4())
        if (!pred(c))
            return false;
    return true;
}

} // namespace

bool TLabelCheck::DoCheck(QString &sErr) const
{
    // An unknown CheckAction leaves ok true, so the check passes.
    sErr.clear();
    const QString &v = ParaA_Value;
    const qsizetype n = v.size();
    bool ok = true;
    if (CheckAction == u"Check_Length") {
        ok = !OutsideLengthBounds(n, MinV, MaxV);
    } else if (CheckAction == u"Check_Value") {
        // The bounds compare as text by UTF-16 code unit, not as numbers: "10" sorts before "9".
        ok = !((!MinV.isEmpty() && v.compare(MinV) < 0) || (!MaxV.isEmpty() && v.compare(MaxV) > 0));
    } else if (CheckAction == u"Check_IsDigit") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isDigit(c); });
    } else if (CheckAction == u"Check_IsLetter") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isLetter(c); });
    } else if (CheckAction == u"Check_IsLetterOrDigit") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); });
    } else if (CheckAction == u"Check_Mod10") {
        // At least two characters are needed; the last must equal the Mod10 check digit of the
        // rest, so "1236" passes since "123" gives "6".
        ok = n > 1 && !OutsideLengthBounds(n, MinV, MaxV) && Mod10CheckDigit(v.left(n - 1)) == v.right(1);
    }
    if (!ok)
        sErr = Name + QStringLiteral(" Fail");
    return ok;
}

// ---- TLabelScanStrategyItem ----------------------------------------------------

void TLabelScanStrategyItem::Save2Node(pugi::xml_node node) const { SaveFields(*this, node, kStrategyItemFields); }

void TLabelScanStrategyItem::Load4Node(const pugi::xml_node &node) { LoadFields(*this, node, kStrategyItemFields); }

// ---- TLabelScanStrategy --------------------------------------------------------

void TLabelScanStrategy::Save2Node(pugi::xml_node node) const
{
    SaveFields(*this, node, kStrategyFields);
    // Emptying the container first means removed items do not linger in the node.
    pugi::xml_node items = SonContainer(node, "StrategyItems");
    for (const auto &item : StrategyItems)
        item->Save2Node(items.append_child("TLabelScanStrategyItem"));
}

void TLabelScanStrategy::Load4Node(const pugi::xml_node &node)
{
    LoadFields(*this, node, kStrategyFields);
    // The old items are freed before loading, so a node without "StrategyItems" leaves the list
    // empty.
    StrategyItems.clear();
    if (const pugi::xml_node items = vecFindNode(node, "StrategyItems"))
        for (const pugi::xml_node child : items.children()) {
            // Any element child becomes an item whatever its name; text and comment nodes are
            // skipped.
            if (child.type() != pugi::node_element)
                continue;
            auto item = std::make_unique<TLabelScanStrategyItem>();
            item->Load4Node(child);
            StrategyItems.push_back(std::move(item));
        }
}
