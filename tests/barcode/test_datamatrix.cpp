// Data Matrix engine: read back by zxing in every scheme with and without a
// leading FNC1, in all 30 sizes, with bytes above 127 and GS1; the scheme
// choice, the limits and the error text that keeps the previous symbol.

#include "barcode/Bc2DRender.h"
#include "barcode/bcBarcodeDataMatrix.h"
#include "platform/PlatformCodePage.h"
#include "support/BarcodeKit.h"

#include <gtest/gtest.h>
#include <zint.h>

using namespace testkit;

namespace {

Decoded Read(const TbcBarcodeDataMatrix &e)
{
    DecodeOptions o;
    o.Formats = ZXing::BarcodeFormat::DataMatrix;
    return DecodeOne(RenderModules(e, 4, 4, 16), o);
}

const QString GS(QChar(29));

} // namespace

TEST(DataMatrix, EverySchemeWithAndWithoutFnc1IsRead)
{
    using E = DatamatrixEncoding;
    const struct {
        E scheme;
        QString text;
        const char *reason;
    } cases[] = {
        {E::Ascii, "ABC 1234 abc", "digit pairs and single bytes"},
        {E::C40, "CODE 40 SET", "basic set"},
        {E::C40, "Mixed: c40, {shift} 3!\t", "shift 1, 2 and 3 sets"},
        {E::C40, "ABCD", "one byte left to ASCII"},
        {E::Txt, "text mode 42", "basic set"},
        {E::Txt, "Text: UPPER {x}~\r", "shifts of the text set"},
        {E::Base256, "bytes\x01 and more", "randomised bytes"},
        {E::X12, "ABC*123>XYZ\r0", "X12 run with an ASCII tail"},
        {E::X12, "AB12a*>XYZ987 W", "short runs in ASCII"},
        {E::Edifact, "EDIFACT 123 ?=@", "EDIFACT values"},
        {E::Edifact, "EDI+a:b^XYZ", "ASCII between EDIFACT runs"},
        {E::Edifact, "ABCD", "unlatch in its own group"},
        {E::Auto, "Auto 12345678 chosen", "shortest scheme"},
    };
    TbcBarcodeDataMatrix e;
    e.SetCodePage(1252);
    for (const auto &c : cases) {
        for (bool fnc1 : {false, true}) {
            e.SetEncoding(c.scheme);
            e.SetText((fnc1 ? "&1;" : "") + c.text);
            ASSERT_TRUE(e.GetErrorText().isEmpty()) << c.reason;
            if (c.scheme != E::Auto) {
                EXPECT_EQ(e.UsedEncoding(), c.scheme) << c.reason;
            }
            const Decoded d = Read(e);
            EXPECT_EQ(d.Bytes, c.text.toLatin1()) << c.reason << (fnc1 ? " with FNC1" : "");
            EXPECT_EQ(d.SymbologyId, fnc1 ? "]d2" : "]d1") << c.reason;
        }
    }
}

TEST(DataMatrix, BytesAboveOneTwentySevenInEveryScheme)
{
    using E = DatamatrixEncoding;
    const QString text = QString("Gr") + QChar(0xFC) + QChar(0xDF) + "e " + QChar(0x20AC) + "5";
    const QByteArray bytes = plat::FromUnicode(text, 1252);
    TbcBarcodeDataMatrix e;
    e.SetCodePage(1252);
    for (E scheme : {E::Auto, E::Ascii, E::C40, E::Txt, E::Base256, E::X12, E::Edifact}) {
        e.SetEncoding(scheme);
        e.SetText(text);
        EXPECT_EQ(Read(e).Bytes, bytes) << int(scheme);
    }
    // Cyrillic through the default code page 1251.
    TbcBarcodeDataMatrix cyr;
    cyr.SetText(QString::fromUtf8("Привет"));
    EXPECT_EQ(Read(cyr).Bytes, plat::FromUnicode(QString::fromUtf8("Привет"), 1251));
}

