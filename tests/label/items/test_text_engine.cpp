// The text engine with a pinned face: "Arial" is drawn by Liberation Sans, its
// metric twin. At a cell height of 40 dots the face is 36 dots to the em, so
// "A" and "B" advance 24 dots each, "C" and "D" 26 each, and a cell is 40
// dots high; at a cell height of 20 a cell is 20 dots high.
#include "label/items/UShowText_app.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <cstdlib>
#include <gtest/gtest.h>

#include "label/items/test_text_kit.h"

namespace {
using namespace textkit;

TShowTextFont Arial(int height, int lineSpace = 0, int charSpace = 0)
{
    TShowTextFont f;
    f.FaceName = QStringLiteral("Arial");
    f.Height = height;
    f.LineSpace = lineSpace;
    f.CharSpace = charSpace;
    return f;
}

TShowTextMeasure Measure(const QStringList &lines, const TIntRect &rect, const TShowTextFont &font, int direction,
                         bool autoWidth, bool autoHeight, bool wordWrap)
{
    TShowTextMeasure m;
    ShowTextMeasure(lines, rect, font, direction, autoWidth, autoHeight, wordWrap, m);
    return m;
}




} // namespace

TEST(TextEngine, SplitLines)
{
    const struct {
        const char *content;
        QStringList lines;
        const char *why;
    } cases[] = {
        {"A\r\nB\rC\n", {"A", "B", "C"}, "CR LF, lone CR, final lone LF"},
        {"A\r\n", {"A"}, "a final break gives no empty line"},
        {"A\r\n\r\nB", {"A", "", "B"}, "two breaks in a row give an empty line"},
        {"A\n\rB", {"A", "", "B"}, "LF then CR are two breaks"},
        {"", {}, "an empty content has no lines"},
        {"\r\n", {""}, "a lone break is one empty line"},
        {"中文\r标签", {"中文", "标签"}, "CJK text with a lone CR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitTextLines(QString::fromUtf8(c.content)), c.lines) << c.why;
}

TEST(TextEngine, PinnedFontExtents)
{
    const QFont f = ShowTextQFont(Arial(40), 0, true);
    EXPECT_EQ(TextExtent(f, "A").cy, 40);
    EXPECT_EQ(TextExtent(f, "AB").cx, 48);
    EXPECT_EQ(TextExtent(f, "ABCD").cx, 100);
    // the character extra follows every character, the last one too
    EXPECT_EQ(TextExtent(ShowTextQFont(Arial(40, 0, 5), 0, true), "AB").cx, 58);
    EXPECT_EQ(TextExtent(ShowTextQFont(Arial(20), 0, true), "A").cy, 20);
}

TEST(TextEngine, MeasuredBoxInFourDirections)
{
    // Two lines 48 and 100 dots long, 40 high with 4 between them: the stack is 84.
    const QStringList lines{"AB", "ABCD"};
    const TIntRect rect{10, 20, 310, 220};
    const struct {
        int dir;
        bool autoWidth, autoHeight;
        TIntRect box;
        int vert, horz;
        const char *why;
    } cases[] = {
        {0, true, true, {10, 20, 110, 104}, 84, 100, "upright: anchored top-left"},
        {1, true, true, {10, 120, 94, 220}, 100, 84, "reading upwards: anchored bottom-left"},
        {2, true, true, {210, 136, 310, 220}, 84, 100, "upside down: anchored bottom-right"},
        {3, true, true, {226, 20, 310, 120}, 100, 84, "reading downwards: anchored top-right"},
        {0, false, false, {10, 20, 310, 220}, 84, 100, "no automatic size: the rectangle"},
        {3, false, false, {10, 20, 310, 220}, 100, 84, "no automatic size: the rectangle"},
        {1, true, false, {10, 120, 310, 220}, 100, 84, "as high as the longest line, as wide as the rectangle"},
        {1, false, true, {10, 20, 94, 220}, 100, 84, "as wide as the stack, as high as the rectangle"},
        {2, false, true, {10, 136, 310, 220}, 84, 100, "the stack's height at the bottom"},
    };
    for (const auto &c : cases) {
        const TShowTextMeasure m = Measure(lines, rect, Arial(40, 4), c.dir, c.autoWidth, c.autoHeight, false);
        EXPECT_EQ(m.Box, c.box) << c.why << " (direction " << c.dir << ")";
        EXPECT_EQ(m.VertExtent, c.vert) << c.why;
        EXPECT_EQ(m.HorzExtent, c.horz) << c.why;
        EXPECT_EQ(m.Lines, lines);
    }
}

TEST(TextEngine, EmptyLineListMeasuresEmptyBox)
{
    for (int dir = 0; dir < 4; ++dir) {
        const TShowTextMeasure m = Measure({}, {10, 20, 310, 220}, Arial(40, 4), dir, true, true, false);
        EXPECT_EQ(m.Box.Width(), 0) << dir;
        EXPECT_EQ(m.Box.Height(), 0) << dir;
        EXPECT_EQ(m.VertExtent, 0);
        EXPECT_EQ(m.HorzExtent, 0);
        EXPECT_TRUE(m.Lines.isEmpty());
    }
}

TEST(TextEngine, Wrapping)
{
    const struct {
        int dir;
        TIntRect rect;
        bool autoWidth, wordWrap;
        QStringList lines;
        const char *why;
    } cases[] = {
        {0, {0, 0, 0, 100}, false, true, {"A", "B", "C", "D"}, "width 0: one line per character"},
        {0, {0, 0, 20, 100}, false, true, {"A", "B", "C", "D"}, "narrower than every character"},
        {0, {0, 0, 50, 100}, false, true, {"AB", "C", "D"}, "\"CD\" is 52 dots long"},
        {0, {0, 0, 53, 100}, false, true, {"AB", "CD"}, "two characters fit"},
        {0, {0, 0, 75, 100}, false, true, {"ABC", "D"}, "three characters fit"},
        {1, {0, 0, 500, 53}, false, true, {"AB", "CD"}, "reading upwards wraps at the height"},
        {1, {0, 0, 50, 500}, false, true, {"ABCD"}, "the width does not matter upwards"},
        {0, {0, 0, 20, 100}, true, true, {"ABCD"}, "no wrapping while the width follows the text"},
        {0, {0, 0, 20, 100}, false, false, {"ABCD"}, "no wrapping asked"},
    };
    for (const auto &c : cases) {
        const TShowTextMeasure m = Measure({"ABCD"}, c.rect, Arial(40), c.dir, c.autoWidth, true, c.wordWrap);
        EXPECT_EQ(m.Lines, c.lines) << c.why;
    }
    // with the width following the text the box grows to the line's length
    const TShowTextMeasure m = Measure({"ABCD"}, {0, 0, 20, 100}, Arial(40), 0, true, true, true);
    EXPECT_EQ(m.Box.Width(), 100);
    // the character extra counts when wrapping: "AB" takes 58 dots and "CD" 62
    // with 5 after each character
    EXPECT_EQ(Measure({"ABCD"}, {0, 0, 57, 100}, Arial(40, 0, 5), 0, false, true, true).Lines,
              (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Measure({"ABCD"}, {0, 0, 61, 100}, Arial(40, 0, 5), 0, false, true, true).Lines,
              (QStringList{"AB", "C", "D"}));
    EXPECT_EQ(Measure({"ABCD"}, {0, 0, 62, 100}, Arial(40, 0, 5), 0, false, true, true).Lines,
              (QStringList{"AB", "CD"}));
}

TEST(TextEngine, LineOriginsInFourDirections)
{
    // "AB" is 48 dots long, "ABCD" 100; cells are 40 high, 4 apart.
    const QStringList lines{"AB", "ABCD"};
    const struct {
        int dir;
        TIntRect box;
        int hAlign, vAlign;
        TIntPoint first, second;
    } cases[] = {
        {0, {10, 20, 210, 120}, 0, 0, {10, 20}, {10, 64}},
        {0, {10, 20, 210, 120}, 1, 1, {86, 26}, {60, 70}},
        {0, {10, 20, 210, 120}, 2, 2, {162, 32}, {110, 76}},
        {0, {10, 20, 211, 121}, 1, 1, {86, 26}, {60, 70}}, // halves go to even
        {0, {10, 20, 210, 120}, 7, -1, {10, 20}, {10, 64}}, // unknown alignments count as 0
        {1, {10, 20, 210, 120}, 0, 0, {10, 120}, {54, 120}},
        {1, {10, 20, 210, 120}, 1, 1, {66, 94}, {110, 120}},
        {1, {10, 20, 210, 120}, 2, 2, {122, 68}, {166, 120}},
        {2, {10, 20, 210, 120}, 0, 0, {210, 120}, {210, 76}},
        {2, {10, 20, 210, 120}, 1, 1, {134, 114}, {160, 70}},
        {2, {10, 20, 210, 120}, 2, 2, {58, 108}, {110, 64}},
        {2, {10, 20, 211, 121}, 1, 1, {134, 115}, {160, 71}}, // Round(211 - 76.5) = 134, 121 - Round(6.5)
        {3, {10, 20, 210, 120}, 0, 0, {210, 20}, {166, 20}},
        {3, {10, 20, 210, 120}, 1, 1, {154, 46}, {110, 20}},
        {3, {10, 20, 210, 120}, 2, 2, {98, 72}, {54, 20}},
    };
    for (const auto &c : cases) {
        const QList<TIntPoint> o = TextLineOrigins(c.dir, lines, c.box, c.vAlign, c.hAlign, Arial(40, 4));
        ASSERT_EQ(o.size(), 2);
        EXPECT_EQ(o[0], c.first) << "direction " << c.dir << " align " << c.hAlign << "/" << c.vAlign;
        EXPECT_EQ(o[1], c.second) << "direction " << c.dir << " align " << c.hAlign << "/" << c.vAlign;
    }
}

TEST(TextEngine, FootAlignmentLeavesOneSpacingFree)
{
    // Two lines 20 high, 4 apart, in a box 100 high, at the foot: they start
    // 52 and 76 dots down, and the second ends 4 above the bottom.
    const QList<TIntPoint> o = TextLineOrigins(0, {"A", "B"}, {0, 0, 200, 100}, 2, 0, Arial(20, 4));
    EXPECT_EQ(o[0].Y, 52);
    EXPECT_EQ(o[1].Y, 76);

    // Over a dark area each line shows a white band exactly over its cells.
    QImage img = Blank(200, 100, Qt::black);
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        ShowTextDraw(&p, {"A", "B"}, {0, 0, 200, 100}, 2, 0, Arial(20, 4), 0);
    }
    auto rowHasWhite = [&](int y) {
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 200)
                return true;
        return false;
    };
    for (int y = 0; y < 100; ++y) {
        const bool inCell = (y >= 52 && y < 72) || (y >= 76 && y < 96);
        EXPECT_EQ(rowHasWhite(y), inCell) << "row " << y;
    }
}

TEST(TextEngine, TextLiesInsideItsBoxInEveryDirection)
{
    const QStringList lines{"AgBj", "Wy"};
    const TIntRect rect{60, 60, 340, 340};
    for (int dir = 0; dir < 4; ++dir) {
        for (int align = 0; align < 3; ++align) {
            const TShowTextMeasure m = Measure(lines, rect, Arial(40, 6), dir, true, true, false);
            QImage img = Blank(400, 400);
            {
                QPainter p(&img);
                p.setPen(Qt::black);
                ShowTextDraw(&p, m.Lines, m.Box, align, align, Arial(40, 6), dir);
            }
            const TIntRect ink = InkBox(img);
            EXPECT_TRUE(Inside(ink, m.Box)) << "direction " << dir;
            // and the text fills its box: no more than a few dots of side bearing
            // and of unused cell room along the reading direction and across
            const bool upright = dir == 0 || dir == 2;
            const int64_t along = upright ? ink.Width() : ink.Height();
            const int64_t across = upright ? ink.Height() : ink.Width();
            const int64_t boxAlong = upright ? m.Box.Width() : m.Box.Height();
            const int64_t boxAcross = upright ? m.Box.Height() : m.Box.Width();
            EXPECT_GE(along, boxAlong - 6) << "direction " << dir;
            EXPECT_GE(across, boxAcross - 16) << "direction " << dir;
        }
    }
}

TEST(TextEngine, ReadingDirectionOfTheFirstLine)
{
    // The first line is the long one: it lies where reading starts, on the
    // side of the box the lines advance from.
    const QStringList lines{"WWWW", "i"};
    const TIntRect rect{60, 60, 340, 340};
    for (int dir = 0; dir < 4; ++dir) {
        const TShowTextMeasure m = Measure(lines, rect, Arial(40), dir, true, true, false);
        QImage img = Blank(400, 400);
        {
            QPainter p(&img);
            p.setPen(Qt::black);
            ShowTextDraw(&p, m.Lines, m.Box, 0, 0, Arial(40), dir);
        }
        // the half of the box holding the first line holds most of the ink
        TIntRect head = m.Box;
        switch (dir) {
        case 0: head.Bottom = head.Top + head.Height() / 2; break;
        case 1: head.Right = head.Left + head.Width() / 2; break;
        case 2: head.Top = head.Bottom - head.Height() / 2; break;
        case 3: head.Left = head.Right - head.Width() / 2; break;
        }
        int inHead = 0, total = 0;
        for (int64_t y = m.Box.Top; y < m.Box.Bottom; ++y)
            for (int64_t x = m.Box.Left; x < m.Box.Right; ++x)
                if (qGray(img.pixel(int(x), int(y))) < 128) {
                    ++total;
                    inHead += x >= head.Left && x < head.Right && y >= head.Top && y < head.Bottom;
                }
        ASSERT_GT(total, 0);
        EXPECT_GT(inHead * 10, total * 9) << "direction " << dir;
    }
}

TEST(TextEngine, ItalicTailsOnlyPastTheEndSide)
{
    // Italic text may paint up to half the font height past the side where
    // its lines end, and nowhere else outside the box.
    for (int dir = 0; dir < 4; ++dir) {
        TShowTextFont f = Arial(40);
        f.Italic = true;
        // a box shorter than the text so that the tails reach past its end
        const TShowTextMeasure m = Measure({"WWWWWWW"}, {100, 100, 300, 300}, f, dir, false, true, false);
        QImage img = Blank(400, 400);
        {
            QPainter p(&img);
            p.setPen(Qt::black);
            ShowTextDraw(&p, m.Lines, {m.Box}, 0, 0, f, dir);
        }
        TIntRect allowed = m.Box;
        switch (dir) {
        case 0: allowed.Right += 20; break;
        case 1: allowed.Top -= 20; break;
        case 2: allowed.Left -= 20; break;
        case 3: allowed.Bottom += 20; break;
        }
        const TIntRect ink = InkBox(img);
        EXPECT_TRUE(Inside(ink, allowed)) << "direction " << dir;
        EXPECT_FALSE(Inside(ink, m.Box)) << "the tails reach past the box, direction " << dir;
    }
}

TEST(TextEngine, BadDirectionDoesNothing)
{
    TShowTextMeasure m;
    m.Box = {1, 2, 3, 4};
    ShowTextMeasure({"A"}, {0, 0, 100, 100}, Arial(40), 4, true, true, false, m);
    EXPECT_EQ(m.Box, (TIntRect{1, 2, 3, 4}));
    EXPECT_TRUE(m.Lines.isEmpty());
    QImage img = Blank(100, 100);
    {
        QPainter p(&img);
        ShowTextDraw(&p, {"A"}, {0, 0, 100, 100}, 0, 0, Arial(40), -1);
    }
    EXPECT_EQ(InkBox(img).Width(), -100); // no ink at all
}

TEST(TextEngine, DrawingRestoresThePainter)
{
    QImage img = Blank(100, 100);
    QPainter p(&img);
    p.setBrush(Qt::red);
    p.setFont(QFont("DejaVu Sans", 7));
    const QTransform t = QTransform::fromTranslate(3, 4);
    p.setWorldTransform(t);
    ShowTextDraw(&p, {"AB"}, {0, 0, 90, 50}, 0, 0, Arial(20), 1);
    EXPECT_EQ(p.brush().color(), QColor(Qt::red));
    EXPECT_EQ(p.font().family(), "DejaVu Sans");
    EXPECT_EQ(p.worldTransform(), t);
    EXPECT_FALSE(p.hasClipping());
}

// Underlined text keeps its line on every surface: a row of ink below the
// letters nearly as long as the text, on a picture, in the PDF of a queue's
// job (outlines) and on a PDF of Qt's own text.
TEST(TextEngine, UnderlinedTextKeepsItsLine)
{
    TShowTextFont font = Arial(40, 0, 6);
    font.UnderLine = true;
    const QStringList lines{QStringLiteral("HHHH")};
    const TIntRect box{10, 10, 290, 60};
    for (const int surface : {0, 1, 2}) {
        SCOPED_TRACE(surface);
        QImage img = Blank(300, 70);
        if (surface == 0) {
            QPainter p(&img);
            ShowTextDraw(&p, lines, box, 0, 0, font, 0);
        } else {
            QByteArray file;
            QBuffer buffer(&file);
            buffer.open(QIODevice::WriteOnly);
            {
                QPdfWriter writer(&buffer);
                writer.setResolution(300);
                writer.setPageSize(QPageSize(QSizeF(300 * 25.4 / 300, 70 * 25.4 / 300), QPageSize::Millimeter));
                writer.setPageMargins(QMarginsF(0, 0, 0, 0));
                writer.setProperty(kOutlineTextProperty, surface == 1);
                QPainter p(&writer);
                ShowTextDraw(&p, lines, box, 0, 0, font, 0);
            }
            buffer.close();
            QBuffer in(&file);
            in.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&in);
            ASSERT_EQ(pdf.pageCount(), 1);
            img = pdf.render(0, QSize(300, 70)).convertToFormat(QImage::Format_RGB32);
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            p.fillRect(img.rect(), Qt::white);
        }
        const TIntRect ink = InkBox(img);
        ASSERT_GT(ink.Width(), 100);
        int longest = 0;
        for (int y = int(ink.Top + ink.Height() * 3 / 4); y < ink.Bottom; ++y) {
            int run = 0;
            for (int x = 0; x < img.width(); ++x) {
                run = qGray(img.pixel(x, y)) < 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        EXPECT_GT(longest, ink.Width() * 9 / 10);
    }
}

// In the PDF of a queue's job texts are outlines, laid out as drawn text:
// the same ink in the same place in every direction, and no font in the file.
TEST(TextEngine, OutlinedTextLandsWhereDrawnTextDoes)
{
    const QStringList lines{QStringLiteral("Part 4000 SN 00000001"), QStringLiteral("Lot ÄÖ 中文 x")};
    TShowTextFont font = Arial(40, 4, 3);
    font.Italic = true;
    const TIntRect box{40, 40, 1140, 1140};
    for (const int direction : {0, 1, 2, 3}) {
        SCOPED_TRACE(direction);
        QImage pages[2];
        QByteArray files[2];
        for (const bool outlined : {false, true}) {
            QBuffer buffer(&files[outlined]);
            buffer.open(QIODevice::WriteOnly);
            {
                QPdfWriter writer(&buffer);
                writer.setResolution(300);
                writer.setPageSize(QPageSize(QSizeF(100, 100), QPageSize::Millimeter));
                writer.setPageMargins(QMarginsF(0, 0, 0, 0));
                if (outlined)
                    writer.setProperty(kOutlineTextProperty, true);
                QPainter p(&writer);
                ShowTextDraw(&p, lines, box, 1, 1, font, direction);
            }
            buffer.close();
            QBuffer in(&files[outlined]);
            in.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&in);
            ASSERT_EQ(pdf.pageCount(), 1);
            pages[outlined] = pdf.render(0, QSize(1181, 1181)).convertToFormat(QImage::Format_Grayscale8);
        }
        EXPECT_TRUE(files[0].contains("/FontFile"));
        EXPECT_FALSE(files[1].contains("/FontFile"));
        auto ink = [](const QImage &img) {
            QRect r;
            qint64 n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y).alpha() > 0 && qGray(img.pixel(x, y)) < 128) {
                        r |= QRect(x, y, 1, 1);
                        ++n;
                    }
            return std::pair{r, n};
        };
        const auto [drawn, drawnCount] = ink(pages[0]);
        const auto [outline, outlineCount] = ink(pages[1]);
        ASSERT_GT(drawnCount, 1000);
        EXPECT_LE(std::abs(drawn.left() - outline.left()), 1);
        EXPECT_LE(std::abs(drawn.top() - outline.top()), 1);
        EXPECT_LE(std::abs(drawn.right() - outline.right()), 1);
        EXPECT_LE(std::abs(drawn.bottom() - outline.bottom()), 1);
        EXPECT_LE(std::abs(drawnCount - outlineCount), drawnCount / 50);
    }
}
