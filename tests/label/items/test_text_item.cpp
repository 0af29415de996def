// The text item. Its documents run at 254 dpi, ten dots to the millimetre, and
// its font is "Arial" (Liberation Sans): a font 4 mm high is 40 dots, "AB" is
// 48 dots long and "ABCD" 100.
#include "label/UHelperPub.h"
#include "label/items/ULabelItemFactory.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "label/items/test_text_kit.h"

namespace {
using namespace textkit;
// Tests the label text item in a 254-dpi document, so each millimetre of Length (mm) holds ten
// dots of 1000 units each. TextDoc builds items with a 4 mm font. SetBox and Edges set and read
// the box. SaveItem and LoadItem move an item through XML. Each test builds its items, sets fields
// or a box, calls a sizing, layout, copy, save or draw method, and compares edges, fields, bytes
// or ink. Items keep a pointer to their document, so every TextDoc is declared before the items it
// makes.
constexpr Length mm = kLengthPerMm;

// Holds the one document that the items of a test point to, so it must outlive every item its Make
// returns.
struct TextDoc {
    TLabelPrint doc;
    TextDoc() { doc.SetDPI(254); }
    // dir is passed to SetCharFace. The tests use 0 upright, 1 upwards, 2 upside down and 3
    // downwards.
    std::unique_ptr<TLabelText> Make(const QString &text, int dir = 0)
    {
        auto t = std::make_unique<TLabelText>(&doc);
        t->SetFontName("Arial");
        t->SetFontHeight(4 * mm);
        t->SetCharFace(dir);
        t->SetText(text);
        return t;
    }
};

// Sets all four edges in Length units, in the order left, top, right, bottom.
void SetBox(TLabelItem &it, Length l, Length t, Length r, Length b)
{
    it.SetLeft(l);
    it.SetTop(t);
    it.SetRight(r);
    it.SetBottom(b);
}

// Reads the box as a TIntRect in the same left, top, right, bottom order that the expected rects
// use.
TIntRect Edges(const TLabelItem &it) { return {it.Left(), it.Top(), it.Right(), it.Bottom()}; }



// Saves the item under a root element named TLabelText and returns the serialised bytes, so whole
// outputs can be compared byte for byte.
QByteArray SaveItem(const TLabelItem &it)
{
    pugi::xml_document d;
    it.Save2Node(NewXmlDocument(d, "TLabelText"));
    return XmlToBytes(d);
}

// A failed parse ends only this helper and leaves the item as it was, so the caller's later checks
// report the mismatch.
void LoadItem(TLabelItem &it, const QByteArray &xml)
{
    pugi::xml_document d;
    ASSERT_TRUE(ParseXml(d, xml));
    it.Load4Node(d.document_element());
}

} // namespace

// A new item, even with no TextDoc, starts at 10 mm, 10 mm with the default text and font. Both
// automatic sizes are on, and every corner can be dragged.
TEST(TextItem, NewItem)
{
    TLabelPrint doc;
    TLabelText t(&doc);
    EXPECT_EQ(t.Text(), "1234567890");
    EXPECT_EQ(t.TextValue(), "1234567890");
    EXPECT_EQ(Edges(t), (TIntRect{10 * mm, 10 * mm, 419800, 149200}));
    EXPECT_EQ(t.FontName(), "微软雅黑");
    EXPECT_EQ(t.FontHeight(), 49200);
    EXPECT_EQ(t.FontWidth(), 0);
    EXPECT_EQ(t.FontWeight(), 400);
    EXPECT_EQ(t.FontSizeIndex(), 10);
    EXPECT_TRUE(t.AutoWidth() && t.AutoHeight());
    EXPECT_FALSE(t.AutoSmall() || t.WordWrap() || t.Italic() || t.UnderLine() || t.RightAlign());
    EXPECT_EQ(t.HAlign() + t.VAlign() + t.CharFace() + t.Escapement(), 0);
    EXPECT_TRUE(t.IsRegularRect);
    EXPECT_TRUE(t.CanSizingLeftTop && t.CanSizingLeftBottom && t.CanSizingRightTop && t.CanSizingRightBottom);
    EXPECT_STREQ(t.ClassName(), "TLabelText");
    // The factory must build the same class from the name that ClassName returns.
    auto made = CreateLabelItem("TLabelText", &doc);
    ASSERT_NE(dynamic_cast<TLabelText *>(made.get()), nullptr);
}

