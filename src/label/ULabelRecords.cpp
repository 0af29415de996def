#include "label/ULabelRecords.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <array>
#include <mutex>

// ---- choices the record editors offer --------------------------------------

const QStringList &SNStyleCaptions()
{
    static const QStringList list = {QStringLiteral("十进制(0-9)"), QStringLiteral("十六进制(0-9,A-F)"),
                                     QStringLiteral("36进制(0-9,A-Z)"), QStringLiteral("34进制(0-9,A-Z,去IO)"),
                                     QStringLiteral("自定义")};
    return list;
}

QString SNStyleAlphabet(int style)
{
    static const std::array<QString, 4> alphabets = {
        QStringLiteral("0123456789"),
        QStringLiteral("0123456789ABCDEF"),
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"),
    };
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

int DigitValue(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0; }

// Weights 3, 1, 3, ... from the last character: the sum of weight x digit,
// where digit maps a character to its value (or -1 when it has none).
template <class Digit> int64_t WeightedSum(const QString &s, Digit digit, bool *ok)
{
    int64_t sum = 0;
    int64_t weight = 3;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const int d = digit(s.at(i));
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

const QString kMod34Alphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");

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
    return r == 0 ? QStringLiteral("0") : QString(kMod34Alphabet.at(qsizetype(34 - r)));
}

QString KeskCheckChar(const QString &s)
{
    if (s.size() < 18)
        return QString::number(s.size());
    int a = 0;
    int i = 0;
    for (QChar c : QStringView(s).left(18)) {
        const int d = DigitValue(c);
        a += d;
        if (d > 0)
            ++i;
    }
    if (i == 0)
        return QStringLiteral("A");
    const KeskRow &row = kKeskRows[size_t(i - 1)];
    // a lies in i..9i, which keeps the position inside the row for every i
    const int pos = (a + row.offset) / 18;
    return QString(QChar::fromLatin1(row.row[pos]));
}

// ---- persistence helpers ---------------------------------------------------

namespace {

// The container element name under node, emptied, or appended when missing.
pugi::xml_node SonContainer(pugi::xml_node node, const char *name)
{
    pugi::xml_node c = vecFindNode(node, name);
    if (!c)
        return node.append_child(name);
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
    list.clear();
    if (const pugi::xml_node c = vecFindNode(node, name))
        vecGetSonStrList(c, "Item", &list);
}

QString Str(const pugi::xml_node &node, const char *name, const QString &def = QString())
{
    return vecGetSonValue(node, name, def);
}

} // namespace

// ---- TLabelPara --------------------------------------------------------------

void TLabelPara::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "Value", Value);
    vecSetSonInt(node, "Idx", Idx);
}

void TLabelPara::Load4Node(const pugi::xml_node &node)
{
    Name = Str(node, "Name");
    Value = Str(node, "Value");
    Idx = vecGetSonInt(node, "Idx", 0, 0);
}

// ---- TLabelSN ----------------------------------------------------------------

namespace {

// Orders two serial texts by value; both hold only characters of the alphabet.
// Leading zero digits (the alphabet's first character) do not count, so texts
// of any length compare exactly.
int CompareSNDigits(const QString &a, const QString &b, const QString &alphabet)
{
    const QChar zero = alphabet.at(0);
    auto significant = [zero](const QString &s) {
        qsizetype i = 0;
        while (i < s.size() && s.at(i) == zero)
            ++i;
        return QStringView(s).mid(i);
    };
    const QStringView x = significant(a), y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const qsizetype dx = alphabet.indexOf(x.at(i)), dy = alphabet.indexOf(y.at(i));
        if (dx != dy)
            return dx < dy ? -1 : 1;
    }
    return 0;
}

bool AllInAlphabet(const QString &s, const QString &alphabet)
{
    for (QChar c : s)
        if (!alphabet.contains(c))
            return false;
    return true;
}

} // namespace

void TLabelSN::SaveCur()
{
    ValueCur_o = ValueCur;
    FPastZero_o = FPastZero;
}

