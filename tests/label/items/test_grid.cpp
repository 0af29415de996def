// The ruled table: its lists and counts, rescaling, equal rows and columns,
// its file elements and its lines.
#include "label/items/ULabelGrid.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "support/TestKit.h"
#include "label/items/test_shapes_kit.h"

#include <gtest/gtest.h>

using namespace shapetest;

namespace {
// A table whose rows are given; its columns stay the new table's.
std::unique_ptr<TLabelGrid> Table(TLabelPrint *doc, const QString &rows)
{
    auto g = std::make_unique<TLabelGrid>(doc);
    // SetRowHeights also sets the row count and the box height from the list, which is why each
    // case starts from a list rather than a count.
    g->SetRowHeights(rows);
    return g;
}
} // namespace

TEST(Grid, NewTableIsThreeByThreeOfTenMillimetres)
{
    TLabelGrid g(nullptr);
    // ItemRect reads in millimetres: the 10 mm left and top plus three 10 mm rows and columns put
    // the right and bottom at 40.
    EXPECT_EQ(g.ItemRect(), (TFloatRect{10, 10, 40, 40}));
    EXPECT_EQ(g.RowHeights(), "10,10,10");
    EXPECT_EQ(g.ColumnWidths(), "10,10,10");
    EXPECT_EQ(g.RowCnt(), 3);
    EXPECT_EQ(g.ColumnCnt(), 3);
    EXPECT_EQ(g.LineWidthBorder(), Mm(0.5));
    EXPECT_EQ(g.LineWidthInner(), Mm(0.2));
    EXPECT_TRUE(g.HasTopLine() && g.HasLeftLine() && g.HasRightLine() && g.HasBottomLine());
}

TEST(Grid, CountsPadWithTheLastValueOrCutFromTheEnd)
{
    struct Case {
        const char *rows;
        int count;
        const char *result;
        double height;
        const char *reason;
    } cases[] = {
        {"10,8,8", 5, "10,8,8,8,8", 42, "padded with copies of the last"},
        {"10,8,8", 2, "10,8", 18, "cut from the end"},
        {"10,8,8", 3, "10,8,8", 26, "unchanged"},
        {"10,8.5", 3, "10,8.5,8.5", 27, "a copied value is written as a Length"},
        {"10,8,8", 0, "10", 10, "no rows becomes one"},
        {"10,8,8", -4, "10", 10, "a negative count becomes one"},
    };
    for (const Case &c : cases) {
        auto g = Table(nullptr, c.rows);
        // The count reshapes the list: "10,8,8" at 5 copies the last 8 twice for 10+8+8+8+8 = 42
        // mm, at 2 drops the trailing 8 for 18 mm, and any count below one keeps only the first
        // value, so RowCnt is checked against max(1, count).
        g->SetRowCnt(c.count);
        EXPECT_EQ(g->RowHeights(), c.result) << c.reason;
        EXPECT_EQ(g->RowCnt(), std::max(1, c.count)) << c.reason;
        EXPECT_EQ(g->Height(), Mm(c.height)) << c.reason;
    }
    // counts from a damaged file stay within bounds
    TLabelGrid big(nullptr);
    // A count far past kMaxGridLines is clamped to it, and the width is then that many 10 mm
    // columns, since the padding repeats the last 10 mm width.
    big.SetColumnCnt(2000000000);
    EXPECT_EQ(big.ColumnCnt(), kMaxGridLines);
    EXPECT_EQ(big.Width(), 10 * mm * kMaxGridLines);
}

TEST(Grid, ListsSetTheCountAndTheSideInEitherDecimalSeparator)
{
    struct Case {
        QChar sep;
        const char *text;
        int count;
        double width;
        const char *reason;
    } cases[] = {
        {'.', "12.5,7.5", 2, 20, "the user's separator"},
        {',', "12,5;7,5", 2, 20, "a decimal comma with the lists split at ';'"},
        {',', "12.5,7.5", 2, 20, "a list written with points reads under a decimal comma"},
        {'.', "12,5;7,5", 2, 20, "and a list typed with commas reads under a decimal point"},
        {',', "10,8,8", 3, 26, "whole numbers joined by ',' under a decimal comma"},
        {'.', " 4 , 6 ", 2, 10, "blanks around values"},
        {'.', "42", 1, 42, "one column"},
    };
    for (const Case &c : cases) {
        // The pinned separator lasts only for this case. The list is kept as typed, so
        // ColumnWidths must return the input text exactly; "10,8,8" under a decimal comma, having
        // no ';', still reads as three values, 26 mm in all.
        testkit::ScopedDecimalSeparator pin(c.sep);
        TLabelGrid g(nullptr);
        g.SetColumnWidths(c.text);
        EXPECT_EQ(g.ColumnWidths(), c.text) << c.reason;
        EXPECT_EQ(g.ColumnCnt(), c.count) << c.reason;
        EXPECT_EQ(g.Width(), Mm(c.width)) << c.reason;
    }
}

