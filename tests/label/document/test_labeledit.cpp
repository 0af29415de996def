/*
 * Tests the editing and drawing side of TLabelPrint: selecting, aligning, spacing, moving,
 * deleting with undo, clipboard copy and paste, sizing-mark hit tests, zoomed drawing and
 * automatic label size. Each test builds its own document, places items in millimetres through
 * Place, and states expected positions as multiples of mm. Locks recur: some operations skip
 * locked items, others reach them on purpose, and the document lock blocks deletion.
 */
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "support/LabelKit.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using testkit::AddBox;

namespace {
constexpr Length mm = kLengthPerMm;

// Moves an item's top-left corner to l, t millimetres, rounding half to even so fractional
// millimetres become whole Length units.
void Place(TLabelItem *p, double l, double t)
{
    p->OffsetTo(RoundHalfEven(l * mm), RoundHalfEven(t * mm));
}
} // namespace

TEST(LabelEdit, SelectionByPointRectangleAndKeyboard)
{
    TLabelPrint doc;
    TLabelItem *a = AddBox(doc, 20, 10);
    TLabelItem *b = AddBox(doc, 20, 10);
    Place(a, 10, 10);
    Place(b, 15, 12);
    // a spans 10..30 by 10..20 mm and b spans 15..35 by 12..22 mm, so both contain the point; the
    // click must pick b, the item added last.
    doc.SelectObj(17 * mm, 15 * mm); // covered by both
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(doc.CurPrintItem, b);

    doc.SelectNo();
    doc.SelectObj(TFloatRect{0, 0, 10, 30}); // touches a's left edge only
    EXPECT_EQ(doc.GetSelectCnt(), 0);
    // TFloatRect values are millimetres; ending at 11 mm overlaps a by 1 mm, which is enough to
    // select it.
    doc.SelectObj(TFloatRect{0, 0, 11, 30});
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(doc.CurPrintItem, a);

    doc.SelectObj_ctrl(TFloatRect{0, 0, 40, 40}); // a was selected, b not
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(doc.CurPrintItem, b);

    doc.SelectNext(); // from the last item to the first
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_EQ(doc.CurPrintItem, a);
    doc.SelectLast();
    EXPECT_EQ(doc.CurPrintItem, b);

    doc.SelectAll();
    EXPECT_EQ(doc.GetSelectCnt(), 2);
    // The point 11,11 mm lies inside a, which is already selected, so the whole selection is kept
    // and only the current item changes.
    doc.DoSelectingObj(11 * mm, 11 * mm); // grabs a multiple selection
    EXPECT_EQ(doc.GetSelectCnt(), 2);
    EXPECT_EQ(doc.CurPrintItem, a);
    doc.DoSelectingObj(80 * mm, 80 * mm); // empty space
    EXPECT_EQ(doc.GetSelectCnt(), 0);
    EXPECT_EQ(doc.CurPrintItem, nullptr);
    doc.DoingMoving(90 * mm, 90 * mm); // no move was started for anything
    EXPECT_EQ(a->Left(), 10 * mm);
    // The append variant adds the hit item to the selection instead of replacing it.
    doc.DoSelectingObj_append(11 * mm, 11 * mm);
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(doc.CurPrintItem, a);
}

