// Drawn symbols read back: zxing-cpp for what it reads, zbarimg for the
// EAN/UPC add-ons, libzint's bar widths where no decoder reads the
// symbology. Every symbology at every quarter turn.

#include "Bc1dHelpers.h"
#include "support/BarcodeKit.h"
#include "support/ZintKit.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

using T = TbcBarcodeType;
using ZXing::BarcodeFormat;

namespace
{

constexpr int kPx = 3;     // pixels per module
constexpr int kQuiet = 40; // pixels of quiet zone

QImage DrawForReading(TbcBarcode &bc, int angle, int px = kPx)
{
    return testkit::WithQuietZone(bc1d::DrawModules(bc, angle, px, 70 * px / 3), kQuiet);
}

struct ReadCase {
    T Typ;
    bool Checksum;
    QByteArray Input;
    BarcodeFormat Format;
    QByteArray Bytes;        // what the decoder reads
    const char *SymbologyId; // nullptr: not checked
    bool Extended = false;
};

// clang-format off
const ReadCase kReadCases[] = {
    {T::bcCode_2_5_interleaved, true,  "12345",          BarcodeFormat::ITF,     "123457", "]I0"},
    {T::bcCode_2_5_interleaved, false, "1234567",        BarcodeFormat::ITF,     "01234567", nullptr},
    {T::bcCode39,               false, "CODE-39 $/+%.",  BarcodeFormat::Code39,  "CODE-39 $/+%.", nullptr},
    {T::bcCode39,               true,  "CODE39",         BarcodeFormat::Code39,  "CODE39W", nullptr},
    {T::bcCode39,               false, "A*B",            BarcodeFormat::Code39,  "AB", nullptr},
    {T::bcCode39Extended,       false, "Hello, World!",  BarcodeFormat::Code39,  "", nullptr, true},
    {T::bcCode93,               true,  "CODE 93-$/+%.",  BarcodeFormat::Code93,  "CODE 93-$/+%.", nullptr},
    {T::bcCode93Extended,       true,  "Hello, [World]!", BarcodeFormat::Code93, "Hello, [World]!", nullptr},
    {T::bcCodeCodabar,          false, "40156",          BarcodeFormat::Codabar, "40156", nullptr},
    {T::bcCodeEAN8,             true,  "1234567",        BarcodeFormat::EAN8,    "12345670", nullptr},
    {T::bcCodeEAN13,            true,  "590123412345",   BarcodeFormat::EAN13,   "5901234123457", "]E0"},
    {T::bcCodeEAN13,            true,  "5901234123450",  BarcodeFormat::EAN13,   "5901234123457", nullptr},
    {T::bcCodeUPC_A,            true,  "03600029145",    BarcodeFormat::UPCA,    "003600029143", nullptr},
    {T::bcCodeUPC_E0,           true,  "4252610",        BarcodeFormat::UPCE,    "04252614", nullptr},
    {T::bcCodeUPC_E0,           true,  "6543213",        BarcodeFormat::UPCE,    "06543217", nullptr},
    {T::bcCodeUPC_E1,           true,  "4252610",        BarcodeFormat::UPCE,    "14252611", nullptr},
    {T::bcCode128,              true,  "Code 128 auto 1234", BarcodeFormat::Code128, "Code 128 auto 1234", "]C0"},
    {T::bcCode128,              true,  "A12345",         BarcodeFormat::Code128, "A12345", nullptr},
    {T::bcCode128,              true,  "ab\tcd\x01" "ef", BarcodeFormat::Code128, "ab\tcd\x01" "ef", nullptr},
    {T::bcCode128A,             true,  "CODE\x01" "128", BarcodeFormat::Code128, "CODE\x01" "128", nullptr},
    {T::bcCode128A,             true,  "AB&S;cD",        BarcodeFormat::Code128, "ABcD", nullptr},
    {T::bcCode128B,             true,  "abc&S;\x02xyz",  BarcodeFormat::Code128, "abc\x02xyz", nullptr},
    {T::bcCode128B,             true,  "&B;AB&B;CD",     BarcodeFormat::Code128, "ABCD", nullptr},
    {T::bcCode128B,             true,  "ab&C;1234&B;cd", BarcodeFormat::Code128, "ab1234cd", nullptr},
    {T::bcCode128A,             true,  "&A;AB&a;CD",     BarcodeFormat::Code128, "ABCD", nullptr},
    {T::bcCode128C,             true,  "&C;123456",      BarcodeFormat::Code128, "123456", nullptr},
    {T::bcCode128C,             true,  "1234&B;56",      BarcodeFormat::Code128, "123456", nullptr},
    {T::bcCode128B,             true,  "x&4;A",          BarcodeFormat::Code128, "x\xC1", nullptr},
    {T::bcCodeEAN128,           true,  "0112345678901231", BarcodeFormat::Code128, "0112345678901231", "]C1"},
    {T::bcCodeEAN128,           true,  "&1;0112345678901231", BarcodeFormat::Code128, "0112345678901231", "]C1"},
    {T::bcCodeEAN128,           true,  "10ABC&FNC1;21XYZ", BarcodeFormat::Code128, "10ABC\x1D" "21XYZ", "]C1"},
    {T::bcCodeEAN128A,          true,  "10ABC",          BarcodeFormat::Code128, "10ABC", "]C1"},
    {T::bcCodeEAN128B,          true,  "10abc",          BarcodeFormat::Code128, "10abc", "]C1"},
    {T::bcCodeEAN128C,          true,  "0112345678901231&1;10123456", BarcodeFormat::Code128, "0112345678901231\x1D" "10123456", "]C1"},
};
// clang-format on

} // namespace