TEST(DataMatrix, AllThirtySizesAreRead)
{
    TbcBarcodeDataMatrix e;
    for (int i = 1; i <= 30; ++i) {
        const datamatrix::SymbolAttributes &s = datamatrix::KSymbols[i - 1];
        // Fill the size: two digits a codeword.
        const QString text = QString::number(i % 10).repeated(2 * s.dataCodewords);
        e.SetSymbolSize(DatamatrixSymbolSize(i));
        e.SetText(text);
        ASSERT_TRUE(e.GetErrorText().isEmpty()) << i;
        EXPECT_EQ(e.ModuleRows(), s.rows);
        EXPECT_EQ(e.ModuleColumns(), s.columns);
        EXPECT_EQ(Read(e).Text, text) << s.rows << "x" << s.columns;
        // Short data in the same size: padding.
        e.SetText("Pad");
        EXPECT_EQ(Read(e).Text, "Pad") << s.rows << "x" << s.columns;
    }
}

TEST(DataMatrix, Gs1ReadsAsFnc1AndGroupSeparators)
{
    TbcBarcodeDataMatrix e;
    e.SetText("&1;0112345678901231&1;10ABC123");
    EXPECT_EQ(e.DataCodewords().front(), datamatrix::KFnc1);
    Decoded d = Read(e);
    EXPECT_EQ(d.SymbologyId, "]d2");
    EXPECT_EQ(d.Bytes, QByteArray("0112345678901231\x1D" "10ABC123"));
    // The prepared text is kept: a leading group separator marks the FNC1.
    EXPECT_EQ(e.GetText(), GS + "0112345678901231" + GS + "10ABC123");
    // A leading group separator means FNC1 too.
    e.SetText(GS + "0112345678901231");
    EXPECT_EQ(Read(e).SymbologyId, "]d2");
    // Inner "&1;" is a group separator, 30 in ASCII.
    e.SetEncoding(DatamatrixEncoding::Ascii);
    e.SetText("A&1;B");
    EXPECT_EQ(e.DataCodewords(), (std::vector<uint8_t>{66, 30, 67}));
}

// A text's own leading "?" or a first byte 232 is data, never FNC1.
TEST(DataMatrix, QuestionMarkAndByte232AreData)
{
    TbcBarcodeDataMatrix e;
    e.SetCodePage(1252);
    e.SetText("?abc");
    Decoded d = Read(e);
    EXPECT_EQ(d.Bytes, QByteArray("?abc"));
    EXPECT_EQ(d.SymbologyId, "]d1");
    e.SetText(QString(QChar(0xE8)) + "t" + QChar(0xE9));
    d = Read(e);
    EXPECT_EQ(d.Bytes, QByteArray("\xE8t\xE9"));
    EXPECT_EQ(d.SymbologyId, "]d1");
}

TEST(DataMatrix, SchemeChoiceAndCodewords)
{
    using E = DatamatrixEncoding;
    const struct {
        E scheme;
        QString text;
        E used;
        std::vector<uint8_t> start;
        const char *reason;
    } cases[] = {
        {E::Auto, "12345678", E::Ascii, {142, 164, 186, 208}, "four digit pairs"},
        {E::Auto, QString(30, 'K'), E::C40, {230}, "capitals: C40"},
        {E::Auto, QString(30, 'k'), E::Txt, {239}, "small letters: Text"},
        {E::X12, "ABCDE", E::X12, {66, 67, 68, 69, 70}, "X12 run of five in ASCII"},
        {E::X12, "ABCDEFG", E::X12, {238, 89, 233, 109, 36, 254, 72}, "run of seven keeps six"},
        {E::Auto, "&1;12", E::Ascii, {232, 142}, "leading FNC1"},
    };
    TbcBarcodeDataMatrix e;
    for (const auto &c : cases) {
        e.SetEncoding(c.scheme);
        e.SetText(c.text);
        EXPECT_EQ(e.UsedEncoding(), c.used) << c.reason;
        const auto &cw = e.DataCodewords();
        ASSERT_GE(cw.size(), c.start.size()) << c.reason;
        EXPECT_EQ(std::vector<uint8_t>(cw.begin(), cw.begin() + qsizetype(c.start.size())), c.start) << c.reason;
    }
}

