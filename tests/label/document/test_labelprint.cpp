#include "label/UHelperPub.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelPic.h"
#include "label/items/ULabelPicBits.h"
#include "label/document/ULabelPrint.h"

#include <QImage>
#include <functional>

#include <gtest/gtest.h>

namespace {
// Item rectangles compare in millimetres while the setters take Length units, so every size passed
// in is written as a count of mm.
constexpr Length mm = kLengthPerMm;

// A stand-in item class with a name prefix of its own.
class TLabelText : public TLabelItem {
public:
    using TLabelItem::TLabelItem;
    const char *ClassName() const override { return "TLabelText"; }
};
class TLabelPdf : public TLabelItem {
public:
    using TLabelItem::TLabelItem;
    const char *ClassName() const override { return "TLabelPdf"; }
};

// Adds a TLabelText of the given size and returns the document's pointer to it. AddItem takes
// ownership, names and places the item and makes it current, and the undo tests show that it also
// records an undo point.
TLabelItem *AddText(TLabelPrint &doc, Length w = 20 * mm, Length h = 5 * mm)
{
    auto t = std::make_unique<TLabelText>(&doc);
    t->SetWidth(w);
    t->SetHeight(h);
    return doc.AddItem(std::move(t));
}

// Collects item names in list order, the order that Order() numbers from 1 and that LevelTop and
// LevelBottom rearrange.
QStringList Names(TLabelPrint &doc)
{
    QStringList n;
    for (auto &p : doc.Items())
        n << p->Name();
    return n;
}
} // namespace

// A new document is one 50 x 24 mm label on a single row and column. The one entry in listContent
// is the empty starting point, so listPos 0 has nothing before it.
TEST(LabelPrint, NewDocumentDefaults)
{
    TLabelPrint doc;
    EXPECT_EQ(doc.PaperWidth(), 50 * mm);
    EXPECT_EQ(doc.PaperHeight(), 24 * mm);
    EXPECT_EQ(doc.Width(), 50 * mm);
    EXPECT_EQ(doc.Height(), 24 * mm);
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.ColumnCount(), 1);
    EXPECT_EQ(doc.Left() + doc.Top() + doc.ColumnMargin() + doc.RowMargin(), 0);
    EXPECT_EQ(doc.DPI(), 300);
    EXPECT_EQ(doc.zoomRate(), 100);
    EXPECT_TRUE(doc.IsDefPrinter());
    EXPECT_EQ(doc.dataMoveStep1(), 1);
    EXPECT_TRUE(doc.Items().empty());
    EXPECT_EQ(doc.listContent.size(), 1);
    EXPECT_EQ(doc.listPos, 0);
    EXPECT_FALSE(doc.IsModified);
    EXPECT_EQ(doc.SelectedRect(), (TFloatRect{0, 0, 0, 0}));
    EXPECT_EQ(doc.MaxItemRect(), (TFloatRect{0, 0, 0, 0}));
    EXPECT_EQ(doc.LabelSql().Server, "127.0.0.1");
}

TEST(LabelPrint, NamingAndCascadePlacement)
{
    TLabelPrint doc;
    for (int i = 0; i < 3; ++i)
        AddText(doc);
    // Names are the class prefix plus the lowest free number.
    EXPECT_EQ(Names(doc), (QStringList{"Text1", "Text2", "Text3"}));
    // Each new item goes 5 mm further down and right on the diagonal, starting at 10,10, so a 20 x
    // 5 mm item placed there spans to 30,15.
    EXPECT_EQ(doc.Items()[0]->ItemRect(), (TFloatRect{10, 10, 30, 15}));
    EXPECT_EQ(doc.Items()[1]->ItemRect(), (TFloatRect{15, 15, 35, 20}));
    EXPECT_EQ(doc.Items()[2]->ItemRect(), (TFloatRect{20, 20, 40, 25}));
    // Only the item added last is current and selected, because adding deselects the earlier ones.
    EXPECT_EQ(doc.CurPrintItem, doc.Items()[2].get());
    EXPECT_EQ(doc.GetSelectCnt(), 1);
    EXPECT_TRUE(doc.IsModified);

    // a deleted name is reused
    doc.DelItem(doc.Items()[0].get());
    EXPECT_EQ(AddText(doc)->Name(), "Text1");
    // a class without a prefix gets the bare number
    EXPECT_EQ(doc.AddItem(std::make_unique<TLabelPdf>(&doc))->Name(), "1");

    // the diagonal 10..50 is full: the next column starts at left 20, top 10
    TLabelPrint full;
    // Nine items fill the candidate places 10, 15, ... 50 on the diagonal, the ninth at left 50.
    for (int i = 0; i < 9; ++i)
        AddText(full);
    EXPECT_EQ(full.Items()[8]->ItemRect().Left, 50);
    EXPECT_EQ(AddText(full)->ItemRect(), (TFloatRect{20, 10, 40, 15}));
    // an item within 1 mm (rounded) of a candidate takes that place
    TLabelPrint near;
    // Moves the first item off the candidate 10,10 by less than the rounding tolerance, so that
    // place still counts as taken and the next item lands on 15.
    AddText(near)->OffsetTo(10 * mm + 14999, 10 * mm - 14999);
    EXPECT_EQ(AddText(near)->ItemRect().Left, 15);
}