TEST(Grid, BadListsChangeNothingAndEmptyListsKeepOneRow)
{
    struct Case {
        const char *text;
        const char *reason;
    } bad[] = {
        {"10,x,8", "a value that is no number"},
        {"10,,8", "an empty value"},
        {"10,8,", "a trailing separator"},
        {"1.2.3", "two decimal points"},
    };
    for (const Case &c : bad) {
        TLabelGrid g(nullptr);
        g.SetRowHeights("5,6");
        // Each bad list must throw EConvertError, and the earlier "5,6" list, its count of 2 and
        // its 11 mm height must all survive, so a half-read list never reaches the table.
        try {
            g.SetRowHeights(c.text);
            ADD_FAILURE() << c.reason << ": no error";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().endsWith("is not a valid floating point value")) << c.reason;
        }
        EXPECT_EQ(g.RowHeights(), "5,6") << c.reason;
        EXPECT_EQ(g.RowCnt(), 2) << c.reason;
        EXPECT_EQ(g.Height(), 11 * mm) << c.reason;
    }
    // nothing at all: one row of the present height
    TLabelGrid g(nullptr);
    g.SetHeight(Mm(12.5));
    // A list of blanks is not an error: it becomes one row as tall as the box already is, here
    // 12.5 mm.
    g.SetRowHeights("  ");
    EXPECT_EQ(g.RowHeights(), "12.5");
    EXPECT_EQ(g.RowCnt(), 1);
    EXPECT_EQ(g.Height(), Mm(12.5));
}

TEST(Grid, SizingRescalesRowsAndColumnsProportionally)
{
    struct Case {
        const char *rows;
        double height;
        const char *result;
        const char *reason;
    } cases[] = {
        {"10,10,10", 45, "15,15,15", "a factor of 1.5"},
        {"10,10,10", 40, "13.333,13.333,13.333", "the factor is taken as 1.3333"},
        {"10,20", 15, "5,10", "proportions kept"},
        {"0,0,0", 30, "10,10,10", "nothing to scale from: shared out evenly"},
        {"10,10", 0, "0,0", "a table sized to nothing"},
    };
    for (const Case &c : cases) {
        auto g = Table(nullptr, c.rows);
        // SetHeight changes only the box; HeightChange then scales every row by the new height
        // over the old sum, so 10,10,10 to 40 mm is 40/30 and shows as 13.333. A zero sum gives no
        // factor, so the height is shared evenly, 30/3 = 10.
        g->SetHeight(Mm(c.height));
        g->HeightChange();
        EXPECT_EQ(g->RowHeights(), c.result) << c.reason;
        EXPECT_EQ(g->Height(), Mm(c.height)) << c.reason; // the box stays
    }
    // a sizing gesture ends with both lists rescaled to the new box
    TLabelGrid g(nullptr);
    // Dragging the right-bottom corner from (40, 40) to (55, 50) turns the 30 mm sides into 45 and
    // 40; after StopSizing the columns are 45/3 = 15 and the rows 40/3, shown as 13.333.
    g.StartSizing(40 * mm, 40 * mm);
    g.SizingRightBottom(55 * mm, 50 * mm);
    g.StopSizing();
    EXPECT_EQ(g.ColumnWidths(), "15,15,15");
    EXPECT_EQ(g.RowHeights(), "13.333,13.333,13.333");
    EXPECT_EQ(g.Height(), 40 * mm);
    // then zero-sum lists grow again: the rows of a 0 mm table
    TLabelGrid z(nullptr);
    z.SetRowHeights("0,0");
    EXPECT_EQ(z.Height(), 0);
    // An all-zero list makes a 0 mm table; growing the box to 8 mm and calling HeightChange shares
    // it as 4 and 4 rather than scaling zeros.
    z.SetHeight(8 * mm);
    z.HeightChange();
    EXPECT_EQ(z.RowHeights(), "4,4");
}

