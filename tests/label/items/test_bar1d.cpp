// The one-dimensional barcode item: the character test, the module trim,
// the human-readable line with its digit bands, the design view's fallback,
// sizing, copy and the label file.
#include "label/UHelperPub.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelItemFactory.h"
#include "label/document/ULabelPrint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "label/items/test_bar1d_kit.h"
#include "label/items/test_text_kit.h"

namespace
{
using namespace barkit;
using T = TbcBarcodeType;

// A 40 × 20 mm label with one EAN or UPC item 190 dots long at 10 dots per
// millimetre, its digits 2.5 mm high.
struct DigitsLabel {
    TLabelPrint doc;
    TLabelBar1D bar{&doc};
    // doc is declared before bar, so it is constructed first and destroyed last, and the pointer
    // bar holds stays valid for the item's whole life.
    DigitsLabel(T typ, const QString &text, Length left)
    {
        // At 10 dots per millimetre the 40 × 20 mm paper is a 400 × 200 dot page, the frame the
        // coordinates below are measured in.
        doc.SetPaperWidth(40 * mm);
        doc.SetPaperHeight(20 * mm);
        bar.SetBarcodeType(int(typ));
        bar.SetText(text);
        bar.SetPrintBetter(true);
        bar.SetFontName("Arial");
        // 25000 units is 2.5 mm, so the digits are 25 dots high at 10 dots per millimetre, the c =
        // 25 that EanDigitsStandInTheirBands uses.
        bar.SetFontHeight(25000);
        // The box spans left to left + 190000 units (19 mm, 190 dots) and 2 mm to 17 mm, so its
        // foot lies at dot row 170; 190 dots over EAN-13's 95 modules gives 2 dots per module.
        SetBox(bar, left, 2 * mm, left + 190000, 17 * mm);
    }
    QImage Print(int angle)
    {
        // Only angle 2 goes through PrintSelf180; every other angle uses PrintSelf on the image
        // that PaperImage builds for that angle.
        QImage img = PaperImage(doc, 10, angle);
        QPainter p(&img);
        if (angle == 2)
            bar.PrintSelf180(&p, 0, 0, 10, 10);
        else
            bar.PrintSelf(&p, 0, 0, 10, 10);
        return img;
    }
};

} // namespace

TEST(Bar1DItem, NewItem)
{
    TLabelPrint doc;
    TLabelBar1D b(&doc);
    // Ten digits, which Code 128 packs as five digit pairs; that is the count the BarWidth comment
    // below relies on.
    EXPECT_EQ(b.Text(), "1234567890");
    EXPECT_EQ(b.Left(), 10 * mm);
    EXPECT_EQ(b.Top(), 10 * mm);
    EXPECT_EQ(b.Width(), 20 * mm);
    EXPECT_EQ(b.Height(), 10 * mm);
    EXPECT_EQ(b.BarcodeType(), int(T::bcCode128));
    EXPECT_TRUE(b.IsGS1());
    EXPECT_TRUE(b.ShowText());
    EXPECT_FALSE(b.PrintBetter() || b.IsCheckField());
    EXPECT_EQ(b.Rotation(), 0);
    EXPECT_EQ(b.HAlign(), 1);
    EXPECT_EQ(b.FontWeight(), 400);
    // The default height 31630 is paired with size index 13; LoadDefaults expects the same pair
    // back when a file gives no usable height.
    EXPECT_EQ(b.FontHeight(), 31630);
    EXPECT_EQ(b.FontName(), "微软雅黑");
    EXPECT_EQ(b.FontWidth(), 0);
    EXPECT_EQ(b.CharSpace(), 0);
    EXPECT_EQ(b.FontSizeIndex(), 13);
    EXPECT_TRUE(b.IsRegularRect);
    // Start C, 5 pairs, check, stop: 11 × 8 + 2 modules.
    EXPECT_EQ(b.BarWidth, 90);
}

TEST(Bar1DItem, SymbologySetsTheGS1Flag)
{
    // A null document is accepted here; only the symbology setter and the flag are exercised.
    TLabelBar1D b(nullptr);
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        b.SetBarcodeType(t);
        // The expected flag is recomputed from the ordinal alone: for example t = 4 gives false, t
        // = 5 to 8 give true, t = 20 gives false and t = 21 and above give true.
        const bool gs1 = (t >= 5 && t <= 8) || t >= 21;
        EXPECT_EQ(b.IsGS1(), gs1) << t;
    }
}

