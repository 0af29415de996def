// The engine around the encoders: element widths and ratio clamps, the
// numeric test, copying, and the drawing at every quarter turn.

#include "Bc1dHelpers.h"
#include "platform/PlatformErrors.h"
#include "support/BarcodeKit.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using T = TbcBarcodeType;

TEST(Bc1dEngine, Defaults)
{
    TbcBarcode bc;
    EXPECT_EQ(bc.Angle(), 0);
    EXPECT_EQ(bc.Color(), 0xFFFFFFu);
    EXPECT_EQ(bc.ColorBar(), 0u);
    EXPECT_FALSE(bc.Checksum());
    EXPECT_EQ(bc.CheckSumMethod(), TbcCheckSumMethod::csmModulo10);
    EXPECT_EQ(bc.Height(), 0);
    EXPECT_EQ(bc.Modul(), 1);
    EXPECT_EQ(bc.Ratio(), 2.0);
    EXPECT_TRUE(bc.Text().isEmpty());
    EXPECT_EQ(bc.Typ(), T::bcCodeEAN13);
    EXPECT_EQ(bc.Font().lfFaceName, QStringLiteral("Arial"));
    EXPECT_EQ(bc.Font().lfHeight, -12);
    EXPECT_TRUE(bc.TextReal().isEmpty());
}

TEST(Bc1dEngine, CapabilityTableMarksTheNumericTypes)
{
    const std::set<T> numeric = {T::bcCode_2_5_interleaved,
                                 T::bcCode_2_5_industrial,
                                 T::bcCode_2_5_matrix,
                                 T::bcCode128C,
                                 T::bcCodeMSI,
                                 T::bcCodePostNet,
                                 T::bcCodeEAN8,
                                 T::bcCodeEAN13,
                                 T::bcCodeUPC_A,
                                 T::bcCodeUPC_E0,
                                 T::bcCodeUPC_E1,
                                 T::bcCodeUPC_Supp2,
                                 T::bcCodeUPC_Supp5,
                                 T::bcCodeEAN128C};
    for (int i = 0; i < kBarcodeTypeCount; ++i)
        EXPECT_EQ(BCdata[size_t(i)].Num, numeric.count(T(i)) == 1) << BCdata[size_t(i)].Name;
    EXPECT_EQ(BarcodeTypeData(T(25)), nullptr);
}

namespace
{

struct RatioCase {
    T Typ;
    double Ratio;
    double Stored;
    std::array<int, 4> Modules;
    const char *Reason;
};

// clang-format off
const RatioCase kRatioCases[] = {
    {T::bcCode39,          1.5,  2.0,  {1, 2, 3, 4}, "below the lower bound"},
    {T::bcCode39,          3.0,  3.0,  {1, 3, 4, 6}, "upper bound kept"},
    {T::bcCode39,          3.5,  3.0,  {1, 3, 4, 6}, "above 3.0"},
    {T::bcCode39,          std::nan(""), 2.0, {1, 2, 3, 4}, "not a number"},
    {T::bcCode39,          2.5,  2.5,  {1, 2, 3, 4}, "2.5 rounds to even"},
    {T::bcCode_2_5_matrix, 2.1,  2.25, {1, 2, 3, 4}, "matrix lower bound 2.25"},
    {T::bcCodeCodabar,     2.6,  2.6,  {1, 3, 4, 6}, "rounded to 3"},
    {T::bcCode128,         1.5,  1.5,  {1, 2, 3, 4}, "no clamp for Code 128"},
    {T::bcCode128,         3.0,  3.0,  {1, 2, 3, 4}, "module symbologies keep whole modules"},
    {T::bcCodeMSI,         1.0,  1.0,  {1, 1, 1, 2}, "no clamp for MSI"},
    {T::bcCodePostNet,     4.0,  4.0,  {1, 4, 6, 8}, "no clamp for POSTNET"},
    {T::bcCodeEAN13,       3.0,  3.0,  {1, 2, 3, 4}, "EAN keeps whole modules"},
};
// clang-format on

} // namespace

TEST(Bc1dEngine, RatioClampAndElementWidths)
{
    for (const RatioCase &c : kRatioCases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, "1");
        bc.SetRatio(c.Ratio);
        bc.MakeData();
        SCOPED_TRACE(c.Reason);
        EXPECT_EQ(bc.Ratio(), c.Stored);
        EXPECT_EQ(bc.Modules(), c.Modules);
        bc.MakeData();
        EXPECT_EQ(bc.Ratio(), c.Stored);
    }
    // Modul scales every width.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCode39, "A");
    bc.SetModul(3);
    bc.MakeData();
    EXPECT_EQ(bc.Modules(), (std::array<int, 4>{3, 6, 9, 12}));
}

TEST(Bc1dEngine, PatternWidths)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCode39, "A");
    bc.MakeData();
    EXPECT_EQ(bc.PatternWidth("5061"), 6);
    EXPECT_EQ(bc.PatternWidth("ABCD"), 10);
    bc.SetRatio(3.0);
    bc.MakeData();
    EXPECT_EQ(bc.PatternWidth("5061"), 8);
    EXPECT_EQ(bc.PatternWidth(""), 0);
    int w;
    TbcBarLineType lt;
    bc.OneBarProps('C', w, lt);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(lt, TbcBarLineType::black_half);
    bc.OneBarProps('2', w, lt);
    EXPECT_EQ(lt, TbcBarLineType::white);
}