TEST(Grid, EqualRowsAndColumnsShareTheSide)
{
    TLabelGrid g(nullptr);
    g.SetHeight(20 * mm);
    g.EqualRows();
    EXPECT_EQ(g.RowHeights(), "6.6667,6.6667,6.6667");
    EXPECT_EQ(g.RowCnt(), 3);
    EXPECT_EQ(g.Height(), 20 * mm);
    g.SetColumnWidths("1,2,3,4");
    g.SetWidth(Mm(0.0002)); // 2 units among 4 columns: halves go to the even neighbour
    g.EqualCols();
    EXPECT_EQ(g.ColumnWidths(), "0,0,0,0");
    // 0.0006 mm is 6 units, 1.5 per column, which rounds to the even 2, so each column shows
    // 0.0002 while the box keeps its 0.0006 mm width instead of the 0.0008 the columns add up to.
    g.SetWidth(Mm(0.0006));
    g.EqualCols();
    EXPECT_EQ(g.ColumnWidths(), "0.0002,0.0002,0.0002,0.0002");
    EXPECT_EQ(g.Width(), Mm(0.0006));
}

TEST(Grid, CommaLocaleListsReadBackAsWritten)
{
    testkit::ScopedDecimalSeparator pin(',');
    TLabelPrint doc;
    TLabelGrid g(&doc);
    // Under a decimal comma, ';' splits the list, so this reads as 12.5 and 7.5 mm.
    g.SetRowHeights("12,5;7,5");
    g.SetRowCnt(3); // rebuilt lists use "." and ","
    EXPECT_EQ(g.RowHeights(), "12.5,7.5,7.5");
    EXPECT_EQ(g.Height(), Mm(27.5));
    g.SetHeight(20 * mm);
    g.EqualRows();
    EXPECT_EQ(g.RowHeights(), "6.6667,6.6667,6.6667");
    g.SetColumnWidths("3,25;4");
    g.SetLineWidthInner(Mm(0.25));

    // Lengths are written with the locale's comma, as 0,25 shows, while ColumnWidths is saved as
    // the text that was set.
    const QByteArray saved = ItemXml(g);
    EXPECT_TRUE(saved.contains("<LineWidthInner>0,25</LineWidthInner>"));
    EXPECT_TRUE(saved.contains("<ColumnWidths>3,25;4</ColumnWidths>"));
    EXPECT_TRUE(saved.contains("<Height>20</Height>"));
    // read back, the height follows the rows again (3 x 6.6667 mm)
    auto back = LoadItem<TLabelGrid>(saved, &doc);
    // On loading, the height comes from the rows, 3 × 6.6667 = 20.0001 mm, not the saved 20, and
    // the columns 3.25 + 4 give 7.25 mm.
    EXPECT_EQ(back->Height(), Mm(20.0001));
    EXPECT_EQ(back->RowHeights(), "6.6667,6.6667,6.6667");
    EXPECT_EQ(back->ColumnCnt(), 2);
    EXPECT_EQ(back->Width(), Mm(7.25));
    EXPECT_EQ(back->RowCnt(), 3);
    const QByteArray first = ItemXml(*back);
    // A second save and load must reproduce the first file byte for byte, so nothing shifts once
    // the height has been rebuilt from the rows.
    EXPECT_EQ(ItemXml(*LoadItem<TLabelGrid>(first, &doc)), first);
}

