#include "label/items/UShowText_app.h"

#include "label/print/UPdfTextLayer.h"
#include "platform/PlatformFonts.h"
#include "platform/PlatformPainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <limits>

namespace {

// Whether texts on this surface are drawn as their outlines. Embedding a font
// costs a PDF more than all the drawing of a label (Qt maps every code point
// of the font back to its glyph, for each font in each job), and the PDF of a
// queue's job goes straight to the printer's driver.
bool OutlineText(QPainter *Canvas)
{
    const auto *writer = dynamic_cast<const QPdfWriter *>(Canvas->device());
    return writer && writer->property(kOutlineTextProperty).toBool();
}

// The advance and ink of single characters in one font, for the text layer
// of the "PDF" printer: kept for the font of the last line drawn, as labels
// of one job draw the same texts again and again.
struct TCharMetric {
    double Advance = 0;
    QRectF Ink; // from the character's origin
};
struct TCharMetrics {
    QFont Font;
    QHash<char32_t, TCharMetric> Of;
};
constexpr qsizetype kMaxCharMetrics = 4096;

TCharMetrics &CharMetricsOf(const QFont &font)
{
    thread_local TCharMetrics known;
    if (!(known.Font == font) || known.Font.letterSpacing() != font.letterSpacing()) {
        known.Font = font;
        known.Of.clear();
    }
    return known;
}

// How a line goes onto its surface.
enum class TInk {
    Glyphs,   // the font's glyphs, as the surface draws text
    Outlines, // the glyphs' outlines, filled as one path
    StandIns, // each glyph through its stand-in on the "PDF" printer's file
};

// The glyphs of a run through their stand-ins on the "PDF" printer's file,
// those whose ink meets the clip. A word (glyphs between blank ones) drawn
// before in the job goes in through a stand-in of its own: one placement
// in place of one a glyph. False, with nothing drawn, once stand-ins run out.
bool DrawStandIns(QPainter *Canvas, TPdfTextWriter &layer, const QRawFont &raw, const QList<quint32> &glyphs,
                  const QList<QPointF> &positions, QPointF shift, const std::function<bool(const QRectF &)> &meetsClip)
{
    const qsizetype n = std::min(glyphs.size(), positions.size());
    std::vector<QImage> images(static_cast<size_t>(n));
    std::vector<QRectF> boxes(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        images[size_t(i)] = layer.GlyphImage(raw, glyphs[i], &boxes[size_t(i)]);
        if (images[size_t(i)].isNull())
            return false;
    }
    for (qsizetype i = 0; i < n;) {
        if (boxes[size_t(i)].isEmpty()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !boxes[size_t(end)].isEmpty())
            ++end;
        QRectF wordBox;
        const QImage word =
            end - i > 1 ? layer.WordImage(raw, glyphs.mid(i, end - i), positions.mid(i, end - i), &wordBox) : QImage();
        if (!word.isNull()) {
            if (meetsClip(wordBox.translated(positions[i] + shift)))
                Canvas->drawImage(QRectF(positions[i] + shift, QSizeF(1, 1)), word);
        } else {
            for (qsizetype k = i; k < end; ++k) {
                const QPointF at = positions[k] + shift;
                if (meetsClip(boxes[size_t(k)].translated(at)))
                    Canvas->drawImage(QRectF(at, QSizeF(1, 1)), images[size_t(k)]);
            }
        }
        i = end;
    }
    return true;
}

// One line drawn with its baseline at `baseline`, laid out as the engine
// measures it: with no surface, in the font's own pixels. (Laid out for a
// surface of another resolution, Qt scales the letter spacing and the tab
// stops by that resolution over the screen's, lengths that are dots
// already: a printed text came out wider than designed, more so the finer
// the printer.) Glyphs are drawn only as far as they can show (on a PDF,
// those whose ink meets the clip); with `layer` the characters drawn are
// noted for the file's text layer, those whose ink meets the clip.
void DrawLine(QPainter *Canvas, const QString &line, const QFont &font, double baseline, TInk how,
              TPdfTextWriter *layer)
{
    // shaped in place of characters no font can shape; noted as they are
    const QString shaped = plat::ShapeableText(line);
    QTextLayout layout(shaped, font);
    layout.beginLayout();
    const QTextLine tl = layout.createLine();
    layout.endLayout();
    if (!tl.isValid())
        return;
    // Only the characters within reach of the clip are laid out as glyphs:
    // the others would not show, and the glyphs of a whole long line clipped
    // to a small box cost more than all the rest of the label.
    const double top = baseline - tl.ascent(), bottom = baseline + tl.descent();
    int from = 0, to = int(line.size());
    QRectF clip(-1e12, -1e12, 2e12, 2e12);
    if (Canvas->hasClipping()) {
        clip = Canvas->clipBoundingRect();
        if (bottom <= clip.top() || top >= clip.bottom() || clip.isEmpty())
            return;
        if (!line.isRightToLeft()) { // (a right-to-left line keeps all its characters)
            const double reach = 2 * (tl.ascent() + tl.descent());
            from = std::max(0, tl.xToCursor(clip.left() - reach) - 1);
            to = std::min(int(line.size()), tl.xToCursor(clip.right() + reach) + 1);
            if (from > 0 && line.at(from).isLowSurrogate())
                --from;
            if (to < line.size() && to > 0 && line.at(to - 1).isHighSurrogate())
                ++to;
        }
    }
    if (from >= to)
        return;
    const QPointF shift(0, top);
    const QList<QGlyphRun> runs = tl.glyphRuns(from, to - from);
    if (how == TInk::Glyphs) {
        for (const QGlyphRun &run : runs)
            Canvas->drawGlyphRun(shift, run);
        return;
    }
    const QColor ink = Canvas->pen().color();
    const auto meetsClip = [&](const QRectF &r) {
        return r.right() > clip.left() && r.left() < clip.right() && r.bottom() > clip.top() &&
               r.top() < clip.bottom();
    };
    // the stand-ins take the colour of the brush, and go in as they are
    const QBrush brush = Canvas->brush();
    const bool lossless = Canvas->testRenderHint(QPainter::LosslessImageRendering);
    if (how == TInk::StandIns && layer) {
        Canvas->setBrush(ink);
        Canvas->setRenderHint(QPainter::LosslessImageRendering);
    }
    QPainterPath path;
    for (const QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const qsizetype n = std::min(glyphs.size(), positions.size());
        if (how == TInk::StandIns && layer && DrawStandIns(Canvas, *layer, raw, glyphs, positions, shift, meetsClip))
            continue;
        QHash<quint32, QPainterPath> outlines; // each glyph of the run outlined once
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF at = positions[i] + shift;
            auto known = outlines.constFind(glyphs[i]);
            if (known == outlines.constEnd())
                known = outlines.insert(glyphs[i], raw.pathForGlyph(glyphs[i]));
            if (meetsClip(known->boundingRect().translated(at)))
                path.addPath(known->translated(at));
        }
    }
    Canvas->setBrush(brush);
    Canvas->setRenderHint(QPainter::LosslessImageRendering, lossless);
    if (!path.isEmpty()) {
        path.setFillRule(Qt::WindingFill);
        Canvas->fillPath(path, ink);
    }
    // the decorations where drawText puts them: lines of the font's
    // thickness centred under the baseline and a third of the ascent above it
    const QFontMetricsF fm(font);
    const double width = tl.naturalTextWidth(), thick = std::max(1.0, fm.lineWidth());
    if (font.underline())
        Canvas->fillRect(QRectF(0, baseline + fm.underlinePos() - thick / 2, width, thick), ink);
    if (font.strikeOut())
        Canvas->fillRect(QRectF(0, baseline - fm.ascent() / 3 - thick / 2, width, thick), ink);
    if (!layer)
        return;
    TPdfTextLine noted;
    noted.ToDevice = Canvas->deviceTransform();
    noted.Baseline = baseline;
    noted.Height = fm.ascent() + fm.descent();
    // Each character takes its own advance (letter spacing included), the
    // advances scaled to the laid-out stretch between the layout's positions
    // of the ends of its run (a position costs a walk along the line: one for
    // each character made a long line quadratic). A tab, whose advance
    // depends on where it stands, is a run of its own.
    TCharMetrics &metrics = CharMetricsOf(font);
    std::vector<TPdfTextChar> placed;
    std::vector<QRectF> placedInk;
    placed.reserve(size_t(to - from));
    int runStart = from;
    size_t runFirst = 0;
    double x = 0;
    const auto endRun = [&](int at) {
        const double left = tl.cursorToX(runStart), right = tl.cursorToX(at);
        const double scale = x > 0 ? (right - left) / x : 1.0;
        for (size_t k = runFirst; k < placed.size(); ++k) {
            placed[k].X = left + placed[k].X * scale;
            placed[k].Advance *= scale;
        }
        runStart = at;
        runFirst = placed.size();
        x = 0;
    };
    for (int i = from; i < to;) {
        const bool pair = line.at(i).isHighSurrogate() && i + 1 < to && line.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(line.at(i), line.at(i + 1)) : char32_t(line.at(i).unicode());
        const bool tab = code == U'\t';
        if (tab && i > runStart)
            endRun(i);
        const QString one = shaped.mid(i, pair ? 2 : 1);
        const char32_t drawn = pair ? QChar::surrogateToUcs4(one.at(0), one.at(1)) : char32_t(one.at(0).unicode());
        auto known = metrics.Of.constFind(drawn);
        if (known == metrics.Of.constEnd()) {
            if (metrics.Of.size() >= kMaxCharMetrics)
                metrics.Of.clear();
            known = metrics.Of.insert(drawn, {std::max(0.0, fm.horizontalAdvance(one)), fm.boundingRect(one)});
        }
        placed.push_back({x, tab ? 1.0 : known->Advance, code});
        placedInk.push_back(known->Ink);
        x += placed.back().Advance;
        i += pair ? 2 : 1;
        if (tab)
            endRun(i);
    }
    if (runStart < to)
        endRun(to);
    // A character is drawn when its ink meets the clip, as its glyph is; one
    // without ink (a space) when its cell does, its advance without the
    // letter spacing after it. The layer holds those only, a tab as a space
    // across the tab's room (readers take no tab for a blank between
    // words, and joined the words where its room was narrow).
    const double spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    noted.Chars.reserve(placed.size());
    for (size_t k = 0; k < placed.size(); ++k) {
        const TPdfTextChar &c = placed[k];
        const QRectF &ink = placedInk[k];
        const double start = ink.isEmpty() ? c.X : c.X + ink.left();
        const double end = ink.isEmpty() ? c.X + std::max(0.0, c.Advance - spacing) : c.X + ink.right();
        if (!line.isRightToLeft() && !(end > clip.left() && start < clip.right()))
            continue;
        if (c.Code == U'\t')
            noted.Chars.push_back({c.X, c.Advance, U' '});
        else if (c.Code >= 0x20 && !(c.Code >= 0x7F && c.Code < 0xA0))
            noted.Chars.push_back(c);
    }
    layer->AddLine(std::move(noted));
}

