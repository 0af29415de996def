// The encoders: what each makes of a text (the text written back, the text
// shown, the width in modules) and the failures they report.

#include "Bc1dHelpers.h"
#include "platform/PlatformErrors.h"

#include <gtest/gtest.h>

using T = TbcBarcodeType;

namespace
{

struct EncodeCase {
    T Typ;
    bool Checksum;
    QByteArray Input;
    QByteArray Text; // Text after encoding
    QByteArray TextReal;
    int Width; // in modules, Modul 1 and Ratio 2
    const char *Reason;
};

// clang-format off
const EncodeCase kEncodeCases[] = {
    {T::bcCode_2_5_interleaved, true,  "12345", "123457", "123457", 8 + 7 * 6, "odd count: modulo-10 digit appended"},
    {T::bcCode_2_5_interleaved, true,  "1234", "1234", "1234", 8 + 7 * 4, "even count: no check digit"},
    {T::bcCode_2_5_interleaved, false, "12345", "012345", "012345", 8 + 7 * 6, "odd count without check digit: leading zero, every digit encoded"},
    {T::bcCode_2_5_interleaved, true,  " 12345\t", "123457", "123457", 8 + 7 * 6, "numeric texts are trimmed"},
    {T::bcCode_2_5_industrial,  true,  "12", "12", "12", 16 + 12 * 2, "start, two digits of five bars, stop"},
    {T::bcCode_2_5_matrix,      true,  "12", "12", "12", 15 + 8 * 2, "start, two digits, stop"},
    {T::bcCode39,               false, "CODE39", "CODE39", "CODE39", 13 + 6 * 13 + 12, "13 modules a character with its gap"},
    {T::bcCode39,               true,  "abc", "abc", "abc", 13 + 13 + 12, "lower case skipped: start, check 0, stop"},
    {T::bcCode39,               false, "A*B", "A*B", "A*B", 13 + 2 * 13 + 12, "the start/stop character is no data"},
    {T::bcCode39Extended,       false, "a", "a", "a", 13 + 2 * 13 + 12, "a is +A; shown unescaped"},
    {T::bcCode39Extended,       false, "a\xE9", "a\xE9", "a\xE9", 13 + 2 * 13 + 12, "characters from 128 up are dropped"},
    {T::bcCode93,               true,  "TEST93", "TEST93", "TEST93", 9 * (6 + 3) + 10, "two check characters always"},
    {T::bcCode93Extended,       false, "a", "a", "a", 9 * (2 + 3) + 10, "a is (+)A"},
    {T::bcCodeMSI,              true,  "1234", "1234", "12344", 3 + 12 * 5 + 4, "MSI check digit 4"},
    {T::bcCodeMSI,              true,  "123", "123", "1230", 3 + 12 * 4 + 4, "odd count: doubled places counted from the right"},
    {T::bcCodePostNet,          true,  "12345", "12345", "12345", 4 + 15 * 5, "no check digit"},
    {T::bcCodeCodabar,          false, "123", "123", "123", 11 + 3 * 10 + 10, "start A, stop B"},
    {T::bcCodeCodabar,          false, "C123D", "C123D", "C123D", 11 + 3 * 10 + 10, "the text's own start and stop"},
    {T::bcCodeCodabar,          false, "1:2", "1:2", "1:2", 11 + 10 + 11 + 10 + 10, "a three-wide character is one module wider"},
    {T::bcCodeEAN8,             true,  "1234567", "1234567", "12345670", 67, "check digit appended, text kept"},
    {T::bcCodeEAN8,             true,  "12345678", "12345678", "23456785", 67, "eight digits: the last seven and a new check digit"},
    {T::bcCodeEAN8,             false, "123", "123", "00000123", 67, "padded without check digit"},
    {T::bcCodeEAN13,            true,  "590123412345", "5901234123457", "5901234123457", 95, "check digit appended"},
    {T::bcCodeEAN13,            true,  "5901234123450", "5901234123457", "5901234123457", 95, "a wrong check digit is made right"},
    {T::bcCodeEAN13,            false, "5901234123450", "5901234123450", "5901234123450", 95, "without check digit the number stays"},
    {T::bcCodeEAN13,            false, " 123", "0000000000123", "0000000000123", 95, "trimmed and padded"},
    {T::bcCodeUPC_A,            true,  "03600029145", "003600029143", "003600029143", 95, "padded in front: the last given digit is lost"},
    {T::bcCodeUPC_A,            true,  "1234567890123", "123456789012", "123456789012", 95, "longer: the first eleven and the check digit"},
    {T::bcCodeUPC_E0,           true,  "4252610", "4252614", "4252614", 51, "check digit of the expanded number 04210000526"},
    {T::bcCodeUPC_E0,           true,  "425261", "0425261", "0425261", 51, "padded to seven in front"},
    {T::bcCodeUPC_E1,           true,  "4252610", "4252611", "4252611", 51, "number system 1 counts in the check digit"},
    {T::bcCodeUPC_Supp2,        true,  "12", "125", "125", 20, "third digit shown, not encoded"},
    {T::bcCodeUPC_Supp2,        false, "7", "07", "07", 20, "padded"},
    {T::bcCodeUPC_Supp5,        true,  "52495", "524951", "524951", 47, "add-on check digit 1 shown"},
    {T::bcCodeUPC_Supp5,        false, "52495", "52495", "52495", 47, "no check digit shown"},
    {T::bcCode128,              true,  "1234567890", "1234567890", "1234567890", 11 * 7 + 13, "one set C run"},
    {T::bcCode128,              true,  "5", "5", "5", 11 * 3 + 13, "a single digit in set B"},
    {T::bcCode128,              true,  "AB1234", "AB1234", "AB1234", 11 * 7 + 13, "B run, then C run"},
    {T::bcCode128,              true,  "A12345", "A12345", "A12345", 11 * 8 + 13, "B, C, B again for the odd digit"},
    {T::bcCode128,              true,  "ab\tcd", "ab\tcd", "ab\tcd", 11 * 8 + 13, "a shifted control character inside a B run"},
    {T::bcCode128,              true,  "&fnc1;", "&fnc1;", "&fnc1;", 11 * 8 + 13, "the long FNC1 token in lower case is data"},
    {T::bcCode128,              true,  "12&1;34", "12&1;34", "1234", 11 * 5 + 13, "FNC1 inside a C run; not shown"},
    {T::bcCode128B,             true,  "&B;AB", "&B;AB", "AB", 11 * 4 + 13, "a switch to the set in force writes nothing; tokens not shown"},
    {T::bcCode128A,             true,  "AB&4;C", "AB&4;C", "ABC", 11 * 6 + 13, "FNC4 in set A"},
    {T::bcCode128,              true,  "A&s;b&a;C", "A&s;b&a;C", "AbC", 11 * 5 + 13, "the optimiser drops set tokens in any case; not shown"},
    {T::bcCode128C,             true,  "&C;1234", "&C;1234", "1234", 11 * 4 + 13, "set tokens pass the numeric test"},
    {T::bcCodeEAN128,           true,  "0112345678901231", "0112345678901231", "0112345678901231", 11 * 11 + 13, "Start C, FNC1, eight pairs"},
    {T::bcCodeEAN128,           true,  "&1;0112345678901231", "&1;0112345678901231", "0112345678901231", 11 * 11 + 13, "a leading FNC1 in the text is the one after the start"},
    {T::bcCodeEAN128,           true,  "&FNC1;0112345678901231", "&FNC1;0112345678901231", "0112345678901231", 11 * 11 + 13, "the long token too, not shown either"},
    {T::bcCodeEAN128C,          true,  "0112345678901231", "0112345678901231", "0112345678901231", 11 * 11 + 13, "GS1 set C: FNC1 after the start"},
    {T::bcCodeEAN128B,          true,  "10ABC", "10ABC", "10ABC", 11 * 8 + 13, "GS1 set B: FNC1 after the start"},
};
// clang-format on

} // namespace