TEST(LabelPrint, CopyLevelsAndQueries)
{
    TLabelPrint doc;
    TLabelItem *a = AddText(doc);
    // CopyItem keeps the source's name and puts the copy at the next free cascade place, 15,15, at
    // the end of the list, without making it current or selecting it.
    TLabelItem *c = doc.CopyItem(a);
    EXPECT_EQ(c->Name(), "Text1");
    EXPECT_EQ(c->ItemRect(), (TFloatRect{15, 15, 35, 20}));
    EXPECT_EQ(doc.Items().back().get(), c);
    EXPECT_EQ(doc.CurPrintItem, a);
    EXPECT_FALSE(c->Selected());

    TLabelPrint three;
    AddText(three);
    AddText(three);
    TLabelItem *third = AddText(three);
    // LevelBottom moves the current item, the third, to the front of the list, and Order()
    // renumbers the items from 1 by position.
    three.LevelBottom();
    EXPECT_EQ(three.Items()[0].get(), third);
    EXPECT_EQ(third->Order(), 1);
    EXPECT_EQ(Names(three), (QStringList{"Text3", "Text1", "Text2"}));
    EXPECT_EQ(three.Items()[2]->Order(), 3);
    // LevelTop moves the same current item back to the end, which restores the added order.
    three.LevelTop();
    EXPECT_EQ(Names(three), (QStringList{"Text1", "Text2", "Text3"}));

    for (auto &p : three.Items())
        p->SetSelected(true);
    // With all items selected, the item returned is the last one in the list, Text3, not the
    // first.
    EXPECT_EQ(three.GetFirstSlectedItem(), three.Items()[2].get());
    // The union of the three rectangles: the left and top edges come from Text1 at 10,10, the
    // right and bottom edges from Text3 at 40,25.
    EXPECT_EQ(three.SelectedRect(), (TFloatRect{10, 10, 40, 25}));
    three.Items()[1]->SetIsLock(true);
    // Offset moves only unlocked selected items: Text1 goes from 10 to 11 mm while the locked
    // Text2 stays at 15 mm.
    three.Offset(mm, mm);
    EXPECT_EQ(three.Items()[0]->Left(), 11 * mm);
    EXPECT_EQ(three.Items()[1]->Left(), 15 * mm);
    three.SetIsLock(true);
    // Locking the document blocks every move, so Text1 stays at 11 mm.
    three.Offset(mm, mm);
    EXPECT_EQ(three.Items()[0]->Left(), 11 * mm);
}

TEST(LabelPrint, CacuLabelRect)
{
    TLabelPrint doc;
    doc.SetWidth(30 * mm);
    doc.SetHeight(20 * mm);
    doc.SetLeft(4 * mm);
    doc.SetTop(2 * mm);
    doc.SetColumnMargin(2 * mm);
    doc.SetRowMargin(2 * mm);
    TIntRect r;
    // The label in row 1, column 2, at 8 units per mm: left = (4 + 2 x (30 + 2)) x 8 = 544 and top
    // = (2 + 1 x (20 + 2)) x 8 = 192. The 30 x 20 mm size becomes 240 x 160, which gives right 784
    // and bottom 352.
    doc.CacuLabelRect(r, 1, 2, 8, 8);
    EXPECT_EQ(r, (TIntRect{544, 192, 784, 352}));
}

TEST(LabelPrint, DeletingLockedItems)
{
    TLabelPrint doc;
    AddText(doc);
    TLabelItem *b = AddText(doc);
    b->SetIsLock(true);
    // b is current as the last item added, and DelItemCur refuses it while it is locked.
    doc.DelItemCur();
    EXPECT_EQ(doc.Items().size(), 2u);
    b->SetIsLock(false);
    doc.SetIsLock(true);
    // A locked document refuses the deletion as well.
    doc.DelItemCur();
    EXPECT_EQ(doc.Items().size(), 2u);
    doc.SetIsLock(false);
    doc.DelItemCur();
    ASSERT_EQ(doc.Items().size(), 1u);
    // The deleted item is held in ItemsRemoved, so undo can hand the same object back.
    EXPECT_EQ(doc.ItemsRemoved.size(), 1u);
    // The remaining item becomes current and selected.
    EXPECT_EQ(doc.CurPrintItem, doc.Items()[0].get());
    EXPECT_TRUE(doc.CurPrintItem->Selected());
    doc.DelItemCur();
    // With no item left there is no current item.
    EXPECT_EQ(doc.CurPrintItem, nullptr);
}