enum TEdge { eLeft, eTop, eRight, eBottom };

// How each direction lays its lines out on the surface. A line is placed
// along its reading direction from alongEdge (moving by alongSign), the block
// of lines across from acrossEdge (moving by acrossSign). The measured box is
// anchored at the corner where reading of the first line starts.
struct TDirLayout {
    bool alongVertical; // the reading direction runs up or down the surface
    TEdge alongEdge;
    int alongSign;
    TEdge acrossEdge;
    int acrossSign;
    TEdge italicEdge; // the side where lines end, widened for italic tails
    bool anchorRight;
    bool anchorBottom;
};

const TDirLayout kLayouts[4] = {
    {false, eLeft, +1, eTop, +1, eRight, false, false},    // 0 upright, lines advance downwards
    {true, eBottom, -1, eLeft, +1, eTop, false, true},     // 1 reading upwards, lines advance to the right
    {false, eRight, -1, eBottom, -1, eLeft, true, true},   // 2 upside down, lines advance upwards
    {true, eTop, +1, eRight, -1, eBottom, true, false},    // 3 reading downwards, lines advance to the left
};

bool ValidDirection(int direction) { return direction >= 0 && direction <= 3; }

int64_t EdgeOf(const TIntRect &r, TEdge e)
{
    switch (e) {
    case eLeft: return r.Left;
    case eTop: return r.Top;
    case eRight: return r.Right;
    case eBottom: return r.Bottom;
    }
    return 0;
}