TEST(Bc1dEngine, AssignCopiesTheSettingsButNotFontNorTextShown)
{
    TbcBarcode a, b;
    bc1d::Setup(a, T::bcCode39, "AB");
    a.SetAngle(90);
    a.SetColor(0x00FF00);
    a.SetColorBar(0x0000FF);
    a.SetModul(2);
    a.SetRatio(2.5);
    a.SetCheckSumMethod(TbcCheckSumMethod::csmNone);
    a.SetHeight(33);
    TLogFont f = a.Font();
    f.lfHeight = -30;
    a.SetFont(f);
    a.MakeData();
    b.Assign(a);
    EXPECT_EQ(b.Typ(), T::bcCode39);
    EXPECT_EQ(b.Text(), QByteArray("AB"));
    EXPECT_TRUE(b.Checksum());
    EXPECT_EQ(b.Angle(), 90);
    EXPECT_EQ(b.Color(), 0x00FF00u);
    EXPECT_EQ(b.ColorBar(), 0x0000FFu);
    EXPECT_EQ(b.Modul(), 2);
    EXPECT_EQ(b.Ratio(), 2.5);
    EXPECT_EQ(b.CheckSumMethod(), TbcCheckSumMethod::csmNone);
    EXPECT_EQ(b.Height(), 33);
    EXPECT_EQ(b.Font().lfHeight, -12);
    EXPECT_TRUE(b.TextReal().isEmpty());
}

TEST(Bc1dEngine, HalfBarsStandOnTheBottomLine)
{
    // A POSTNET digit 1 is half, half, half, full, full.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodePostNet, "1");
    const QByteArray data = bc.MakeData();
    bc.SetHeight(50);
    QImage img(bc.PatternWidth(data.toStdString()), 51, QImage::Format_RGB32);
    img.fill(Qt::white);
    bc.DoLines(data, img);
    // column 3 is the first half bar (after the frame bar and a wide space)
    for (int y = 0; y <= 50; ++y)
        EXPECT_EQ(qGray(img.pixel(3, y)) < 128, y >= 30) << y;
    for (int y = 0; y <= 50; ++y)
        EXPECT_LT(qGray(img.pixel(0, y)), 128) << y;
}

TEST(Bc1dEngine, DrawingScalesTheBitmapOntoTheRectangle)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN13, "590123412345");
    ASSERT_EQ(bc.Width(), 95);
    // 90 degrees: 95 modules along 190 pixels, bars 40 pixels long = 20 units.
    const QImage img = bc1d::Draw(bc, 90, 190, 40);
    EXPECT_EQ(bc.Height(), 20);
    // Every module is two pixels; the first guard bar is at the bottom.
    for (int y : {189, 188, 185, 184})
        EXPECT_LT(qGray(img.pixel(5, y)), 128) << y;
    for (int y : {187, 186, 183})
        EXPECT_GT(qGray(img.pixel(5, y)), 128) << y;
    // Without a caption band the bars span the whole rectangle.
    for (int x = 0; x < 40; ++x)
        EXPECT_LT(qGray(img.pixel(x, 189)), 128) << x;
}

TEST(Bc1dEngine, CaptionBandOnTheReadingBottomSide)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCode128, "ABC");
    const int w = bc.Width();
    // B = 2 + 12 = 14 pixels of caption and 2 more: bars 100 - 16 long.
    const QImage img = bc1d::Draw(bc, 0, w, 100, true);
    EXPECT_EQ(bc.Height(), 84);
    EXPECT_LT(qGray(img.pixel(0, 84)), 128);
    EXPECT_GT(qGray(img.pixel(0, 85)), 128);
    EXPECT_GT(qGray(img.pixel(0, 99)), 128);
    // EAN/UPC: the bars reach halfway into the band.
    bc1d::Setup(bc, T::bcCodeEAN13, "590123412345");
    bc1d::Draw(bc, 0, 95, 100, true);
    EXPECT_EQ(bc.Height(), 93);
    // Turned, the band moves with the reading bottom.
    bc1d::Setup(bc, T::bcCode128, "ABC");
    bc1d::Draw(bc, 180, w, 100, true);
    EXPECT_EQ(bc.Top(), 16);
    bc1d::Draw(bc, 270, w, 100, true);
    EXPECT_EQ(bc.Left(), 16);
}

namespace
{

struct TurnCase {
    T Typ;
    QByteArray Text;
    int Length; // pixels along the symbol; not always a whole multiple
    int Depth;
    bool ShowText;
};

const TurnCase kTurnCases[] = {
    {T::bcCodePostNet, "12345", 79 * 3, 60, false},
    {T::bcCodePostNet, "90210", 200, 47, true},
    {T::bcCodeEAN13, "590123412345", 300, 101, true},
    {T::bcCode128, "Turn&1;12345", 517, 80, false},
    {T::bcCode39, "TURN", 333, 41, true},
    {T::bcCodeCodabar, "A12B", 99, 30, false},
};

} // namespace

