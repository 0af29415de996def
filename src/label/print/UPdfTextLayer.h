#pragma once
// The searchable text of a PDF file whose texts are inked as glyph outlines.
// Qt's PDF writer maps each glyph of an embedded font back to a code point
// through the font's own tables, and gets it wrong where a font maps several
// code points to one glyph (CJK ideographs come out as the radicals that
// share their glyphs, a space as a tab) or reaches a glyph by shaping (the
// digits of the CJK fonts come out as nothing). The file writer inks the
// texts as outlines instead and notes every character it draws, where it
// draws it; when the file is complete the characters are added to its pages
// as invisible text (render mode 3) in fonts of our own whose codes map to
// exactly those characters.
//
// The outlines are not written out glyph by glyph: each distinct glyph is
// drawn as a stand-in picture of two dots (the glyph's number and a mark of
// its own), which Qt writes once and places wherever the glyph goes; the
// completed file replaces each stand-in by a form that fills the glyph's
// outline in the colour it was drawn in. A page so holds a short reference
// per glyph instead of the glyph's curves. A word drawn often gets a stand-in
// of its own, whose form places the forms of its glyphs.

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

// One character of a line: its left edge along the baseline and the room it
// takes up to the next character (letter spacing included), in the line's
// own units.
struct TPdfTextChar {
    double X = 0;
    double Advance = 0;
    char32_t Code = 0;
};

// One line of text: its characters, the baseline and the font's height (the
// height of a character's box) in the line's units, and how the line's units
// map to the page's dots.
struct TPdfTextLine {
    int Page = 0;
    QTransform ToDevice;
    double Baseline = 0;
    double Height = 0;
    std::vector<TPdfTextChar> Chars;
};

// What the stand-in of one index becomes: the form of a glyph's outline, in
// the glyph's own units (its origin on the baseline, y downwards), or, with
// parts, the form of a word: the forms of the glyphs' stand-ins placed at
// their offsets from the word's origin, in the same units.
struct TPdfGlyphForm {
    struct TPart {
        int Form = 0;
        QPointF At;
    };
    QPainterPath Outline;
    std::vector<TPart> Parts;
};

// Completes a PDF file written by Qt at `dpi` dots per inch (margins 0), by
// an incremental update appended to it: the lines go onto their pages as
// invisible text, and every page gets a height of whole dots (its foot moved
// down by less than a dot), so that a rasteriser that lays out its dots from
// the page's foot (Ghostscript) puts them where one that lays them out from
// its head (poppler) does: on the dots the label was drawn on. The file is
// left as it was, and false returned with the reason in *why, when its
// structure is not the one expected or the update cannot be written.
// The stand-in of each index in `glyphs` becomes the form given there.
bool CompletePdfFile(const QString &file, const std::vector<TPdfTextLine> &lines, int dpi, QString *why,
                     const std::vector<TPdfGlyphForm> &glyphs = {});

// The same completion in steps of some pages, so that the end of a long job
// need not hold the program for the time of all its pages: Step until it
// returns false, then Failed() and Why() tell how it ended. The file is
// open from the first step to the last.
class TPdfCompletion
{
public:
    TPdfCompletion(const QString &file, std::vector<TPdfTextLine> lines, int dpi,
                   std::vector<TPdfGlyphForm> glyphs = {});
    ~TPdfCompletion();
    TPdfCompletion(const TPdfCompletion &) = delete;
    TPdfCompletion &operator=(const TPdfCompletion &) = delete;
    // Completes up to `pages` more pages, and writes the update after the
    // last; whether more steps are needed.
    bool Step(int pages);
    bool Failed() const { return FFailed; }
    const QString &Why() const { return FWhy; }

private:
    struct TState;
    std::unique_ptr<TState> FState;
    bool FBegun = false, FDone = false, FFailed = false;
    QString FWhy;
};

// The stand-in of glyph `index`, and the index a stand-in tells (-1 for any
// other picture: its pixels as read from the file, two RGB triples).
QImage GlyphStandIn(int index);
int GlyphOfStandIn(const QByteArray &rgb);
// How many glyphs stand-ins can tell apart.
inline constexpr int kMaxGlyphStandIns = 1 << 24;

// The "PDF" printer's writer: a QPdfWriter that keeps the lines of text drawn
// on it, page by page, and the glyphs drawn on it through stand-ins.
class TPdfTextWriter : public QPdfWriter
{
public:
    explicit TPdfTextWriter(const QString &fileName) : QPdfWriter(fileName) {}
    bool newPage() override;
    void AddLine(TPdfTextLine line);
    int PageIndex() const { return FPage; }
    std::vector<TPdfTextLine> TakeLines() { return std::move(FLines); }

    // The stand-in of a glyph of a font, made (with the glyph's outline and
    // its ink box) the first time the glyph is asked for; a null picture once
    // stand-ins run out. inkBox receives the glyph's ink in its own units.
    QImage GlyphImage(const QRawFont &font, quint32 glyph, QRectF *inkBox);
    // The stand-in of a word: glyphs of a font at positions (the first one's
    // its origin), as one shape, once the word has come again on one page
    // often enough that its glyphs drawn one by one there reach kWordWorth;
    // a null picture until then (the caller draws the glyphs one by one) and
    // once stand-ins run out.
    QImage WordImage(const QRawFont &font, const QList<quint32> &glyphs, const QList<QPointF> &positions,
                     QRectF *inkBox);
    std::vector<TPdfGlyphForm> TakeGlyphs() { return std::move(FGlyphs); }

    // A word's stand-in costs the file a picture of Qt's and a form once,
    // and each page it is on a name among the page's pictures; placed one
    // by one, its glyphs cost a page a few bytes each (runs of placements
    // of a few forms compress well), and the job the time of a picture
    // drawn each. So a word that comes once a page stays glyphs, and one
    // drawn again and again on a page gets its stand-in once this many of
    // its glyphs have gone on that page one by one.
    static constexpr int kWordWorth = 32;

private:
    struct TGlyph {
        QImage StandIn;
        QRectF Ink;
        int Index = 0;
    };
    struct TWord {
        QImage StandIn;
        QRectF Ink;
        int Page = 0;
        int Placed = 0; // glyphs placed one by one on that page
    };
    int FPage = 0;
    std::vector<TPdfTextLine> FLines;
    QHash<QRawFont, QHash<quint32, TGlyph>> FGlyphOf;
    // words by their glyphs and places; a null stand-in for a word that has
    // not yet earned one
    QHash<QRawFont, QHash<QByteArray, TWord>> FWordOf;
    qsizetype FWordsPending = 0;
    std::vector<TPdfGlyphForm> FGlyphs;
};