TEST(Bc1dReadBack, ZxingReadsEverySymbologyAtEveryTurn)
{
    for (const ReadCase &c : kReadCases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Input, c.Checksum);
        const QByteArray expected = c.Bytes.isEmpty() ? c.Input : c.Bytes;
        testkit::DecodeOptions o;
        o.Formats = c.Format;
        o.Code39Extended = c.Extended;
        for (int angle : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(BCdata[size_t(c.Typ)].Name) + " " + c.Input.toStdString() + " at " +
                         std::to_string(angle));
            const testkit::Decoded d = testkit::DecodeOne(DrawForReading(bc, angle), o);
            EXPECT_EQ(d.Bytes, expected);
            if (c.SymbologyId) {
                EXPECT_EQ(d.SymbologyId, QString::fromLatin1(c.SymbologyId));
            }
        }
    }
}

TEST(Bc1dReadBack, ReadAtSizesThatAreNoWholeMultiple)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN13, "400638133393");
    for (double scale : {1.6, 2.37, 2.5, 3.3}) {
        for (int angle : {0, 90, 180, 270}) {
            const QImage img = bc1d::Draw(bc, angle, int(95 * scale), 60);
            testkit::DecodeOptions o;
            o.Formats = BarcodeFormat::EAN13;
            EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(img, 30), o).Bytes,
                      QByteArray("4006381333931"))
                << scale << " " << angle;
        }
    }
}

TEST(Bc1dReadBack, ModuleSymbologiesStayReadableAtAnyRatioAndModule)
{
    struct Case {
        T Typ;
        QByteArray Text;
        BarcodeFormat Format;
        QByteArray Expected;
    } cases[] = {
        {T::bcCodeEAN13, "590123412345", BarcodeFormat::EAN13, "5901234123457"},
        {T::bcCodeUPC_E0, "4252610", BarcodeFormat::UPCE, "04252614"},
        {T::bcCode128, "Ratio 3", BarcodeFormat::Code128, "Ratio 3"},
        {T::bcCode93, "RATIO 3", BarcodeFormat::Code93, "RATIO 3"},
        {T::bcCode39, "RATIO 3", BarcodeFormat::Code39, "RATIO 3K"},
        {T::bcCode_2_5_interleaved, "123456", BarcodeFormat::ITF, "123456"},
    };
    for (const Case &c : cases) {
        for (int modul : {1, 2}) {
            TbcBarcode bc;
            bc1d::Setup(bc, c.Typ, c.Text, true);
            bc.SetRatio(3.0);
            bc.SetModul(modul);
            testkit::DecodeOptions o;
            o.Formats = c.Format;
            EXPECT_EQ(testkit::DecodeOne(DrawForReading(bc, 90, 2), o).Bytes, c.Expected)
                << c.Text.toStdString() << " module " << modul;
        }
    }
}

