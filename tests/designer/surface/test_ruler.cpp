// The millimetre ruler's ticks, numbers and black mark, read from its pixels,
// and the scroll box's reports.
#include "designer/surface/UVecRuler.h"
#include "designer/surface/UVecScrollBox.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Checks the ruler widget by drawing it to an RGB32 image and reading its pixels. Draw grabs the
// widget, Black counts a pixel as black when its grey value is below 64, and Across turns one line
// across the ruler into a string of '#' and '.' characters. Tick builds the string that a centred
// tick of a given length should give, so a drawn tick and an expected tick compare as strings.
// Each test sets orientation, size, DPI, scale, start and offset before drawing, then finds
// positions at DPI / 25.4 × scale pixels per millimetre. The last test checks that the scroll box
// reports scrolling separately for each axis.
QImage Draw(TVecRuler &ruler) { return ruler.grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool Black(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 64; }

// The black pixels of one line across the ruler, rows (or columns) 0 to 17:
// where ticks and the black mark are drawn, above the numbers.
QString Across(const QImage &img, Qt::Orientation o, int along)
{
    QString s;
    // a runs across the ruler: for a horizontal ruler x stays at along and y moves, and for a
    // vertical ruler the two swap.
    for (int a = 0; a < 18; ++a)
        s += (o == Qt::Horizontal ? Black(img, along, a) : Black(img, a, along)) ? QLatin1Char('#') : QLatin1Char('.');
    return s;
}

// Centres a tick of length pixels in rows 3 to 15: length 6 gives from = (13 - 6) / 2 + 3 = 6, so
// rows 6 to 11 are '#'; length 4 gives rows 7 to 10; length 2 gives rows 8 and 9; length 0 gives
// only dots.
QString Tick(int length)
{
    QString s(18, QLatin1Char('.'));
    const int from = (13 - length) / 2 + 3;
    for (int i = from; i < from + length && length > 0; ++i)
        s[i] = QLatin1Char('#');
    return s;
}

} // namespace

TEST(Ruler, TicksFollowTheTableOnBothRulers)
{
    struct Case {
        int dpi;
        double scale, start;
        int offset;
        // tick length expected at millimetre i (0: none drawn)
        int at1, at5, at10;
        const char *reason;
    };
    // The tick density follows the pixels per millimetre: at 96 dpi (3.78 px/mm) the 1 mm ticks
    // are gone, and at half that zoom only the centimetre ticks are left.
    const Case cases[] = {
        {300, 1.0, 0, 0, 2, 4, 6, "11.81 px/mm: every millimetre"},
        {96, 1.0, 0, 0, 0, 4, 6, "3.78 px/mm: 5 and 10 mm only"},
        {96, 0.5, 0, 0, 0, 0, 6, "1.89 px/mm: 10 mm only"},
        {300, 1.0, 0, 40, 2, 4, 6, "the scale begins at the offset"},
        {203, 2.0, 0, 0, 2, 4, 6, "16 px/mm"},
    };
    for (const Case &c : cases)
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            TVecRuler ruler;
            ruler.SetOrientation(o);
            ruler.resize(o == Qt::Horizontal ? QSize(600, 32) : QSize(32, 600));
            ruler.SetDPI(c.dpi);
            ruler.SetScale(c.scale);
            ruler.SetStart(c.start);
            ruler.SetOffset(c.offset);
            const QImage img = Draw(ruler);
            // k is pixels per millimetre, so at 300 dpi and scale 1 it is 11.81 and millimetre 10
            // sits at pixel 118 plus the offset.
            const double k = c.dpi / 25.4 * c.scale;
            for (int mm : {1, 5, 10, 20, 25, 31}) {
                const int along = int(std::nearbyint(k * mm)) + c.offset;
                // Points past the 600-pixel length of the widget are skipped.
                if (along >= 600)
                    continue;
                // A multiple of 10 takes the centimetre length and a multiple of 5 the
                // half-centimetre length, so 20 counts as 10 and 25 as 5; every other millimetre
                // takes the 1 mm length.
                const int expected = mm % 10 == 0 ? c.at10 : mm % 5 == 0 ? c.at5 : c.at1;
                EXPECT_EQ(Across(img, o, along), Tick(expected)) << c.reason << " at " << mm << " mm, "
                                                                   << (o == Qt::Horizontal ? "horizontal" : "vertical");
            }
            // between two ticks nothing is drawn
            const int gap = int(std::nearbyint(k * 1.5)) + c.offset;
            // The gap at 1.5 mm is checked only where a centimetre spans at least 41 pixels, so
            // both 96 dpi cases skip it.
            if (k * 10 >= 41) {
                EXPECT_EQ(Across(img, o, gap), Tick(0)) << c.reason;
            }
            // the number of each centimetre sits 18 pixels across, beside its tick
            if (c.at10) {
                // The search covers rows 18 to 30 and 6 pixels to either side of the 10 mm tick,
                // and any black pixel counts as the drawn number.
                const int at = int(std::nearbyint(k * 10)) + c.offset;
                bool number = false;
                for (int a = 18; a < 31; ++a)
                    for (int d = -6; d <= 6; ++d)
                        number |= o == Qt::Horizontal ? Black(img, at + d, a) : Black(img, a, at + d);
                EXPECT_TRUE(number) << c.reason;
            }
        }
}