TEST(DataMatrix, DefaultsAndSizeChoice)
{
    TbcBarcodeDataMatrix e;
    EXPECT_EQ(e.GetText(), "12345678");
    EXPECT_EQ(e.GetCodePage(), 1251);
    EXPECT_EQ(e.GetPixelWidth(), 4);
    EXPECT_EQ(e.GetPixelHeight(), 4);
    EXPECT_EQ(e.DataCodewords().size(), 4u);
    EXPECT_EQ(e.UsedSize(), DatamatrixSymbolSize::Size12x12);
    EXPECT_EQ(e.ModuleRows(), 12);
    EXPECT_EQ(Read(e).Text, "12345678");
    e.SetPixelSize(6);
    EXPECT_EQ(e.GetPixelSize(), 6);
    EXPECT_EQ(e.GetPixelHeight(), 6);
    // Five codewords fit 12 x 12 before the rectangles of the same capacity.
    e.SetText("1234567890");
    EXPECT_EQ(e.UsedSize(), DatamatrixSymbolSize::Size12x12);
    e.SetText("12345678901");
    EXPECT_EQ(e.UsedSize(), DatamatrixSymbolSize::Size14x14);
}

TEST(DataMatrix, LimitsAndErrorTexts)
{
    using E = DatamatrixEncoding;
    const struct {
        E scheme;
        DatamatrixSymbolSize size;
        QString largest;
        QString tooBig;
        QString error;
        const char *reason;
    } cases[] = {
        {E::Auto, DatamatrixSymbolSize::AutoSize, QString(3116, '4'), QString(3117, '4'), "The text is too big.",
         "digits"},
        {E::Base256, DatamatrixSymbolSize::AutoSize, QString(1555, 'b'), QString(1556, 'b'),
         "The text is too big.", "bytes"},
        {E::Base256, DatamatrixSymbolSize::AutoSize, "x", QString(1600, 'b'), "The text is too big.",
         "1600 bytes"},
        {E::Auto, DatamatrixSymbolSize::Size10x10, "123456", "12345678", " The text is too big.",
         "fixed size"},
        {E::Edifact, DatamatrixSymbolSize::Size12x12, "ABC", "ABCD", " The text is too big.",
         "EDIFACT needs three codewords for its last group"},
    };
    TbcBarcodeDataMatrix e;
    for (const auto &c : cases) {
        e.SetText("x");
        e.SetEncoding(c.scheme);
        e.SetSymbolSize(c.size);
        e.SetText(c.largest);
        ASSERT_TRUE(e.GetErrorText().isEmpty()) << c.reason;
        const QByteArray image = e.Image();
        EXPECT_EQ(Read(e).Text, c.largest) << c.reason;
        e.SetText(c.tooBig);
        EXPECT_EQ(e.GetErrorText(), c.error) << c.reason;
        EXPECT_EQ(e.Image(), image) << "the previous symbol stays: " << c.reason;
        e.SetText("ok");
        EXPECT_TRUE(e.GetErrorText().isEmpty()) << "success clears the error: " << c.reason;
    }
}

TEST(DataMatrix, FailureKeepsSymbolUntilNextSuccess)
{
    TbcBarcodeDataMatrix e;
    e.SetText("first");
    const QByteArray image = e.Image();
    e.SetSymbolSize(DatamatrixSymbolSize::Size10x10);
    EXPECT_EQ(e.GetErrorText(), " The text is too big.");
    EXPECT_EQ(e.Image(), image);
    EXPECT_EQ(Read(e).Text, "first");
    e.SetText("ok");
    EXPECT_TRUE(e.GetErrorText().isEmpty());
    EXPECT_EQ(e.ModuleRows(), 10);
    EXPECT_EQ(Read(e).Text, "ok");
    // An unknown code page is an error text too.
    e.SetCodePage(12345);
    EXPECT_FALSE(e.GetErrorText().isEmpty());
    e.SetCodePage(1252);
    EXPECT_TRUE(e.GetErrorText().isEmpty());
}

TEST(DataMatrix, LargestSymbolHasTenBlocks)
{
    // 1558 data codewords in blocks of 156 and 155: (1558 + 2) div 156 = 10.
    const datamatrix::SymbolAttributes &s = datamatrix::KSymbols[29];
    EXPECT_EQ((s.dataCodewords + 2) / s.dataPerBlock, 10);
    TbcBarcodeDataMatrix e;
    e.SetCodePage(1252);
    e.SetEncoding(DatamatrixEncoding::Base256);
    QString text;
    for (int i = 0; i < 1500; ++i)
        text.append(QChar(32 + (i * 7) % 200));
    e.SetText(text);
    EXPECT_EQ(e.UsedSize(), DatamatrixSymbolSize::Size144x144);
    EXPECT_EQ(Read(e).Bytes, plat::FromUnicode(text, 1252));
}

