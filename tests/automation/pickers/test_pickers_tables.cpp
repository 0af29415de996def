// The fixed tables of the pickers: the GS1 application identifiers (order,
// FNC1 marks, every sample valid for its format) and the code pages (order,
// names, every one either converted by the code-page layer or marked unusable).
#include "automation/pickers/UAddAI.h"
#include "platform/PlatformCodePage.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// ---- a checker of GS1 element strings against the format notation -------------

// The 82 characters of GS1 AI encodable character set 82.
bool InSet82(QChar c)
{
    // These twenty punctuation marks, plus ten digits and 52 Latin letters, make up the 82
    // characters.
    static const QString extra = QStringLiteral("!\"%&'()*+,-./:;<=>?_");
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || extra.contains(c);
}

// One data field of a format: alnum picks set 82 over digits only, and min and max bound its
// length, so a fixed field has min equal to max.
struct TField {
    bool alnum;
    int min, max;
};

// "n2 + n6 [+ n6]" -> the AI length and the data fields (optional ones with min 0).
bool ParseFormat(QString fmt, int &aiLen, std::vector<TField> &fields)
{
    fmt.remove(u' ');
    // A token is an optional "+", an optional "[+" that opens an optional field, "an" or "n", an
    // optional ".." for variable length, the digit count, and an optional "]". For example,
    // "n2+n6[+n6]" yields aiLen 2, then {n, 6, 6}, then {n, 0, 6}.
    const QRegularExpression token(QStringLiteral(R"(^\+?(\[\+)?(an|n)(\.\.)?(\d+)\]?)"));
    bool first = true;
    while (!fmt.isEmpty()) {
        const auto m = token.match(fmt);
        if (!m.hasMatch())
            return false;
        const int n = m.captured(4).toInt();
        const bool variable = !m.captured(3).isEmpty();
        const bool optional = !m.captured(1).isEmpty();
        if (first) {
            // The first token gives the identifier's length, so it has to be fixed and numeric or
            // the whole format is rejected.
            if (m.captured(2) != u"n" || variable)
                return false;
            aiLen = n;
            first = false;
        } else {
            // An optional field may take zero characters, a variable one at least one, and a fixed
            // one exactly n; the maximum is n in every case.
            fields.push_back({m.captured(2) == u"an", optional ? 0 : (variable ? 1 : n), n});
        }
        fmt.remove(0, m.capturedLength());
    }
    // A format needs the identifier token plus at least one data field.
    return !first && !fields.empty();
}

// Whether data fits the fields: fixed fields take their length, a variable
// one takes what the later fields leave (it may only be followed by fixed ones).
bool FitsFields(const QString &data, const std::vector<TField> &fields, QString *why)
{
    qsizetype pos = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField &f = fields[i];
        // Sums the minimums of the later fields so that a variable field leaves room for them. For
        // fields n6 then an..20 and 10 data characters, the first takes 6 and the second gets
        // avail 4, so it takes 4.
        qsizetype rest = 0;
        for (size_t j = i + 1; j < fields.size(); ++j)
            rest += fields[j].min;
        const qsizetype avail = data.size() - pos - rest;
        // A fixed field always asks for its full length, even when fewer characters remain, and
        // the check below then rejects the shortfall.
        const qsizetype take = f.min == f.max ? f.min : std::min<qsizetype>(f.max, avail);
        if (take < f.min || take > avail) {
            *why = QStringLiteral("field %1 gets %2 characters").arg(i).arg(take);
            return false;
        }
        for (qsizetype k = pos; k < pos + take; ++k)
            if (f.alnum ? !InSet82(data[k]) : !data[k].isDigit()) {
                *why = QStringLiteral("character %1 of field %2").arg(k).arg(i);
                return false;
            }
        pos += take;
    }
    // Characters left after the last field also fail the match.
    if (pos != data.size())
        *why = QStringLiteral("%1 characters left over").arg(data.size() - pos);
    return pos == data.size();
}

// Weights run from the rightmost digit as 3, 1, 3 and so on. For "12", the sum is 2·3 + 1·1 = 7,
// so the check digit is (10 − 7) % 10 = 3.
int Mod10(const QString &digits) // GS1 check digit of the digits before it
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits[digits.size() - 1 - i].digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// The last digit has to equal Mod10 of all the digits before it.
bool CheckDigitOk(const QString &number) { return Mod10(number.chopped(1)) == number.back().digitValue(); }

