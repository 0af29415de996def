// The QR generator and engine: quiet zone, module copy, encoding once per
// change, and failures that leave the previous symbol.

#include "barcode/bcBarcodeQR.h"
#include "barcode/bcBarcodeProperties.h"
#include "platform/PlatformErrors.h"

#include <gtest/gtest.h>

TEST(QRSymbol, DefaultsAndQuietZone)
{
    TQRCodeGenerator g;
    g.SetData("12345678");
    EXPECT_EQ(g.MatrixSize(), 21);
    EXPECT_EQ(g.GetRows(), 29);  // quiet zone 4 on each side
    EXPECT_EQ(g.GetColumns(), 29);
    EXPECT_FALSE(g.GetIsBlack(0, 10));
    EXPECT_TRUE(g.GetIsBlack(4, 4));  // corner of the top-left finder
    EXPECT_FALSE(g.GetIsBlack(28, 28));

    struct Case {
        int value, expected;
        const char *reason;
    };
    for (const Case &c : {Case{101, 4, "above 100 is ignored"}, Case{-1, 4, "negative is ignored"},
                          Case{100, 100, "100 is taken"}, Case{0, 0, "0 is taken"}}) {
        g.SetQuietZone(c.value);
        EXPECT_EQ(g.GetQuietZone(), c.expected) << c.reason;
        EXPECT_EQ(g.GetRows(), 21 + 2 * c.expected) << c.reason;
    }

    TbcBarcodeQR qr;
    EXPECT_EQ(qr.GetText(), "12345678");
    EXPECT_EQ(qr.ModuleRows(), 21);
    EXPECT_EQ(qr.ModuleColumns(), 21);
    EXPECT_EQ(qr.GetPixelSize(), 4);
    EXPECT_EQ(qr.GetQuietZone(), 0);
    EXPECT_EQ(qr.GetModuleQuietZone(), 0);
    EXPECT_EQ(qr.GetEncoding(), TQRCodeEncoding::qrAuto);
    EXPECT_EQ(qr.GetErrorLevels(), TQRErrorLevels::ecL);
    EXPECT_EQ(qr.GetWidth(), 84);

    // The engine's bitmap carries the generator's quiet zone as light modules.
    qr.SetModuleQuietZone(2);
    ASSERT_EQ(qr.ModuleRows(), 25);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 25; ++c)
            EXPECT_EQ(qr.IsDark(r, c), qr.Generator().GetIsBlack(r, c));
    EXPECT_FALSE(qr.IsDark(1, 1));
    EXPECT_TRUE(qr.IsDark(2, 2));
}

TEST(QRSymbol, EncodesOncePerChange)
{
    TbcBarcodeQR qr;
    const auto count = [&] { return qr.Generator().GetEncodeCount(); };
    const int start = count();
    qr.SetText("12345678");
    qr.SetEncoding(TQRCodeEncoding::qrAuto);
    qr.SetErrorLevels(TQRErrorLevels::ecL);
    qr.SetModuleQuietZone(0);
    qr.SetPixelSize(4);
    EXPECT_EQ(count(), start) << "unchanged values encode nothing";
    qr.SetText("other");
    qr.SetErrorLevels(TQRErrorLevels::ecH);
    qr.SetEncoding(TQRCodeEncoding::qrUTF8BOM);
    EXPECT_EQ(count(), start + 3);
    qr.SetModuleQuietZone(4);
    qr.SetPixelSize(3);
    EXPECT_EQ(count(), start + 3) << "quiet zone and module size need no encoding";

    // Assign: one encoding for text, encoding and level together.
    TbcBarcodeQR other;
    other.Assign(qr);
    EXPECT_EQ(other.Generator().GetEncodeCount(), 2);
    EXPECT_EQ(other.GetText(), "other");
    EXPECT_EQ(other.GetErrorLevels(), TQRErrorLevels::ecH);
    EXPECT_EQ(other.GetEncoding(), TQRCodeEncoding::qrUTF8BOM);
    EXPECT_EQ(other.GetModuleQuietZone(), 4);
    EXPECT_EQ(other.GetPixelSize(), 3);
    EXPECT_EQ(other.Image(), qr.Image());
}

TEST(QRSymbol, FailureKeepsThePreviousSymbolAndIsRaisedAgain)
{
    TbcBarcodeQR qr;
    qr.SetText("first");
    const QByteArray image = qr.Image();
    const QString big(3000, QChar(u'x'));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            qr.SetText(big);
            ADD_FAILURE() << "attempt " << attempt;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "The text is too big.");
        }
        EXPECT_EQ(qr.GetText(), "first");
        EXPECT_EQ(qr.Image(), image);
    }
    // A setting that the text does not suit is taken; the previous symbol
    // stays, the error text says why, and the text setter raises until text
    // and settings agree.
    qr.SetText(QString(2300, QChar(u'y')));
    const QByteArray long2300 = qr.Image();
    EXPECT_NO_THROW(qr.SetErrorLevels(TQRErrorLevels::ecH));
    EXPECT_EQ(qr.GetErrorLevels(), TQRErrorLevels::ecH);
    EXPECT_EQ(qr.GetErrorText(), "The text is too big.");
    EXPECT_EQ(qr.Image(), long2300);
    EXPECT_THROW(qr.SetText(QString(2300, QChar(u'y'))), Exception) << "the same text is tried again";
    qr.SetText("short");
    EXPECT_TRUE(qr.GetErrorText().isEmpty());
    EXPECT_EQ(qr.ModuleRows(), 21);

    // A label sets Kanji mode before its text: the default text cannot be
    // Kanji, the Kanji text that follows can.
    TbcBarcodeQR kanji;
    EXPECT_NO_THROW(kanji.SetEncoding(TQRCodeEncoding::qrShift_JIS));
    EXPECT_FALSE(kanji.GetErrorText().isEmpty());
    kanji.SetText(u"漢字"_qs);
    EXPECT_TRUE(kanji.GetErrorText().isEmpty());
    // Kanji mode refuses what it cannot carry.
    EXPECT_THROW(kanji.SetText(u"漢字 ABC"_qs), Exception);
    EXPECT_EQ(kanji.GetText(), u"漢字"_qs);
}

TEST(QRSymbol, SettingsObject)
{
    TbcBarcodeQR qr;
    TbcQRProperties p;
    EXPECT_THROW(p.GetPixelSize(), Exception) << "no engine attached";
    p.SetWhose(&qr);
    int changes = 0;
    p.FOnChange = [&](TbcBarcode2DProperties *) { ++changes; };
    for (int v : {0, 1}) {
        p.SetPixelSize(v);
        EXPECT_EQ(p.GetPixelSize(), 2);
    }
    p.SetPixelSize(5);
    EXPECT_EQ(qr.GetPixelWidth(), 5);
    EXPECT_EQ(qr.GetPixelHeight(), 5);
    p.SetErrorLevels(TQRErrorLevels::ecQ);
    p.SetEncoding(TQRCodeEncoding::qrUTF8NoBOM);
    p.SetQuietZone(3);
    EXPECT_EQ(changes, 6);

    TbcBarcodeQR qr2;
    TbcQRProperties p2;
    p2.SetWhose(&qr2);
    p2.Assign(p);
    EXPECT_EQ(qr2.GetErrorLevels(), TQRErrorLevels::ecQ);
    EXPECT_EQ(qr2.GetEncoding(), TQRCodeEncoding::qrUTF8NoBOM);
    EXPECT_EQ(qr2.GetModuleQuietZone(), 3);
    EXPECT_EQ(qr2.GetPixelSize(), 4) << "the module size is not copied";
}
