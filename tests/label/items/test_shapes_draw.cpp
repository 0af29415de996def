// Drawing of lines, shapes and inverted blocks into raster images, in the
// design view and when printing at every label rotation.
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "label/items/test_shapes_kit.h"

#include <QBuffer>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace shapetest;

namespace {
// 10 printer dots per millimetre on a 60 x 40 mm page.
constexpr double kDx = 10.0;

// A white page in printer dots, turned for the rotation.
Raster Page(int rot) { return rot % 2 ? Raster(400, 600) : Raster(600, 400); }

void PrintAt(TLabelItem &it, QPainter *p, int rot)
{
    switch (rot) {
    case 0: it.PrintSelf(p, 0, 0, kDx, kDx); break;
    case 1: it.PrintSelf90(p, 0, 0, kDx, kDx); break;
    case 2: it.PrintSelf180(p, 0, 0, kDx, kDx); break;
    default: it.PrintSelf270(p, 0, 0, kDx, kDx); break;
    }
}

std::unique_ptr<TLabelLine> Line(TLabelPrint *doc, double x0, double y0, double x1, double y1, double w)
{
    auto l = std::make_unique<TLabelLine>(doc);
    l->SetLeft(Mm(x0));
    l->SetTop(Mm(y0));
    l->SetRight(Mm(x1));
    l->SetBottom(Mm(y1));
    l->SetLineWidth(Mm(w));
    return l;
}

std::unique_ptr<TLabelRect> Shape(TLabelPrint *doc, double l, double t, double r, double b, int shape, bool fill)
{
    auto s = std::make_unique<TLabelRect>(doc);
    s->SetLeft(Mm(l));
    s->SetTop(Mm(t));
    s->SetRight(Mm(r));
    s->SetBottom(Mm(b));
    s->SetLineWidth(Mm(0.1));
    s->SetRectShape(shape);
    s->SetIsFill(fill);
    return s;
}

using Runs = std::vector<std::pair<int, int>>;

// Adds the item where it stands (adding through the document would move it
// to a free place).
template <class T> T *Put(TLabelPrint &doc, std::unique_ptr<T> item)
{
    T *p = item.get();
    doc.Items().push_back(std::move(item));
    return p;
}
} // namespace

TEST(ShapesDraw, PenWidthIsRoundedAndNeverBelowOneDot)
{
    TLabelPrint doc;
    doc.SetDPI(200);
    struct Case {
        double width;
        int dots;
        const char *reason;
    } cases[] = {
        {0.1, 1, "0.787 rounds to 1"},
        {0.05, 1, "0.394 rounds to 0, drawn 1 wide"},
        {0.5, 4, "3.94 rounds to 4"},
        {0, 1, "no width at all"},
    };
    for (const Case &c : cases) {
        auto l = Line(&doc, 5, 10, 25, 10, c.width);
        Raster r(300, 200);
        r.Paint([&](QPainter *p) { l->DrawSelf(p, 0, 0, 1, false); });
        // 10 mm at 200 dpi is 78.74, dot 79
        const std::string column = r.Column(100, 70, 90);
        EXPECT_EQ(std::count(column.begin(), column.end(), '#'), c.dots) << c.reason << " " << column;
        EXPECT_TRUE(r.Black(100, 79)) << c.reason;
    }
}

TEST(ShapesDraw, DashStylesRepeatInPenWidths)
{
    TLabelPrint doc;
    SetPage(doc);
    // 3 dots wide, from x 10 to 58: 48 dots
    struct Case {
        int style;
        Runs runs;
        const char *reason;
    } cases[] = {
        {0, {{10, 48}}, "solid"},
        {1, {{10, 9}, {22, 9}, {34, 9}, {46, 9}}, "dash 3 on, 1 off"},
        {2, {{10, 3}, {16, 3}, {22, 3}, {28, 3}, {34, 3}, {40, 3}, {46, 3}, {52, 3}}, "dot 1 on, 1 off"},
        {3, {{10, 9}, {22, 3}, {28, 9}, {40, 3}, {46, 9}}, "dash-dot"},
        {4, {{10, 9}, {22, 3}, {28, 3}, {34, 9}, {46, 3}, {52, 3}}, "dash-dot-dot"},
        {9, {{10, 48}}, "an unknown style draws solid"},
    };
    for (const Case &c : cases) {
        auto l = Line(&doc, 1, 2, 5.8, 2, 0.3);
        l->SetPenStyle(c.style);
        Raster r = Page(0);
        r.Paint([&](QPainter *p) { PrintAt(*l, p, 0); });
        EXPECT_EQ(r.RowRuns(20), c.runs) << c.reason;
        EXPECT_EQ(r.Column(11, 17, 23), "..###..") << c.reason;
    }
}