TEST(LabelEdit, AlignmentSpacingAndLocks)
{
    TLabelPrint doc;
    TLabelItem *a = AddBox(doc, 5, 5);
    TLabelItem *b = AddBox(doc, 5, 5);
    TLabelItem *c = AddBox(doc, 5, 5);
    Place(a, 10, 10);
    Place(b, 30, 20);
    Place(c, 20, 30);
    doc.SelectAll();
    doc.CurPrintItem = a;
    c->SetIsLock(true);
    doc.AlignLeft(); // locked items are aligned too
    EXPECT_EQ(b->Left(), 10 * mm);
    EXPECT_EQ(c->Left(), 10 * mm);

    Place(b, 30, 20);
    Place(c, 20, 30);
    // Spacing orders items by left edge (a at 10, c at 20, b at 30), keeps the first and chains
    // the rest: c goes to 10 + 5 + 2 = 17 mm and b to 17 + 5 + 2 = 24 mm.
    doc.SetSpaceH(2 * mm);
    EXPECT_EQ(a->Left(), 10 * mm);
    EXPECT_EQ(c->Left(), 17 * mm);
    EXPECT_EQ(b->Left(), 24 * mm);

    doc.StartMoving(0, 0);
    doc.DoingMoving(mm, mm); // the locked item stays
    EXPECT_TRUE(doc.IsMoving);
    EXPECT_EQ(a->Left(), 11 * mm);
    EXPECT_EQ(c->Left(), 17 * mm);
    // listContent holds the undo snapshots; finishing a move must add exactly one.
    const int snapshots = int(doc.listContent.size());
    doc.StopMoving(mm, mm);
    EXPECT_FALSE(doc.IsMoving);
    EXPECT_EQ(int(doc.listContent.size()), snapshots + 1);

    doc.SetWidth(60 * mm);
    // Centring on the label puts the selection's bounding rectangle around the middle of the 60 mm
    // label, so its left and right edges sum to 60.
    doc.AlignCenterH_Label();
    const TFloatRect r = doc.SelectedRect();
    EXPECT_DOUBLE_EQ(r.Left + r.Right, 60.0);

    doc.CurPrintItem = a;
    Place(b, 0, 0);
    b->SetWidth(9 * mm);
    // b, 9 mm wide at 0, must end up sharing a's horizontal centre, checked as equal sums of left
    // and right.
    doc.AlignCenterH();
    EXPECT_EQ(b->Left() + b->Right(), a->Left() + a->Right());

    doc.SetIsLock(true);
    doc.DelSelectedItem();
    EXPECT_EQ(doc.Items().size(), 3u);
    doc.SetIsLock(false);
    const int steps = doc.listPos;
    doc.DelSelectedItem(); // the locked item stays
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0].get(), c);
    EXPECT_EQ(doc.CurPrintItem, nullptr);
    // the deletion of two items is one undo step
    EXPECT_EQ(doc.listPos, steps + 1);
    doc.UnDo();
    EXPECT_EQ(doc.Items().size(), 3u);
}

TEST(LabelEdit, SettersSkipLockedItems)
{
    TLabelPrint doc;
    TLabelItem *a = AddBox(doc, 5, 5);
    TLabelItem *b = AddBox(doc, 5, 5);
    doc.SelectAll();
    b->SetIsLock(true);
    // b is locked, so both setters skip it and it keeps the place and 5 mm width it was added
    // with.
    doc.SetSelectedItemLeft(3 * mm);
    doc.SetSelectedItemWidth(7 * mm);
    EXPECT_EQ(a->Left(), 3 * mm);
    EXPECT_EQ(a->Width(), 7 * mm);
    EXPECT_EQ(b->Left(), 15 * mm);
    EXPECT_EQ(b->Width(), 5 * mm);
    doc.SetSelectedItemIsLock(false); // reaches locked items too
    EXPECT_FALSE(b->IsLock());
}