int64_t &EdgeRef(TIntRect &r, TEdge e)
{
    switch (e) {
    case eLeft: return r.Left;
    case eTop: return r.Top;
    case eRight: return r.Right;
    default: return r.Bottom;
    }
}


// The painter rectangle of a rectangle of dots (whole dots, no overflow).
QRectF RectF(const TIntRect &r)
{
    return QRectF(double(r.Left), double(r.Top), double(r.Width()), double(r.Height()));
}

// A size in dots as an int; sizes past its range saturate.
int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// n lines of height h with gap s between them; no lines take no room.
int StackExtent(qsizetype n, int h, int s)
{
    return n <= 0 ? 0 : ClampInt(int64_t(n) * (int64_t(h) + s) - s);
}

} // namespace

QStringList SplitTextLines(const QString &content)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = content.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << content.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && content.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << content.mid(start);
    return lines;
}

TLogFont ShowTextLogFont(const TShowTextFont &font, int direction)
{
    TLogFont lf;
    MakeRotatedLogFont(lf, font.FaceName, font.Width, font.Height, font.Weight, direction, font.Italic,
                       font.UnderLine, font.StrikeOut);
    return lf;
}

QFont ShowTextQFont(const TShowTextFont &font, int direction, bool withCharExtra)
{
    return plat::LogFontToQFont(ShowTextLogFont(font, direction), withCharExtra ? font.CharSpace : 0);
}