TEST(TextItem, AutomaticSizingMovesEdgesByDirection)
{
    // Two lines, 100 and 48 dots long, 40 dots high and 4 apart: 10 mm by 8.4 mm
    // in the text's own frame. The item starts at 10, 10 to 60, 40 mm.
    const Length L = 10 * mm, T = 10 * mm, R = 60 * mm, B = 40 * mm;
    // Each case gives a direction, which automatic sizes are on, the box expected after fitting,
    // and a message for a failure.
    const struct {
        int dir;
        bool autoWidth, autoHeight;
        TIntRect edges;
        const char *why;
    } cases[] = {
        {0, true, false, {L, T, 20 * mm, B}, "upright: the right edge follows the longest line"},
        {0, false, true, {L, T, R, 184000}, "upright: the bottom edge follows the stack"},
        {0, true, true, {L, T, 20 * mm, 184000}, "upright: both"},
        {1, true, false, {L, T, R, B}, "upwards, width only: the right edge keeps the item's width"},
        {1, false, true, {L, T, R, B}, "upwards, height only: the top edge keeps the item's height"},
        {1, true, true, {L, 30 * mm, 184000, B}, "upwards: the box turned, kept at the bottom-left"},
        {2, true, false, {50 * mm, T, R, B}, "upside down: the left edge moves"},
        {2, false, true, {L, T, R, 184000}, "upside down: the bottom edge moves"},
        {2, true, true, {50 * mm, T, R, 184000}, "upside down: both"},
        {3, true, true, {516000, 30 * mm, R, B}, "downwards: the left and top edges move"},
        {3, true, false, {L, T, R, B}, "downwards, width only"},
        {5, true, true, {L, T, R, B}, "no such direction: nothing moves"},
    };
    // Worked numbers: the 10 mm longest line sets the width, and 40 + 4 + 40 dots = 8.4 mm sets
    // the height. Upright, the right edge goes to 20 mm and the bottom to 18.4 mm, which is
    // 184000. Upwards, the box stays anchored at the bottom-left: top = 40 − 10 = 30 mm and right
    // = 18.4 mm. Downwards, it stays anchored at the bottom-right: left = 60 − 8.4 = 51.6 mm,
    // which is 516000.
    for (const auto &c : cases) {
        TextDoc d;
        auto t = d.Make("ABCD\r\nAB", c.dir);
        t->SetLineSpace(4000);
        t->SetAutoWidth(c.autoWidth);
        t->SetAutoHeight(c.autoHeight);
        SetBox(*t, L, T, R, B);
        // Turned text with only one automatic size on keeps its box, as the width-only and
        // height-only rows for directions 1 and 3 show.
        t->ChangeSizeByFontSize();
        EXPECT_EQ(Edges(*t), c.edges) << c.why;
    }
}

// Adds a second "AB" line and checks which edge stays fixed. The new line's 4 mm goes to the
// bottom when the text is upright or upside down. It goes to the right or to the left when the
// text is turned.
TEST(TextItem, GainingALineGrowsAwayFromTheKeptEdge)
{
    const struct {
        int dir;
        bool topKept;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}};
    for (const auto &c : cases) {
        TextDoc d;
        auto t = d.Make("AB", c.dir);
        // Fitting first gives a "before" box that depends only on the content, not on the default
        // box.
        t->ChangeSizeByFontSize();
        const TIntRect before = Edges(*t);
        t->SetText("AB\r\nAB");
        t->ChangeSizeByFontSize();
        const TIntRect after = Edges(*t);
        if (c.topKept) {
            EXPECT_EQ(after.Top, before.Top) << c.dir;
            EXPECT_EQ(after.Bottom - before.Bottom, 4 * mm) << c.dir;
        } else {
            EXPECT_EQ(after.Bottom, before.Bottom) << c.dir;
            // For directions 1 and 3 the length along the lines is still that of one "AB", so the
            // top stays where it was.
            EXPECT_EQ(after.Top - before.Top, (c.dir == 1 || c.dir == 3) ? 0 : -4 * mm) << c.dir;
            // turned text grows across its lines, to the side the lines advance to
            if (c.dir == 1) {
                EXPECT_EQ(after.Right - before.Right, 4 * mm);
            } else if (c.dir == 3) {
                EXPECT_EQ(after.Left - before.Left, -4 * mm);
            }
        }
    }
}

// Both an empty string and a lone break must fit to a box of positive size in every direction,
// even with a negative line space.
TEST(TextItem, EmptyContentKeepsABox)
{
    for (int dir = 0; dir < 4; ++dir) {
        for (const char *content : {"", "\r\n"}) {
            TextDoc d;
            auto t = d.Make(content, dir);
            // A line space of −2 mm is half the 4 mm font, and it still must not shrink the box
            // below one empty line.
            t->SetLineSpace(-2 * mm);
            t->ChangeSizeByFontSize();
            EXPECT_GT(t->Width(), 0) << dir;
            EXPECT_GT(t->Height(), 0) << dir;
            // one empty line's height across the lines, the 1 mm minimum along them
            const bool upright = dir == 0 || dir == 2;
            EXPECT_EQ(upright ? t->Height() : t->Width(), 4 * mm) << dir;
            EXPECT_EQ(upright ? t->Width() : t->Height(), 1 * mm) << dir;
        }
    }
}