TEST(DataMatrix, AssignCopiesSettingsAndEncodes)
{
    TbcBarcodeDataMatrix a;
    a.SetEncoding(DatamatrixEncoding::C40);
    a.SetSymbolSize(DatamatrixSymbolSize::Size16x48);
    a.SetText("ASSIGNED");
    TbcBarcodeDataMatrix b;
    b.Assign(a);
    EXPECT_EQ(b.GetEncoding(), DatamatrixEncoding::C40);
    EXPECT_EQ(b.GetSymbolSize(), DatamatrixSymbolSize::Size16x48);
    EXPECT_EQ(b.ModuleColumns(), 48);
    EXPECT_EQ(Read(b).Text, "ASSIGNED");
}

TEST(DataMatrix, DamagedOrdinalsMeanAuto)
{
    TbcBarcodeDataMatrix e;
    e.SetEncoding(DatamatrixEncoding(17));
    e.SetSymbolSize(DatamatrixSymbolSize(99));
    e.SetText("damaged");
    EXPECT_TRUE(e.GetErrorText().isEmpty());
    EXPECT_EQ(Read(e).Text, "damaged");
}

// Random texts over the character classes of the six schemes: every one must
// read back unchanged in every scheme, with and without FNC1.
TEST(DataMatrix, RandomTextsReadBackInEveryScheme)
{
    const QByteArray alphabet = QByteArray("ABCXYZ abcxyz 0123456789 \r*>!/:@[_`{~^=+?") +
                                QByteArray("\x01\x1D\x1F\x7F\x80\xA0\xE9\xFF", 8);
    TextDice dice(777);
    TbcBarcodeDataMatrix e;
    e.SetCodePage(28591);
    for (int round = 0; round < 84; ++round) {
        const QByteArray bytes = dice.Text(alphabet, 90, 3, 12);
        const DatamatrixEncoding scheme = DatamatrixEncoding(round % 7);
        const bool fnc1 = (round / 7) % 2;
        QString text = QString::fromLatin1(bytes);
        if (bytes.startsWith('\x1D'))
            text.prepend('A'); // a leading group separator would mean FNC1
        e.SetEncoding(scheme);
        e.SetText((fnc1 ? "&1;" : "") + text);
        ASSERT_TRUE(e.GetErrorText().isEmpty());
        const Decoded d = Read(e);
        EXPECT_EQ(d.Bytes, text.toLatin1()) << "round " << round << " scheme " << int(scheme) << ": "
                                            << text.toLatin1().toHex().constData();
        EXPECT_EQ(d.SymbologyId, fnc1 ? "]d2" : "]d1") << round;
    }
}

// libzint as a pattern oracle: the same codewords give the same modules in
// every size (placement, corner modules, interleaving, finder and timing).
TEST(DataMatrix, ModulesMatchTheOracleInEverySize)
{
    // libzint's size numbers: the 24 squares, then the six rectangles.
    const int squares[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    const int rectangles[][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
    TbcBarcodeDataMatrix e;
    for (int i = 1; i <= 30; ++i) {
        const datamatrix::SymbolAttributes &s = datamatrix::KSymbols[i - 1];
        int zintSize = 0;
        for (int k = 0; k < 24; ++k)
            if (s.rows == s.columns && squares[k] == s.rows)
                zintSize = k + 1;
        for (int k = 0; k < 6; ++k)
            if (rectangles[k][0] == s.rows && rectangles[k][1] == s.columns)
                zintSize = 25 + k;
        e.SetSymbolSize(DatamatrixSymbolSize(i));
        e.SetText("Pad");
        zint_symbol *z = ZBarcode_Create();
        z->symbology = BARCODE_DATAMATRIX;
        z->option_2 = zintSize;
        ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char *>("Pad"), 3), 5);
        ASSERT_EQ(z->rows, e.ModuleRows());
        ASSERT_EQ(z->width, e.ModuleColumns());
        int differ = 0;
        for (int r = 0; r < z->rows; ++r)
            for (int c = 0; c < z->width; ++c)
                differ += bool((z->encoded_data[r][c / 8] >> (c % 8)) & 1) != e.IsDark(r, c);
        ZBarcode_Delete(z);
        EXPECT_EQ(differ, 0) << s.rows << "x" << s.columns;
    }
}