TTextExtent TextExtent(const QFont &font, const QString &line)
{
    AddTextWork(line.size());
    // A line is measured several times over while it is laid out and drawn:
    // the last few measures are kept (lines of a sane length only).
    struct TKnown {
        QFont Font;
        QString Line;
        TTextExtent Extent;
    };
    constexpr qsizetype kKeptLength = 1024;
    thread_local std::array<TKnown, 8> known;
    thread_local size_t next = 0;
    if (line.size() <= kKeptLength)
        for (const TKnown &k : known)
            if (k.Line.size() == line.size() && k.Line == line && k.Font == font &&
                k.Font.letterSpacing() == font.letterSpacing() && !k.Line.isNull())
                return k.Extent;
    const QFontMetricsF fm(font);
    const TTextExtent e{RoundHalfEvenInt(fm.horizontalAdvance(plat::ShapeableText(line))),
                        RoundHalfEvenInt(fm.ascent() + fm.descent())};
    if (line.size() <= kKeptLength) {
        known[next] = {font, line.isNull() ? QStringLiteral("") : line, e};
        next = (next + 1) % known.size();
    }
    return e;
}

namespace {

constexpr qsizetype kFirstPrefix = 256;

// The line as far as it can be seen `along` dots from its start: cut after
// the first of its prefixes of 256, 512, ... characters that reaches past
// them. However the characters are spaced, no more than 8 a dot (and 256)
// are kept.
QString ShownPrefix(const QFont &spaced, const QString &line, int64_t along)
{
    const int64_t most = 8 * std::max<int64_t>(0, along) + kFirstPrefix;
    for (qsizetype n = kFirstPrefix; n < line.size(); n *= 2) {
        if (n >= most || TextExtent(spaced, line.left(n)).cx > along)
            return line.left(n);
    }
    return line;
}

// The lines of a block that can be seen across `across` dots, lines of
// `step` dots apart, and one more; with a step below a dot, 8 a dot.
qsizetype ShownLineCount(int64_t across, int64_t step)
{
    across = std::max<int64_t>(0, across);
    const int64_t n = step >= 1 ? across / step + 2 : 8 * across + kFirstPrefix;
    return qsizetype(std::min<int64_t>(n, std::numeric_limits<qsizetype>::max() / 2));
}

} // namespace