TEST(Bar1DItem, FunctionCharacterPlaceholderFollowsTheSymbology)
{
    TLabelPrint doc;
    TLabelBar1D b(&doc);
    b.SetBarcodeType(int(T::bcCodeEAN128C));
    // Text keeps the placeholder as typed; only TextValue turns it into the "&1;" token, which
    // CharacterTest shows set C accepts.
    b.SetText("0112345678901231[#<FUC1>#]10123456");
    EXPECT_EQ(b.TextValue(), "0112345678901231&1;10123456");
    EXPECT_TRUE(b.CheckContent());
    // Text is not touched again, so TextValue is rebuilt from the new symbology: interleaved 2 of
    // 5 drops the token and joins the 16 and 8 digits into 24.
    b.SetBarcodeType(int(T::bcCode_2_5_interleaved));
    EXPECT_EQ(b.TextValue(), "011234567890123110123456");
}

TEST(Bar1DItem, CharacterTest)
{
    // Data is a QByteArray, so every case reaches CheckBarcodeStr as raw bytes; "\xe9" or "\x80"
    // is one byte above 127, not a multibyte character.
    struct Case {
        T Typ;
        QByteArray Data;
        bool Ok;
        const char *Why;
    };
    // clang-format off
    const Case cases[] = {
        {T::bcCode39,        "A-1 $",         true,  "letter, hyphen, digit, space, dollar"},
        {T::bcCode39,        "*ABC.%/+*",     true,  "the rest of the set"},
        {T::bcCode39,        "a",             false, "lower case"},
        {T::bcCode93,        "AZ09-. $/+%",   true,  "the whole set"},
        {T::bcCode93,        "A*B",           false, "no asterisk"},
        {T::bcCodeCodabar,   "A123B",         true,  "digits between A and B"},
        {T::bcCodeCodabar,   "-$:/.+",        true,  "the punctuation"},
        {T::bcCodeCodabar,   "E",             false, "only A to D"},
        {T::bcCode128A,      "ABC\x01_",      true,  "codes 0 to 95"},
        {T::bcCode128A,      "a",             false, "lower case is above 95"},
        {T::bcCodeEAN128A,   "`",             false, "96"},
        {T::bcCode128B,      "abc~\x7f",      true,  "codes 32 to 127"},
        {T::bcCode128B,      "\x1f",          false, "below 32"},
        {T::bcCodeEAN128B,   "ab",            true,  "as Code 128 B"},
        {T::bcCode128,       "\x01\x7f",      true,  "codes 0 to 127"},
        {T::bcCode128,       "\x80",          false, "above 127"},
        {T::bcCode39Extended,"Hello",         true,  "ASCII"},
        {T::bcCode93Extended,"\xe9",          false, "above 127"},
        {T::bcCodeEAN128,    "(01)",          true,  "ASCII"},
        {T::bcCodeEAN13,     "590123412345",  true,  "digits"},
        {T::bcCodeEAN13,     "59012341234A",  false, "a letter"},
        {T::bcCode_2_5_interleaved, "12 34", false, "a blank"},
        {T::bcCodeUPC_Supp5, "12345",         true,  "digits"},
        {T::bcCodePostNet,   "1234-5",        false, "a hyphen"},
        {T::bcCode128C,      "123456",        true,  "digits"},
        {T::bcCode128C,      "12&1;34",       true,  "FNC1 between digits"},
        {T::bcCodeEAN128C,   "0112345678901231&1;10123456", true, "FNC1 ends a field of variable length"},
        {T::bcCodeEAN128C,   "&FNC1;10123456", true, "the long FNC1 token"},
        {T::bcCode128C,      "12&A;34",       false, "a set switch is no digit"},
        {T::bcCode128C,      "12&2;34",       false, "FNC2 is not in set C"},
        {T::bcCode128C,      "12&1",          false, "an unfinished token"},
        {T::bcCodeEAN128C,   "12a",           false, "a letter"},
        {TbcBarcodeType(25), "anything",      true,  "an ordinal above 24 passes"},
        {T::bcCode128,       "",              false, "empty"},
        {T::bcCodeEAN13,     "",              false, "empty"},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(TLabelBar1D::CheckBarcodeStr(int(c.Typ), c.Data), c.Ok)
            << c.Why << " " << c.Data.toStdString();
}

TEST(Bar1DItem, ContentTestUsesTheCodePageWithoutLoss)
{
    TLabelPrint doc;
    auto b = std::make_unique<TLabelBar1D>(&doc);
    TLabelBar1D *p = b.get();
    // After the move b is empty; p stays valid because the document now owns the item, and
    // CheckBarcodeErr can only see items held in Items().
    doc.Items().push_back(std::move(b));
    p->SetText("ABC123");
    EXPECT_TRUE(p->CheckContent());
    EXPECT_TRUE(doc.CheckBarcodeErr());
    // A character the code page lacks would become "?", which Code 128 carries.
    p->SetText("AB中");
    EXPECT_FALSE(p->CheckContent());
    // The document check mirrors the item check: false as soon as its one item fails.
    EXPECT_FALSE(doc.CheckBarcodeErr());
    // One that the code page has but the symbology does not.
    p->SetText("café");
    EXPECT_FALSE(p->CheckContent());
    // Switching to EAN-13 with twelve digits makes the document check pass again, so it follows
    // the current type and text rather than keeping the earlier failure.
    p->SetBarcodeType(int(T::bcCodeEAN13));
    p->SetText("590123412345");
    EXPECT_TRUE(doc.CheckBarcodeErr());
}

TEST(Bar1DItem, ModuleTrimInFourDirections)
{
    struct Case {
        // In is the item's box, W the module count, D the direction whose start edge stays fixed,
        // and Out the expected trimmed box.
        TIntRect In;
        int64_t W;
        int D;
        TIntRect Out;
    };
    // clang-format off
    const Case cases[] = {
        {{10, 20, 210, 60}, 67, 0, {10, 20, 144, 60}},   // right edge moves, 134 dots kept
        {{10, 20, 60, 60},  67, 0, {10, 20, 77, 60}},    // narrower than the symbol: one dot per module
        {{10, 20, 50, 220}, 67, 1, {10, 86, 50, 220}},   // top edge moves, bottom (the start) stays
        {{10, 20, 50, 60},  67, 1, {10, -7, 50, 60}},
        {{10, 20, 210, 60}, 67, 2, {76, 20, 210, 60}},   // left edge moves, right (the start) stays
        {{10, 20, 60, 60},  67, 2, {-7, 20, 60, 60}},
        {{10, 20, 50, 220}, 67, 3, {10, 20, 50, 154}},   // bottom edge moves, top (the start) stays
        {{10, 20, 50, 60},  67, 3, {10, 20, 50, 87}},
        {{0, 0, 201, 10},   67, 0, {0, 0, 201, 10}},     // a whole multiple stays
        {{0, 0, 200, 10},   0,  0, {0, 0, 200, 10}},     // no modules: untrimmed, no division
        {{0, 0, 200, 10},   -3, 2, {0, 0, 200, 10}},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Example for the first case: 200 dots / 67 modules = 2 whole dots per module, 2 × 67 =
        // 134, so the right edge moves to 10 + 134 = 144; with 50 dots, under one dot per module,
        // 67 dots are kept, and the box then grows past its far edge.
        const TIntRect out = TLabelBar1D::TrimToModules(c.In, c.W, c.D);
        EXPECT_EQ(out, c.Out) << "d=" << c.D << " w=" << c.W;
    }
}

TEST(Bar1DItem, DigitBandsOfEanAndUpc)
{
    // c is the width in dots given to the lone digit bands that stand outside the symbol.
    const int c = 20;
    // EAN-13 at d = 0 with W = 190 dots.
    const TIntRect strip{100, 300, 290, 322};
    // The strip is 190 dots wide for EAN-13's 95 modules, so 2 dots per module: the lone digit
    // takes the c = 20 dots before the left edge (80 to 100), band 1 starts 6 dots in and is 84
    // dots wide (106 to 190), band 2 starts 98 dots in (198 to 282).
    auto bands = TLabelBar1D::DigitBands(int(T::bcCodeEAN13), "5901234123457", strip, c, 0);
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0].Digits, "5");
    EXPECT_EQ(bands[0].Band, (TIntRect{80, 300, 100, 322}));
    EXPECT_EQ(bands[1].Digits, "901234");
    EXPECT_EQ(bands[1].Band, (TIntRect{106, 300, 190, 322}));
    EXPECT_EQ(bands[2].Digits, "123457");
    EXPECT_EQ(bands[2].Band, (TIntRect{198, 300, 282, 322}));

    // The same along the other directions: measured from the start edge.
    const TIntRect vstrip{300, 100, 322, 290};
    // With d = 1 the start edge is the bottom at 290: the lone digit lies below it (290 to 310)
    // and band 1 runs 6 to 90 dots up from it, 284 down to 200.
    bands = TLabelBar1D::DigitBands(int(T::bcCodeEAN13), "5901234123457", vstrip, c, 1);
    EXPECT_EQ(bands[0].Band, (TIntRect{300, 290, 322, 310})); // below the bottom edge
    EXPECT_EQ(bands[1].Band, (TIntRect{300, 200, 322, 284}));
    // d = 3 measures from the top edge at 100, so its bands have the same offsets as d = 0
    // transposed onto the y axis.
    bands = TLabelBar1D::DigitBands(int(T::bcCodeEAN13), "5901234123457", vstrip, c, 3);
    EXPECT_EQ(bands[0].Band, (TIntRect{300, 80, 322, 100}));
    EXPECT_EQ(bands[2].Band, (TIntRect{300, 198, 322, 282}));

    // UPC-A turned with the label by 2: the last digit lies left of the symbol.
    bands = TLabelBar1D::DigitBands(int(T::bcCodeUPC_A), "036000291452", strip, c, 2);
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands[0].Band, (TIntRect{290, 300, 310, 322}));
    EXPECT_EQ(bands[3].Digits, "2");
    EXPECT_EQ(bands[3].Band, (TIntRect{80, 300, 100, 322}));

    // EAN-8 and UPC-E groups.
    bands = TLabelBar1D::DigitBands(int(T::bcCodeEAN8), "12345670", TIntRect{0, 0, 134, 10}, c, 0);
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].Band, (TIntRect{8, 0, 62, 10}));
    EXPECT_EQ(bands[1].Band, (TIntRect{72, 0, 126, 10}));
    // UPC-E gives a six-digit band over the symbol and a 20-dot band just past its right edge at
    // 102; Code 128 gets no bands at all.
    bands = TLabelBar1D::DigitBands(int(T::bcCodeUPC_E0), "4252614", TIntRect{0, 0, 102, 10}, c, 0);
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].Digits, "425261");
    EXPECT_EQ(bands[1].Band, (TIntRect{102, 0, 122, 10}));
    EXPECT_TRUE(TLabelBar1D::DigitBands(int(T::bcCode128), "123", strip, c, 0).isEmpty());
}

