// Line, shape and inverted-block items: new items, files, hit tests, copies
// and the document's setters.
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "support/TestKit.h"
#include "label/items/test_shapes_kit.h"

#include <gtest/gtest.h>

using namespace shapetest;

// Each class is checked for its starting box, in millimetres as left, top, right, bottom, for
// whether it counts as a regular rectangle and for which corners can be dragged. Only the line
// lacks the left-bottom and right-top handles, so it is sized from its two end points alone.
TEST(Shapes, NewItemsTakeTheirBoxesAndSizingRules)
{
    TLabelPrint doc;
    struct Case {
        std::unique_ptr<TLabelItem> item;
        TFloatRect box;
        bool regular, leftBottom, rightTop;
    } cases[] = {
        {std::make_unique<TLabelLine>(&doc), {10, 10, 20, 20}, false, false, false},
        {std::make_unique<TLabelRect>(&doc), {10, 10, 20, 20}, true, true, true},
        {std::make_unique<TLabelConvert>(&doc), {10, 10, 40, 30}, true, true, true},
        {std::make_unique<TLabelGrid>(&doc), {10, 10, 40, 40}, true, true, true},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE puts the class name on any failure, since the four cases share one loop.
        SCOPED_TRACE(c.item->ClassName());
        EXPECT_EQ(c.item->ItemRect(), c.box);
        EXPECT_EQ(c.item->IsRegularRect, c.regular);
        // Every class, the line included, can be sized from its left-top and right-bottom corners.
        EXPECT_TRUE(c.item->CanSizingLeftTop && c.item->CanSizingRightBottom);
        EXPECT_EQ(c.item->CanSizingLeftBottom, c.leftBottom);
        EXPECT_EQ(c.item->CanSizingRightTop, c.rightTop);
        EXPECT_TRUE(c.item->Name().isEmpty());
    }
    TLabelLine line(&doc);
    EXPECT_EQ(line.LineWidth(), Mm(0.5));
    EXPECT_EQ(line.PenStyle() + line.CapStart() + line.CapEnd() + line.CapDash(), 0);
    TLabelRect rect(&doc);
    EXPECT_EQ(rect.LineWidth(), Mm(0.5));
    // A new shape starts with a 2 mm corner radius; one read from a file without "Radius" gets 0
    // instead, as the missing-elements test shows.
    EXPECT_EQ(rect.Radius(), 2 * mm);
    EXPECT_EQ(rect.RectShape(), rsRectangle);
    EXPECT_FALSE(rect.IsFill());

    // a line's end points may pass each other; a shape keeps 1 mm
    line.StartSizing(20 * mm, 20 * mm);
    // Dragging the right-bottom corner of the line from (20, 20) to (5, 2) gives the box {10, 10,
    // 5, 2}, with right and bottom now before left and top. The same drag on the shape stops at
    // {10, 10, 11, 11}, 1 mm past its left-top corner.
    line.SizingRightBottom(5 * mm, 2 * mm);
    EXPECT_EQ(line.ItemRect(), (TFloatRect{10, 10, 5, 2}));
    rect.StartSizing(20 * mm, 20 * mm);
    rect.SizingRightBottom(5 * mm, 2 * mm);
    EXPECT_EQ(rect.ItemRect(), (TFloatRect{10, 10, 11, 11}));
}