TEST(ShapesDraw, EndCapsShapeTheEndsOfTheLine)
{
    TLabelPrint doc;
    SetPage(doc);
    // 4 dots wide (rows 18 to 21), from x 10 to 58 at y 20
    struct Case {
        int capStart, capEnd;
        std::string endRow20, endRow16, endColumn;
        const char *reason;
    } cases[] = {
        // endRow20 and endRow16: x 52..62; endColumn: x 56, y 14..26
        {0, 0, "######.....", "...........", "....####.....", "flat ends at the end point"},
        {0, 1, "########...", "...........", "....####.....", "square reaches half a width further"},
        {0, 2, "########...", "...........", "....####.....", "round reaches half a width further"},
        {0, 3, "########...", "...........", "....####.....", "triangle points half a width further"},
        {0, 4, "######.....", "...........", "....####.....", "no anchor is flat"},
        {0, 5, "##########.", "..########.", "..########...", "square anchor: two widths square"},
        {0, 6, "##########.", "....####...", "..########...", "round anchor: a disc of two widths"},
        {0, 7, "##########.", "......#....", "....####.....", "diamond anchor: its tip two widths on"},
        {0, 8, "#####......", "...........", ".....##......", "arrow: the point at the end"},
        {0, 12, "######.....", "...........", "....####.....", "an unknown cap is flat"},
    };
    for (const Case &c : cases) {
        auto l = Line(&doc, 1, 2, 5.8, 2, 0.4);
        l->SetCapStart(c.capStart);
        l->SetCapEnd(c.capEnd);
        Raster r = Page(0);
        r.Paint([&](QPainter *p) { PrintAt(*l, p, 0); });
        EXPECT_EQ(r.Row(20, 52, 62), c.endRow20) << c.reason;
        EXPECT_EQ(r.Row(16, 52, 62), c.endRow16) << c.reason;
        EXPECT_EQ(r.Column(56, 14, 26), c.endColumn) << c.reason;
        if (c.capEnd == 8) { // the arrow is wide two widths behind its point
            EXPECT_EQ(r.Column(50, 14, 26), "..########...") << c.reason;
        }
        // the start stays flat
        EXPECT_EQ(r.Row(20, 6, 12), "....###") << c.reason;
    }
    // the same caps at the start face the other way
    auto l = Line(&doc, 1, 2, 5.8, 2, 0.4);
    l->SetCapStart(8);
    Raster r = Page(0);
    r.Paint([&](QPainter *p) { PrintAt(*l, p, 0); });
    EXPECT_EQ(r.Column(12, 14, 26), ".....##......"); // near the point
    EXPECT_EQ(r.Column(17, 14, 26), "..########..."); // wide behind it
    EXPECT_EQ(r.Row(20, 8, 12), "...##");
}

TEST(ShapesDraw, DashCapsShapeTheDashesBetweenTheEnds)
{
    TLabelPrint doc;
    SetPage(doc);
    // dots 4 wide and 4 long, every 8 dots from x 10; rows 18 to 21
    struct Case {
        int capDash;
        bool interiorCorner, interiorMiddle;
        const char *reason;
    } cases[] = {
        {0, true, true, "flat dots are squares"},
        {1, false, true, "round dots are discs"},
        {2, false, true, "triangle dots are diamonds"},
    };
    for (const Case &c : cases) {
        auto l = Line(&doc, 1, 2, 5.8, 2, 0.4);
        l->SetPenStyle(2);
        l->SetCapDash(c.capDash);
        Raster r = Page(0);
        r.Paint([&](QPainter *p) { PrintAt(*l, p, 0); });
        // the dot at x 18..21 lies between two gaps
        EXPECT_EQ(r.Black(18, 18), c.interiorCorner) << c.reason;
        EXPECT_EQ(r.Black(19, 19) && r.Black(20, 20), c.interiorMiddle) << c.reason;
        EXPECT_FALSE(r.Black(22, 20)) << c.reason;
        // the line's own (flat) start is no dash end
        EXPECT_TRUE(r.Black(10, 18)) << c.reason;
    }
}