TEST(Bar1DItem, EanDigitsStandInTheirBands)
{
    // 190 dots for 95 modules: two dots per module, guard bars uncovered.
    DigitsLabel l(T::bcCodeEAN13, "590123412345", 5 * mm);
    const QImage img = l.Print(0);
    // left = 5 mm and bottom = 17 mm at 10 dots per millimetre, and c is the 25-dot digit height.
    const int left = 50, bottom = 170, c = 25;
    // The strip is c + 2 dots deep; in it the guards stay dark, the bands hold digits.
    const int row = bottom - 3;
    // Module indices of the guard bars, doubled to dots; in the digit strip they must still be
    // dark.
    for (int guard : {0, 2, 46, 48, 92, 94})
        EXPECT_TRUE(Dark(img, left + 2 * guard, row)) << guard;
    const TIntRect first = textkit::InkBox(img.copy(left - c, bottom - c - 2, c, c + 2));
    EXPECT_GT(first.Width(), 0) << "the first digit stands before the symbol";
    // The two spans repeat DigitBands' 6 to 90 and 98 to 182 at 2 dots per module; ink wider than
    // half the span shows the digits fill their bands.
    for (auto [from, to] : {std::pair{6, 90}, std::pair{98, 182}}) {
        const TIntRect ink = textkit::InkBox(img.copy(left + from, bottom - c - 2, to - from, c + 2));
        EXPECT_GT(ink.Width(), (to - from) / 2) << from;
    }
    // Between the bands the bars reach the foot of the strip.
    EXPECT_TRUE(Dark(img, left + 92, bottom - 1));
    testkit::DecodeOptions ean;
    ean.Formats = ZXing::BarcodeFormat::EAN13;
    const auto d = testkit::DecodeOne(img, ean);
    // The item was given twelve digits; the decoded thirteenth digit comes from the item itself.
    EXPECT_EQ(d.Text, "5901234123457");
}

