/*
 * Checks the base label item and the geometry helpers it relies on: what a new item and its Copy
 * hold, the 1 mm minimum that edge sizing keeps on regular boxes, hit testing on a box given with
 * reversed edges, and saving and loading of the elements every item shares. The rest covers
 * quarter-turn mapping of rects, points and margins inside a 100 × 50 label, rotated font records,
 * wrapping by characters and the corner marks of a selection. Boxes are made by setting each edge
 * directly, so a box may have its left beyond its right.
 */
#include "label/UHelperPub.h"
#include "label/items/ULabelItem.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Lengths count kLengthPerMm units per millimetre; the saved Height of 12.5 further down shows
// that 5000 units is half a millimetre.
constexpr Length mm = kLengthPerMm;

std::unique_ptr<TLabelItem> MakeBox(Length l, Length t, Length r, Length b, bool regular)
{
    auto it = std::make_unique<TLabelItem>(nullptr);
    it->SetLeft(l);
    it->SetTop(t);
    it->SetRight(r);
    it->SetBottom(b);
    it->IsRegularRect = regular;
    return it;
}
std::vector<std::unique_ptr<TLabelItem>> gKeep;
// gKeep owns every box until the program ends, so references taken inside a loop stay valid after
// the case that made them.
TLabelItem *MakeBoxKeep(Length l, Length t, Length r, Length b, bool regular)
{
    gKeep.push_back(MakeBox(l, t, r, b, regular));
    return gKeep.back().get();
}
} // namespace

TEST(LabelItem, NewItemAndCopy)
{
    TLabelItem it(nullptr);
    EXPECT_TRUE(it.Name().isEmpty());
    EXPECT_EQ(it.ItemRect(), (TFloatRect{0, 0, 0, 0}));
    EXPECT_TRUE(it.CanSizingLeftTop && it.CanSizingLeftBottom && it.CanSizingRightTop && it.CanSizingRightBottom);
    EXPECT_FALSE(it.IsRegularRect || it.IsSizing || it.IsGS1() || it.Selected());

    it.SetLeft(10 * mm);
    it.SetTop(10 * mm);
    it.SetRight(30 * mm);
    it.SetBottom(20 * mm);
    it.SetName("Text1");
    it.SetIsGS1(true);
    auto c = it.Copy();
    EXPECT_EQ(c->ItemRect(), (TFloatRect{15, 15, 35, 25}));
    EXPECT_EQ(c->Name(), "Text1");
    EXPECT_TRUE(c->IsGS1());
}

TEST(LabelItem, SizingMinimumRule)
{
    struct Case {
        bool regular;
        const char *edge;
        Length to;
        Length left, top, right, bottom;
    } cases[] = {
        {true, "left", 35 * mm, 29 * mm, 10 * mm, 30 * mm, 20 * mm},
        {false, "left", 35 * mm, 35 * mm, 10 * mm, 30 * mm, 20 * mm},
        {true, "bottom", 5 * mm, 10 * mm, 10 * mm, 30 * mm, 11 * mm},
        {true, "right", 10 * mm, 10 * mm, 10 * mm, 11 * mm, 20 * mm},
        {true, "top", 25 * mm, 10 * mm, 19 * mm, 30 * mm, 20 * mm},
        {false, "top", 25 * mm, 10 * mm, 25 * mm, 30 * mm, 20 * mm},
    };
    // A regular box stops 1 mm short of the opposite edge: dragging left from 10 to 35 mm, past
    // the 30 mm right edge, leaves left at 29. A non-regular box takes the pointer as it is, so
    // left becomes 35 and the box is reversed.
    for (const auto &c : cases) {
        TLabelItem &it = *MakeBoxKeep(10 * mm, 10 * mm, 30 * mm, 20 * mm, c.regular);
        const std::string edge = c.edge;
        // the pointer starts on the edge it drags
        const Length start = edge == "left" ? 10 * mm : edge == "right" ? 30 * mm : edge == "top" ? 10 * mm : 20 * mm;
        it.StartSizing(start, start);
        EXPECT_TRUE(it.IsSizing);
        if (edge == "left")
            it.SizingLeft(c.to, c.to);
        else if (edge == "right")
            it.SizingRight(c.to, c.to);
        else if (edge == "top")
            it.SizingTop(c.to, c.to);
        else
            it.SizingBottom(c.to, c.to);
        it.StopSizing();
        EXPECT_FALSE(it.IsSizing);
        EXPECT_EQ(it.Left(), c.left) << edge;
        EXPECT_EQ(it.Top(), c.top) << edge;
        EXPECT_EQ(it.Right(), c.right) << edge;
        EXPECT_EQ(it.Bottom(), c.bottom) << edge;
    }
    TLabelItem &it = *MakeBoxKeep(10 * mm, 10 * mm, 30 * mm, 20 * mm, true);
    // A relative drag of -50 mm is held by the same rule, 1 mm past the 10 mm left.
    it.SizingRight_d(-50 * mm, 0);
    EXPECT_EQ(it.Right(), 11 * mm);
    it.StartMoving(0, 0);
    it.DoingMoving(2 * mm, -3 * mm);
    EXPECT_EQ(it.ItemRect(), (TFloatRect{12, 7, 13, 17}));
}