void TLabelSN::LoadCur()
{
    ValueCur = ValueCur_o;
    FPastZero = FPastZero_o;
}

QString TLabelSN::Alphabet() const { return Style == 4 ? CharsUsed : SNStyleAlphabet(Style); }

QString TLabelSN::CountingAlphabet()
{
    if (Style >= 0 && Style <= 3)
        CharsUsed = SNStyleAlphabet(Style);
    // no base to count in: refuse rather than divide by zero or loop
    if (CharsUsed.size() < 2)
        throw Exception(kSNErrIllegalChar);
    return CharsUsed;
}

bool TLabelSN::IsEnd()
{
    const QString alphabet = CountingAlphabet();
    const int cmp = CompareSNValue(ValueCur, ValueLast, alphabet);
    bool passed = ValueStep >= 1 ? cmp > 0 : cmp < 0;
    // below zero lies below every last value; the flag counts only while the
    // counter still stands where the stop left it
    if (ValueStep < 1 && FPastZero && GetSNValue(ValueCur, alphabet) == 0)
        passed = true;
    return passed && ActionEnd == 0;
}

void TLabelSN::NextValue(int nCnt)
{
    const QString alphabet = CountingAlphabet();
    if (ActionEnd == 1 && ValueCur == ValueLast) {
        ValueCur = ValueFirst;
        FPastZero = false;
        return;
    }
    const int64_t delta = int64_t(nCnt) * int64_t(ValueStep);
    auto advance = [&](const QString &from) {
        const uint64_t v = GetSNValue(from, alphabet);
        uint64_t next;
        if (delta < 0) {
            const uint64_t down = uint64_t(-(delta + 1)) + 1;
            FPastZero = v < down;
            next = FPastZero ? 0 : v - down;
        } else {
            FPastZero = false;
            next = v > UINT64_MAX - uint64_t(delta) ? UINT64_MAX : v + uint64_t(delta);
        }
        // zero is written as one zero digit, so it still prints and compares
        return next == 0 ? QString(alphabet.at(0)) : SNValueToStr(alphabet, next);
    };
    ValueCur = advance(ValueCur);
    if (LastJump4 && ValueCur.endsWith(u'4'))
        ValueCur = advance(ValueCur);
}

bool TLabelSN::CheckSNValue(const QString &sCur) const
{
    const QString alphabet = Alphabet();
    if (sCur.isEmpty() || alphabet.size() < 2 || !AllInAlphabet(sCur, alphabet))
        return false;
    if (ValueStep != 0) {
        // a bound that is no value of this alphabet admits nothing
        if (!AllInAlphabet(ValueFirst, alphabet) || !AllInAlphabet(ValueLast, alphabet))
            return false;
        const int toLast = CompareSNDigits(sCur, ValueLast, alphabet);
        const int toFirst = CompareSNDigits(sCur, ValueFirst, alphabet);
        if (ValueStep > 0 ? (toLast > 0 || toFirst < 0) : (toLast < 0 || toFirst > 0))
            return false;
    }
    return sCur.size() <= SNLen;
}

void TLabelSN::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "Prefix", Prefix);
    vecSetSonValue(node, "Suffix", Suffix);
    vecSetSonInt(node, "SNLen", SNLen);
    vecSetSonValue(node, "ValueFirst", ValueFirst);
    vecSetSonInt(node, "ValueStep", ValueStep);
    vecSetSonValue(node, "ValueLast", ValueLast);
    vecSetSonValue(node, "ValueCur", ValueCur);
    vecSetSonInt(node, "ActionEnd", ActionEnd);
    vecSetSonBool(node, "LastJump4", LastJump4);
    vecSetSonInt(node, "Style", Style);
    vecSetSonValue(node, "CharsUsed", CharsUsed);
}