// Each item is written with '.' and then with ',' as the decimal separator. Reading it back and
// writing it again must give the same bytes, so a value written with either separator has to read
// back unchanged.
TEST(Shapes, ItemsSaveTheirElementsInOrderAndReadBackByteEqual)
{
    // in both decimal separators: the texts carry the user's separator and read back
    for (QChar sep : {QChar('.'), QChar(',')}) {
        testkit::ScopedDecimalSeparator pin(sep);
        SCOPED_TRACE(QString(sep).toStdString());
        TLabelPrint doc;

        TLabelLine line(&doc);
        line.SetName("Line7");
        // The right edge is put at 3.25 mm, left of the default left edge at 10 mm, so the saved
        // reversed box must survive the round trip.
        line.SetRight(Mm(3.25)); // runs back to the left of its start
        line.SetLineWidth(Mm(0.35));
        line.SetPenStyle(3);
        line.SetCapStart(5);
        line.SetCapEnd(8);
        line.SetCapDash(2);
        line.SetIsLock(true);
        line.SetSelected(true);

        TLabelRect rect(&doc);
        rect.SetLineWidth(Mm(0.25));
        rect.SetPenStyle(4);
        rect.SetRectShape(rsRoundRect);
        rect.SetRadius(Mm(3.5));
        rect.SetIsFill(true);
        rect.SetIsConvert(true);

        TLabelConvert block(&doc);
        block.SetLeft(Mm(1.5));
        block.SetOrder(4);

        // Every item writes these elements first and in this order, then its class's own; the
        // inverted block adds none of its own.
        const QStringList base{"Name", "Left", "Top", "Width", "Height", "Order", "Selected", "IsLock", "IsConvert", "IsGS1"};
        struct Case {
            const TLabelItem *item;
            QStringList own;
        } cases[] = {
            {&line, {"LineWidth", "PenStyle", "CapStart", "CapEnd", "CapDash"}},
            {&rect, {"LineWidth", "PenStyle", "RectShape", "Radius", "IsFill"}},
            {&block, {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.item->ClassName());
            const QByteArray first = ItemXml(*c.item);
            // ChildNames compares the element names in order, so both a new element and a swapped
            // pair fail here.
            EXPECT_EQ(ChildNames(first), base + c.own);
            std::unique_ptr<TLabelItem> back;
            // The concrete type is found with dynamic_cast so that each XML reads back into its
            // own class. The final else covers only the block.
            if (dynamic_cast<const TLabelLine *>(c.item))
                back = LoadItem<TLabelLine>(first, &doc);
            else if (dynamic_cast<const TLabelRect *>(c.item))
                back = LoadItem<TLabelRect>(first, &doc);
            else
                back = LoadItem<TLabelConvert>(first, &doc);
            EXPECT_EQ(ItemXml(*back), first);
            EXPECT_EQ(back->ItemRect(), c.item->ItemRect());
        }
        // Single values are checked after the round trip as well, because equal bytes alone would
        // also pass if a setting were never read.
        auto line2 = LoadItem<TLabelLine>(ItemXml(line), &doc);
        EXPECT_EQ(line2->LineWidth(), Mm(0.35));
        EXPECT_EQ(line2->CapEnd(), 8);
        EXPECT_EQ(line2->CapDash(), 2);
        EXPECT_TRUE(line2->IsLock() && line2->Selected());
        auto rect2 = LoadItem<TLabelRect>(ItemXml(rect), &doc);
        EXPECT_EQ(rect2->Radius(), Mm(3.5));
        EXPECT_TRUE(rect2->IsFill() && rect2->IsConvert());
    }
}

// A whole document holding one item of each class is saved, loaded into a second document and
// saved again; the bytes must match and the items must come back in the order they were added.
TEST(Shapes, LabelFileCarriesEveryClassWithEverySetting)
{
    TLabelPrint doc;
    auto *line = static_cast<TLabelLine *>(doc.AddItem(std::make_unique<TLabelLine>(&doc)));
    line->SetCapEnd(8);
    line->SetPenStyle(1);
    auto *rect = static_cast<TLabelRect *>(doc.AddItem(std::make_unique<TLabelRect>(&doc)));
    rect->SetRectShape(rsEllipse);
    rect->SetIsFill(true);
    doc.AddItem(std::make_unique<TLabelConvert>(&doc));
    auto *grid = static_cast<TLabelGrid *>(doc.AddItem(std::make_unique<TLabelGrid>(&doc)));
    grid->SetRowHeights("12.5,7.5");
    grid->SetHasLeftLine(false);
    const QByteArray first = doc.SaveToBytes();

    TLabelPrint back;
    back.LoadFromStream(first);
    ASSERT_EQ(back.Items().size(), 4u);
    const char *classes[] = {"TLabelLine", "TLabelRect", "TLabelConvert", "TLabelGrid"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(back.Items()[i]->ClassName(), classes[i]);
    EXPECT_EQ(back.SaveToBytes(), first);
    const auto *grid2 = dynamic_cast<const TLabelGrid *>(back.Items()[3].get());
    ASSERT_TRUE(grid2);
    // The row count is derived from the height list: "12.5,7.5" has two entries, so it gives 2
    // rows.
    EXPECT_EQ(grid2->RowCnt(), 2);
    EXPECT_FALSE(grid2->HasLeftLine());
    // The top line was never changed, so its default of on must be kept through the file as well.
    EXPECT_TRUE(grid2->HasTopLine());
}

TEST(Shapes, MissingOrUnreadableElementsReadTheirDefaults)
{
    TLabelPrint doc;
    struct Case {
        const char *xml;
        Length lineWidth;
        const char *reason;
    } lines[] = {
        {"<TLabelLine/>", Mm(0.5), "missing width"},
        {"<TLabelLine><LineWidth>abc</LineWidth><PenStyle>x</PenStyle></TLabelLine>", Mm(0.5), "unreadable"},
        {"<TLabelLine><LineWidth>0</LineWidth></TLabelLine>", 0, "a stored 0 stays"},
    };
    for (const Case &c : lines) {
        SCOPED_TRACE(c.reason);
        auto l = LoadItem<TLabelLine>(c.xml, &doc);
        // A stored 0 is kept as 0, while a missing or unreadable width falls back to 0.5 mm.
        EXPECT_EQ(l->LineWidth(), c.lineWidth);
        EXPECT_EQ(l->PenStyle(), 0);
        // With no box elements in the XML the box reads as all zeros, not as a new line's {10, 10,
        // 20, 20}.
        EXPECT_EQ(l->ItemRect(), (TFloatRect{0, 0, 0, 0}));
    }
    // a shape without "Radius" has none, unlike a new one
    auto r = LoadItem<TLabelRect>("<TLabelRect><RectShape>1</RectShape></TLabelRect>", &doc);
    EXPECT_EQ(r->Radius(), 0);
    EXPECT_EQ(r->LineWidth(), Mm(0.5));
    // The stored RectShape of 1 reads as rsRoundRect, while width and fill take their defaults.
    EXPECT_EQ(r->RectShape(), rsRoundRect);
    EXPECT_FALSE(r->IsFill());
}

TEST(Shapes, LineIsHitInItsBoxWidenedByOneMillimetre)
{
    // The line has no document, so the hit test is expected to work without an owner.
    TLabelLine line(nullptr);
    // The line runs from (30, 10) to (10, 20) with left past right. Its box spans 10–30 mm across
    // and 10–20 mm down, and it is widened by 1 mm with the edge itself excluded: 9.5 mm is a hit,
    // 9 mm and 8.9 mm are not.
    line.SetLeft(30 * mm);
    line.SetTop(10 * mm);
    line.SetRight(10 * mm);
    line.SetBottom(20 * mm);
    struct Case {
        double x, y;
        bool hit;
        const char *reason;
    } cases[] = {
        {20, 15, true, "on the line"},
        {9.5, 15, true, "within the tolerance left of the box"},
        {8.9, 15, false, "past the tolerance"},
        {9, 15, false, "exactly 1 mm away is outside"},
        {30.9, 9.1, true, "corner tolerance"},
        {12, 19, true, "in the box, far from the line: a box test"},
        {20, 21.2, false, "below"},
    };
    // The case at (12, 19) lies far from the drawn stroke but inside the box, so a hit there shows
    // the test only checks the widened box.
    for (const Case &c : cases)
        EXPECT_EQ(line.IsMatch(Mm(c.x), Mm(c.y)), c.hit) << c.reason;

    // the others are hit strictly inside their box
    TLabelRect rect(nullptr);
    // A new shape's box spans 10–20 mm, so 15 mm is inside and the edge at 10 mm is a miss.
    EXPECT_TRUE(rect.IsMatch(15 * mm, 15 * mm));
    EXPECT_FALSE(rect.IsMatch(10 * mm, 15 * mm));
    EXPECT_FALSE(rect.IsMatch(Mm(9.5), 15 * mm));
}

TEST(Shapes, CopiesKeepTheirSettingsAndClearTheFlags)
{
    TLabelPrint doc;
    TLabelLine line(&doc);
    line.SetName("Line1");
    line.SetOrder(3);
    line.SetCapEnd(8); // an arrow at the end, a flat start
    line.SetCapDash(1);
    line.SetPenStyle(2);
    line.SetLineWidth(Mm(0.7));
    line.SetIsGS1(true);
    line.SetIsLock(true);
    line.SetIsConvert(true);
    line.SetSelected(true);
    // The copy lies 5 mm right and 5 mm down from the item it was made from: {10, 10, 20, 20}
    // becomes {15, 15, 25, 25}. It keeps the same owner.
    auto c = line.Copy();
    auto *lc = dynamic_cast<TLabelLine *>(c.get());
    ASSERT_TRUE(lc);
    EXPECT_EQ(lc->ItemRect(), (TFloatRect{15, 15, 25, 25}));
    EXPECT_EQ(lc->Name(), "Line1");
    EXPECT_EQ(lc->Order(), 3);
    EXPECT_EQ(lc->Owner(), &doc);
    EXPECT_EQ(lc->CapEnd(), 8);
    EXPECT_EQ(lc->CapStart(), 0);
    EXPECT_EQ(lc->CapDash(), 1);
    EXPECT_EQ(lc->PenStyle(), 2);
    EXPECT_EQ(lc->LineWidth(), Mm(0.7));
    // GS1, lock, inverted and selected all read false on the copy, though all four were set on the
    // line it came from.
    EXPECT_FALSE(lc->IsGS1() || lc->IsLock() || lc->IsConvert() || lc->Selected());

    TLabelRect rect(&doc);
    rect.SetRectShape(rsEllipse);
    rect.SetRadius(Mm(1.5));
    rect.SetIsFill(true);
    rect.SetPenStyle(1);
    rect.SetIsGS1(true);
    auto rc = rect.Copy();
    auto *r2 = dynamic_cast<TLabelRect *>(rc.get());
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->RectShape(), rsEllipse);
    EXPECT_EQ(r2->Radius(), Mm(1.5));
    EXPECT_TRUE(r2->IsFill());
    EXPECT_EQ(r2->PenStyle(), 1);
    EXPECT_FALSE(r2->IsGS1());

    TLabelConvert block(&doc);
    block.SetIsLock(true);
    auto bc = block.Copy();
    EXPECT_TRUE(dynamic_cast<TLabelConvert *>(bc.get()));
    // The block's box {10, 10, 40, 30} is offset by 5 mm the same way, and its lock is cleared.
    EXPECT_EQ(bc->ItemRect(), (TFloatRect{15, 15, 45, 35}));
    EXPECT_FALSE(bc->IsLock());
}

TEST(Shapes, DocumentSettersChangeSelectedUnlockedItemsOfTheirClasses)
{
    TLabelPrint doc;
    auto *line = static_cast<TLabelLine *>(doc.AddItem(std::make_unique<TLabelLine>(&doc)));
    auto *rect = static_cast<TLabelRect *>(doc.AddItem(std::make_unique<TLabelRect>(&doc)));
    auto *locked = static_cast<TLabelRect *>(doc.AddItem(std::make_unique<TLabelRect>(&doc)));
    auto *unselected = static_cast<TLabelLine *>(doc.AddItem(std::make_unique<TLabelLine>(&doc)));
    auto *grid = static_cast<TLabelGrid *>(doc.AddItem(std::make_unique<TLabelGrid>(&doc)));
    // Selecting everything, then deselecting one line and locking one shape, leaves one line, one
    // shape and the table as the items the setters may change.
    doc.SelectAll();
    unselected->SetSelected(false);
    locked->SetIsLock(true);

    // Each setter changes only the classes that own that setting. The caps reach only the line and
    // the shape settings only the rectangle, while the table's own pens keep 0.5 mm and 0.2 mm.
    doc.SetSelectedItemLineWidth(Mm(0.3));
    doc.SetSelectedItemPenStyle(2);
    doc.SetSelectedItemCapStart(6);
    doc.SetSelectedItemCapEnd(7);
    doc.SetSelectedItemCapDash(1);
    doc.SetSelectedItemRectShape(rsEllipse);
    doc.SetSelectedItemRadius(Mm(4));
    doc.SetSelectedItemIsFill(true);
    EXPECT_EQ(line->LineWidth(), Mm(0.3));
    EXPECT_EQ(rect->LineWidth(), Mm(0.3));
    EXPECT_EQ(line->PenStyle(), 2);
    EXPECT_EQ(rect->PenStyle(), 2);
    EXPECT_EQ(line->CapStart(), 6);
    EXPECT_EQ(line->CapEnd(), 7);
    EXPECT_EQ(line->CapDash(), 1);
    EXPECT_EQ(rect->RectShape(), rsEllipse);
    EXPECT_EQ(rect->Radius(), Mm(4));
    EXPECT_TRUE(rect->IsFill());
    // locked and unselected items keep theirs
    EXPECT_EQ(locked->LineWidth(), Mm(0.5));
    // The locked shape keeps its unfilled default, as the unselected line keeps its default end
    // cap and width.
    EXPECT_FALSE(locked->IsFill());
    EXPECT_EQ(unselected->CapEnd(), 0);
    EXPECT_EQ(unselected->LineWidth(), Mm(0.5));
    // the table has no pen of these
    EXPECT_EQ(grid->LineWidthBorder(), Mm(0.5));
    EXPECT_EQ(grid->LineWidthInner(), Mm(0.2));

    doc.SetSelectedItemLineWidthBorder(Mm(0.8));
    doc.SetSelectedItemLineWidthInner(Mm(0.1));
    // Four rows at the table's 10 mm row height give "10,10,10,10", so the height becomes 4 × 10 =
    // 40 mm. In the same way the widths "5,5" give 2 columns and a 10 mm width.
    doc.SetSelectedItemRowCnt(4);
    doc.SetSelectedItemColumnWidths("5,5");
    doc.SetSelectedItemHasTopLine(false);
    doc.SetSelectedItemHasLeftLine(false);
    doc.SetSelectedItemHasRightLine(false);
    doc.SetSelectedItemHasBottomLine(false);
    EXPECT_EQ(grid->LineWidthBorder(), Mm(0.8));
    EXPECT_EQ(grid->LineWidthInner(), Mm(0.1));
    EXPECT_EQ(grid->RowHeights(), "10,10,10,10");
    EXPECT_EQ(grid->Height(), 40 * mm);
    EXPECT_EQ(grid->ColumnCnt(), 2);
    EXPECT_EQ(grid->Width(), 10 * mm);
    EXPECT_FALSE(grid->HasTopLine() || grid->HasLeftLine() || grid->HasRightLine() || grid->HasBottomLine());
    // Setting heights "1,2" leaves 2 rows, and raising the column count to 3 adds a third 5 mm
    // column, giving "5,5,5".
    doc.SetSelectedItemRowHeights("1,2");
    doc.SetSelectedItemColumnCnt(3);
    EXPECT_EQ(grid->RowCnt(), 2);
    EXPECT_EQ(grid->ColumnWidths(), "5,5,5");

    // the panel's width and height reach the table's lists
    doc.SetSelectedItemHeight(9 * mm);
    // The new 9 mm height is shared in proportion to the rows 1 and 2: 9 × 1/3 = 3 and 9 × 2/3 =
    // 6. The 30 mm width is split over three 5 mm columns as 10 each.
    EXPECT_EQ(grid->RowHeights(), "3,6");
    doc.SetSelectedItemWidth(30 * mm);
    EXPECT_EQ(grid->ColumnWidths(), "10,10,10");
    doc.SetSelectedItemEqualRows();
    // Equal rows split the 9 mm height into 4.5 and 4.5.
    EXPECT_EQ(grid->RowHeights(), "4.5,4.5");
    grid->SetColumnWidths("5,25");
    // Equal columns split the 30 mm total of "5,25" into 15 and 15.
    doc.SetSelectedItemEqualCols();
    EXPECT_EQ(grid->ColumnWidths(), "15,15");
}