TMeasureLinesResult MeasureTextLines(int direction, const QStringList &lines, int width, int height,
                                     const TShowTextFont &font, bool AutoWidth, bool AutoHeight, bool WordWrap,
                                     QStringList &resultLines, int64_t reach)
{
    TMeasureLinesResult r;
    if (!ValidDirection(direction))
        return r;
    const TDirLayout &d = kLayouts[direction];
    const QFont spaced = ShowTextQFont(font, direction, true);

    const int wrapLength = d.alongVertical ? height : width;
    const int acrossAvailable = d.alongVertical ? width : height;
    const qsizetype first = resultLines.size();
    int sizeAlong = wrapLength;
    // what can be seen: the box, or `reach` where the box follows the text
    const int lineHeight = TextExtent(spaced, QStringLiteral("A")).cy;
    const int64_t alongShown = AutoWidth ? reach : wrapLength;
    const qsizetype shownLines = ShownLineCount(AutoHeight ? reach : acrossAvailable,
                                                int64_t(lineHeight) + font.LineSpace);
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < shownLines; ++i)
        shown << lines.at(i);
    // WordWrap has no effect while the box follows the longest line. The wrap
    // measures the bare font and adds the character extra itself; a line is
    // wrapped as far as the lines it makes can be seen.
    if (!AutoWidth && WordWrap) {
        const QFont bare = ShowTextQFont(font, direction, false);
        for (const QString &line : shown) {
            const qsizetype left = shownLines - (resultLines.size() - first);
            if (left <= 0)
                break;
            // a prefix long enough for the pieces that can be seen (longer
            // while its pieces are fewer, up to 8 characters a dot of them)
            QStringList pieces;
            const int64_t reachOfPieces = int64_t(std::max(1, wrapLength)) * (int64_t(left) + 1);
            for (int64_t reach = reachOfPieces;; reach *= 2) {
                const QString prefix = ShownPrefix(spaced, line, reach);
                pieces.clear();
                WrapLineToWidth(prefix, wrapLength, bare, font.CharSpace, pieces);
                if (prefix.size() == line.size() || pieces.size() > left ||
                    prefix.size() > 8 * reachOfPieces + kFirstPrefix)
                    break;
            }
            resultLines << pieces.mid(0, left);
        }
    } else {
        for (const QString &line : shown)
            resultLines << ShownPrefix(spaced, line, alongShown);
    }

    int longest = 0;
    for (qsizetype i = first; i < resultLines.size(); ++i)
        longest = std::max(longest, TextExtent(spaced, resultLines.at(i)).cx);
    if (AutoWidth)
        sizeAlong = longest;
    const int stack = StackExtent(resultLines.size() - first, lineHeight, font.LineSpace);
    const int sizeAcross = AutoHeight ? stack : acrossAvailable;

    if (d.alongVertical) {
        r.VertExtent = longest;
        r.HorzExtent = stack;
        r.BoxHeight = sizeAlong;
        r.BoxWidth = sizeAcross;
    } else {
        r.VertExtent = stack;
        r.HorzExtent = longest;
        r.BoxWidth = sizeAlong;
        r.BoxHeight = sizeAcross;
    }
    return r;
}

void MeasureTextInRect(int direction, const QStringList &lines, const TIntRect &rect, const TShowTextFont &font,
                       bool AutoWidth, bool AutoHeight, bool WordWrap, TShowTextMeasure &result, int64_t reach)
{
    if (!ValidDirection(direction))
        return;
    const TDirLayout &d = kLayouts[direction];
    const TMeasureLinesResult m = MeasureTextLines(direction, lines, ClampInt(rect.Width()), ClampInt(rect.Height()),
                                                   font, AutoWidth, AutoHeight, WordWrap, result.Lines, reach);
    TIntRect box;
    box.Left = d.anchorRight ? rect.Right - m.BoxWidth : rect.Left;
    box.Right = box.Left + m.BoxWidth;
    box.Top = d.anchorBottom ? rect.Bottom - m.BoxHeight : rect.Top;
    box.Bottom = box.Top + m.BoxHeight;
    result.Box = box;
    result.VertExtent = m.VertExtent;
    result.HorzExtent = m.HorzExtent;
}

namespace {
// The line origins with the call's font already built (character extra included).
QList<TIntPoint> LineOrigins(int direction, const QStringList &lines, const TIntRect &box, int VAlign, int HAlign,
                             const TShowTextFont &font, const QFont &spaced)
{
    QList<TIntPoint> origins;
    const TDirLayout &d = kLayouts[direction];
    const int alongLength = ClampInt(d.alongVertical ? box.Height() : box.Width());
    const int acrossLength = ClampInt(d.alongVertical ? box.Width() : box.Height());
    const int64_t alongEdge = EdgeOf(box, d.alongEdge);
    const int64_t acrossEdge = EdgeOf(box, d.acrossEdge);
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        const TTextExtent e = TextExtent(spaced, lines.at(i));
        const double step = double(e.cy) + font.LineSpace;
        double a = 0;
        if (HAlign == 1)
            a = (alongLength - e.cx) / 2.0;
        else if (HAlign == 2)
            a = alongLength - e.cx;
        double c = i * step;
        if (VAlign == 1)
            c = (acrossLength - n * step) / 2.0 + i * step;
        else if (VAlign == 2)
            c = acrossLength - step * (n - i);
        const int64_t along = RoundHalfEven(double(alongEdge) + d.alongSign * a);
        const int64_t across = acrossEdge + d.acrossSign * RoundHalfEven(c);
        origins << (d.alongVertical ? TIntPoint{across, along} : TIntPoint{along, across});
    }
    return origins;
}
} // namespace

QList<TIntPoint> TextLineOrigins(int direction, const QStringList &lines, const TIntRect &box, int VAlign,
                                 int HAlign, const TShowTextFont &font)
{
    if (!ValidDirection(direction))
        return {};
    return LineOrigins(direction, lines, box, VAlign, HAlign, font, ShowTextQFont(font, direction, true));
}