void TLabelSN::Load4Node(const pugi::xml_node &node)
{
    Name = Str(node, "Name");
    Prefix = Str(node, "Prefix");
    Suffix = Str(node, "Suffix");
    SNLen = vecGetSonInt(node, "SNLen", 5, 5);
    ValueFirst = Str(node, "ValueFirst", QStringLiteral("1"));
    ValueStep = vecGetSonInt(node, "ValueStep", 1, 1);
    ValueLast = Str(node, "ValueLast", QStringLiteral("999"));
    ValueCur = Str(node, "ValueCur", QStringLiteral("1"));
    ActionEnd = vecGetSonInt(node, "ActionEnd", 0, 0);
    LastJump4 = vecGetSonBool(node, "LastJump4", "0");
    Style = vecGetSonInt(node, "Style", 0, 0);
    CharsUsed = Str(node, "CharsUsed");
    FPastZero = false;
}

// ---- TLabelScanSet -------------------------------------------------------------

void TLabelScanSet::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "ParaName", ParaName);
    vecSetSonInt(node, "EnableCom", EnableCom);
    vecSetSonInt(node, "ComPort", ComPort);
    vecSetSonInt(node, "ComBaud", ComBaud);
    vecSetSonInt(node, "RepeatCnt", RepeatCnt);
    vecSetSonValue(node, "Prefix", Prefix);
    vecSetSonValue(node, "Suffix", Suffix);
    vecSetSonInt(node, "IsSave", IsSave);
    vecSetSonValue(node, "FileName", FileName);
    vecSetSonInt(node, "Len", Len);
    vecSetSonInt(node, "BatchCnt", BatchCnt);
}

void TLabelScanSet::Load4Node(const pugi::xml_node &node)
{
    ParaName = Str(node, "ParaName");
    EnableCom = vecGetSonInt(node, "EnableCom", 0, 0);
    ComPort = vecGetSonInt(node, "ComPort", 0, 0);
    ComBaud = vecGetSonInt(node, "ComBaud", 0, 0);
    RepeatCnt = vecGetSonInt(node, "RepeatCnt", 1, 1);
    Prefix = Str(node, "Prefix");
    Suffix = Str(node, "Suffix");
    IsSave = vecGetSonInt(node, "IsSave", 0, 0);
    FileName = Str(node, "FileName");
    Len = vecGetSonInt(node, "Len", 0, 0);
    BatchCnt = vecGetSonInt(node, "BatchCnt", 1, 1);
}

// ---- TLabelSearchSet -----------------------------------------------------------

void TLabelSearchSet::Save2Node(pugi::xml_node node) const
{
    vecSetSonInt(node, "TableIndex", TableIndex);
    vecSetSonValue(node, "FieldName", FieldName);
    vecSetSonInt(node, "EnableCom", EnableCom);
    vecSetSonInt(node, "ComPort", ComPort);
    vecSetSonInt(node, "ComBaud", ComBaud);
    vecSetSonInt(node, "RepeatCnt", RepeatCnt);
}

void TLabelSearchSet::Load4Node(const pugi::xml_node &node)
{
    TableIndex = vecGetSonInt(node, "TableIndex", 0, 0);
    FieldName = Str(node, "FieldName");
    EnableCom = vecGetSonInt(node, "EnableCom", 0, 0);
    ComPort = vecGetSonInt(node, "ComPort", 0, 0);
    ComBaud = vecGetSonInt(node, "ComBaud", 0, 0);
    RepeatCnt = vecGetSonInt(node, "RepeatCnt", 1, 1);
}

// ---- TLabelSql -----------------------------------------------------------------

namespace {
std::mutex gSqlPasswordLock;
QString gSqlPassword;
} // namespace

QString DefaultSqlPassword()
{
    std::lock_guard<std::mutex> lock(gSqlPasswordLock);
    return gSqlPassword;
}

void SetDefaultSqlPassword(const QString &password)
{
    std::lock_guard<std::mutex> lock(gSqlPasswordLock);
    gSqlPassword = password;
}

TLabelSql::TLabelSql() : Password(DefaultSqlPassword()) {}