// Reads YYMMDD, with the year taken as 2000+YY. A month outside 1–12 fails, and day 00 passes only
// when dayMayBeZero. "250230" fails because QDate(2025, 2, 30) is invalid.
bool DateOk(const QString &yymmdd, bool dayMayBeZero)
{
    const int m = yymmdd.mid(2, 2).toInt(), d = yymmdd.mid(4, 2).toInt();
    if (m < 1 || m > 12)
        return false;
    if (d == 0)
        return dayMayBeZero;
    return QDate(2000 + yymmdd.left(2).toInt(), m, d).isValid();
}

bool IbanOk(const QString &iban)
{
    // Moves the first four characters to the end and turns each letter into 10–35 (A = 10). The
    // remainder mod 97 is then built one digit at a time, so rest·10+9 never exceeds 969. The
    // number is valid when the remainder is 1.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar c : moved) {
        const QString digits = c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        for (QChar d : digits)
            rest = (rest * 10 + d.digitValue()) % 97;
    }
    return rest == 1;
}

} // namespace

// Checks that the identifier table has the expected order, that its separator flags match a rule
// derived from the two-digit prefix, that both remark texts are present, and that only "n"
// identifiers carry a decimal digit.
TEST(Gs1Table, IdentifiersInOrderWithTheirFnc1Marks)
{
    // A trailing "n" marks a measure identifier, whose last digit is the decimal position.
    const QStringList order = QStringLiteral(
        "00 01 02 10 11 12 13 15 16 17 20 21 22 23 240 241 242 243 250 251 253 254 255 30 310n 311n 312n 313n "
        "314n 315n 316n 320n 321n 322n 323n 324n 325n 326n 327n 328n 329n 330n 331n 332n 333n 334n 335n 336n "
        "337n 340n 341n 342n 343n 344n 345n 346n 347n 348n 349n 350n 351n 352n 353n 354n 355n 356n 357n 360n "
        "361n 362n 363n 364n 365n 366n 367n 368n 369n 37 390n 391n 392n 393n 394n 400 401 402 403 410 411 412 "
        "413 414 415 420 421 422 423 424 425 426 427 7001 7002 7003 7004 7005 7006 7007 7008 7009 7010 7030 "
        "7031 7032 7033 7034 7035 7036 7037 7038 7039 710 711 712 713 8001 8002 8003 8004 8005 8006 8007 8008 "
        "8010 8011 8012 8017 8018 8019 8020 8100 8101 8102 8110 8111 8200 90 9012K 9012Q 91 92 93 94 95 96 97 "
        "98 99").split(u' ');
    // A separator follows every identifier outside the table of predefined
    // lengths: the variable ones, and the fixed ones a reader cannot know
    // the length of (394n, 7006, 8017, 8111 among them).
    const QStringList predefined = QStringLiteral(
        "00 01 02 03 04 11 12 13 14 15 16 17 18 19 20 23 31 32 33 34 35 36 41").split(u' ');
    // An identifier needs a separator when its first two characters are not among the predefined
    // prefixes. "310n" starts with "31", so it needs none, while "394n" ("39") and "8003" ("80")
    // each need one.
    QSet<QString> fnc1;
    for (const QString &ai : order)
        if (!predefined.contains(ai.left(2)))
            fnc1.insert(ai);
    // These counts pin the size of the table and of its separator set, so any added or removed
    // identifier fails here first.
    ASSERT_EQ(order.size(), 158);
    ASSERT_EQ(fnc1.size(), 88);
    const auto table = Gs1AITable();
    ASSERT_EQ(table.size(), size_t(158));
    for (size_t i = 0; i < table.size(); ++i) {
        const QString ai = QString::fromUtf16(table[i].AI);
        EXPECT_EQ(ai, order[qsizetype(i)]);
        // Fuc1 must agree with the separator rule derived above.
        EXPECT_EQ(table[i].Fuc1, fnc1.contains(ai)) << ai.toStdString();
        EXPECT_FALSE(QString::fromUtf16(table[i].Remark).isEmpty()) << ai.toStdString();
        EXPECT_FALSE(QString::fromUtf16(table[i].RemarkE).isEmpty()) << ai.toStdString();
        // a measure identifier carries its decimal digit, the others none
        EXPECT_EQ(ai.endsWith(u'n'), table[i].Dec != u'\0') << ai.toStdString();
    }
}