// Dragging the right edge from 30 to 40 mm widens the 20 mm box to 30 mm, a factor of 1.5. Font
// height, font width, character space and line space are all scaled by that factor when StopSizing
// runs: 4→6 mm, 2→3 mm, 2000→3000 and 4000→6000.
TEST(TextItem, DragScalesTheFont)
{
    TextDoc d;
    auto t = d.Make("ABCD");
    t->SetFontWidth(2 * mm);
    t->SetCharSpace(2000);
    t->SetLineSpace(4000);
    SetBox(*t, 10 * mm, 10 * mm, 30 * mm, 15 * mm);
    t->StartSizing(30 * mm, 12 * mm);
    t->SizingRight(40 * mm, 12 * mm);
    // During the drag, only the box changes. The font is scaled only once the drag stops.
    EXPECT_EQ(t->Width(), 30 * mm);
    t->StopSizing();
    EXPECT_EQ(t->FontHeight(), 6 * mm);
    EXPECT_EQ(t->FontWidth(), 3 * mm);
    EXPECT_EQ(t->CharSpace(), 3000);
    EXPECT_EQ(t->LineSpace(), 6000);
    // then the box fits the content at the new size
    const TIntRect fitted = Edges(*t);
    // StopSizing has already refitted the box to the new font, so fitting again moves nothing, and
    // the height is one 60-dot line.
    t->ChangeSizeByFontSize();
    EXPECT_EQ(Edges(*t), fitted);
    EXPECT_EQ(t->Height(), 6 * mm);

    // At the face's own width: 6 mm is a cell of 60 dots, 54 to the em, so
    // "ABCD" is 150 dots long, and 3 dots after each character make 162.
    auto w = d.Make("ABCD");
    w->SetCharSpace(2000);
    SetBox(*w, 10 * mm, 10 * mm, 30 * mm, 15 * mm);
    w->StartSizing(30 * mm, 12 * mm);
    w->SizingRight(40 * mm, 12 * mm);
    w->StopSizing();
    // The top is kept, so the bottom is 10 mm + 6 mm.
    EXPECT_EQ(Edges(*w), (TIntRect{10 * mm, 10 * mm, 10 * mm + 162000, 16 * mm}));

    // without AutoWidth the font stays, and so does the dragged box's width
    auto u = d.Make("ABCD");
    u->SetAutoWidth(false);
    SetBox(*u, 10 * mm, 10 * mm, 30 * mm, 15 * mm);
    u->StartSizing(30 * mm, 12 * mm);
    u->SizingRight(40 * mm, 12 * mm);
    u->StopSizing();
    EXPECT_EQ(u->FontHeight(), 4 * mm);
    EXPECT_EQ(u->Width(), 30 * mm);

    // turned text scales by the height
    auto v = d.Make("ABCD", 1);
    SetBox(*v, 10 * mm, 10 * mm, 15 * mm, 30 * mm);
    v->StartSizing(12 * mm, 10 * mm);
    v->SizingTop(12 * mm, 0);
    v->StopSizing();
    EXPECT_EQ(v->FontHeight(), 6 * mm);
}

// Each delta is added straight to the font width or height, and the result is clamped from below.
TEST(TextItem, FontSizingByDelta)
{
    TextDoc d;
    auto t = d.Make("A");
    // A font width of 0 means the face's own width, and a width delta leaves it at 0 rather than
    // setting a width.
    t->SizingRightFont_d(3 * mm, 0);
    EXPECT_EQ(t->FontWidth(), 0) << "the face's own width stays";
    const struct {
        Length from, by, to;
    } widths[] = {{2 * mm, 1 * mm, 3 * mm}, {6000, -3000, 5000}, {6000, -6000, 5000}, {6000, -9 * mm, 5000}};
    for (const auto &c : widths) {
        t->SetFontWidth(c.from);
        t->SizingRightFont_d(c.by, 0);
        EXPECT_EQ(t->FontWidth(), c.to) << c.from << " + " << c.by;
    }
    t->SetFontHeight(2 * mm);
    // 2 mm − 1.5 mm gives 0.5 mm, but the height floor is 1 mm, twice the width floor.
    t->SizingBottomFont_d(0, -15000);
    EXPECT_EQ(t->FontHeight(), 1 * mm);
    t->SizingBottomFont_d(0, 2 * mm);
    EXPECT_EQ(t->FontHeight(), 3 * mm);
}