void TLabelSql::Save2Node(pugi::xml_node node) const
{
    vecSetSonInt(node, "DriverID", DriverID);
    vecSetSonValue(node, "Server", Server);
    vecSetSonValue(node, "Database", Database);
    vecSetSonValue(node, "UserName", UserName);
    vecSetSonValue(node, "Password", Password);
    vecSetSonInt(node, "BeginPos", BeginPos);
    vecSetSonInt(node, "RecStep", RecStep);
    vecSetSonInt(node, "EnableWrite", EnableWrite);
    SaveStrList(node, "SqlRead", SqlRead);
    SaveStrList(node, "SqlWrite", SqlWrite);
}

void TLabelSql::Load4Node(const pugi::xml_node &node)
{
    DriverID = vecGetSonInt(node, "DriverID", 0, 0);
    Server = Str(node, "Server", QStringLiteral("127.0.0.1"));
    Database = Str(node, "Database", QStringLiteral("NorthWind"));
    UserName = Str(node, "UserName", QStringLiteral("sa"));
    Password = Str(node, "Password", DefaultSqlPassword());
    BeginPos = vecGetSonInt(node, "BeginPos", 0, 0);
    RecStep = vecGetSonInt(node, "RecStep", 1, 0);
    EnableWrite = vecGetSonInt(node, "EnableWrite", 0, 0);
    LoadStrList(node, "SqlRead", SqlRead);
    LoadStrList(node, "SqlWrite", SqlWrite);
    FailTime = 0;
}

// ---- TLabelTxtData -------------------------------------------------------------

QChar TLabelTxtData::DelimiterChar() const
{
    switch (Delimeter) {
    case 1: return u'\t';
    case 2: return u';';
    case 3: return u'|';
    default: return u',';
    }
}

void TLabelTxtData::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "FileName", FileName);
    vecSetSonInt(node, "Delimeter", Delimeter);
    vecSetSonInt(node, "BeginPos", BeginPos);
    vecSetSonInt(node, "RecStep", RecStep);
    vecSetSonInt(node, "CurPos", CurPos);
}

void TLabelTxtData::Load4Node(const pugi::xml_node &node)
{
    FileName = Str(node, "FileName");
    Delimeter = vecGetSonInt(node, "Delimeter", 0, 0);
    BeginPos = vecGetSonInt(node, "BeginPos", 0, 0);
    RecStep = vecGetSonInt(node, "RecStep", 1, 0);
    CurPos = vecGetSonInt(node, "CurPos", 0, 0);
}

// ---- TLabelBatchGenNoRepeat ----------------------------------------------------

void TLabelBatchGenNoRepeat::Save2Node(pugi::xml_node node) const
{
    vecSetSonInt(node, "FieldIndex", FieldIndex);
    vecSetSonValue(node, "Prefix1", Prefix1);
    vecSetSonValue(node, "Prefix2", Prefix2);
    vecSetSonValue(node, "Prefix3", Prefix3);
    vecSetSonValue(node, "Suffix1", Suffix1);
    vecSetSonValue(node, "Suffix2", Suffix2);
    vecSetSonValue(node, "Suffix3", Suffix3);
    vecSetSonInt(node, "IsDate1", IsDate1);
    vecSetSonInt(node, "IsDate2", IsDate2);
    vecSetSonInt(node, "DateFmt1", DateFmt1);
    vecSetSonInt(node, "DateFmt2", DateFmt2);
    vecSetSonInt(node, "SNLen", SNLen);
    vecSetSonValue(node, "ValueFirst", ValueFirst);
    vecSetSonInt(node, "ValueStep", ValueStep);
    vecSetSonInt(node, "Count", Count);
    vecSetSonInt(node, "Style", Style);
    vecSetSonValue(node, "CharsUsed", CharsUsed);
}

