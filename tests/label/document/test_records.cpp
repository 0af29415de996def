// Serial counters, expression functions and value checks of the records.

#include "label/UHelperPub.h"
#include "label/document/ULabelRecords.h"
#include "platform/PlatformErrors.h"

#include <gtest/gtest.h>

namespace {

// Builds a counter named SN with the given style, current value, step and alphabet. The cases
// below show that style 0 counts in decimal, 1 in hexadecimal, 2 in base 36, 3 in base 34 and 4 in
// the CharsUsed characters.
TLabelSN Counter(int style, const QString &cur, int step = 1, const QString &chars = QString())
{
    TLabelSN sn("SN");
    sn.Style = style;
    sn.ValueCur = cur;
    sn.ValueStep = step;
    sn.CharsUsed = chars;
    return sn;
}

} // namespace

TEST(Counter, CountsInEveryAlphabet)
{
    struct Case {
        const char *what;
        int style;
        const char *chars;
        const char *from;
        int step;
        int nCnt;
        bool jump4;
        QStringList next;
    } cases[] = {
        {"decimal", 0, "", "1", 1, 1, false, {"2", "3"}},
        {"decimal carry", 0, "", "99", 1, 1, false, {"100", "101"}},
        {"several labels at once", 0, "", "1", 2, 3, false, {"7", "13"}},
        {"hexadecimal", 1, "", "FF", 1, 1, false, {"100", "101"}},
        {"hexadecimal letters", 1, "", "9", 1, 1, false, {"A", "B"}},
        {"base 36", 2, "", "G", 1, 1, false, {"H", "I", "J", "K"}},
        {"base 36 carry", 2, "", "Z", 1, 1, false, {"10"}},
        {"base 34 skips I", 3, "", "G", 1, 1, false, {"H", "J", "K"}},
        {"base 34 skips O", 3, "", "M", 1, 1, false, {"N", "P"}},
        {"base 34 carry", 3, "", "Z", 1, 1, false, {"10"}},
        {"custom", 4, "ACGT", "T", 1, 1, false, {"CA", "CC", "CG"}},
        {"custom down", 4, "ACGT", "CA", -1, 1, false, {"T", "G"}},
        {"down", 0, "", "10", -3, 1, false, {"7", "4", "1"}},
        {"jump over 14", 0, "", "13", 1, 1, true, {"15", "16"}},
        {"jump once only", 0, "", "4", 10, 1, true, {"24"}},
        {"jump with several labels", 0, "", "10", 2, 2, true, {"18", "22", "26"}},
        {"jump down", 0, "", "16", -1, 1, true, {"15", "13"}},
        {"jump looks at the last character only", 0, "", "39", 1, 1, true, {"40", "41"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // In the custom cases the characters are digits in their given order, A = 0 to T = 3, so T
        // + 1 carries to CA and CA - 1 borrows back to T.
        TLabelSN sn = Counter(c.style, c.from, c.step, c.chars);
        sn.LastJump4 = c.jump4;
        for (const QString &expected : c.next) {
            // NextValue(nCnt) adds step x nCnt: from 1 with step 2 and three labels it gives 1 + 6
            // = 7, then 13. With LastJump4, a result whose last character is 4 gets the same
            // increment once more, so 13 + 1 = 14 becomes 15 and 4 + 10 = 14 becomes 24, which is
            // kept although it also ends in 4.
            sn.NextValue(c.nCnt);
            EXPECT_EQ(sn.ValueCur, expected);
        }
    }
}

TEST(Counter, CountingStoresTheAlphabetInUse)
{
    // Counting with a built-in style writes that style's alphabet over CharsUsed and replaces the
    // junk given here.
    TLabelSN sn = Counter(1, "1", 1, "junk");
    sn.NextValue(1);
    pugi::xml_document doc;
    const pugi::xml_node root = NewXmlDocument(doc, "SN");
    sn.Save2Node(root);
    EXPECT_EQ(vecGetSonValue(root, "CharsUsed", "?"), "0123456789ABCDEF");
    EXPECT_EQ(sn.Alphabet(), "0123456789ABCDEF");

    TLabelSN custom = Counter(4, "1", 1, "01X");
    custom.ValueLast = "XX";
    // With the custom style, IsEnd compares 1 with XX in the digits 0, 1, X, and leaves CharsUsed
    // as it was.
    EXPECT_FALSE(custom.IsEnd());
    EXPECT_EQ(custom.CharsUsed, "01X");
    // Alphabet() gives empty text for style 7 even though CharsUsed is set.
    EXPECT_EQ(Counter(7, "1", 1, "01").Alphabet(), "");
}

TEST(Counter, EndOfCounting)
{
    // a new counter: 998, 999, then 1000 is past its last value
    TLabelSN sn("SN");
    // A default counter's last value is 999, so 1000 is past it.
    sn.ValueCur = "998";
    EXPECT_FALSE(sn.IsEnd());
    sn.NextValue(1);
    EXPECT_EQ(sn.ValueCur, "999");
    EXPECT_FALSE(sn.IsEnd());
    sn.NextValue(1);
    EXPECT_EQ(sn.ValueCur, "1000");
    EXPECT_TRUE(sn.IsEnd());
    // ActionEnd 1 restarts instead of ending, so IsEnd no longer reports the end.
    sn.ActionEnd = 1;
    EXPECT_FALSE(sn.IsEnd());

    // values compare by value, not by text
    sn = TLabelSN("SN");
    sn.ValueCur = "0998";
    // 0998 counts as 998, below 999, whatever its length.
    sn.ValueLast = "999";
    EXPECT_FALSE(sn.IsEnd());

    // restart: only the text equal to the last value resets
    TLabelSN odd("SN");
    odd.ValueFirst = "1";
    odd.ValueLast = "10";
    odd.ValueStep = 2;
    odd.ActionEnd = 1;
    // 11 and 13 pass the last value 10 but never equal it, so no restart happens, and under
    // restart IsEnd stays false.
    for (const char *v : {"3", "5", "7", "9", "11", "13"}) {
        odd.NextValue(1);
        EXPECT_EQ(odd.ValueCur, v);
        EXPECT_FALSE(odd.IsEnd());
    }
    odd.ValueLast = "13";
    // The current 13 now equals ValueLast, so the next value is ValueFirst, 1, rather than 15.
    odd.NextValue(1);
    EXPECT_EQ(odd.ValueCur, "1");

    // a down counter ends below its last value
    TLabelSN down("SN");
    down.ValueCur = "2";
    down.ValueLast = "1";
    down.ValueStep = -1;
    // 2 - 1 = 1 equals the last value, which is not yet the end.
    down.NextValue(1);
    EXPECT_FALSE(down.IsEnd());
    down.NextValue(1);
    EXPECT_EQ(down.ValueCur, "0");
    EXPECT_TRUE(down.IsEnd());
}

TEST(Counter, DownCounterStopsAtZero)
{
    // never wraps into a 20-digit value; going below zero passes any last value
    TLabelSN sn("SN");
    sn.ValueCur = "2";
    sn.ValueLast = "0";
    sn.ValueStep = -5;
    // 2 - 5 would go below zero. The value stops at 0, and the counter is marked past its last
    // value even though 0 equals it.
    sn.NextValue(1);
    EXPECT_EQ(sn.ValueCur, "0");
    EXPECT_TRUE(sn.IsEnd());
    // Counting further stays at 0 and stays ended.
    sn.NextValue(1);
    EXPECT_EQ(sn.ValueCur, "0");
    EXPECT_TRUE(sn.IsEnd());

    // reaching zero exactly is the last value, not past it
    TLabelSN exact("SN");
    exact.ValueCur = "1";
    exact.ValueLast = "0";
    exact.ValueStep = -1;
    // 1 - 1 reaches 0 exactly, which equals the last value, so the counter has not ended.
    exact.NextValue(1);
    EXPECT_EQ(exact.ValueCur, "0");
    EXPECT_FALSE(exact.IsEnd());
    exact.SaveCur();
    // Going below zero from 0 marks the end without changing the text.
    exact.NextValue(1);
    EXPECT_TRUE(exact.IsEnd());
    exact.LoadCur(); // a preview puts the counter back where it stood
    EXPECT_FALSE(exact.IsEnd());

    // a value set from outside is judged on its own
    exact.NextValue(1);
    // Setting ValueCur directly clears the end that the drop below zero marked.
    exact.ValueCur = "5";
    EXPECT_FALSE(exact.IsEnd());

    // with restart, zero equals the last value "0" and counting starts again
    TLabelSN again("SN");
    again.ValueFirst = "3";
    again.ValueCur = "1";
    again.ValueLast = "0";
    again.ValueStep = -1;
    again.ActionEnd = 1;
    // 1 -> 0 reaches the last value. The next call sees 0 equal to ValueLast and restarts at
    // ValueFirst, 3.
    for (const char *v : {"0", "3", "2", "1", "0"}) {
        again.NextValue(1);
        EXPECT_EQ(again.ValueCur, v);
    }

    // a custom alphabet writes zero as its first character
    TLabelSN custom = Counter(4, "C", -4, "ACGT");
    // C is 1 in ACGT, and 1 - 4 stops at zero, written A.
    custom.NextValue(1);
    EXPECT_EQ(custom.ValueCur, "A");
}

TEST(Counter, AlphabetsWithoutABaseAreRefused)
{
    // An empty or one-character alphabet has no base, so counting and the end check both throw
    // kSNErrIllegalChar.
    for (const char *chars : {"", "7"}) {
        SCOPED_TRACE(chars);
        TLabelSN sn = Counter(4, "7", 1, QString::fromLatin1(chars));
        sn.ValueLast = "7";
        try {
            sn.NextValue(1);
            FAIL() << "NextValue counted without a base";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), kSNErrIllegalChar);
        }
        try {
            sn.IsEnd();
            FAIL() << "IsEnd compared without a base";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), kSNErrIllegalChar);
        }
        // The failed count leaves the current value untouched.
        EXPECT_EQ(sn.ValueCur, "7");
        EXPECT_FALSE(sn.CheckSNValue("7"));
    }
    // an unknown style counts in CharsUsed like the custom one
    TLabelSN unknown = Counter(9, "", 1, "");
    // Style 9 with an empty CharsUsed throws as an empty custom alphabet does.
    EXPECT_THROW(unknown.NextValue(1), Exception);

    // a stored value outside the alphabet
    TLabelSN bad = Counter(0, "1A");
    // A is outside the decimal alphabet, so both counting and the end check throw.
    EXPECT_THROW(bad.NextValue(1), Exception);
    EXPECT_THROW(bad.IsEnd(), Exception);
}