// With both automatic sizes off and AutoSmall on, LayoutInRect lowers the font until the measured
// text fits the given rect. The result is reported only in the returned layout.
TEST(TextItem, ShrinkToFit)
{
    TextDoc d;
    auto t = d.Make("ABCDABCD"); // 200 dots long at 4 mm
    t->SetAutoWidth(false);
    t->SetAutoHeight(false);
    t->SetAutoSmall(true);
    SetBox(*t, 0, 0, 10 * mm, 5 * mm);
    // The rect is given in dots. The 200-dot line has to fit 100 by 50, so the 40-dot font must
    // fall below 40.
    TLabelText::TLayout l = t->LayoutInRect({0, 0, 100, 50}, 10, 0);
    EXPECT_LT(l.Font.Height, 40);
    EXPECT_LE(l.Measure.HorzExtent, 100);
    EXPECT_LE(l.Measure.VertExtent, 50);
    EXPECT_EQ(t->FontHeight(), 4 * mm) << "the item's own fields do not change";

    // a content that never fits stops at a font of one dot
    t->SetCharSpace(3 * mm);
    t->SetText(QString(500, QChar('W')));
    l = t->LayoutInRect({0, 0, 2, 2}, 10, 0);
    EXPECT_EQ(l.Font.Height, 1);
    // An inverted rect with negative sides also ends at one dot and does not fail.
    l = t->LayoutInRect({0, 0, -5, -5}, 10, 3);
    EXPECT_EQ(l.Font.Height, 1);

    // with either automatic size on there is no shrinking
    t->SetCharSpace(0);
    t->SetText("ABCDABCD");
    // With AutoHeight turned back on, the layout keeps the item's 40-dot font even though the text
    // is wider than the rect.
    t->SetAutoHeight(true);
    l = t->LayoutInRect({0, 0, 100, 50}, 10, 0);
    EXPECT_EQ(l.Font.Height, 40);
}

// The box is 10–30 mm across and 10–15 mm down. Its left and top edges count as inside and its
// right and bottom edges as outside.
TEST(TextItem, HitTest)
{
    TextDoc d;
    auto t = d.Make("A");
    SetBox(*t, 10 * mm, 10 * mm, 30 * mm, 15 * mm);
    const struct {
        int escapement;
        bool rightAlign;
        Length x, y;
        bool match;
        const char *why;
    } cases[] = {
        {0, false, 10 * mm, 12 * mm, true, "the left border is inside"},
        {0, false, 20 * mm, 10 * mm, true, "the top border is inside"},
        {0, false, 30 * mm, 12 * mm, false, "the right border is outside"},
        {0, false, 20 * mm, 15 * mm, false, "the bottom border is outside"},
        {0, false, 299900, 149900, true, "just inside the far corner, in hundredths"},
        {0, true, 5 * mm, 12 * mm, true, "right-aligned: the text ends at the left edge"},
        {0, true, 20 * mm, 12 * mm, false, "right-aligned: the box itself is not hit"},
        {90, false, 12 * mm, 5 * mm, true, "tilted upwards: above the left edge"},
        {90, false, 20 * mm, 12 * mm, false, "tilted upwards: the untilted box is not hit"},
    };
    // The same item is reused across cases, so each case sets both escapement and alignment and
    // does not inherit them from the previous case.
    for (const auto &c : cases) {
        t->SetEscapement(c.escapement);
        t->SetRightAlign(c.rightAlign);
        EXPECT_EQ(t->IsMatch(c.x, c.y), c.match) << c.why;
    }
}

// Copy moves the box by 5 mm right and down and keeps the owner and most fields. AutoHeight comes
// back on, and AutoSmall, IsGS1, IsLock, IsConvert and Selected come back off, whatever the source
// held.
TEST(TextItem, Copy)
{
    TextDoc d;
    auto t = d.Make("AB\r\nC", 2);
    SetBox(*t, 10 * mm, 10 * mm, 30 * mm, 20 * mm);
    t->SetName("Text3");
    t->SetOrder(4);
    t->SetFontWidth(1 * mm);
    t->SetFontSizeIndex(3);
    t->SetFontWeight(800);
    t->SetEscapement(15);
    t->SetItalic(true);
    t->SetUnderLine(true);
    t->SetRightAlign(true);
    t->SetHAlign(2);
    t->SetVAlign(1);
    t->SetWordWrap(true);
    t->SetAutoWidth(false);
    t->SetAutoHeight(false);
    t->SetAutoSmall(true);
    t->SetCharSpace(1000);
    t->SetLineSpace(2000);
    t->SetIsGS1(true);
    t->SetIsLock(true);
    t->SetIsConvert(true);
    t->SetSelected(true);
    auto c = t->Copy();
    auto *ct = dynamic_cast<TLabelText *>(c.get());
    ASSERT_NE(ct, nullptr);
    // The 10–30 by 10–20 mm box becomes 15–35 by 15–25 mm.
    EXPECT_EQ(Edges(*ct), (TIntRect{15 * mm, 15 * mm, 35 * mm, 25 * mm}));
    EXPECT_EQ(ct->Owner(), &d.doc);
    EXPECT_EQ(ct->Name(), "Text3");
    EXPECT_EQ(ct->Order(), 4);
    EXPECT_EQ(ct->Text(), "AB\r\nC");
    EXPECT_EQ(ct->TextValue(), "AB\r\nC");
    EXPECT_EQ(ct->FontName(), "Arial");
    EXPECT_EQ(ct->FontHeight(), 4 * mm);
    EXPECT_EQ(ct->FontWidth(), 1 * mm);
    EXPECT_EQ(ct->FontSizeIndex(), 3);
    EXPECT_EQ(ct->FontWeight(), 800);
    EXPECT_EQ(ct->Escapement(), 15);
    EXPECT_TRUE(ct->Italic() && ct->UnderLine() && ct->RightAlign() && ct->WordWrap());
    EXPECT_EQ(ct->HAlign(), 2);
    EXPECT_EQ(ct->VAlign(), 1);
    EXPECT_FALSE(ct->AutoWidth());
    EXPECT_TRUE(ct->AutoHeight()) << "AutoHeight is not copied";
    EXPECT_FALSE(ct->AutoSmall()) << "AutoSmall is not copied";
    EXPECT_EQ(ct->CharSpace(), 1000);
    EXPECT_EQ(ct->LineSpace(), 2000);
    EXPECT_EQ(ct->CharFace(), 2);
    EXPECT_FALSE(ct->IsGS1() || ct->IsLock() || ct->IsConvert() || ct->Selected());
}