TEST(Ruler, ScrolledScaleStartsAtTheNextMillimetre)
{
    TVecRuler ruler;
    ruler.resize(300, 32);
    ruler.SetStart(12.3);
    const QImage img = Draw(ruler);
    // millimetre 13 is the first, 0.7 mm x 11.81 = 8 pixels in
    EXPECT_EQ(ruler.Pos(13), 8);
    EXPECT_EQ(Across(img, Qt::Horizontal, 8), Tick(2));
    // Nothing is drawn before the first whole millimetre; the start value 12.3 gets no tick of its
    // own.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Across(img, Qt::Horizontal, x), Tick(0)) << x;
    // millimetre 15 and 20 at their places from there
    EXPECT_EQ(Across(img, Qt::Horizontal, ruler.Pos(15)), Tick(4));
    EXPECT_EQ(Across(img, Qt::Horizontal, ruler.Pos(20)), Tick(6));
}

TEST(Ruler, BlackAreaMarksTheExtent)
{
    struct Case {
        double start, len;
        int from, to; // columns marked, to exclusive
        const char *reason;
    };
    // The expected columns round the start and the length separately: 10 mm is column 118 and 5 mm
    // is 59 pixels, so the first case marks columns 118 to 176; for -3 mm, 35 pixels back gives
    // columns 83 to 117.
    const double k = 300 / 25.4;
    const Case cases[] = {
        {10, 5, int(std::nearbyint(10 * k)), int(std::nearbyint(10 * k)) + int(std::nearbyint(5 * k)), "5 mm from 10 mm"},
        {10, 0.01, int(std::nearbyint(10 * k)), int(std::nearbyint(10 * k)) + 1, "0.01 mm is one pixel"},
        {10, 0, int(std::nearbyint(10 * k)), int(std::nearbyint(10 * k)) + 1, "0 mm is one pixel"},
        {10, -3, int(std::nearbyint(10 * k)) - int(std::nearbyint(3 * k)), int(std::nearbyint(10 * k)),
         "a negative length runs back"},
    };
    for (const Case &c : cases) {
        TVecRuler ruler;
        ruler.resize(400, 32);
        ruler.SetBlackArea(c.start, c.len, true);
        const QImage img = Draw(ruler);
        // Two extra columns on each side make sure the mark stops exactly at from and to.
        for (int x = c.from - 2; x < c.to + 2; ++x) {
            const bool inside = x >= c.from && x < c.to;
            for (int y = 12; y < 18; ++y)
                EXPECT_EQ(Black(img, x, y), inside) << c.reason << " x " << x << " y " << y;
        }
        // Turning the mark off over the same extent leaves those columns without black at row 14.
        ruler.SetBlackArea(c.start, c.len, false);
        const QImage hidden = Draw(ruler);
        for (int x = c.from; x < c.to; ++x)
            EXPECT_FALSE(Black(hidden, x, 14)) << c.reason;
    }
}

TEST(Ruler, SizeLimitsTheScaleAndNoResolutionDrawsNone)
{
    TVecRuler ruler;
    ruler.resize(400, 32);
    ruler.SetSize(120);
    ruler.SetOffset(10);
    const QImage img = Draw(ruler);
    // With Offset 10 and Size 120, column 60 lies on the scale in the Base colour, while columns
    // 200 and 5 lie outside it in the Button colour.
    const QRgb window = ruler.palette().color(QPalette::Base).rgb();
    const QRgb face = ruler.palette().color(QPalette::Button).rgb();
    EXPECT_EQ(img.pixel(60, 4), window);
    EXPECT_EQ(img.pixel(200, 4), face) << "past Size the face colour";
    EXPECT_EQ(img.pixel(5, 4), face) << "before Offset the face colour";
    // A resolution or zoom of 0 draws the frame and no ticks (no endless loop).
    ruler.SetDPI(0);
    const QImage none = Draw(ruler);
    for (int x = 0; x < 400; ++x)
        EXPECT_EQ(Across(none, Qt::Horizontal, x), Tick(0)) << x;
}

TEST(Ruler, ScrollBoxReportsEachAxis)
{
    TVecScrollBox box;
    auto *inner = new QWidget;
    inner->resize(2000, 2000);
    box.setWidget(inner);
    box.resize(300, 200);
    QSignalSpy h(&box, &TVecScrollBox::OnHScroll);
    QSignalSpy v(&box, &TVecScrollBox::OnVScroll);
    // A new value on the vertical bar emits only the vertical signal, once.
    box.verticalScrollBar()->setValue(100);
    EXPECT_EQ(v.count(), 1);
    EXPECT_EQ(h.count(), 0);
    // A single step triggered on the horizontal bar is reported once as well.
    box.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h.count(), 1);
    // releasing the bar where it is moves nothing and reports nothing
    box.verticalScrollBar()->setValue(100);
    EXPECT_EQ(v.count(), 1);
}