TEST(Grid, FileElementsInOrderAndCountsFollowTheLists)
{
    TLabelPrint doc;
    TLabelGrid g(&doc);
    g.SetName("Table1");
    g.SetLineWidthBorder(Mm(0.8));
    g.SetLineWidthInner(Mm(0.3));
    g.SetRowHeights("12.5,7.5");
    g.SetColumnWidths("5,6,7,8");
    g.SetHasTopLine(false);
    g.SetHasRightLine(false);
    g.SetIsLock(true);
    const QByteArray first = ItemXml(g);
    EXPECT_EQ(ChildNames(first),
              (QStringList{"Name", "Left", "Top", "Width", "Height", "Order", "Selected", "IsLock", "IsConvert",
                           "IsGS1", "LineWidthBorder", "LineWidthInner", "RowCnt", "ColumnCnt", "RowHeights",
                           "ColumnWidths", "HasTopLine", "HasLeftLine", "HasRightLine", "HasBottomLine"}));
    auto back = LoadItem<TLabelGrid>(first, &doc);
    EXPECT_EQ(ItemXml(*back), first);
    // The box follows the lists: 5+6+7+8 = 26 mm right of the 10 mm left and 12.5+7.5 = 20 mm
    // below the 10 mm top.
    EXPECT_EQ(back->ItemRect(), (TFloatRect{10, 10, 36, 30}));
    EXPECT_FALSE(back->HasTopLine() || back->HasRightLine());
    EXPECT_TRUE(back->HasLeftLine() && back->HasBottomLine());
    EXPECT_EQ(back->LineWidthBorder(), Mm(0.8));

    struct Case {
        const char *xml;
        const char *rows;
        int rowCnt;
        double height, width;
        Length inner;
        const char *reason;
    } cases[] = {
        {"<TLabelGrid><RowCnt>4</RowCnt><RowHeights>5,5</RowHeights><Height>99</Height></TLabelGrid>", "5,5", 2, 10,
         26, Mm(0.5), "the stored counts and box give way to the lists"},
        {"<TLabelGrid/>", "10,8,8", 3, 26, 26, Mm(0.5), "every default"},
        {"<TLabelGrid><RowCnt>2</RowCnt><RowHeights>a,b</RowHeights></TLabelGrid>", "10,10", 2, 20, 26, Mm(0.5),
         "a list that does not read leaves the rows the count made"},
        {"<TLabelGrid><LineWidthInner>?</LineWidthInner><ColumnCnt>0</ColumnCnt><ColumnWidths></ColumnWidths>"
         "</TLabelGrid>",
         "10,8,8", 3, 26, 10, Mm(0.5), "no columns at all: one of the width the count left"},
    };
    // Every case leaves the four line flags out and expects them all off, unlike a new table; a
    // missing or unreadable LineWidthInner gives 0.5 mm rather than a new table's 0.2, and absent
    // rows load as "10,8,8".
    for (const Case &c : cases) {
        auto t = LoadItem<TLabelGrid>(c.xml, &doc);
        EXPECT_EQ(t->RowHeights(), c.rows) << c.reason;
        EXPECT_EQ(t->RowCnt(), c.rowCnt) << c.reason;
        EXPECT_EQ(t->Height(), Mm(c.height)) << c.reason;
        EXPECT_EQ(t->Width(), Mm(c.width)) << c.reason;
        EXPECT_EQ(t->LineWidthInner(), c.inner) << c.reason;
        EXPECT_FALSE(t->HasTopLine() || t->HasLeftLine() || t->HasRightLine() || t->HasBottomLine()) << c.reason;
    }
}

TEST(Grid, CopyRebuildsTheListsOnTheShiftedBox)
{
    TLabelPrint doc;
    TLabelGrid g(&doc);
    g.SetRowHeights("4,6");
    g.SetColumnWidths("12.5,7.5");
    g.SetLineWidthBorder(Mm(1));
    g.SetHasBottomLine(false);
    g.SetIsLock(true);
    g.SetIsGS1(true);
    // Copy moves the box 5 mm right and down, from 10,10,30,20 to 15,15,35,25, and keeps the
    // lists, border width and line flags set here, but lock and GS1 come back off.
    auto c = g.Copy();
    auto *t = dynamic_cast<TLabelGrid *>(c.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ItemRect(), (TFloatRect{15, 15, 35, 25}));
    EXPECT_EQ(t->RowHeights(), "4,6");
    EXPECT_EQ(t->ColumnWidths(), "12.5,7.5");
    EXPECT_EQ(t->LineWidthBorder(), Mm(1));
    EXPECT_EQ(t->LineWidthInner(), Mm(0.2));
    EXPECT_FALSE(t->HasBottomLine());
    EXPECT_FALSE(t->IsLock() || t->IsGS1());
}

TEST(Grid, LinesStandAtSumsOfRoundedSizes)
{
    TLabelPrint doc;
    SetPage(doc);
    TLabelGrid g(&doc);
    g.SetLeft(2 * mm);
    g.SetTop(1 * mm);
    g.SetRowHeights("1.25,1.25,1.25");   // 12.5 dots each at 10 dots per mm: 12 each
    g.SetColumnWidths("1.25,1.25,1.25");
    g.SetLineWidthBorder(Mm(0.3));
    g.SetLineWidthInner(Mm(0.1));
    Raster r(600, 400);
    // PrintSelf gets 10 dots per millimetre on both axes, so the 2 mm left and 1 mm top land at x
    // 20 and y 10, and the 0.3 mm borders are 3 dots wide against 1-dot inner lines.
    r.Paint([&](QPainter *p) { g.PrintSelf(p, 0, 0, 10, 10); });
    // rows at y 10, 22, 34 and 46 (not 48, the rounded sum 37.5 + 10), columns at x 20, 32, 44, 56
    EXPECT_EQ(r.Column(30, 7, 49), "..###..........#...........#..........###..");
    EXPECT_EQ(r.Row(16, 17, 59), "..###..........#...........#..........###..");
    // the box's right edge is the rounded right edge (57.5 -> 58): the bottom
    // border runs from 20 to 58 with square ends one dot on
    EXPECT_EQ(r.RowRuns(46), (std::vector<std::pair<int, int>>{{19, 41}}));
}