// Content is saved as one Text element per CRLF-separated line. A break at the end is dropped, and
// a lone CR or LF stays inside its line. The cases check the elements, the text after loading, and
// whether saving again gives the same bytes.
TEST(TextItem, SaveAndLoadContent)
{
    const struct {
        const char *text;
        QStringList elements;
        const char *loaded;
        const char *why;
    } cases[] = {
        {"ABC", {"ABC"}, "ABC", "one line"},
        {"A\r\nB", {"A", "B"}, "A\r\nB", "one element per line"},
        {"A\r\n", {"A"}, "A", "a final break is not kept"},
        {"A\r\n\r\nB", {"A", "", "B"}, "A\r\n\r\nB", "an empty line in between"},
        {"A\rB", {"A\rB"}, "A\rB", "a lone CR stays inside its line"},
        {"A\nB", {"A\nB"}, "A\nB", "a lone LF stays inside its line"},
        {"中文标签\r\n条码 ①", {"中文标签", "条码 ①"}, "中文标签\r\n条码 ①", "CJK text"},
        {" ", {" "}, " ", "a single blank"},
        {"", {}, "", "no content, no element"},
        {"\r\n", {""}, "", "a lone break is one empty line"},
    };
    for (const auto &c : cases) {
        TextDoc d;
        // The source strings hold UTF-8, so they are decoded with fromUtf8 here and for the
        // expected values.
        auto t = d.Make(QString::fromUtf8(c.text));
        const QByteArray xml = SaveItem(*t);
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXml(doc, xml));
        QStringList elements;
        vecGetSonStrList(doc.document_element(), "Text", &elements);
        EXPECT_EQ(elements, c.elements) << c.why;
        // Loading into an item that already holds "other" checks that the loaded content replaces
        // it.
        auto u = d.Make("other");
        LoadItem(*u, xml);
        EXPECT_EQ(u->Text(), QString::fromUtf8(c.loaded)) << c.why;
        EXPECT_EQ(u->TextValue(), QString::fromUtf8(c.loaded)) << c.why;
        // Only content that survives loading unchanged is expected to save to the same bytes
        // again. The final-break and lone-break cases load as different text.
        if (QString::fromUtf8(c.loaded) == QString::fromUtf8(c.text)) {
            EXPECT_EQ(SaveItem(*u), xml) << c.why;
        }
    }
}

TEST(TextItem, EachLineIsReadAsItsBytesSay)
{
    // the lines of a file from outside, each read as QString::fromUtf8 reads
    // it on its own: a byte order mark at a line's start is dropped, broken
    // sequences become replacement characters and never run into the next line
    const QList<QByteArrayList> cases = {
        {"\xEF\xBB\xBF" "ab"},
        {"\xEF\xBB\xBF" "ab", "\xEF\xBB\xBF\xEF\xBB\xBF" "cd"},
        {"ab\xE4\xB8", "\xAD after"},
        {"\xC0\x80x", "\xED\xA0\x80y", "\xF4\x90\x80\x80z", "\xFF\xFE"},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "", "tail"},
    };
    // Builds the XML by hand from raw bytes, so the bytes reach the parser as given. The expected
    // text decodes each line on its own and joins the lines with CRLF.
    for (const QByteArrayList &lines : cases) {
        QByteArray xml = "<TLabelText>";
        QStringList expected;
        for (const QByteArray &line : lines) {
            xml += "<Text>" + line + "</Text>";
            expected << QString::fromUtf8(line);
        }
        TextDoc d;
        auto t = d.Make("other");
        LoadItem(*t, xml + "</TLabelText>");
        // On a failure, the input lines are printed as hex.
        EXPECT_TRUE(t->Text() == expected.join("\r\n")) << lines.join('|').toHex().constData();
    }
}