void TLabelBatchGenNoRepeat::Load4Node(const pugi::xml_node &node)
{
    FieldIndex = vecGetSonInt(node, "FieldIndex", 0, 0);
    Prefix1 = Str(node, "Prefix1");
    Prefix2 = Str(node, "Prefix2");
    Prefix3 = Str(node, "Prefix3");
    Suffix1 = Str(node, "Suffix1");
    Suffix2 = Str(node, "Suffix2");
    Suffix3 = Str(node, "Suffix3");
    IsDate1 = vecGetSonInt(node, "IsDate1", 0, 0);
    IsDate2 = vecGetSonInt(node, "IsDate2", 0, 0);
    DateFmt1 = vecGetSonInt(node, "DateFmt1", 0, 0);
    DateFmt2 = vecGetSonInt(node, "DateFmt2", 0, 0);
    SNLen = vecGetSonInt(node, "SNLen", 5, 5);
    ValueFirst = Str(node, "ValueFirst", QStringLiteral("1"));
    ValueStep = vecGetSonInt(node, "ValueStep", 1, 1);
    Count = vecGetSonInt(node, "Count", 100, 100);
    Style = vecGetSonInt(node, "Style", 0, 0);
    CharsUsed = Str(node, "CharsUsed");
}

// ---- TLabelSaveItem ------------------------------------------------------------

void TLabelSaveItem::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "FieldName", FieldName);
    vecSetSonValue(node, "Caption", Caption);
    vecSetSonValue(node, "Text", Text);
}

void TLabelSaveItem::Load4Node(const pugi::xml_node &node)
{
    FieldName = Str(node, "FieldName");
    Caption = Str(node, "Caption");
    Text = Str(node, "Text");
}

// ---- TLabelExp -----------------------------------------------------------------

void TLabelExp::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "CacuAction", CacuAction);
    vecSetSonValue(node, "ParaA", ParaA);
    vecSetSonValue(node, "ParaB", ParaB);
    vecSetSonValue(node, "ParaC", ParaC);
    vecSetSonValue(node, "ParaA_Value", ParaA_Value);
    vecSetSonValue(node, "ParaB_Value", ParaB_Value);
    vecSetSonValue(node, "ParaC_Value", ParaC_Value);
    vecSetSonValue(node, "Value", Value);
    vecSetSonValue(node, "SonExps", SonExps);
}

void TLabelExp::Load4Node(const pugi::xml_node &node)
{
    Name = Str(node, "Name");
    CacuAction = Str(node, "CacuAction");
    ParaA = Str(node, "ParaA");
    ParaB = Str(node, "ParaB");
    ParaC = Str(node, "ParaC");
    ParaA_Value = Str(node, "ParaA_Value");
    ParaB_Value = Str(node, "ParaB_Value");
    ParaC_Value = Str(node, "ParaC_Value");
    Value = Str(node, "Value");
    SonExps = Str(node, "SonExps");
}

void TLabelExp::DoAction()
{
    struct Action {
        const char16_t *name;
        QString (*fn)(const QString &);
    };
    static const Action actions[] = {
        {u"KeskCheckSum", KeskCheckChar},
        {u"KeskEncode", TextCodecEncodeDef},
        {u"KeskDecode", TextCodecDecode},
        {u"CheckSum_Mod10", Mod10CheckDigit},
        {u"CheckSum_Mod34", Mod34CheckChar},
    };
    Value.clear();
    for (const Action &a : actions)
        if (CacuAction == QStringView(a.name)) {
            Value = a.fn(ParaA_Value);
            return;
        }
}

// ---- TLabelCheck ---------------------------------------------------------------

void TLabelCheck::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "CheckAction", CheckAction);
    vecSetSonValue(node, "ParaA", ParaA);
    vecSetSonValue(node, "MinV", MinV);
    vecSetSonValue(node, "MaxV", MaxV);
    vecSetSonValue(node, "ParaA_Value", ParaA_Value);
}

void TLabelCheck::Load4Node(const pugi::xml_node &node)
{
    Name = Str(node, "Name");
    CheckAction = Str(node, "CheckAction");
    ParaA = Str(node, "ParaA");
    MinV = Str(node, "MinV");
    MaxV = Str(node, "MaxV");
    ParaA_Value = Str(node, "ParaA_Value");
}