// Parses each row's format and checks that its demo element string fits it. Identifiers listed in
// the sets below also get check-digit, date, IBAN or three-digit-code checks.
TEST(Gs1Table, EverySampleIsValidForItsFormat)
{
    // For these identifiers the whole data is one number ending in its check digit. For 253 and
    // 255 only the first thirteen digits end in one, and the rest is free.
    const QSet<QString> checkDigitWhole = {"00", "01", "02", "402", "410", "411", "412", "413", "414", "415",
                                           "8017", "8018"};
    const QSet<QString> checkDigit13 = {"253", "255"};
    const QSet<QString> dates = {"11", "12", "13", "15", "16", "17", "7006"};
    // The three-digit codes a sample may begin with, or list.
    const QSet<QString> isoNumeric = {"036", "156", "250", "276", "392", "410", "826", "840", "978"};
    for (const TGs1AI &row : Gs1AITable()) {
        const QString ai = QString::fromUtf16(row.AI);
        const QString code = Gs1AICode(row);
        const QString demo = QString::fromUtf16(row.Demo);
        SCOPED_TRACE(ai.toStdString() + " " + demo.toStdString());
        int aiLen = 0;
        std::vector<TField> fields;
        // An unparsable format stops the test at that row.
        ASSERT_TRUE(ParseFormat(QString::fromUtf16(row.Fmt), aiLen, fields)) << QString::fromUtf16(row.Fmt).toStdString();
        // the element string: the identifier's digits, then its data
        const QString element = code + demo;
        const QString aiDigits = element.left(aiLen);
        for (QChar c : aiDigits) {
            EXPECT_TRUE(c.isDigit());
        }
        // For an "n" identifier the last digit is the decimal position and is left out of the
        // comparison. For "310n" with aiLen 4, only "310" is compared.
        EXPECT_TRUE(ai.startsWith(aiDigits.left(ai.endsWith(u'n') ? aiLen - 1 : aiLen)));
        const QString data = element.mid(aiLen);
        QString why;
        EXPECT_TRUE(FitsFields(data, fields, &why)) << why.toStdString();

        if (checkDigitWhole.contains(ai)) {

            EXPECT_TRUE(CheckDigitOk(data));

        }
        if (checkDigit13.contains(ai)) {
            EXPECT_TRUE(CheckDigitOk(data.left(13)));
        }
        if (ai == u"8003") { // GRAI: a leading zero, then thirteen digits with their check digit
            EXPECT_TRUE(data.startsWith(u'0') && CheckDigitOk(data.mid(1, 13)));
        }
        // Only the first fourteen digits of 8006 carry a check digit.
        if (ai == u"8006") {
            EXPECT_TRUE(CheckDigitOk(data.left(14)));
        }
        if (dates.contains(ai)) {
            // 7006 needs a real day, while the other dates accept day 00.
            EXPECT_TRUE(DateOk(data, ai != u"7006"));
        }
        // 7007 holds one date or two back to back, and the second, when present, must be a real
        // date too.
        if (ai == u"7007") {
            EXPECT_TRUE(DateOk(data.left(6), false));
            EXPECT_TRUE(data.size() == 6 || DateOk(data.mid(6), false));
        }
        // A date followed by an hour, which must be below 24.
        if (ai == u"7003" || ai == u"8008") {
            EXPECT_TRUE(DateOk(data.left(6), false));
            EXPECT_LT(data.mid(6, 2).toInt(), 24);
        }
        if (ai == u"8007") {
            EXPECT_TRUE(IbanOk(data));
        }
        // The startsWith test covers the whole 7030–7039 range.
        if (QSet<QString>{"391n", "393n", "421", "422", "423", "424", "425", "426", "7030"}.contains(ai) ||
            ai.startsWith(u"703")) {
                EXPECT_TRUE(isoNumeric.contains(data.left(3)));
            }
        // These list several codes; each three-digit group is checked in turn, so "250276" is read
        // as "250" and "276".
        if (ai == u"423" || ai == u"425")
            for (qsizetype k = 0; k < data.size(); k += 3) {
                EXPECT_TRUE(isoNumeric.contains(data.mid(k, 3)));
            }
    }
}