TEST(LabelPrintUndo, UndoRedoOfPositions)
{
    // A new document has nothing to undo, and an undo changes nothing.
    TLabelPrint doc;
    EXPECT_FALSE(doc.CanUnDo());
    doc.UnDo();
    EXPECT_FALSE(doc.CanUnDo());
    EXPECT_FALSE(doc.CanReDo());
    EXPECT_EQ(doc.listPos, 0);
    EXPECT_FALSE(doc.IsModified);

    TLabelPrint d2;
    TLabelItem *t = AddText(d2);
    d2.UnDo(); // the new item leaves the label
    EXPECT_TRUE(d2.Items().empty());
    EXPECT_TRUE(d2.IsModified);
    d2.ReDo();
    ASSERT_EQ(d2.Items().size(), 1u);
    // Redo hands back the same object that undo took away, not a copy.
    EXPECT_EQ(d2.Items()[0].get(), t);

    // moving down then undoing restores both edges
    t->OffsetTo(12 * mm, 30 * mm);
    // Records the moved rectangle as a new point after the point of the add.
    d2.SaveCurState();
    d2.UnDo();
    // Undo restores the rectangle of the add point.
    EXPECT_EQ(t->ItemRect(), (TFloatRect{10, 10, 30, 15}));
    // a new change drops the redo tail
    t->Offset(mm, 0);
    d2.SaveCurState();
    EXPECT_FALSE(d2.CanReDo());
}

TEST(LabelPrintUndo, FiftySnapshotsAreKept)
{
    TLabelPrint doc;
    TLabelItem *t = AddText(doc);
    // One starting point, one for the add and sixty moves would make 62 points. The history keeps
    // 50 and drops the oldest.
    for (int i = 1; i <= 60; ++i) {
        t->OffsetTo(i * mm, 10 * mm);
        doc.SaveCurState();
    }
    EXPECT_EQ(doc.listContent.size(), 50);
    // 49 undos walk from the 60th move back to the oldest kept point.
    for (int i = 0; i < 49; ++i)
        doc.UnDo();
    EXPECT_EQ(t->Left(), 11 * mm); // the oldest kept state: the 11th move
    // At the oldest kept point UnDo does nothing.
    doc.UnDo();
    EXPECT_EQ(t->Left(), 11 * mm);
    EXPECT_FALSE(doc.CanUnDo());
}