TEST(Bar1DItem, UpcLastDigitFollowsTheLabelRotation)
{
    // A UPC-A item printed on a label turned by 2: the check digit stands
    // left of the symbol, the number system digit right of it.
    DigitsLabel l(T::bcCodeUPC_A, "03600029145", 10 * mm);
    const QImage img = l.Print(2);
    // The box 100 to 290 by 20 to 170 on the 400 × 200 page turned by 2 becomes x 400 − 290 = 110
    // to 400 − 100 = 300 and y 200 − 170 = 30 to 200 − 20 = 180.
    const TIntRect box = BoxOnPaper(l.doc, l.bar, 254, 2); // 10 dots per millimetre
    ASSERT_EQ(box, (TIntRect{110, 30, 300, 180}));
    // After the half turn the digit strip lies at the box's top; the two probes are one 25-dot
    // digit cell, 27 rows deep, on each side of the symbol.
    const TIntRect before = textkit::InkBox(img.copy(int(box.Left) - 25, int(box.Top), 25, 27));
    const TIntRect after = textkit::InkBox(img.copy(int(box.Right), int(box.Top), 25, 27));
    EXPECT_GT(before.Width(), 0);
    EXPECT_GT(after.Width(), 0);
    testkit::DecodeOptions upc;
    upc.Formats = ZXing::BarcodeFormat::UPCA;
    EXPECT_EQ(testkit::DecodeOne(img, upc).Text, "003600029143");
}