TEST(Bc1dEngine, EveryTurnIsTheExactTurnOfTheUprightDrawing)
{
    for (const TurnCase &c : kTurnCases) {
        TbcBarcode bc;
        bc1d::Setup(bc, c.Typ, c.Text);
        const QImage upright = bc1d::Draw(bc, 0, c.Length, c.Depth, c.ShowText);
        for (int angle : {90, 180, 270}) {
            const QImage turned = bc1d::Draw(bc, angle, c.Length, c.Depth, c.ShowText);
            EXPECT_TRUE(testkit::SameBlackWhite(
                testkit::TurnQuarters(upright, bc1d::ClockwiseQuarters(angle)), turned))
                << c.Text.toStdString() << " at " << angle;
        }
    }
}

TEST(Bc1dEngine, WholeDevicePixelsOnly)
{
    // At 2.37 pixels a module every pixel is either bar or space colour.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCode128, "Whole pixels");
    bc.SetColorBar(0x3366CC);
    bc.SetColor(0xEEDDCC);
    const int w = bc.Width();
    for (int angle : {0, 90, 180, 270}) {
        const QImage img = bc1d::Draw(bc, angle, int(w * 2.37), 50);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(p == 0xCC6633 || p == 0xCCDDEE) << x << "," << y << " " << std::hex << p;
            }
    }
}

TEST(Bc1dEngine, PainterTransformAndOffsetAreHonoured)
{
    // A painter scaled by 2 and moved draws the same pixels as an unscaled
    // painter into the doubled rectangle.
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN8, "1234567");
    QImage a(300, 120, QImage::Format_RGB32), b(300, 120, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    {
        QPainter p(&a);
        p.translate(10, 5);
        p.scale(2, 2);
        bc.DrawBarcode(p, QRect(3, 4, 67, 40), false);
    }
    {
        QPainter p(&b);
        bc.DrawBarcode(p, QRect(16, 13, 134, 80), false);
    }
    EXPECT_TRUE(testkit::SameBlackWhite(a, b));
    // Partly outside the picture: what lies inside is drawn, nothing breaks.
    QImage c(100, 100, QImage::Format_RGB32);
    c.fill(Qt::white);
    QPainter p(&c);
    bc.DrawBarcode(p, QRect(-50, -20, 134, 80), false);
    p.end();
    int dark = 0;
    for (int x = 0; x < c.width(); ++x)
        dark += qGray(c.pixel(x, 50)) < 128;
    EXPECT_GT(dark, 20);
}

TEST(Bc1dEngine, EmptyOrNegativeRectanglesDrawNothing)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN13, "590123412345");
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QImage before = img;
    QPainter p(&img);
    for (int angle : {0, 45, 90, 180, 270})
        for (const QRect &r :
             {QRect(5, 5, 0, 10), QRect(5, 5, 10, 0), QRect(5, 5, -10, 20), QRect(5, 5, 20, -1),
              QRect(5, 5, 0, 0), QRect(5, 5, 1, 1), QRect(5, 5, 40, 1)}) {
            bc.SetAngle(angle);
            EXPECT_NO_THROW(bc.DrawBarcode(p, r, true));
            if (r.width() <= 0 || r.height() <= 0) {
                EXPECT_EQ(bc.Height(), 0);
            }
        }
    // A rectangle far larger than the picture, or thinner than a module.
    bc.SetAngle(0);
    EXPECT_NO_THROW(bc.DrawBarcode(p, QRect(0, 0, 2000000, 2000000), false));
    EXPECT_NO_THROW(bc.DrawBarcode(p, QRect(0, 0, 1, 2000000), false));
    bc.SetAngle(30);
    EXPECT_NO_THROW(bc.DrawBarcode(p, QRect(0, 0, 1, 2000000), false));
    p.end();
    // Zero modules or a zero-width pattern draws nothing either.
    bc.SetModul(0);
    bc.SetAngle(0);
    QImage img2(50, 50, QImage::Format_RGB32);
    img2.fill(Qt::white);
    QPainter p2(&img2);
    EXPECT_NO_THROW(bc.DrawBarcode(p2, img2.rect(), false));
    p2.end();
    EXPECT_EQ(img2, before);
}

TEST(Bc1dEngine, OtherAnglesPaintTurnedPolygons)
{
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCode39, "ANGLE");
    bc.SetAngle(45);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bc.DrawBarcode(p, img.rect(), false);
    p.end();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);
}

TEST(Bc1dEngine, DrawsOnAPdfPage)
{
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("a.pdf"));
    pdf.setResolution(300);
    QPainter p(&pdf);
    TbcBarcode bc;
    bc1d::Setup(bc, T::bcCodeEAN13, "590123412345");
    for (int angle : {0, 90, 180, 270}) {
        bc.SetAngle(angle);
        EXPECT_NO_THROW(bc.DrawBarcode(p, QRect(100 + angle * 3, 100, 380, 200), false));
    }
    p.end();
    EXPECT_GT(QFileInfo(dir.filePath("a.pdf")).size(), 500);
}