void DrawTextLines(int direction, QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign,
                   int HAlign, const TShowTextFont &font)
{
    if (!ValidDirection(direction) || !Canvas || lines.isEmpty())
        return;
    const TDirLayout &d = kLayouts[direction];
    plat::TPainterState guard(Canvas);

    TIntRect clip = box;
    if (font.Italic) {
        const int64_t tail = std::abs(int64_t(font.Height)) / 2;
        int64_t &edge = EdgeRef(clip, d.italicEdge);
        edge += (d.italicEdge == eLeft || d.italicEdge == eTop) ? -tail : tail;
    }
    Canvas->setClipRect(RectF(clip), Qt::IntersectClip);

    const TLogFont lf = ShowTextLogFont(font, direction);
    const QFont spaced = plat::LogFontToQFont(lf, font.CharSpace);
    Canvas->setFont(spaced);
    const double ascent = QFontMetricsF(spaced).ascent();
    const double rotation = plat::EscapementToRotation(lf.lfEscapement);
    const QTransform base = Canvas->worldTransform();
    const QBrush band = Canvas->brush();
    const QList<TIntPoint> origins = LineOrigins(direction, lines, box, VAlign, HAlign, font, spaced);
    // The "PDF" printer's files get their glyphs through stand-ins and a
    // text layer of their own; a queue's job the outlines alone.
    auto *layer = dynamic_cast<TPdfTextWriter *>(Canvas->device());
    const TInk how = layer ? TInk::StandIns : OutlineText(Canvas) ? TInk::Outlines : TInk::Glyphs;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const TTextExtent e = TextExtent(spaced, line);
        QTransform t;
        t.translate(double(origins.at(i).X), double(origins.at(i).Y));
        t.rotate(rotation);
        Canvas->setWorldTransform(t * base);
        AddTextWork(line.size());
        Canvas->fillRect(QRectF(0, 0, e.cx, e.cy), band);
        DrawLine(Canvas, line, spaced, ascent, how, layer);
    }
}

void DrawTextInRect(int direction, QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign,
                    int HAlign, const TShowTextFont &font)
{
    DrawTextLines(direction, Canvas, lines, box, VAlign, HAlign, font);
}

void ShowTextMeasure(const QStringList &lines, const TIntRect &rect, const TShowTextFont &font, int direction,
                     bool AutoWidth, bool AutoHeight, bool WordWrap, TShowTextMeasure &result, int64_t reach)
{
    if (!ValidDirection(direction))
        return;
    MeasureTextInRect(direction, lines, rect, font, AutoWidth, AutoHeight, WordWrap, result, reach);
}

void ShowTextDraw(QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign, int HAlign,
                  const TShowTextFont &font, int direction)
{
    if (!ValidDirection(direction) || !Canvas)
        return;
    plat::TPainterState guard(Canvas);
    Canvas->setBrush(Qt::white);
    DrawTextInRect(direction, Canvas, lines, box, VAlign, HAlign, font);
}

qsizetype FirstFittingFont(const std::vector<TShowTextFont> &fonts, qsizetype count, const QStringList &lines,
                           const TIntRect &rect, const std::function<TShowTextMeasure(const TShowTextFont &)> &measure,
                           TFitMeasure &measured)
{
    constexpr qsizetype kLinearBudget = qsizetype(1) << 16; // characters measured one font after another
    qsizetype length = 1;
    for (const QString &line : lines)
        length += line.size();
    auto fits = [&](qsizetype i) {
        measured.Measure = measure(fonts[size_t(i)]);
        measured.Index = i;
        return !(rect.Width() < measured.Measure.HorzExtent || rect.Height() < measured.Measure.VertExtent);
    };
    qsizetype spent = 0, lo = 0;
    for (; lo < count && spent <= kLinearBudget - length; ++lo) {
        spent += length;
        if (fits(lo))
            return lo;
    }
    qsizetype hi = count;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool CanInvert(const QPainter *Canvas)
{
    // Only the raster engine carries raster operations out; the PDF engine
    // claims them but ignores them.
    const QPaintEngine *engine = Canvas ? Canvas->paintEngine() : nullptr;
    return engine && engine->type() == QPaintEngine::Raster;
}

void InvertRect(QPainter *Canvas, const TIntRect &rect)
{
    if (!CanInvert(Canvas))
        return;
    plat::TPainterState guard(Canvas);
    Canvas->setCompositionMode(QPainter::RasterOp_NotDestination);
    Canvas->fillRect(RectF(rect), Qt::black);
}