TEST(Bar1DItem, HumanReadableLineShrinksOneStepWithTheFontsOwnWidth)
{
    // A line far longer than the bars: the natural-width font shrinks once
    // (30 -> 28 dots high) and is then drawn as it is.
    TLabelPrint doc;
    doc.SetPaperWidth(60 * mm);
    doc.SetPaperHeight(30 * mm);
    TLabelBar1D b(&doc);
    b.SetBarcodeType(int(T::bcCode128));
    b.SetText("12345678901234567890123456789012");
    b.SetFontName("Arial");
    // 3 mm is 30 dots at 10 dots per millimetre, the starting height that shrinks to 28.
    b.SetFontHeight(3 * mm);
    SetBox(b, 5 * mm, 5 * mm, 25 * mm, 25 * mm);
    QImage img = PaperImage(doc, 10, 0);
    {
        QPainter p(&img);
        b.PrintSelf(&p, 0, 0, 10, 10);
    }
    // The strip (28 + 2 dots) is white at its top row outside the glyphs:
    // bars stop there.
    const int stripTop = 250 - 30;
    EXPECT_FALSE(Dark(img, 51, stripTop));
    // Three columns are probed because any single one may fall in a space between bars.
    EXPECT_TRUE(Dark(img, 51, stripTop - 1) || Dark(img, 52, stripTop - 1) || Dark(img, 53, stripTop - 1));
}

TEST(Bar1DItem, DesignViewShowsTheContentError)
{
    TLabelPrint doc;
    // 254 dots per inch is 10 dots per millimetre, so at scale 1 the default 10 to 30 by 10 to 20
    // mm box covers dots 100 to 300 by 100 to 200, the rectangle checked below.
    doc.SetDPI(254);
    TLabelBar1D b(&doc);
    b.SetBarcodeType(int(T::bcCodeEAN13));
    b.SetText("ABC");
    QImage img = textkit::Blank(400, 300);
    {
        QPainter p(&img);
        p.setFont(QFont("Liberation Sans", 8));
        b.DrawSelf(&p, 0, 0, 1, false);
    }
    const TIntRect ink = textkit::InkBox(img);
    EXPECT_GT(ink.Width(), 0);
    EXPECT_TRUE(textkit::Inside(ink, TIntRect{100, 100, 300, 200})) << "clipped to the box";
    testkit::DecodeOptions ean;
    ean.Formats = ZXing::BarcodeFormat::EAN13;
    // Bad content for EAN-13 still leaves ink inside the box, but nothing the decoder reads as an
    // EAN-13 symbol.
    EXPECT_TRUE(testkit::DecodeOne(img, ean).Format.isEmpty());
    // The same item with a good content draws bars and its line.
    b.SetText("590123412345");
    img = textkit::Blank(400, 300);
    {
        QPainter p(&img);
        b.DrawSelf(&p, 0, 0, 1, false);
    }
    // The quiet zone is added around the image before decoding; BarWidth then holds EAN-13's 95
    // modules.
    EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(img, 40), ean).Text, "5901234123457");
    EXPECT_EQ(b.BarWidth, 95);
}