TEST(ShapesDraw, LinesPrintTurnedWithTheLabel)
{
    TLabelPrint doc;
    SetPage(doc);
    // from (10, 5) to (30, 5) mm, 1 dot wide: dots (100, 50) to (300, 50)
    struct Case {
        int rot;
        QRect bounds;
    } cases[] = {
        {0, QRect(QPoint(100, 50), QPoint(299, 50))},
        {1, QRect(QPoint(50, 300), QPoint(50, 499))},
        {2, QRect(QPoint(300, 350), QPoint(499, 350))},
        {3, QRect(QPoint(350, 100), QPoint(350, 299))},
        {5, QRect(QPoint(50, 300), QPoint(50, 499))},  // taken as 1
        {-1, QRect(QPoint(350, 100), QPoint(350, 299))}, // taken as 3
    };
    for (const Case &c : cases) {
        auto l = Line(&doc, 10, 5, 30, 5, 0.1);
        Raster r = Page(c.rot < 0 ? 3 : c.rot);
        r.Paint([&](QPainter *p) { l->Print_com(p, 0, 0, kDx, kDx, c.rot); });
        EXPECT_EQ(r.BlackBounds(), c.bounds) << "rotation " << c.rot;
    }
    // an arrow keeps pointing at the line's end in every rotation
    for (int rot = 0; rot < 4; ++rot) {
        auto l = Line(&doc, 10, 5, 30, 5, 0.4);
        l->SetCapEnd(8);
        auto plain = Line(&doc, 10, 5, 30, 5, 0.4);
        Raster a = Page(rot), b = Page(rot);
        a.Paint([&](QPainter *p) { PrintAt(*l, p, rot); });
        b.Paint([&](QPainter *p) { PrintAt(*plain, p, rot); });
        const QRect wide = a.BlackBounds(), thin = b.BlackBounds();
        // the point's last dot is too thin to show
        EXPECT_EQ(std::max(wide.width(), wide.height()), std::max(thin.width(), thin.height()) - 1) << rot;
        EXPECT_GT(std::min(wide.width(), wide.height()), std::min(thin.width(), thin.height()) + 3) << rot;
    }
}

TEST(ShapesDraw, ZeroLengthAndAbsurdLinesDrawSafely)
{
    TLabelPrint doc;
    SetPage(doc);
    auto dot = Line(&doc, 10, 10, 10, 10, 0.5);
    dot->SetCapEnd(6);
    Raster r = Page(0);
    r.Paint([&](QPainter *p) { PrintAt(*dot, p, 0); });
    EXPECT_TRUE(r.BlackBounds().isNull()); // no direction, no line

    // a dashed line running far beyond the page draws its visible part only
    auto far = Line(&doc, -1e11, 10, 1e11, 10, 0.3);
    far->SetPenStyle(1);
    far->SetCapStart(8);
    Raster f = Page(0);
    f.Paint([&](QPainter *p) { PrintAt(*far, p, 0); });
    const auto runs = f.RowRuns(100);
    ASSERT_GT(runs.size(), 40u);
    EXPECT_EQ(runs[5].second, 9);

    // solid, and shapes of the same size
    far->SetPenStyle(0);
    Raster s = Page(0);
    s.Paint([&](QPainter *p) { PrintAt(*far, p, 0); });
    EXPECT_EQ(s.RowRuns(100), (Runs{{0, 600}}));
    for (int shape : {rsRectangle, rsRoundRect, rsEllipse}) {
        auto huge = Shape(&doc, -1e11, 10, 1e11, 1e11, shape, false);
        Raster h = Page(0);
        h.Paint([&](QPainter *p) { PrintAt(*huge, p, 0); });
        EXPECT_TRUE(h.Black(300, 100) || shape == rsEllipse) << shape; // the top side crosses the page
    }
}