TEST(LabelEdit, CopyAndPasteThroughTheClipboardData)
{
    testkit::ScopedBoxItems boxes;
    TLabelPrint doc;
    TLabelItem *a = AddBox(doc, 5, 5);
    const QByteArray data = doc.CopySelectedToClipboardData();
    EXPECT_EQ(data.size() % 2, 0);
    // Each paste lands 10 mm right of the copied item, not of the previous paste, with the next
    // free name and order.
    doc.PasteFromClipboardData(data);
    doc.PasteFromClipboardData(data);
    ASSERT_EQ(doc.Items().size(), 3u);
    EXPECT_EQ(doc.Items()[1]->Name(), "Shape2");
    EXPECT_EQ(doc.Items()[2]->Name(), "Shape3");
    EXPECT_EQ(doc.Items()[1]->Left(), a->Left() + 10 * mm);
    EXPECT_EQ(doc.Items()[2]->Left(), a->Left() + 10 * mm); // both 10 mm from the copied place
    EXPECT_EQ(doc.Items()[2]->Order(), 3);
    // Copying works from the current item, so with none the data is empty.
    doc.CurPrintItem = nullptr;
    EXPECT_TRUE(doc.CopySelectedToClipboardData().isEmpty());
}

TEST(LabelEdit, SizingMarksHitTest)
{
    TLabelPrint doc;
    TLabelItem *a = AddBox(doc, 20, 10); // at 10,10 .. 30,20
    // The item spans 10..30 by 10..20 mm; each corner mark reaches 2 mm out from its corner,
    // bounds included, as the 8,8 and 32,22 hits and the 7.9999 miss show.
    struct Case { double x, y; bool hit; TSizingDirection dir; Qt::CursorShape cursor; } cases[] = {
        {9, 9, true, sdLeftTop, Qt::SizeFDiagCursor},
        {8, 8, true, sdLeftTop, Qt::SizeFDiagCursor},     // the mark's outer corner is inside
        {7.9999, 9, false, sdNull, Qt::ArrowCursor},
        {30, 10, true, sdRightTop, Qt::SizeBDiagCursor},  // bounds included
        {32, 22, true, sdRightBottom, Qt::SizeFDiagCursor},
        {10, 20, true, sdLeftBottom, Qt::SizeBDiagCursor},
        {20, 15, false, sdNull, Qt::ArrowCursor},          // inside the item
    };
    for (const auto &c : cases) {
        // Outputs start with wrong values so each case proves that the call writes all three.
        bool hit = !c.hit;
        TSizingDirection dir = sdTop;
        Qt::CursorShape cur = Qt::WaitCursor;
        doc.IsInSmallRect(RoundHalfEven(c.x * mm), RoundHalfEven(c.y * mm), hit, dir, cur);
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        EXPECT_EQ(dir, c.dir) << c.x << "," << c.y;
        EXPECT_EQ(cur, c.cursor) << c.x << "," << c.y;
    }
    // Disabling sizing at the left-top corner removes that mark from the hit test.
    a->CanSizingLeftTop = false;
    bool hit = true;
    TSizingDirection dir;
    Qt::CursorShape cur;
    doc.IsInSmallRect(9 * mm, 9 * mm, hit, dir, cur);
    EXPECT_FALSE(hit);
    bool inSel = false, inOther = true;
    doc.IsInSelectedItem(20 * mm, 15 * mm, inSel);
    doc.IsInNotSelectedItem(20 * mm, 15 * mm, inOther);
    EXPECT_TRUE(inSel);
    EXPECT_FALSE(inOther);
}