TEST(Bar1DItem, EngineFailureLeavesTheAreaEmpty)
{
    TLabelPrint doc;
    TLabelBar1D b(&doc);
    // CharacterTest shows any ordinal above 24 passes the character test, so only the engine can
    // reject 30.
    b.SetBarcodeType(30); // a symbology from a damaged file: the test passes, the engine fails
    b.SetPrintBetter(true);
    QImage img = textkit::Blank(400, 300);
    QPainter p(&img);
    EXPECT_NO_THROW(b.DrawSelf(&p, 0, 0, 1, false));
    EXPECT_NO_THROW(b.PrintSelf(&p, 0, 0, 10, 10));
    p.end();
    // A blank image gives an ink box of negative width, so neither drawing path left a mark.
    EXPECT_LT(textkit::InkBox(img).Width(), 0);
}

TEST(Bar1DItem, FontSizingByDelta)
{
    TLabelBar1D b(nullptr);
    // A font width of 0 means the font's own width, and a sizing delta leaves it at 0.
    b.SizingRightFont_d(2 * mm, 0);
    EXPECT_EQ(b.FontWidth(), 0) << "the font's own width stays";
    b.SetFontWidth(1 * mm);
    // 1 mm is 10000; minus 7000 would give 3000, but the width stops at 5000, and even −20 mm
    // cannot push it lower.
    b.SizingRightFont_d(-7000, 0);
    EXPECT_EQ(b.FontWidth(), 5000);
    b.SizingRightFont_d(-20 * mm, 0);
    EXPECT_EQ(b.FontWidth(), 5000);
    b.SizingBottomFont_d(0, 1 * mm);
    // 31630 plus 1 mm (10000) gives 41630; minus 5 mm would go negative, so the height stops at 1
    // mm.
    EXPECT_EQ(b.FontHeight(), 41630);
    b.SizingBottomFont_d(0, -5 * mm);
    EXPECT_EQ(b.FontHeight(), 1 * mm);
}

TEST(Bar1DItem, Copy)
{
    TLabelPrint doc;
    TLabelBar1D b(&doc);
    b.SetName("bar1");
    b.SetOrder(3);
    b.SetRotation(3);
    b.SetShowText(false);
    b.SetBarcodeType(int(T::bcCodeEAN13));
    b.SetIsGS1(true);
    b.SetPrintBetter(true);
    b.SetText("590123412345");
    b.SetFontName("Arial");
    b.SetFontHeight(4 * mm);
    b.SetFontWidth(2 * mm);
    b.SetFontSizeIndex(5);
    b.SetFontWeight(800);
    b.SetHAlign(2);
    b.SetCharSpace(3000);
    b.SetIsCheckField(true);
    b.SetIsLock(true);
    b.SetIsConvert(true);
    b.SetSelected(true);
    // Copy returns an owning base pointer; the dynamic_cast checks that the copy is again a
    // one-dimensional barcode item.
    const auto c = b.Copy();
    auto *cb = dynamic_cast<TLabelBar1D *>(c.get());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->Name(), "bar1");
    EXPECT_EQ(cb->Order(), 3);
    // The copy is offset by 5 mm right and down, so it does not cover the original.
    EXPECT_EQ(cb->Left(), b.Left() + 5 * mm);
    EXPECT_EQ(cb->Bottom(), b.Bottom() + 5 * mm);
    EXPECT_EQ(cb->Rotation(), 3);
    EXPECT_FALSE(cb->ShowText());
    EXPECT_EQ(cb->BarcodeType(), int(T::bcCodeEAN13));
    EXPECT_FALSE(cb->IsGS1()) << "follows the symbology";
    EXPECT_TRUE(cb->PrintBetter());
    EXPECT_EQ(cb->Text(), "590123412345");
    EXPECT_EQ(cb->FontName(), "Arial");
    EXPECT_EQ(cb->FontHeight(), 4 * mm);
    EXPECT_EQ(cb->FontWidth(), 2 * mm);
    EXPECT_EQ(cb->FontSizeIndex(), 5);
    EXPECT_EQ(cb->FontWeight(), 800);
    EXPECT_EQ(cb->HAlign(), 2);
    EXPECT_EQ(cb->CharSpace(), 3000);
    // These four flags were all set on the original, yet the copy starts with each of them
    // cleared.
    EXPECT_FALSE(cb->IsCheckField() || cb->IsLock() || cb->IsConvert() || cb->Selected());
}