TEST(Grid, BordersDrawOnlyWhereSet)
{
    TLabelPrint doc;
    doc.SetDPI(254);
    TLabelGrid g(&doc);
    g.SetLeft(1 * mm);
    g.SetTop(1 * mm);
    g.SetRowHeights("2,2");
    g.SetColumnWidths("3,3");
    g.SetLineWidthBorder(Mm(0.1));
    g.SetLineWidthInner(Mm(0.1));
    g.SetHasRightLine(false);
    g.SetHasBottomLine(false);
    Raster r(100, 100);
    r.Paint([&](QPainter *p) { g.DrawSelf(p, 0, 0, 1, false); });
    // At 254 dpi, 10 dots per millimetre, row y = 20 meets the left border at x 10 and the inner
    // column at 40 but nothing at 70, and column x = 20 meets the top at y 10 and the inner row at
    // 30 but nothing at 50, because the right and bottom lines are off.
    EXPECT_EQ(r.Row(20, 5, 75), std::string(5, '.') + '#' + std::string(29, '.') + '#' + std::string(35, '.'));
    EXPECT_EQ(r.Column(20, 5, 55), std::string(5, '.') + '#' + std::string(19, '.') + '#' + std::string(25, '.'));
}

TEST(Grid, TablesPrintTurnedWithTheLabel)
{
    TLabelPrint doc;
    SetPage(doc);
    TLabelGrid g(&doc);
    g.SetLeft(10 * mm);
    g.SetTop(5 * mm);
    g.SetRowHeights("10");
    g.SetColumnWidths("20");
    g.SetLineWidthBorder(Mm(0.1));
    // the frame (100, 50)-(300, 150) in dots; lines one dot wide with square ends
    struct Case {
        int rot;
        QRect bounds;
    } cases[] = {
        {0, QRect(QPoint(100, 50), QPoint(300, 150))},
        {1, QRect(QPoint(50, 300), QPoint(150, 500))},
        {2, QRect(QPoint(300, 250), QPoint(500, 350))},
        {3, QRect(QPoint(250, 100), QPoint(350, 300))},
        {7, QRect(QPoint(250, 100), QPoint(350, 300))}, // a stray code turns by its remainder
    };
    for (const Case &c : cases) {
        // Odd turns swap the page to 400 × 600; turn 1 maps the frame's x 100 to 300 onto y 500 to
        // 300, that is 600 - x, and its y 50 to 150 onto x 50 to 150.
        Raster r = c.rot % 2 ? Raster(400, 600) : Raster(600, 400);
        r.Paint([&](QPainter *p) { g.Print_com(p, 0, 0, 10, 10, c.rot); });
        EXPECT_EQ(r.BlackBounds(), c.bounds) << c.rot;
        const QPoint mid = c.bounds.center();
        EXPECT_FALSE(r.Black(mid.x(), mid.y())) << c.rot;
    }
}

TEST(Grid, ZeroSizeAndAbsurdTablesDrawSafely)
{
    TLabelPrint doc;
    SetPage(doc);
    TLabelGrid flat(&doc);
    flat.SetRowHeights("0,0,0");
    flat.SetColumnWidths("0");
    Raster r(600, 400);
    r.Paint([&](QPainter *p) { flat.PrintSelf(p, 0, 0, 10, 10); });
    // every line on one spot: 0.5 mm borders are 5 dots round the point (100, 100)
    EXPECT_EQ(r.BlackBounds(), QRect(QPoint(98, 98), QPoint(102, 102)));

    TLabelGrid huge(&doc);
    // These rows reach ±9e14 mm and one column is 1e14 mm; painting must still finish, and the top
    // border at y 100, spanning that width, must cover x 300.
    huge.SetRowHeights("900000000000000,1,-900000000000000");
    huge.SetColumnWidths("1e14,2");
    Raster h(600, 400);
    h.Paint([&](QPainter *p) { huge.PrintSelf(p, 0, 0, 10, 10); });
    EXPECT_TRUE(h.Black(300, 100)); // the top border crosses the page
}