// Fixes the order of the saved child elements and checks that a load followed by a save reproduces
// the same bytes. The non-default fields used here include a negative line space and direction 3.
TEST(TextItem, SaveAndLoadFields)
{
    TextDoc d;
    auto t = d.Make("A");
    SetBox(*t, 10 * mm, 11 * mm, 40 * mm, 15 * mm);
    t->SetFontWidth(15000);
    t->SetFontSizeIndex(4);
    t->SetFontWeight(800);
    t->SetEscapement(30);
    t->SetItalic(true);
    t->SetHAlign(1);
    t->SetVAlign(2);
    t->SetCharSpace(2500);
    t->SetLineSpace(-1000);
    t->SetWordWrap(true);
    t->SetAutoWidth(false);
    t->SetAutoSmall(true);
    t->SetCharFace(3);
    t->SetIsConvert(true);
    const QByteArray xml = SaveItem(*t);

    pugi::xml_document doc;
    ASSERT_TRUE(ParseXml(doc, xml));
    QStringList names;
    for (pugi::xml_node c = doc.document_element().first_child(); c; c = c.next_sibling())
        names << c.name();
    // Every field is written, even one left at its default, and Text comes last.
    EXPECT_EQ(names, (QStringList{"Name", "Left", "Top", "Width", "Height", "Order", "Selected", "IsLock",
                                  "IsConvert", "IsGS1", "FontName", "FontHeight", "FontWidth", "FontSizeIndex",
                                  "FontWeight", "Escapement", "Italic", "UnderLine", "RightAlign", "HAlign",
                                  "VAlign", "CharSpace", "LineSpace", "WordWrap", "AutoWidth", "AutoHeight",
                                  "AutoSmall", "CharFace", "Text"}));

    TLabelText u(&d.doc);
    LoadItem(u, xml);
    EXPECT_EQ(SaveItem(u), xml) << "save, load and save again give the same bytes";
    EXPECT_EQ(Edges(u), Edges(*t));
    EXPECT_EQ(u.FontWidth(), 15000);
    EXPECT_EQ(u.FontWeight(), 800);
    EXPECT_EQ(u.LineSpace(), -1000);
    EXPECT_EQ(u.CharFace(), 3);
    // AutoHeight was left on by Make and must come back on. AutoWidth was turned off and must stay
    // off.
    EXPECT_TRUE(u.AutoSmall() && u.WordWrap() && u.IsConvert() && !u.AutoWidth() && u.AutoHeight());
}

// Each row gives stored XML and the font height and weight it must load as. A missing, zero or
// unreadable height gives 49200. A height stored as 3.5 is read in millimetres and gives 35000.
TEST(TextItem, LoadDefaults)
{
    const struct {
        const char *xml;
        Length fontHeight;
        int weight;
        const char *why;
    } cases[] = {
        {"<TLabelText/>", 49200, 400, "nothing stored"},
        {"<TLabelText><FontHeight>0</FontHeight><FontWeight>700</FontWeight></TLabelText>", 49200, 400,
         "zero height, weight 700"},
        {"<TLabelText><FontHeight>abc</FontHeight><FontWeight>800</FontWeight></TLabelText>", 49200, 800,
         "unreadable height"},
        {"<TLabelText><FontHeight>3.5</FontHeight><FontWeight>x</FontWeight></TLabelText>", 35000, 400,
         "a height, an unreadable weight"},
    };
    for (const auto &c : cases) {
        TextDoc d;
        auto t = d.Make("old");
        LoadItem(*t, c.xml);
        EXPECT_EQ(t->FontHeight(), c.fontHeight) << c.why;
        EXPECT_EQ(t->FontWeight(), c.weight) << c.why;
        // Only with nothing stored must the remaining fields fall to their load defaults. These
        // differ from a new item's: the font name and text are empty, and the automatic sizes are
        // off.
        if (std::string(c.xml) == "<TLabelText/>") {
            EXPECT_TRUE(t->FontName().isEmpty());
            EXPECT_TRUE(t->Text().isEmpty());
            EXPECT_EQ(t->FontSizeIndex(), 10);
            EXPECT_FALSE(t->AutoWidth() || t->AutoHeight() || t->AutoSmall());
            EXPECT_EQ(t->CharFace(), 0);
        }
    }
}