TEST(Bar1DItem, SaveAndLoadEverySetting)
{
    TLabelPrint doc;
    TLabelBar1D b(&doc);
    b.SetName("Bar1D1");
    b.SetOrder(2);
    SetBox(b, 12345, 23456, 345678, 156789);
    b.SetRotation(1);
    b.SetShowText(false);
    b.SetBarcodeType(int(T::bcCode39));
    b.SetPrintBetter(true);
    // CR LF and a lone CR check that line breaks in the text survive the save and the reload byte
    // for byte.
    b.SetText("LINE1\r\nLINE2\r");
    b.SetIsCheckField(true);
    b.SetFontName("Arial");
    b.SetFontHeight(45678);
    b.SetFontWidth(12340);
    b.SetFontSizeIndex(7);
    b.SetFontWeight(800);
    b.SetHAlign(2);
    b.SetCharSpace(5000);
    b.SetIsLock(true);
    b.SetIsConvert(true);
    b.SetSelected(true);
    const QByteArray xml = SaveItem(b);
    // Order of the elements: the base, the box again (once each), then the item's own.
    const QString s = QString::fromUtf8(xml);
    QStringList order;
    for (const char *e : {"<Name>",         "<Left>",     "<Top>",         "<Width>",     "<Height>",
                          "<Order>",        "<Selected>", "<IsLock>",      "<IsConvert>", "<IsGS1>",
                          "<BarcodeType>",  "<ShowText>", "<PrintBetter>", "<Rotation>",  "<Text>",
                          "<IsCheckField>", "<FontName>", "<FontHeight>",  "<FontWidth>", "<FontSizeIndex>",
                          "<FontWeight>",   "<HAlign>",   "<CharSpace>"}) {
        EXPECT_EQ(s.count(QLatin1String(e)), 1) << e;
        // Each position is kept as a string and compared as a number; comparing neighbours proves
        // the whole list is in order.
        order << QString::number(s.indexOf(QLatin1String(e)));
    }
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].toInt(), order[i].toInt()) << i;

    TLabelBar1D r(&doc);
    ASSERT_TRUE(LoadItem(r, xml));
    // Saving the loaded item must reproduce the same bytes, so every element is read back into the
    // field it came from.
    EXPECT_EQ(SaveItem(r), xml);
    EXPECT_EQ(r.Text(), "LINE1\r\nLINE2\r");
    EXPECT_EQ(r.Rotation(), 1);
    EXPECT_EQ(r.BarcodeType(), int(T::bcCode39));
    // The saved IsGS1 element does not decide the flag; Code 39 does.
    EXPECT_FALSE(r.IsGS1());
    EXPECT_EQ(r.Right(), 345678);
}

TEST(Bar1DItem, LoadDefaults)
{
    TLabelBar1D r(nullptr);
    ASSERT_TRUE(LoadItem(
        r,
        "<TLabelBar1D><Text>12</Text><FontHeight>0</FontHeight><FontWeight>700</FontWeight></TLabelBar1D>"));
    // A new item shows the line, but an item loaded without the element does not; PrintBetter and
    // HAlign likewise differ from a new item's defaults.
    EXPECT_FALSE(r.ShowText()) << "a file item without the element has no line";
    EXPECT_TRUE(r.PrintBetter()) << "and trims";
    EXPECT_EQ(r.BarcodeType(), 0);
    EXPECT_FALSE(r.IsGS1());
    EXPECT_EQ(r.Rotation(), 0);
    EXPECT_EQ(r.FontName(), "微软雅黑");
    // A stored height of 0 is rejected and the default 31630 is used; the stored weight 700 comes
    // back as 400.
    EXPECT_EQ(r.FontHeight(), 31630);
    EXPECT_EQ(r.FontWeight(), 400);
    EXPECT_EQ(r.FontSizeIndex(), 13);
    EXPECT_EQ(r.HAlign(), 0);
    EXPECT_EQ(r.CharSpace(), 0);
    EXPECT_EQ(r.Width(), 0);
    // The same item is loaded again: 22 lies in the 21-and-above range, so the flag is set through
    // the symbology, and a height that is not a number falls back to the default.
    ASSERT_TRUE(
        LoadItem(r, "<TLabelBar1D><BarcodeType>22</BarcodeType><FontHeight>x</FontHeight></TLabelBar1D>"));
    EXPECT_TRUE(r.IsGS1()) << "written through the symbology";
    EXPECT_EQ(r.FontHeight(), 31630);
}