TEST(ShapesDraw, ShapesLandOnTheirBoxAtEveryRotation)
{
    TLabelPrint doc;
    SetPage(doc);
    // the box (10, 5)-(20, 10) mm is (100, 50)-(200, 100) in dots
    struct Case {
        int rot;
        QRect bounds;
    } cases[] = {
        {0, QRect(QPoint(100, 50), QPoint(199, 99))},
        {1, QRect(QPoint(50, 400), QPoint(99, 499))},
        {2, QRect(QPoint(400, 300), QPoint(499, 349))},
        {3, QRect(QPoint(300, 100), QPoint(349, 199))},
    };
    for (const Case &c : cases) {
        for (int shape : {rsRectangle, rsRoundRect, rsEllipse}) {
            SCOPED_TRACE(testing::Message() << "rotation " << c.rot << " shape " << shape);
            auto s = Shape(&doc, 10, 5, 20, 10, shape, false);
            Raster r = Page(c.rot);
            r.Paint([&](QPainter *p) { PrintAt(*s, p, c.rot); });
            EXPECT_EQ(r.BlackBounds(), c.bounds);
            const QRect b = c.bounds;
            const QPoint mid = b.center();
            // the outline passes the middle of every side
            EXPECT_TRUE(r.Black(b.left(), mid.y()) && r.Black(b.right(), mid.y()));
            EXPECT_TRUE(r.Black(mid.x(), b.top()) && r.Black(mid.x(), b.bottom()));
            EXPECT_FALSE(r.Black(mid.x(), mid.y())); // not filled
            // corners: square for the rectangle only (2 mm corner ellipse = 20 dots)
            const bool square = shape == rsRectangle;
            for (QPoint corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
                EXPECT_EQ(r.Black(corner.x(), corner.y()), square);
            if (shape == rsRoundRect) {
                // the rounding ends 10 dots from the corner
                EXPECT_TRUE(r.Black(b.left() + 11, b.top()));
                EXPECT_TRUE(r.Black(b.left(), b.bottom() - 11));
                EXPECT_FALSE(r.Black(b.left() + 2, b.top() + 1));
            }
        }
    }
}

TEST(ShapesDraw, FillAndRadiusDecideWhatIsBlack)
{
    TLabelPrint doc;
    SetPage(doc);
    auto under = Shape(&doc, 14, 0, 16, 40, rsRectangle, true); // a black bar
    auto ellipse = Shape(&doc, 10, 5, 20, 15, rsEllipse, false);
    Raster r = Page(0);
    r.Paint([&](QPainter *p) {
        PrintAt(*under, p, 0);
        PrintAt(*ellipse, p, 0);
    });
    EXPECT_TRUE(r.Black(150, 100)); // the bar shows inside the unfilled ellipse
    EXPECT_FALSE(r.Black(120, 100));

    auto filled = Shape(&doc, 10, 5, 20, 15, rsEllipse, true);
    Raster f = Page(0);
    f.Paint([&](QPainter *p) { PrintAt(*filled, p, 0); });
    EXPECT_TRUE(f.Black(120, 100) && f.Black(150, 100));
    EXPECT_FALSE(f.Black(101, 51)); // outside the ellipse in the box's corner

    // a rounded rectangle without radius is a plain rectangle
    auto plain = Shape(&doc, 10, 5, 20, 15, rsRoundRect, false);
    plain->SetRadius(0);
    Raster p0 = Page(0);
    p0.Paint([&](QPainter *p) { PrintAt(*plain, p, 0); });
    EXPECT_TRUE(p0.Black(100, 50) && p0.Black(199, 149));

    // a thick dashed outline leaves gaps along its sides
    auto dashed = Shape(&doc, 10, 5, 50, 15, rsRectangle, false);
    dashed->SetLineWidth(Mm(0.3));
    dashed->SetPenStyle(1);
    Raster d = Page(0);
    d.Paint([&](QPainter *p) { PrintAt(*dashed, p, 0); });
    const std::string top = d.Row(50, 100, 499);
    const auto black = std::count(top.begin(), top.end(), '#');
    EXPECT_GT(black, 200);
    EXPECT_LT(black, 360);
}

TEST(ShapesDraw, DesignViewDrawsAtTheDocumentResolution)
{
    TLabelPrint doc;
    SetPage(doc);
    doc.SetDPI(254); // 10 dots per mm
    Put(doc, Shape(&doc, 10, 5, 20, 10, rsRectangle, true));
    Put(doc, Line(&doc, 10, 20, 30, 20, 0.1));
    Raster r(600, 400);
    r.Paint([&](QPainter *p) { doc.DrawSelf(p, 1.0, 0, 0); });
    EXPECT_TRUE(r.Black(100, 50) && r.Black(199, 99));
    EXPECT_FALSE(r.Black(200, 100));
    EXPECT_EQ(r.RowRuns(200), (Runs{{100, 200}}));
    // offsets move the label on the design canvas
    Raster o(600, 400);
    o.Paint([&](QPainter *p) { doc.DrawSelf(p, 1.0, 2.0, 1.0); });
    EXPECT_EQ(o.RowRuns(210), (Runs{{120, 200}}));
}

TEST(ShapesDraw, InvertedBlockTurnsWhatLiesUnderItWhite)
{
    TLabelPrint doc;
    SetPage(doc);
    doc.SetDPI(254);
    Put(doc, Shape(&doc, 10, 0, 20, 40, rsRectangle, true)); // a black bar
    auto block = std::make_unique<TLabelConvert>(&doc);
    block->SetLeft(5 * mm);
    block->SetTop(10 * mm);
    block->SetRight(50 * mm);
    block->SetBottom(20 * mm);
    Put(doc, std::move(block));
    Put(doc, Shape(&doc, 40, 15, 45, 25, rsRectangle, true)); // drawn after the block
    EXPECT_TRUE(LabelNeedsRaster(doc));

    Raster r(600, 400);
    r.Paint([&](QPainter *p) { doc.DrawSelf(p, 1.0, 0, 0); });
    EXPECT_FALSE(r.Black(150, 150)); // the bar under the block
    EXPECT_TRUE(r.Black(150, 250));  // the bar outside it
    EXPECT_TRUE(r.Black(300, 150));  // empty label under the block
    EXPECT_FALSE(r.Black(300, 250));
    EXPECT_TRUE(r.Black(420, 170)); // the item above the block stays black
    EXPECT_TRUE(r.Black(50, 100) && !r.Black(49, 100) && r.Black(499, 199) && !r.Black(500, 199));

    // printed at every rotation: the bar's middle under the block comes out white
    for (int rot = 0; rot < 4; ++rot) {
        Raster p = Page(rot);
        p.Paint([&](QPainter *c) {
            for (auto &it : doc.Items())
                PrintAt(*it, c, rot);
        });
        TIntRect bar{150, 150, 151, 151}, outside{150, 250, 151, 251};
        RotateRectInLabel(bar, 600, 400, rot);
        RotateRectInLabel(outside, 600, 400, rot);
        EXPECT_FALSE(p.Black(int(bar.Left), int(bar.Top))) << rot;
        EXPECT_TRUE(p.Black(int(outside.Left), int(outside.Top))) << rot;
    }
}

TEST(ShapesDraw, OverlappingBlocksLeaveTheirOverlapAlone)
{
    TLabelPrint doc;
    SetPage(doc);
    doc.SetDPI(254);
    TLabelConvert a(&doc), b(&doc);
    a.SetLeft(0);
    a.SetTop(0);
    a.SetRight(20 * mm);
    a.SetBottom(20 * mm);
    b.SetLeft(10 * mm);
    b.SetTop(10 * mm);
    b.SetRight(30 * mm);
    b.SetBottom(30 * mm);
    Raster r(600, 400);
    r.Paint([&](QPainter *p) {
        a.DrawSelf(p, 0, 0, 1, false);
        b.DrawSelf(p, 0, 0, 1, false);
    });
    EXPECT_TRUE(r.Black(50, 50));
    EXPECT_FALSE(r.Black(150, 150));
    EXPECT_TRUE(r.Black(250, 250));
}

TEST(ShapesDraw, VectorTargetsCannotInvert)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    QPainter p(&pdf);
    EXPECT_FALSE(InvertBoxOnCanvas(&p, {0, 0, 100, 100}));
    p.end();

    Raster r(10, 10);
    r.Paint([&](QPainter *c) { EXPECT_TRUE(InvertBoxOnCanvas(c, {2, 2, 4, 4})); });
    EXPECT_EQ(r.BlackBounds(), QRect(2, 2, 2, 2));

    TLabelPrint doc;
    Put(doc, Shape(&doc, 1, 1, 2, 2, rsRectangle, true));
    EXPECT_FALSE(LabelNeedsRaster(doc));
    doc.Items()[0]->SetIsConvert(true);
    EXPECT_TRUE(LabelNeedsRaster(doc));
}