TEST(LabelItem, HitTestOnNormalisedBox)
{
    TLabelItem &it = *MakeBoxKeep(30 * mm, 10 * mm, 10 * mm, 20 * mm, false);
    // The reversed 30..10 box is normalised first, and only points strictly inside match, so x =
    // 10 and y = 20 do not.
    EXPECT_TRUE(it.IsMatch(20 * mm, 15 * mm));
    EXPECT_FALSE(it.IsMatch(10 * mm, 15 * mm)); // on an edge
    EXPECT_FALSE(it.IsMatch(20 * mm, 20 * mm));
}

TEST(LabelItem, SaveAndLoadSharedElements)
{
    TLabelItem &it = *MakeBoxKeep(10 * mm, 5 * mm, 30 * mm, 17 * mm + 5000, false);
    it.SetName(QStringLiteral("名"));
    it.SetOrder(3);
    it.SetSelected(true);
    it.SetIsLock(true);
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("TLabelItem");
    it.Save2Node(n);
    const char *expected[] = {"Name", "Left", "Top", "Width", "Height", "Order", "Selected", "IsLock", "IsConvert", "IsGS1"};
    int i = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling(), ++i)
        EXPECT_STREQ(c.name(), expected[i]);
    EXPECT_EQ(i, 10);
    EXPECT_EQ(vecGetSonValue(n, "Height", ""), "12.5");

    TLabelItem back(nullptr);
    back.Load4Node(n);
    EXPECT_EQ(back.ItemRect(), it.ItemRect());
    EXPECT_EQ(back.Name(), it.Name());
    EXPECT_TRUE(back.Selected() && back.IsLock());

    pugi::xml_node root = doc.append_child("Pos");
    // Save2NodeRoot leaves the Selected element out.
    it.Save2NodeRoot(root);
    EXPECT_FALSE(vecFindNode(root, "Selected"));

    pugi::xml_node partial = doc.append_child("Partial");
    vecSetSonValue(partial, "Width", "20");
    TLabelItem p(nullptr);
    // A node holding only Width loads with left at 0, right at 20 mm and Selected still false.
    p.Load4Node(partial);
    EXPECT_EQ(p.Left(), 0);
    EXPECT_EQ(p.Right(), 20 * mm);
    EXPECT_FALSE(p.Selected());
}