namespace
{

// Reads one symbol with zxing, keeping Codabar's start and stop characters.
QByteArray ReadCodabarWithStartStop(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(BarcodeFormat::Codabar);
    hints.setReturnCodabarStartEnd(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? QByteArray::fromStdString(r.text()) : QByteArray();
}

} // namespace

TEST(Bc1dReadBack, EveryTableCharacterOfCode39Code93AndCodabar)
{
    struct Case {
        T Typ;
        QByteArray Text;
        BarcodeFormat Format;
    } cases[] = {
        {T::bcCode39, "0123456789ABCDEFGHIJ", BarcodeFormat::Code39},
        {T::bcCode39, "KLMNOPQRSTUVWXYZ-. $/+%", BarcodeFormat::Code39},
        {T::bcCode93, "0123456789ABCDEFGHIJ", BarcodeFormat::Code93},
        {T::bcCode93, "KLMNOPQRSTUVWXYZ-. $/+%", BarcodeFormat::Code93},
    };
    for (const Case &c : cases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Text, false);
        testkit::DecodeOptions o;
        o.Formats = c.Format;
        EXPECT_EQ(testkit::DecodeOne(DrawForReading(bc, 0), o).Bytes, c.Text);
    }
    // Codabar: its sixteen data characters, and each of A to D as start and stop.
    for (const QByteArray &text : {QByteArray("A0123456789-$:/.+B"), QByteArray("B12C"), QByteArray("C34D"),
                                   QByteArray("D56A"), QByteArray("A78A")}) {
        TbcBarcode bc;
        bc1d::Setup(bc, T::bcCodeCodabar, text, false);
        for (int angle : {0, 90, 180, 270})
            EXPECT_EQ(ReadCodabarWithStartStop(DrawForReading(bc, angle)), text)
                << text.toStdString() << angle;
    }
    // Without written start and stop the symbol carries A and B.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeCodabar, "0123456789-$:/.+", false);
    EXPECT_EQ(ReadCodabarWithStartStop(DrawForReading(bc, 0)), QByteArray("A0123456789-$:/.+B"));
}

TEST(Bc1dReadBack, AsciiZeroTo127InTheExtendedForms)
{
    QByteArray all;
    for (int c = 0; c < 128; ++c)
        all += char(c);
    struct Case {
        T Typ;
        BarcodeFormat Format;
        bool Extended;
        int Chunk;
    } cases[] = {
        {T::bcCode39Extended, BarcodeFormat::Code39, true, 32},
        {T::bcCode93Extended, BarcodeFormat::Code93, false, 32},
        {T::bcCode128, BarcodeFormat::Code128, false, 64},
    };
    for (const Case &c : cases) {
        for (int from = 0; from < 128; from += c.Chunk) {
            const QByteArray text = all.mid(from, c.Chunk);
            TbcBarcode bc;
            // zxing does not take off a Code 39 check character: none here.
            bc1d::Setup(bc, c.Typ, text, c.Typ != T::bcCode39Extended);
            testkit::DecodeOptions o;
            o.Formats = c.Format;
            o.Code39Extended = c.Extended;
            EXPECT_EQ(testkit::DecodeOne(DrawForReading(bc, 0, 2), o).Bytes, text)
                << BCdata[size_t(c.Typ)].Name << " from " << from;
            EXPECT_EQ(bc.TextReal(), text);
        }
    }
}

TEST(Bc1dReadBack, ZbarReadsTheAddOns)
{
    struct Case {
        T Typ;
        QByteArray Input;
        const char *Arg;
        QString Expected;
    } cases[] = {
        {T::bcCodeUPC_Supp2, "12", "-Sean2.enable=1", QStringLiteral("EAN-2:12")},
        {T::bcCodeUPC_Supp2, "99", "-Sean2.enable=1", QStringLiteral("EAN-2:99")},
        {T::bcCodeUPC_Supp5, "52495", "-Sean5.enable=1", QStringLiteral("EAN-5:52495")},
        {T::bcCodeUPC_Supp5, "00000", "-Sean5.enable=1", QStringLiteral("EAN-5:00000")},
    };
    for (const Case &c : cases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Input, true);
        for (int angle : {0, 90, 180, 270}) {
            const QStringList read =
                testkit::ZbarDecode(DrawForReading(bc, angle), {QString::fromLatin1(c.Arg)});
            EXPECT_EQ(read, QStringList{c.Expected}) << c.Input.toStdString() << " at " << angle;
        }
    }
}

namespace
{

// The drawing at a turn, turned back upright.
QImage UprightDrawing(TbcBarcode &bc, int angle, int px)
{
    const QImage img = bc1d::DrawModules(bc, angle, px, 40);
    return testkit::TurnQuarters(img, (4 - bc1d::ClockwiseQuarters(angle)) % 4);
}

std::vector<int> InModules(std::vector<int> runs, int px)
{
    for (int &r : runs)
        r /= px;
    return runs;
}

} // namespace