TEST(Counter, CheckSNValue)
{
    struct Case {
        const char *what;
        int style;
        const char *chars;
        const char *first;
        const char *last;
        int step;
        int len;
        const char *value;
        bool ok;
    } cases[] = {
        {"inside", 0, "", "1", "999", 1, 3, "500", true},
        {"longer than SNLen", 0, "", "1", "999", 1, 3, "0012", false},
        {"empty", 0, "", "1", "999", 1, 3, "", false},
        {"outside the alphabet", 0, "", "1", "999", 1, 3, "1A", false},
        {"below the first", 0, "", "1", "999", 1, 3, "0", false},
        {"above the last", 0, "", "1", "99", 1, 3, "100", false},
        {"leading zeros", 0, "", "1", "99", 1, 3, "099", true},
        {"down, inside", 0, "", "100", "10", -1, 3, "50", true},
        {"down, below the last", 0, "", "100", "10", -1, 3, "5", false},
        {"down, above the first", 0, "", "100", "10", -1, 3, "101", false},
        {"no step, no bounds", 0, "", "5", "6", 0, 3, "999", true},
        {"hexadecimal", 1, "", "1", "FF", 1, 4, "A0", true},
        {"hexadecimal above", 1, "", "1", "FF", 1, 4, "100", false},
        {"base 34 has no I", 3, "", "1", "ZZ", 1, 4, "I", false},
        // digit order, not the collation: B (1) lies below a (2)
        {"custom digit order", 4, "ABab", "A", "a", 1, 4, "B", true},
        {"custom above", 4, "ABab", "A", "a", 1, 4, "b", false},
        {"unknown style", 6, "0123456789", "1", "999", 1, 3, "5", false},
        {"malformed bound", 0, "", "1", "9x", 1, 3, "5", false},
        // past 64 bits the values still compare digit by digit
        {"beyond 64 bits", 0, "", "1", "99999999999999999999998", 1, 30, "99999999999999999999999", false},
        {"beyond 64 bits, inside", 0, "", "1", "99999999999999999999999", 1, 30, "99999999999999999999998", true},
    };
    // Each case sets the bounds and SNLen on a counter and checks one value. The value must fit
    // SNLen, use only the alphabet and lie between ValueFirst and ValueLast; the bounds swap for a
    // negative step and are ignored for step 0. An unknown style or a malformed bound makes the
    // check fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLabelSN sn = Counter(c.style, "1", c.step, QString::fromLatin1(c.chars));
        sn.ValueFirst = QString::fromLatin1(c.first);
        sn.ValueLast = QString::fromLatin1(c.last);
        sn.SNLen = c.len;
        EXPECT_EQ(sn.CheckSNValue(QString::fromLatin1(c.value)), c.ok);
    }
}