TEST(Geometry, QuarterTurns)
{
    struct Case { int r; TIntRect out; } rects[] = {
        {0, {10, 5, 30, 15}}, {1, {5, 70, 15, 90}}, {2, {70, 35, 90, 45}}, {3, {35, 10, 45, 30}},
    };
    for (auto c : rects) {
        TIntRect r{10, 5, 30, 15};
        // In a 100 × 50 label, turn 1 maps (x, y) to (y, 100 - x), turn 2 to (100 - x, 50 - y) and
        // turn 3 to (50 - y, x); at turn 1 the rect {10,5,30,15} becomes {5,70,15,90}.
        RotateRectInLabel(r, 100, 50, c.r);
        EXPECT_EQ(r, c.out) << c.r;
        TFloatRect f{10, 5, 30, 15};
        // RotateRectFInLabel takes the turn before the label size, the reverse of
        // RotateRectInLabel's order, and both must give the same rect.
        RotateRectFInLabel(f, c.r, 100, 50);
        EXPECT_EQ(f, (TFloatRect{double(c.out.Left), double(c.out.Top), double(c.out.Right), double(c.out.Bottom)}));
        int64_t l = 10, rr = 30, t = 5, b = 15;
        RotateMargins(l, rr, t, b, 100, 50, c.r);
        EXPECT_EQ((TIntRect{l, t, rr, b}), c.out);
    }
    // r = 1 carries the top-left corner to the bottom-left, r = 3 to the top-right
    TIntPoint p{0, 0};
    RotatePointInLabel(p, 100, 50, 1);
    EXPECT_EQ(p, (TIntPoint{0, 100}));
    p = {0, 0};
    RotatePointInLabel(p, 100, 50, 3);
    EXPECT_EQ(p, (TIntPoint{50, 0}));
    EXPECT_EQ(AddQuarterTurns(3, 2), 1);

    TLogFont lf;
    // The 40-character face name is cut to 31 characters and turn 3 gives escapement -900; this
    // call returns weight 400 for 700, while the next keeps 800 and turn 7 gives escapement 0.
    MakeRotatedLogFont(lf, QString(40, 'F'), 0, -20, 700, 3, true, false, false);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfEscapement, -900);
    EXPECT_EQ(lf.lfFaceName.size(), 31);
    MakeRotatedLogFont(lf, "Arial", 0, -20, 800, 7, false, false, false);
    EXPECT_EQ(lf.lfWeight, 800);
    EXPECT_EQ(lf.lfEscapement, 0);
}

TEST(Geometry, WrapByCharacters)
{
    QFont f("Liberation Mono");
    f.setPixelSize(20);
    QStringList out;
    // An empty line still yields one empty line, and the return value is the number of lines
    // produced.
    EXPECT_EQ(WrapLineToWidth(QString(), 100, f, 0, out), 1);
    EXPECT_EQ(out, QStringList{QString()});
    out.clear();
    EXPECT_EQ(WrapLineToWidth("abc", 1, f, 0, out), 3);  // every character wider than the maximum
    EXPECT_EQ(out, (QStringList{"a", "b", "c"}));
    out.clear();
    const int w = QFontMetrics(f).horizontalAdvance("ab");
    // Each input line wraps on its own: "abcde" at the width of "ab" gives three lines, and the
    // empty line is kept, four in all.
    EXPECT_EQ(WrapLinesToWidth({"abcde", ""}, w, f, 0, out), 4);
    EXPECT_EQ(out, (QStringList{"ab", "cd", "e", ""}));
    out.clear();
    EXPECT_EQ(WrapLineToWidth("abcd", w, f, 5, out), 4); // character extra counts
}

TEST(Geometry, SelectionMarks)
{
    // Each mark is a 10-dot square round its corner; the last argument moves the top marks up and
    // the bottom marks down by 2, so left-top is centred on (10, 8) and right-bottom on (50, 32).
    const TCornerMarks m = CornerMarkRects({10, 10, 50, 30}, 5, 2);
    EXPECT_EQ(m.LeftTop, (TIntRect{5, 3, 15, 13}));
    EXPECT_EQ(m.RightBottom, (TIntRect{45, 27, 55, 37}));
    EXPECT_EQ(m.LeftBottom, (TIntRect{5, 27, 15, 37}));
    EXPECT_EQ(m.RightTop, (TIntRect{45, 3, 55, 13}));
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    DrawSelectionMarks(&p, {10, 10, 50, 30}, 5, 0);
    EXPECT_EQ(p.pen().color(), QColor(Qt::black)); // the painter is restored
    p.end();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 51, 204)); // a mark's centre
    EXPECT_EQ(img.pixelColor(30, 20), QColor(Qt::white));  // the inside is not filled
}