TEST(Bc1dReadBack, BarWidthsAgreeWithLibzint)
{
    struct Case {
        T Typ;
        QByteArray Text;
        double Ratio;
        int ZintSymbology;
        QByteArray ZintText; // empty: the same text
        bool Exact;          // module widths equal, not only narrow/wide
    } cases[] = {
        {T::bcCode_2_5_industrial, "0123456789", 2.0, BARCODE_C25IND, "", false},
        {T::bcCode_2_5_industrial, "7", 3.0, BARCODE_C25IND, "", false},
        {T::bcCode_2_5_matrix, "0123456789", 2.0, BARCODE_C25STANDARD, "", false},
        {T::bcCode_2_5_matrix, "0123456789", 3.0, BARCODE_C25STANDARD, "", true},
        // MSI: libzint without its check digit, on the text with ours.
        {T::bcCodeMSI, "0123456789", 2.0, BARCODE_MSI_PLESSEY, "01234567897", true},
        {T::bcCodeMSI, "1234", 2.0, BARCODE_MSI_PLESSEY, "12344", true},
        {T::bcCodeMSI, "80523", 2.0, BARCODE_MSI_PLESSEY, "805234", true},
        // Symbologies zxing reads agree with libzint as well, Code 128 where
        // libzint chooses the same code sets. UPC-E's parity follows the
        // check digit of the expanded number.
        {T::bcCode_2_5_interleaved, "12345678", 3.0, BARCODE_C25INTER, "", true},
        {T::bcCode128, "1234567890", 2.0, BARCODE_CODE128, "", true},
        {T::bcCode128, "ABC-1234567890-abcde", 2.0, BARCODE_CODE128, "", true},
        {T::bcCode128, "ab\tcd", 2.0, BARCODE_CODE128, "", true},
        {T::bcCode128, "\x01\x02\x03", 2.0, BARCODE_CODE128, "", true},
        {T::bcCodeEAN128, "0112345678901231", 2.0, BARCODE_GS1_128, "[01]12345678901231", true},
        {T::bcCode93, "CODE 93", 2.0, BARCODE_CODE93, "", true},
        {T::bcCodeEAN13, "590123412345", 2.0, BARCODE_EANX, "", true},
        {T::bcCodeUPC_E0, "4252610", 2.0, BARCODE_UPCE, "0425261", true},
    };
    constexpr int px = 2;
    for (const Case &c : cases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Text, c.Typ == T::bcCodeEAN13 || c.Typ == T::bcCodeUPC_E0);
        bc.SetRatio(c.Ratio);
        const testkit::ZintSymbol z =
            testkit::ZintEncode(c.ZintSymbology, c.ZintText.isEmpty() ? c.Text : c.ZintText);
        ASSERT_LT(z.Error, ZINT_ERROR) << z.ErrorText.toStdString();
        const std::vector<int> theirs = testkit::RunWidths(z.Rows.at(0));
        for (int angle : {0, 90, 180, 270}) {
            const QImage up = UprightDrawing(bc, angle, px);
            const std::vector<int> ours = InModules(testkit::DrawnRunWidths(up, up.height() / 2), px);
            SCOPED_TRACE(std::string(BCdata[size_t(c.Typ)].Name) + " " + c.Text.toStdString() + " at " +
                         std::to_string(angle));
            if (c.Exact)
                EXPECT_EQ(ours, theirs);
            else
                EXPECT_EQ(testkit::NarrowWide(ours), testkit::NarrowWide(theirs));
        }
    }
    // MSI with an even count of digits: our check digit is libzint's.
    const testkit::ZintSymbol z = testkit::ZintEncode(BARCODE_MSI_PLESSEY, "0123456789", 1);
    EXPECT_EQ(z.Text, QByteArray("01234567897"));
}