TEST(LabelDraw, DrawAtZoomWithSelectionMarks)
{
    TLabelPrint doc;
    doc.SetDPI(254); // 10 dots per millimetre
    doc.SetWidth(30 * mm);
    doc.SetHeight(20 * mm);
    AddBox(doc, 5, 4); // at 10,10 .. 15,14
    for (double zoom : {1.0, 2.0}) {
        // At 10 dots per millimetre the 30 by 20 mm label covers 300 by 200 pixels at zoom 1,
        // inside an image large enough for zoom 2.
        QImage img(int(700 * zoom), int(500 * zoom), QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        doc.DrawSelf(&p, zoom, 0, 0);
        // marks at 4 x zoom' pixels per millimetre match the drawing at 10 x zoom
        doc.DrawSelectRect(&p, 10.0 / 4.0 * zoom, 0, 0);
        p.end();
        EXPECT_EQ(img.pixelColor(int(1 * zoom), int(1 * zoom)), QColor(Qt::white)) << zoom;   // the label
        EXPECT_EQ(img.pixelColor(int(302 * zoom), int(1 * zoom)), QColor(Qt::gray)) << zoom;  // outside it
        // The box covers pixels 100..150 by 100..140 at zoom 1, so 125,120 lies inside it, and its
        // corners carry the marks checked next.
        EXPECT_EQ(img.pixelColor(int(125 * zoom), int(120 * zoom)), QColor(Qt::black)) << zoom; // the box
        EXPECT_EQ(img.pixelColor(int(100 * zoom), int(100 * zoom)), QColor(0, 51, 204)) << zoom; // a mark's centre
        EXPECT_EQ(img.pixelColor(int(150 * zoom), int(140 * zoom)), QColor(0, 51, 204)) << zoom;
        // the marks are not scaled twice: their radius stays 5 pixels at any zoom
        EXPECT_NE(img.pixelColor(int(100 * zoom) - 7, int(100 * zoom)), QColor(0, 51, 204)) << zoom;
    }
}

TEST(LabelDraw, AutomaticLabelSize)
{
    TLabelPrint doc;
    doc.SetAutoWidth(true);
    doc.SetColumnCount(2);
    doc.SetColumnMargin(2 * mm);
    TLabelItem *a = AddBox(doc, 30, 5); // right edge at 40 mm
    QImage img(800, 400, QImage::Format_RGB32);
    QPainter p(&img);
    doc.DrawSelf(&p, 1, 0, 0);
    // 92 mm matches two 45 mm columns plus one 2 mm margin between them.
    EXPECT_EQ(doc.Width(), 45 * mm);
    EXPECT_EQ(doc.PaperWidth(), 92 * mm);
    // The first draw changes the size and so flags a redraw; the second finds nothing to change
    // and clears the flag.
    EXPECT_TRUE(doc.IsNeedRedraw);
    a->SetRight(a->Right() + 1000); // under 0.2 mm: nothing changes
    doc.DrawSelf(&p, 1, 0, 0);
    EXPECT_EQ(doc.Width(), 45 * mm);
    EXPECT_FALSE(doc.IsNeedRedraw);
}

TEST(LabelEdit, TextSetters)
{
    TLabelPrint doc;
    auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    TLabelItem *box = AddBox(doc, 5, 5);
    doc.SelectAll();
    ASSERT_TRUE(t->AutoWidth());
    const Length w = t->Width();
    doc.SetSelectedItemWidth(50 * mm); // a text sized to its content keeps its width
    EXPECT_EQ(t->Width(), w);
    EXPECT_EQ(box->Width(), 50 * mm);

    // Font size is set by index; the content-sized text then grows to fit the bigger font.
    doc.SetSelectedItemFontSize(3);
    EXPECT_EQ(t->FontHeight(), 147610);
    EXPECT_EQ(t->FontSizeIndex(), 3);
    EXPECT_GT(t->Width(), w); // resized to the bigger font

    // Word wrap turns off automatic width, and automatic shrinking turns off automatic height.
    doc.SetSelectedItemWordWrap(true);
    EXPECT_FALSE(t->AutoWidth());
    doc.SetSelectedItemAutoSmall(true);
    EXPECT_FALSE(t->AutoHeight());

    const Length tw = t->Width(), th = t->Height();
    doc.SetSelectedItemCharFace(1); // parity change swaps the sides
    EXPECT_EQ(t->Width(), th);
    EXPECT_EQ(t->Height(), tw);
    doc.SetSelectedItemCharFace(3); // same parity keeps them
    EXPECT_EQ(t->Width(), th);
    EXPECT_EQ(t->CharFace(), 3);

    // A locked text ignores the italic setter.
    t->SetIsLock(true);
    doc.SetSelectedItemItalic(true);
    EXPECT_FALSE(t->Italic());
}