// Undo and redo give a picture and a table back whole, every step. An undo
// point holds the picture's data of the point before while it is unchanged
// (one copy, not one a step).
TEST(LabelPrintUndo, APictureAndATableComeBackWhole)
{
    TLabelPrint doc;
    auto *pic = static_cast<TLabelPic *>(doc.AddItem(std::make_unique<TLabelPic>(&doc)));
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    pic->SetPicture(image);
    auto *grid = static_cast<TLabelGrid *>(doc.AddItem(std::make_unique<TLabelGrid>(&doc)));
    // A first undo point that holds both items before any of the rows' changes.
    doc.SaveCurState();
    // the stored picture data of an undo point
    const auto pictureData = [&](qsizetype point) -> const char * {
        const TLabelPrint::TUndoState &state = doc.listContent.at(point);
        const auto at = std::find(state.Identity.begin(), state.Identity.end(), pic);
        if (at == state.Identity.end())
            return nullptr;
        for (const QByteArray &part : state.Items.at(at - state.Identity.begin()).Parts)
            if (part.startsWith("<Image>"))
                return part.constData();
        return nullptr;
    };
    struct Row {
        const char *change;
        std::function<void()> op;
        // Whether the new point must reuse the previous point's image bytes.
        bool sameData;
    };
    const Row rows[] = {
        {"the table's rows, widths and lines",
         [&] {
             grid->SetRowCnt(5);
             grid->SetRowHeights(QStringLiteral("4,4,3,3,2"));
             grid->SetLineWidthInner(2 * mm);
             grid->SetHasTopLine(true);
         },
         true},
        {"the picture's turn and colours", [&] { pic->Rotate(); pic->SetIsBlack(true); }, true},
        {"the picture moved", [&] { pic->Offset(3 * mm, 2 * mm); }, true},
        {"another picture",
         [&] {
             QImage other(64, 64, QImage::Format_RGB32);
             other.fill(Qt::red);
             pic->SetPicture(other);
         },
         false},
        {"the table's columns", [&] { grid->SetColumnCnt(2); }, true},
    };
    // The SaveToBytes output before each step is what undoing that step must give back.
    QList<QByteArray> states{doc.SaveToBytes()};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.change);
        r.op();
        doc.SaveCurState();
        states << doc.SaveToBytes();
        // Each row must change the saved bytes, so an undo that skipped a row would be seen.
        EXPECT_NE(states.last(), states.at(states.size() - 2));
        const qsizetype last = doc.listContent.size() - 1;
        ASSERT_NE(pictureData(last), nullptr);
        // Only replacing the picture brings new image bytes; the moves, turns, colours and table
        // edits reuse the previous point's bytes.
        EXPECT_EQ(pictureData(last) == pictureData(last - 1), r.sameData);
    }
    // Starts at i = size - 2, because the first undo must give the state before the last row.
    for (qsizetype i = states.size() - 1; i-- > 0;) {
        doc.UnDo();
        EXPECT_EQ(doc.SaveToBytes(), states.at(i)) << i;
    }
    // After every row is undone, the first picture, 240 pixels wide, is back.
    EXPECT_EQ(pic->img().Image.width(), image.width());
    for (qsizetype i = 1; i < states.size(); ++i) {
        doc.ReDo();
        EXPECT_EQ(doc.SaveToBytes(), states.at(i)) << i;
    }
    EXPECT_EQ(grid->ColumnCnt(), 2);
    // Redoing every row ends with two table columns and the 64-pixel replacement picture.
    EXPECT_EQ(pic->img().Image.width(), 64);
}

TEST(LabelPrintUndo, AStepThatChangedThePageSizeGivesItBack)
{
    TLabelPrint doc;
    TLabelItem *t = AddText(doc);
    // Taken before the page and label are resized, so it can be passed to SaveCurState as the size
    // this step changed from.
    const TLabelPrint::TPageSize before = doc.PageSizeNow();
    t->OffsetTo(0, 0);
    doc.SetPaperWidth(210 * mm);
    doc.SetWidth(210 * mm);
    doc.SetPaperHeight(297 * mm);
    doc.SetHeight(297 * mm);
    // The undo point after the move and resize carries the old size, so undoing it restores both
    // the size and the position.
    doc.SaveCurState(before);
    const TLabelPrint::TPageSize after = doc.PageSizeNow();

    // a later step without a size change leaves the size alone when undone
    t->Offset(mm, 0);
    doc.SaveCurState();
    doc.UnDo();
    EXPECT_EQ(t->Left(), 0);
    EXPECT_EQ(doc.PageSizeNow(), after);
    // undoing the step itself gives the old size back with the positions
    doc.UnDo();
    EXPECT_EQ(t->Left(), 10 * mm);
    EXPECT_EQ(doc.PageSizeNow(), before);
    doc.ReDo();
    EXPECT_EQ(t->Left(), 0);
    EXPECT_EQ(doc.PageSizeNow(), after);
    // a size set elsewhere between undo points (the page setup) is no step of its own
    doc.SetWidth(70 * mm);
    t->Offset(mm, 0);
    doc.SaveCurState();
    doc.UnDo();
    // Width stays 70 mm, because undoing the move leaves alone a size that no point recorded.
    EXPECT_EQ(doc.Width(), 70 * mm);
    // the same size before and after is no size change
    doc.SaveCurState(doc.PageSizeNow());
    doc.UnDo();
    EXPECT_EQ(doc.Width(), 70 * mm);
}

TEST(LabelPrintUndo, RestoresTheItemItSavedWhenANameIsReused)
{
    TLabelPrint doc;
    TLabelItem *first = AddText(doc);
    // Deleting records an undo point, so the history runs: empty, the first Text1, empty, the
    // second Text1, the move.
    doc.DelItemCur();
    TLabelItem *second = AddText(doc); // reuses "Text1"
    EXPECT_EQ(second->Name(), "Text1");
    second->OffsetTo(40 * mm, 5 * mm);
    doc.SaveCurState();
    doc.UnDo();
    doc.UnDo();
    doc.UnDo(); // back to the first item alone
    ASSERT_EQ(doc.Items().size(), 1u);
    // Undo matches items by identity and not by their shared name, so the first object is the one
    // that returns.
    EXPECT_EQ(doc.Items()[0].get(), first);
    doc.ReDo();
    EXPECT_TRUE(doc.Items().empty());
    // Two redos reach the move point, with the second object at 40 mm.
    doc.ReDo();
    doc.ReDo();
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0].get(), second);
    EXPECT_EQ(second->Left(), 40 * mm);
}