TEST(Bar1DItem, LabelFileKeepsTheItem)
{
    TLabelPrint doc;
    // AddItem hands back the base pointer of the item it now owns; the static_cast is sound
    // because a TLabelBar1D was just passed in.
    auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
    b->SetBarcodeType(int(T::bcCodeUPC_A));
    b->SetText("03600029145");
    const QByteArray file = doc.SaveToBytes();
    TLabelPrint again;
    again.LoadFromStream(file);
    ASSERT_EQ(again.Items().size(), 1u);
    auto *r = dynamic_cast<TLabelBar1D *>(again.Items()[0].get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Text(), "03600029145");
    // Saving the reloaded document must give the same bytes as the first save.
    EXPECT_EQ(again.SaveToBytes(), file);
}

TEST(Bar1DItem, DocumentSetters)
{
    TLabelPrint doc;
    auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
    SetBox(*b, 0, 0, 30 * mm, 10 * mm);
    doc.SelectAll();
    // Rotation 1 swaps the 30 × 10 mm box to 10 × 30.
    doc.SetSelectedItemRotation(1);
    EXPECT_EQ(b->Width(), 10 * mm);
    EXPECT_EQ(b->Height(), 30 * mm);
    doc.SetSelectedItemRotation(3);
    EXPECT_EQ(b->Width(), 10 * mm) << "same parity: no swap";
    EXPECT_EQ(b->Rotation(), 3);
    doc.SetSelectedItemBarcodeType(int(T::bcCodeEAN8));
    EXPECT_FALSE(b->IsGS1());
    doc.SetSelectedBar1DFontWidth(2 * mm);
    doc.SetSelectedBar1DFontSize(10);
    // Size index 10 sets the height to 49200 and resets the width set just before to 0, the font's
    // own width.
    EXPECT_EQ(b->FontHeight(), 49200);
    EXPECT_EQ(b->FontWidth(), 0);
    EXPECT_EQ(b->FontSizeIndex(), 10);
    // 18 is not a known size, so the index stays 10.
    doc.SetSelectedBar1DFontSize(18);
    EXPECT_EQ(b->FontSizeIndex(), 10) << "no such size";
    doc.SetSelectedBar1DFontHeight(4 * mm);
    doc.SetSelectedBar1DCharSpace(1000);
    doc.SetSelectedBar1DHAlign(2);
    doc.SetSelectedBar1DFontWeight(true);
    doc.SetSelectedBar1DFontName("Arial");
    doc.SetSelectedItemPrintBetter(true);
    doc.SetSelectedItemShowText(false);
    EXPECT_EQ(b->FontHeight(), 4 * mm);
    EXPECT_EQ(b->CharSpace(), 1000);
    EXPECT_EQ(b->HAlign(), 2);
    EXPECT_EQ(b->FontWeight(), 800);
    EXPECT_EQ(b->FontName(), "Arial");
    EXPECT_TRUE(b->PrintBetter());
    EXPECT_FALSE(b->ShowText());
    b->SetIsLock(true);
    doc.SetSelectedBar1DHAlign(0);
    // Once the item is locked, the document setter skips it.
    EXPECT_EQ(b->HAlign(), 2) << "a locked item is left alone";
}

TEST(Bar1DItem, DamagedValuesDoNotBreakDrawing)
{
    // −3 and 26 lie outside the ordinals, 12 is a valid one; rotation is 1 for 12 and 9 otherwise,
    // beside negative alignment and extreme font and spacing values.
    for (int type : {-3, 12, 26}) {
        TLabelPrint doc;
        TLabelBar1D b(&doc);
        ASSERT_TRUE(LoadItem(b, QStringLiteral("<TLabelBar1D><Left>10</Left><Top>10</Top><Width>20</"
                                               "Width><Height>10</Height><Text>123</Text>"
                                               "<BarcodeType>%1</BarcodeType><ShowText>1</"
                                               "ShowText><Rotation>%2</Rotation><HAlign>-9</HAlign>"
                                               "<FontHeight>-99999999</FontHeight><FontWidth>99999999999</"
                                               "FontWidth><CharSpace>-99999</CharSpace>"
                                               "</TLabelBar1D>")
                                    .arg(type)
                                    .arg(type == 12 ? 1 : 9)
                                    .toUtf8()));
        QImage img = textkit::Blank(400, 400);
        QPainter p(&img);
        for (int angle = -1; angle < 5; ++angle)
            EXPECT_NO_THROW(b.Print_com(&p, 0, 0, 10, 10, angle));
        EXPECT_NO_THROW(b.DrawSelf(&p, 0, 0, 1, false));
        // A scale of zero in both directions must not throw either.
        EXPECT_NO_THROW(b.Print_com(&p, 0, 0, 0, 0, 0));
    }
}