TEST(Counter, CompareSNDigits)
{
    // CompareSNDigits returns -1, 0 or 1 by the value of the texts in the alphabet's digits.
    // Leading zeros do not count, and empty text equals zero.
    struct Case { const char *a, *b, *alphabet; int cmp; } cases[] = {
        {"0012", "12", "0123456789", 0},
        {"", "0", "0123456789", 0},
        {"9", "10", "0123456789", -1},
        {"FF", "100", "0123456789ABCDEF", -1},
        {"B", "a", "ABab", -1},
        {"123456789012345678901", "123456789012345678900", "0123456789", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareSNDigits(c.a, c.b, c.alphabet), c.cmp) << c.a << " " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(CompareSNDigits(c.b, c.a, c.alphabet), -c.cmp) << c.a << " " << c.b;
    }
    for (const char *alphabet : {"", "0"})
        EXPECT_THROW(CompareSNDigits("0", "0", alphabet), Exception);
    EXPECT_THROW(CompareSNDigits("1A", "1", "0123456789"), Exception);
}

TEST(Expressions, EveryFunctionOnItsExamples)
{
    struct Case { const char *action; QString in; QString out; } cases[] = {
        {"CheckSum_Mod10", "400638133393", "1"},
        {"CheckSum_Mod10", "", "0"},
        {"CheckSum_Mod10", "0", "0"},
        {"CheckSum_Mod10", "12a", "5"}, // a letter counts 0
        {"CheckSum_Mod34", "", "0"},
        {"CheckSum_Mod34", "1", "X"},
        {"CheckSum_Mod34", "Z1", "Y"},
        {"CheckSum_Mod34", "AIB", "error"},
        {"CheckSum_Mod34", "a", "error"},
        {"KeskCheckSum", "12345678901234567", "17"},
        {"KeskCheckSum", "", "0"},
        {"KeskCheckSum", "000000000000000000", "A"},
        {"KeskCheckSum", "00000000000000000099", "A"}, // only the first 18 count
        {"KeskCheckSum", "100000000000000000", "C"},
        {"KeskCheckSum", "900000000000000000", "D"},
        {"KeskCheckSum", "111111111111111111", "X"},
        {"KeskCheckSum", "999999999999999999", "F"},
        {"KeskCheckSum", "9x9000000000000000", "G"}, // a letter counts 0
        {"KeskDecode", "short", "xxxxxxx:Err1"},
        {"KeskEncode", "中文", "xxxxxxx:Err4"},
        {"checksum_mod10", "400638133393", ""}, // names compare exactly
        {"", "400638133393", ""},
    };
    // Each action runs on a fresh expression whose Value is stale and whose ParaB holds text that
    // must not matter, so the result has to come from ParaA and overwrite Value.
    for (const Case &c : cases) {
        TLabelExp e;
        e.CacuAction = QString::fromLatin1(c.action);
        e.ParaA_Value = c.in;
        e.ParaB_Value = "ignored";
        e.Value = "stale";
        // CheckSum_Mod10 on 400638133393 fits weights 3 and 1 taken from the rightmost digit: 3x3
        // + 9 + 3x3 + 3 + 3x3 + 1 + 3x8 + 3 + 3x6 + 0 + 3x0 + 4 = 89, and 10 - 9 = 1. For 12a: 3x0
        // + 2 + 3x1 = 5, giving 5. A misspelt or empty action name sets Value to empty text.
        e.DoAction();
        EXPECT_EQ(e.Value, c.out) << c.action << " " << c.in.toStdString();
    }

    // the codec: what KeskEncode writes, KeskDecode reads back
    TLabelExp enc;
    enc.CacuAction = "KeskEncode";
    enc.ParaA_Value = "Lot42-abc";
    enc.DoAction();
    // The encoding must change the text, and decoding must give the text back unchanged.
    EXPECT_NE(enc.Value, enc.ParaA_Value);
    EXPECT_TRUE(enc.Value.endsWith("05"));
    TLabelExp dec;
    dec.CacuAction = "KeskDecode";
    dec.ParaA_Value = enc.Value;
    dec.DoAction();
    EXPECT_EQ(dec.Value, "Lot42-abc");
}