TEST(Bc1dEncoders, TextShownTextAndWidth)
{
    for (const EncodeCase &c : kEncodeCases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Input, c.Checksum);
        SCOPED_TRACE(std::string(BCdata[size_t(c.Typ)].Name) + " " + c.Input.toStdString() + ": " + c.Reason);
        EXPECT_EQ(bc.Width(), c.Width);
        EXPECT_EQ(bc.Text(), c.Text);
        EXPECT_EQ(bc.TextReal(), c.TextReal);
        // Encoding again gives the same pattern and texts.
        const QByteArray pattern = bc.MakeData();
        EXPECT_EQ(bc.MakeData(), pattern);
        EXPECT_EQ(bc.Text(), c.Text);
        EXPECT_EQ(bc.TextReal(), c.TextReal);
    }
}

namespace
{

struct FailureCase {
    T Typ;
    bool Checksum;
    TbcCheckSumMethod Method;
    QByteArray Input;
    const char *Message;
};

// clang-format off
const FailureCase kFailureCases[] = {
    {T::bcCodeEAN13,   true,  TbcCheckSumMethod::csmModulo10, "12a", "Barcode must be numeric"},
    {T::bcCodeMSI,     true,  TbcCheckSumMethod::csmModulo10, "1 2", "Barcode must be numeric"},
    {T::bcCode128C,    true,  TbcCheckSumMethod::csmModulo10, "&FNC1;12", "Barcode must be numeric"},
    {T::bcCode128C,    true,  TbcCheckSumMethod::csmModulo10, "12345", "Invalid Barcode"},
    {T::bcCode128B,    true,  TbcCheckSumMethod::csmModulo10, "A\xC4", "Invalid Barcode"},
    {T::bcCode128,     true,  TbcCheckSumMethod::csmModulo10, "", "Invalid Barcode"},
    {T::bcCode128B,    true,  TbcCheckSumMethod::csmModulo10, "ab&S;", "Invalid Barcode"},
    {T::bcCode128C,    true,  TbcCheckSumMethod::csmModulo10, "12&S;34", "Invalid Barcode"},
    {T::bcCode128C,    true,  TbcCheckSumMethod::csmModulo10, "12&4;34", "Invalid Barcode"},
    {T::bcCode128C,    true,  TbcCheckSumMethod::csmModulo10, "12&2;34", "Invalid Barcode"},
    {T::bcCode128A,    true,  TbcCheckSumMethod::csmModulo10, "abc", "Invalid Barcode"},
    {T::bcCode93,      true,  TbcCheckSumMethod::csmModulo10, "abc", "TbcBarcode:Code93 bad Data <abc>"},
    {T::bcCode93,      true,  TbcCheckSumMethod::csmModulo10, "A[B", "TbcBarcode:Code93 bad Data <A[B>"},
    {T::bcCode93,      true,  TbcCheckSumMethod::csmModulo10, "}", "TbcBarcode:Code93 bad Data <}>"},
    {T::bcCodeCodabar, true,  TbcCheckSumMethod::csmModulo10, "1A2", "TbcBarcode:Codabar bad Data <1A2>"},
    {T::bcCodeCodabar, true,  TbcCheckSumMethod::csmModulo10, "12x", "TbcBarcode:Codabar bad Data <12x>"},
    {T::bcCodeEAN8,    true,  TbcCheckSumMethod::csmNone,     "1234567", "Invalid Text len (EAN8)"},
    {T::bcCodeEAN8,    false, TbcCheckSumMethod::csmModulo10, "123456789", "Invalid Text len (EAN8)"},
    {T::bcCodeEAN13,   false, TbcCheckSumMethod::csmModulo10, "12345678901234", "Invalid Text len (EAN13)"},
    {T::bcCodeEAN13,   true,  TbcCheckSumMethod::csmNone,     "123", "Invalid Text len (EAN13)"},
    {T::bcCodeUPC_A,   true,  TbcCheckSumMethod::csmNone,     "123", "Invalid Text len (UPC-A)"},
    {TbcBarcodeType(25), true, TbcCheckSumMethod::csmModulo10, "1", "TbcBarcode: wrong BarcodeType"},
    {TbcBarcodeType(-1), true, TbcCheckSumMethod::csmModulo10, "1", "TbcBarcode: wrong BarcodeType"},
};
// clang-format on

} // namespace