// Prints the same fitted item at each of the four label rotations. The ink of every turned print
// must equal the upright ink box turned within the 600 by 400 dot label.
TEST(TextItem, PrintsAtEveryLabelRotation)
{
    // A 60 x 40 mm label at 10 dots per mm; the printed text keeps its place in
    // the turned label: the ink of each rotation is the upright ink turned.
    for (int dir = 0; dir < 4; ++dir) {
        TextDoc d;
        d.doc.SetPaperWidth(60 * mm);
        d.doc.SetPaperHeight(40 * mm);
        auto t = d.Make("AgBj\r\nWy", dir);
        // A box of zero size at 10 mm, 8 mm, so the fitting below alone decides the item's size.
        SetBox(*t, 10 * mm, 8 * mm, 10 * mm, 8 * mm);
        t->ChangeSizeByFontSize();
        TIntRect upright;
        for (int angle = 0; angle < 4; ++angle) {
            const bool turned = angle % 2 == 1;
            // Odd rotations swap the label's sides, so their image is 400 by 600.
            QImage img = Blank(turned ? 400 : 600, turned ? 600 : 400);
            {
                QPainter p(&img);
                p.setPen(Qt::black);
                switch (angle) {
                case 0: t->PrintSelf(&p, 0, 0, 10, 10); break;
                case 1: t->PrintSelf90(&p, 0, 0, 10, 10); break;
                case 2: t->PrintSelf180(&p, 0, 0, 10, 10); break;
                case 3: t->PrintSelf270(&p, 0, 0, 10, 10); break;
                }
            }
            const TIntRect ink = InkBox(img);
            ASSERT_GT(ink.Width(), 0);
            if (angle == 0) {
                upright = ink;
                // inside the item's own box
                EXPECT_GE(ink.Left, t->Left() / 1000);
                EXPECT_GE(ink.Top, t->Top() / 1000);
                EXPECT_LE(ink.Right, t->Right() / 1000);
                EXPECT_LE(ink.Bottom, t->Bottom() / 1000);
                continue;
            }
            TIntRect expected = upright;
            // The upright ink is turned inside the upright 600 by 400 label to predict where the
            // turned print puts it.
            RotateRectInLabel(expected, 600, 400, angle);
            // glyphs rasterised turned may differ by a dot at their edges
            EXPECT_NEAR(ink.Left, expected.Left, 2) << "direction " << dir << " angle " << angle;
            EXPECT_NEAR(ink.Top, expected.Top, 2) << "direction " << dir << " angle " << angle;
            EXPECT_NEAR(ink.Right, expected.Right, 2) << "direction " << dir << " angle " << angle;
            EXPECT_NEAR(ink.Bottom, expected.Bottom, 2) << "direction " << dir << " angle " << angle;
        }
    }
}

// The design view draws at one pixel per dot, shifted by the offsets it is given. The default box
// starts at 10 mm, 10 mm, and the 10 mm wide, 40-dot line is drawn 5 mm right and 2 mm down. So
// the ink must stay within 150 to 250 across and 120 to 160 down.
TEST(TextItem, DesignViewDrawsAtTheLabelResolution)
{
    TextDoc d;
    auto t = d.Make("ABCD");
    t->ChangeSizeByFontSize();
    EXPECT_EQ(t->Width(), 10 * mm);
    QImage img = Blank(400, 300);
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        t->DrawSelf(&p, 5 * mm, 2 * mm, 1.0, false); // the label 5 mm right, 2 mm down
    }
    const TIntRect ink = InkBox(img);
    EXPECT_GE(ink.Left, 150);
    EXPECT_GE(ink.Top, 120);
    EXPECT_LE(ink.Right, 250);
    EXPECT_LE(ink.Bottom, 160);
    // A width over 90 of the 100 dots shows that the line was really drawn at full size, not
    // merely somewhere inside the bounds.
    EXPECT_GT(ink.Width(), 90);
}

TEST(TextItem, InvertedTextInvertsExactlyItsBox)
{
    TextDoc d;
    // a box larger than the text: the engine's box is the text's, anchored at
    // the top-left, and only that is inverted
    auto t = d.Make("AgB\r\nWy");
    t->SetAutoWidth(false);
    t->SetAutoHeight(true);
    SetBox(*t, 2 * mm, 3 * mm, 30 * mm, 20 * mm);
    // Draws the item, with or without inversion, onto a freshly patterned image, so the two
    // results differ only by IsConvert.
    auto draw = [&](bool invert) {
        t->SetIsConvert(invert);
        QImage img(400, 300, QImage::Format_RGB32);
        // a patterned background, so inversion is seen everywhere
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
        QPainter p(&img);
        p.setPen(Qt::black);
        t->PrintSelf(&p, 0, 0, 10, 10);
        return img;
    };
    const QImage plain = draw(false), inverted = draw(true);
    // The rect is the item's box in dots at 10 dots per millimetre: 2, 3, 30 and 20 mm.
    const TIntRect box = t->LayoutInRect({20, 30, 300, 200}, 10, 0).Measure.Box;
    EXPECT_EQ(box, (TIntRect{20, 30, 300, 110}));
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool in = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
            // Alpha is masked off, so only the colour channels are compared. Inside the box each
            // pixel must be the exact complement, and outside it must be untouched.
            const QRgb a = plain.pixel(x, y) & 0xffffff, b = inverted.pixel(x, y) & 0xffffff;
            if (in ? b != (~a & 0xffffff) : b != a)
                ++differing;
        }
    EXPECT_EQ(differing, 0);
}