TEST(LabelPrintUndo, PositionsDocumentFromOutsideMatchesByName)
{
    TLabelPrint doc;
    AddText(doc);
    TLabelItem *b = AddText(doc);
    // The position document names each item by class and Name and leaves selection out.
    const QString pos = doc.SavePosToString();
    EXPECT_TRUE(pos.startsWith("<LablePrint_POS>"));
    EXPECT_FALSE(pos.contains("Selected"));
    // A position document that lists only Text1 moves it to 1 mm, since Left is read in
    // millimetres, and removes the unlisted Text2 into ItemsRemoved.
    doc.LoadPosFromString("<LablePrint_POS><Items><TLabelText><Name>Text1</Name><Left>1</Left></TLabelText>"
                          "</Items></LablePrint_POS>");
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0]->Left(), 1 * mm);
    EXPECT_EQ(doc.ItemsRemoved.back().get(), b);
    doc.LoadPosFromString(pos); // names the removed item: it comes back on top
    ASSERT_EQ(doc.Items().size(), 2u);
    EXPECT_EQ(doc.Items()[1].get(), b);
    EXPECT_EQ(b->Order(), 2);
    doc.LoadPosFromString("<Other/>"); // another root changes nothing
    EXPECT_EQ(doc.Items().size(), 2u);
}

TEST(LabelPrintUndo, APictureReadInAnotherFormIsKeptAsReadAndSavedAsItsOwn)
{
    // a file whose picture is wrapped at 60 characters, not 76: the undo
    // point of the load keeps it as read (nothing compressed), undo and redo
    // give back exactly what was loaded and moved, a save writes the
    // program's own form
    QByteArray file;
    {
        TLabelPrint source;
        auto *pic = static_cast<TLabelPic *>(source.AddItem(std::make_unique<TLabelPic>(&source)));
        QImage image(120, 80, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xff));
        pic->SetPicture(image);
        file = source.SaveToBytes();
    }
    // from and to bracket the base64 text of the picture. A missing tag makes indexOf return -1
    // and from 6, so the assertion also checks that the tag was found.
    const qsizetype from = file.indexOf("<Image>") + 7, to = file.indexOf("</Image>");
    ASSERT_GT(from, 7);
    const QByteArray own = file.mid(from, to - from);
    QByteArray base64 = own;
    base64.replace("\r\n", "");
    QByteArray wrapped;
    // Rewraps the same base64 at 60 characters per line with CRLF, a form unlike the program's
    // own.
    for (qsizetype at = 0; at < base64.size(); at += 60)
        wrapped += (at > 0 ? "\r\n" : "") + base64.mid(at, 60);
    ASSERT_NE(wrapped, own);
    const QByteArray other = QByteArray(file).replace(from, to - from, wrapped);

    TLabelPrint doc;
    // Counts picture compressions before the load so the test can show that the load compresses
    // none.
    const int64_t compressed = PicturesCompressed();
    doc.LoadFromStream(other);
    EXPECT_EQ(PicturesCompressed(), compressed);
    ASSERT_EQ(doc.listContent.size(), 1);
    const auto imagePart = [&](qsizetype point) {
        for (const QByteArray &part : doc.listContent.at(point).Items.at(0).Parts)
            if (part.startsWith("<Image>"))
                return part;
        return QByteArray();
    };
    // The undo point holds the text as read: the first 60-character line, the CRLF, then the next
    // line starting at 62.
    EXPECT_TRUE(imagePart(0).contains(wrapped.left(60) + "\r\n" + wrapped.mid(62, 60)));
    const QByteArray loaded = doc.SaveToBytes();
    EXPECT_EQ(loaded, file); // the program's own form
    doc.Items().at(0)->Offset(3 * mm, 2 * mm);
    doc.SaveCurState();
    EXPECT_EQ(imagePart(1).constData(), imagePart(0).constData()); // shared, not copied
    const QByteArray moved = doc.SaveToBytes();
    doc.UnDo();
    // Undo and redo are checked against SaveToBytes, so both must rebuild the program's own form
    // from the kept text.
    EXPECT_EQ(doc.SaveToBytes(), loaded);
    doc.ReDo();
    EXPECT_EQ(doc.SaveToBytes(), moved);
    doc.UnDo();
    EXPECT_EQ(doc.SaveToBytes(), loaded);
}