// Checks the code-page list: its order, its names, lookup by number, and that each entry is either
// convertible (round-tripping plain ASCII) or throws on conversion.
TEST(CodePageTable, EveryCodePageConvertsOrSaysWhyNot)
{
    const QList<int> order = {
        37,    437,   500,   708,   720,   737,   775,   850,   852,   855,   857,   858,   860,   861,   862,
        863,   864,   865,   866,   869,   870,   874,   875,   932,   936,   949,   950,   1026,  1047,  1140,
        1141,  1142,  1143,  1144,  1145,  1146,  1147,  1148,  1149,  1200,  1201,  1250,  1251,  1252,  1253,
        1254,  1255,  1256,  1257,  1258,  1361,  10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008,
        10010, 10017, 10021, 10029, 10079, 10081, 10082, 20000, 20001, 20002, 20003, 20004, 20005, 20105, 20106,
        20107, 20108, 20127, 20261, 20269, 20273, 20277, 20278, 20280, 20284, 20285, 20290, 20297, 20420, 20423,
        20424, 20833, 20838, 20866, 20871, 20880, 20905, 20924, 20932, 20936, 20949, 21025, 21866, 28591, 28592,
        28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603, 28605, 29001, 38598, 50220, 50221, 50222, 50225,
        50227, 51932, 51936, 51949, 52936, 54936, 57002, 57003, 57004, 57005, 57006};
    ASSERT_EQ(order.size(), 131);
    const auto list = plat::CodePageList();
    ASSERT_EQ(list.size(), size_t(131));
    int usable = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const plat::TCodePageInfo &cp = list[i];
        SCOPED_TRACE(cp.CodePage);
        EXPECT_EQ(cp.CodePage, order[qsizetype(i)]);
        EXPECT_TRUE(*cp.ShortName && *cp.DisplayName);
        // Lookup by number has to return the list's own entry, not a copy.
        EXPECT_EQ(plat::FindCodePage(cp.CodePage), &cp);
        // usable, or saying why not: never both, never neither
        EXPECT_NE(cp.IconvName == nullptr, cp.Unusable == nullptr);
        // Support is decided solely by whether an iconv name is present.
        EXPECT_EQ(plat::IsCodePageSupported(cp.CodePage), cp.IconvName != nullptr);
        if (!cp.IconvName) {
            // Converting into an unusable page throws instead of producing bytes.
            EXPECT_THROW(plat::FromUnicode(QStringLiteral("A"), cp.CodePage), Exception);
            continue;
        }
        ++usable;
        // text the code page carries comes back as it went
        const QString text = QStringLiteral("AZaz09-.");
        bool lossless = false;
        // The conversion runs before the skip below, so the skipped pages still must not throw.
        const QByteArray bytes = plat::FromUnicode(text, cp.CodePage, &lossless);
        if (cp.CodePage == 20106 || cp.CodePage == 20107 || cp.CodePage == 20108 || cp.CodePage == 20290)
            continue; // national variants and katakana EBCDIC lack lower-case or some of these
        EXPECT_TRUE(lossless);
        EXPECT_EQ(plat::ToUnicode(bytes, cp.CodePage), text);
    }
    // Well over half of the 131 pages have to be usable.
    EXPECT_GT(usable, 90);
    const plat::TCodePageInfo *gb = plat::FindCodePage(936);
    ASSERT_TRUE(gb);
    EXPECT_STREQ(gb->ShortName, "gb2312");
    EXPECT_STREQ(gb->DisplayName, "Chinese Simplified (GB2312)");
    // 65001 is not in the list, so the lookup finds nothing.
    EXPECT_EQ(plat::FindCodePage(65001), nullptr);
}

TEST(CodePageTable, AsciiIsConvertedWhereTheCodePageMovesIt)
{
    // EBCDIC: "A" is 0xC1, "1" is 0xF1
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("A1"), 37), QByteArray("\xC1\xF1"));
    EXPECT_EQ(plat::ToUnicode(QByteArray("\xC1\xF1"), 37), QStringLiteral("A1"));
    // German ISO 646: "[" is not there ("Ä" has its byte)
    bool lossless = true;
    // "Ä" takes the byte ASCII uses for "[", while "[" itself has no byte and comes out as "?",
    // which clears lossless.
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("Ä["), 20106, &lossless), QByteArray("[?"));
    EXPECT_FALSE(lossless);
    // UTF-16 and the usual ASCII-based pages as before
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("A"), 1200), QByteArray("A\0", 2));
    // ASCII stays one byte in 936, while the Chinese character takes two.
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("A中"), 936), QByteArray("A\xD6\xD0"));
}