// On a PDF page, which cannot invert, the box must still print dark with light text inside it and
// leave the page around it white.
TEST(TextItem, InvertedTextOnASurfaceThatCannotInvert)
{
    // A PDF has no raster operations: the box arrives as an inverted raster.
    TextDoc d;
    auto t = d.Make("AB");
    t->SetIsConvert(true);
    t->ChangeSizeByFontSize();
    QTemporaryDir dir;
    const QString file = dir.filePath("inverted.pdf");
    {
        QPdfWriter pdf(file);
        // At 254 dpi a 20 mm page is 200 dots, and rendering at 200 by 200 maps one pixel to each
        // dot.
        pdf.setResolution(254);
        pdf.setPageSize(QPageSize(QSizeF(20, 20), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        ASSERT_FALSE(CanInvert(&p));
        p.setPen(Qt::black);
        t->PrintSelf(&p, 0, 0, 10, 10);
    }
    QPdfDocument pdfDoc;
    ASSERT_EQ(pdfDoc.load(file), QPdfDocument::Error::None);
    // the page is rendered transparent: lay it on white paper
    QImage img = Blank(200, 200);
    {
        QPainter p(&img);
        p.drawImage(0, 0, pdfDoc.render(0, QSize(200, 200)));
    }
    // the box (100, 100, 148, 140) is dark with the text light inside it
    int dark = 0, light = 0;
    // The box runs from 100 to 148 across and from 100 to 140 down: the default 10 mm corner, the
    // 48-dot "AB" and the 40-dot font. Sampling 2 pixels inside each side avoids its blurred
    // edges.
    for (int y = 102; y < 138; ++y)
        for (int x = 102; x < 146; ++x)
            (qGray(img.pixel(x, y)) < 128 ? dark : light)++;
    EXPECT_GT(dark, light);
    EXPECT_GT(light, 50);
    // and nothing outside it
    EXPECT_GT(qGray(img.pixel(97, 97)), 200);
    EXPECT_GT(qGray(img.pixel(151, 143)), 200);
}

// Loads edges, font sizes and spacings far outside any label, plus an unknown direction. Drawing,
// printing at each rotation and at a zero scale, and refitting must all finish. The test passes as
// long as every call returns.
TEST(TextItem, DamagedValuesDoNotBreakDrawing)
{
    // Sizes and places far beyond any label, as only a damaged file holds them.
    const char *xml = "<TLabelText><Left>-90000000000</Left><Top>5</Top><Width>90000000000000</Width>"
                      "<Height>-3</Height><FontName>Arial</FontName><FontHeight>900000000</FontHeight>"
                      "<FontWidth>-70000000000</FontWidth><CharSpace>-900000000000</CharSpace>"
                      "<LineSpace>900000000000</LineSpace><AutoSmall>1</AutoSmall><HAlign>1</HAlign>"
                      "<VAlign>1</VAlign><CharFace>1</CharFace><IsConvert>1</IsConvert><Text>A</Text>"
                      "<Text>B</Text><Text>C</Text></TLabelText>";
    // Both passes load the same file. One keeps the automatic sizes off and one turns them on, so
    // drawing is run with and without fitting.
    for (bool autoSize : {false, true}) {
        TextDoc d;
        auto t = d.Make("x");
        LoadItem(*t, xml);
        t->SetAutoWidth(autoSize);
        t->SetAutoHeight(autoSize);
        QImage img = Blank(200, 200);
        {
            QPainter p(&img);
            t->DrawSelf(&p, 0, 0, 1, false);
            for (int angle = 0; angle < 4; ++angle)
                t->Print_com(&p, 0, 0, 10, 10, angle);
            t->Print_com(&p, 0, 0, 0, 0, 0);
        }
        t->ChangeSizeByFontSize();
        // A direction of 9 is outside 0–3, and fitting must still return with it.
        t->SetCharFace(9);
        t->ChangeSizeByFontSize();
        QImage other = Blank(50, 50);
        QPainter p(&other);
        t->DrawSelf(&p, 0, 0, 1, false);
        SUCCEED();
    }
}