namespace {

// A bound's integer value; 0 when it is no number.
int64_t BoundValue(const QString &s)
{
    bool ok = false;
    const int64_t v = StrToInt64(s, &ok);
    return ok ? v : 0;
}

// Whether a length lies outside the bounds that are given.
bool OutsideLengthBounds(qsizetype n, const QString &minV, const QString &maxV)
{
    return (!minV.isEmpty() && n < BoundValue(minV)) || (!maxV.isEmpty() && n > BoundValue(maxV));
}

template <class Pred> bool AllCodePoints(const QString &s, Pred pred)
{
    for (char32_t c : s.toUcs4())
        if (!pred(c))
            return false;
    return true;
}

} // namespace

bool TLabelCheck::DoCheck(QString &sErr) const
{
    sErr.clear();
    const QString &v = ParaA_Value;
    const qsizetype n = v.size();
    bool ok = true;
    if (CheckAction == u"Check_Length") {
        ok = !OutsideLengthBounds(n, MinV, MaxV);
    } else if (CheckAction == u"Check_Value") {
        ok = !((!MinV.isEmpty() && v.compare(MinV) < 0) || (!MaxV.isEmpty() && v.compare(MaxV) > 0));
    } else if (CheckAction == u"Check_IsDigit") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isDigit(c); });
    } else if (CheckAction == u"Check_IsLetter") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isLetter(c); });
    } else if (CheckAction == u"Check_IsLetterOrDigit") {
        ok = AllCodePoints(v, [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); });
    } else if (CheckAction == u"Check_Mod10") {
        ok = n > 1 && !OutsideLengthBounds(n, MinV, MaxV) && Mod10CheckDigit(v.left(n - 1)) == v.right(1);
    }
    if (!ok)
        sErr = Name + QStringLiteral(" Fail");
    return ok;
}

// ---- TLabelScanStrategyItem ----------------------------------------------------

void TLabelScanStrategyItem::Save2Node(pugi::xml_node node) const
{
    vecSetSonInt(node, "Idx", Idx);
    vecSetSonInt(node, "Len", Len);
    vecSetSonValue(node, "ParaName", ParaName);
}

void TLabelScanStrategyItem::Load4Node(const pugi::xml_node &node)
{
    Idx = vecGetSonInt(node, "Idx", 0, 0);
    Len = vecGetSonInt(node, "Len", 0, 0);
    ParaName = Str(node, "ParaName");
}

// ---- TLabelScanStrategy --------------------------------------------------------

void TLabelScanStrategy::Save2Node(pugi::xml_node node) const
{
    vecSetSonBool(node, "Enable", Enable);
    vecSetSonInt(node, "DivideCnt", DivideCnt);
    vecSetSonInt(node, "DivideStyle", DivideStyle);
    vecSetSonInt(node, "DivideSeparator", DivideSeparator);
    pugi::xml_node items = SonContainer(node, "StrategyItems");
    for (const auto &item : StrategyItems)
        item->Save2Node(items.append_child("TLabelScanStrategyItem"));
}

void TLabelScanStrategy::Load4Node(const pugi::xml_node &node)
{
    Enable = vecGetSonBool(node, "Enable", "0");
    DivideCnt = vecGetSonInt(node, "DivideCnt", 1, 1);
    DivideStyle = vecGetSonInt(node, "DivideStyle", 0, 0);
    DivideSeparator = vecGetSonInt(node, "DivideSeparator", 0, 0);
    StrategyItems.clear();
    if (const pugi::xml_node items = vecFindNode(node, "StrategyItems"))
        for (const pugi::xml_node child : items.children()) {
            if (child.type() != pugi::node_element)
                continue;
            auto item = std::make_unique<TLabelScanStrategyItem>();
            item->Load4Node(child);
            StrategyItems.push_back(std::move(item));
        }
}