TEST(Bc1dEncoders, FailuresCarryTheirTexts)
{
    for (const FailureCase &c : kFailureCases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Input, c.Checksum);
        bc.SetCheckSumMethod(c.Method);
        SCOPED_TRACE(c.Input.toStdString());
        try {
            bc.MakeData();
            ADD_FAILURE() << "no failure, expected " << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        // Measuring and drawing report the same failure.
        EXPECT_THROW(bc.Width(), Exception);
        QImage img(50, 20, QImage::Format_RGB32);
        QPainter p(&img);
        EXPECT_THROW(bc.DrawBarcode(p, img.rect(), false), Exception);
    }
}

TEST(Bc1dEncoders, UnknownPatternCharacterIsAnInternalError)
{
    TbcBarcode bc;
    for (const char *bad : {"4", "9", "E", "x"}) {
        try {
            bc.PatternWidth(std::string("50") + bad);
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TbcBarcode: internal Error"));
        }
    }
}

TEST(Bc1dEncoders, CheckDigitMethods)
{
    TbcBarcode bc;
    EXPECT_EQ(bc.DoCheckSumming("590123412345"), QByteArray("5901234123457"));
    EXPECT_EQ(bc.DoCheckSumming("0"), QByteArray("00"));
    bc.SetCheckSumMethod(TbcCheckSumMethod::csmNone);
    EXPECT_EQ(bc.DoCheckSumming("590123412345"), QByteArray("590123412345"));
    bc.SetText("12");
    EXPECT_EQ(bc.SetLen(5), QByteArray("00012"));
    EXPECT_EQ(bc.SetLen(1), QByteArray("12"));
}