// MSI carries the standard modulo-10 check digit (doubled digits counted
// from the right) for odd and even lengths, whatever the engine's check
// options say; the human-readable text shows it. No decoder reads MSI:
// libzint's check digit and bar widths (its modulo-10 option) are the judge.
TEST(Bc1dReadBack, MsiCheckDigitIsLibzintsStandardOne)
{
    struct Case {
        QByteArray Text;
        QByteArray Shown; // the text and its check digit
    } cases[] = {
        {"7", "75"},                            // one digit: doubled
        {"12", "125"},
        {"123", "1230"},                        // counted from the left it was 2
        {"1234", "12344"},
        {"80523", "805234"},                    // it was 0
        {"999999", "9999996"},
        {"00000", "000000"},
        {"0123456789", "01234567897"},
        {"31415926535", "314159265359"},
        {"1234567890123", "12345678901237"},    // it was 5
    };
    constexpr int px = 2;
    for (const Case &c : cases) {
        const testkit::ZintSymbol z = testkit::ZintEncode(BARCODE_MSI_PLESSEY, c.Text, 1);
        ASSERT_LT(z.Error, ZINT_ERROR) << z.ErrorText.toStdString();
        ASSERT_EQ(z.Text, c.Shown) << "libzint disagrees with the table for " << c.Text.toStdString();
        const std::vector<int> theirs = testkit::RunWidths(z.Rows.at(0));
        for (const bool checksum : {false, true}) {
            for (const TbcCheckSumMethod method : {TbcCheckSumMethod::csmNone, TbcCheckSumMethod::csmModulo10}) {
                SCOPED_TRACE(c.Text.toStdString() + (checksum ? " with" : " without") + " check option, method " +
                             std::to_string(int(method)));
                TbcBarcode bc;
                bc1d::Setup(bc, T::bcCodeMSI, c.Text, checksum);
                bc.SetCheckSumMethod(method);
                bc.SetRatio(2.0);
                EXPECT_EQ(bc.Width(), 3 + 12 * c.Shown.size() + 4);
                EXPECT_EQ(bc.TextReal(), c.Shown);
                EXPECT_EQ(bc.Text(), c.Text);
                for (int angle : {0, 90}) {
                    const QImage up = UprightDrawing(bc, angle, px);
                    EXPECT_EQ(InModules(testkit::DrawnRunWidths(up, up.height() / 2), px), theirs) << angle;
                }
            }
        }
    }
}

TEST(Bc1dReadBack, PostnetBarHeightsAgreeWithLibzint)
{
    constexpr int px = 2;
    for (const QByteArray &text : {QByteArray("12345"), QByteArray("555551237"), QByteArray("0123456789")}) {
        TbcBarcode bc;
        bc1d::Setup(bc, T::bcCodePostNet, text, true);
        // libzint always adds the check digit: its bars sit before the last frame bar.
        const testkit::ZintSymbol z = testkit::ZintEncode(BARCODE_POSTNET, text);
        ASSERT_LT(z.Error, ZINT_ERROR) << z.ErrorText.toStdString();
        ASSERT_EQ(z.Rows.size(), 2u);
        QByteArray theirs;
        for (size_t x = 0; x < z.Rows[1].size(); ++x)
            if (z.Rows[1][x])
                theirs += z.Rows[0][x] ? 'F' : 'h';
        theirs.remove(theirs.size() - 6, 5);
        for (int angle : {0, 90, 180, 270}) {
            const QImage up = UprightDrawing(bc, angle, px);
            QByteArray ours;
            std::vector<int> widths;
            for (const testkit::DrawnBar &b : testkit::DrawnBars(up)) {
                ours += b.Top == 0 ? 'F' : 'h';
                widths.push_back((b.Right - b.Left) / px);
                EXPECT_EQ(b.Bottom, up.height());
            }
            EXPECT_EQ(ours, theirs) << text.toStdString() << " at " << angle;
            EXPECT_EQ(widths, std::vector<int>(size_t(ours.size()), 1));
            // a wide space between bars
            const std::vector<int> runs = InModules(testkit::DrawnRunWidths(up, up.height() - 1), px);
            for (size_t i = 1; i < runs.size(); i += 2)
                EXPECT_EQ(runs[i], 2);
        }
    }
}

TEST(Bc1dReadBack, TurnedPainterOrHighDensityPictureStillReads)
{
    // A painter turned by its own transform, and a picture of two device
    // pixels per logical pixel, take the stretched one-pixel-per-unit bitmap.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN13, "590123412345");
    testkit::DecodeOptions o;
    o.Formats = BarcodeFormat::EAN13;
    {
        QImage img(140, 340, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(120, 30);
        p.rotate(90);
        bc.DrawBarcode(p, QRect(0, 0, 95 * 3, 100), false);
        p.end();
        EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(img, 30), o).Bytes, QByteArray("5901234123457"));
    }
    {
        QImage img(2 * 95 * 2 + 80, 160, QImage::Format_RGB32);
        img.setDevicePixelRatio(2);
        img.fill(Qt::white);
        QPainter p(&img);
        bc.DrawBarcode(p, QRect(20, 10, 95 * 2, 60), false);
        p.end();
        img.setDevicePixelRatio(1);
        EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(img, 30), o).Bytes, QByteArray("5901234123457"));
    }
}