TEST(Expressions, KeskStaysInsideEveryRow)
{
    // the smallest and largest digit sums for each count of non-zero digits
    for (int i = 1; i <= 18; ++i)
        for (QChar d : {QChar('1'), QChar('9')}) {
            const QString s = QString(i, d) + QString(18 - i, '0');
            const QString r = KeskCheckChar(s);
            // Each result must be one character from A to Z, for every count of non-zero digits.
            ASSERT_EQ(r.size(), 1) << s.toStdString();
            EXPECT_TRUE(r.at(0) >= 'A' && r.at(0) <= 'Z') << s.toStdString();
        }
}

TEST(Checks, EveryCheckOnItsExamples)
{
    struct Case {
        const char *action;
        QString value;
        const char *min;
        const char *max;
        bool ok;
    } cases[] = {
        {"Check_Length", "ab", "3", "", false},
        {"Check_Length", "ab", "x", "", true}, // the bound reads 0
        {"Check_Length", "ab", "", "1", false},
        {"Check_Length", "ab", "2", "2", true},
        {"Check_Length", "ab", "", "", true},
        {"Check_Length", "ab", "", "99999999999", true},
        {"Check_Value", "B", "A", "C", true},
        {"Check_Value", "a", "", "Z", false}, // ordinal: lower case after upper case
        {"Check_Value", "", "A", "", false},
        {"Check_Value", "D", "A", "C", false},
        {"Check_IsDigit", "0123", "", "", true},
        {"Check_IsDigit", "12a", "", "", false},
        {"Check_IsDigit", "", "", "", true},
        {"Check_IsDigit", "١٢٣", "", "", true}, // Arabic-Indic digits are decimal digits
        {"Check_IsDigit", "½", "", "", false},
        {"Check_IsLetter", "abc中文", "", "", true},
        {"Check_IsLetter", "𝐀b", "", "", true}, // a letter outside the basic plane
        {"Check_IsLetter", "ab1", "", "", false},
        {"Check_IsLetter", "", "", "", true},
        {"Check_IsLetterOrDigit", "a1中", "", "", true},
        {"Check_IsLetterOrDigit", "a-1", "", "", false},
        {"Check_IsLetterOrDigit", "", "", "", true},
        {"Check_Mod10", "4006381333931", "", "", true},
        {"Check_Mod10", "4006381333932", "", "", false},
        {"Check_Mod10", "0", "", "", false},
        {"Check_Mod10", "", "", "", false},
        {"Check_Mod10", "4006381333931", "14", "", false},
        {"Check_Mod10", "4006381333931", "", "12", false},
        {"Check_Mod10", "4006381333931", "13", "13", true},
        {"Check_Unknown", "anything", "5", "1", true},
    };
    // DoCheck returns whether the value passes. On failure it writes Name plus " Fail" into the
    // error text, and on success it empties it, replacing "stale".
    for (const Case &c : cases) {
        TLabelCheck chk;
        chk.Name = "C1";
        chk.CheckAction = QString::fromLatin1(c.action);
        chk.ParaA_Value = c.value;
        chk.MinV = QString::fromLatin1(c.min);
        chk.MaxV = QString::fromLatin1(c.max);
        QString err = "stale";
        // Check_Length reads MinV and MaxV as whole numbers, a non-number as 0 and an empty
        // maximum as no limit. Check_Mod10 also treats them as length bounds, so the 13-digit code
        // fails with minimum 14. Check_Value compares by code point, so a sorts after Z. An
        // unknown action passes.
        EXPECT_EQ(chk.DoCheck(err), c.ok) << c.action << " " << c.value.toStdString();
        EXPECT_EQ(err, c.ok ? QString() : QStringLiteral("C1 Fail"));
    }
}

TEST(Records, SavedPositionsComeBack)
{
    // SaveCur keeps 41, counting three labels moves to 44, and LoadCur puts back 41.
    TLabelSN sn("SN");
    sn.ValueCur = "41";
    sn.SaveCur();
    sn.NextValue(3);
    EXPECT_EQ(sn.ValueCur, "44");
    sn.LoadCur();
    EXPECT_EQ(sn.ValueCur, "41");

    TLabelTxtData txt;
    txt.CurPos = 12;
    txt.SavePos();
    txt.CurPos = 20;
    txt.LoadPos();
    EXPECT_EQ(txt.CurPos, 12);

    // Delimiter indexes 0 to 3 pick comma, tab, semicolon and bar, and an index outside that range
    // gives a comma.
    struct Delim { int index; QChar c; } delims[] = {{0, ','}, {1, '\t'}, {2, ';'}, {3, '|'}, {4, ','}, {-1, ','}};
    for (auto d : delims) {
        txt.Delimeter = d.index;
        EXPECT_EQ(txt.DelimiterChar(), d.c) << d.index;
    }
}
