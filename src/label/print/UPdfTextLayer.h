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

#include <QPdfWriter>
#include <QString>
#include <QTransform>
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

// Completes a PDF file written by Qt at `dpi` dots per inch (margins 0), by
// an incremental update appended to it: the lines go onto their pages as
// invisible text, and every page gets a height of whole dots (its foot moved
// down by less than a dot), so that a rasteriser that lays out its dots from
// the page's foot (Ghostscript) puts them where one that lays them out from
// its head (poppler) does: on the dots the label was drawn on. The file is
// left as it was, and false returned with the reason in *why, when its
// structure is not the one expected or the update cannot be written.
bool CompletePdfFile(const QString &file, const std::vector<TPdfTextLine> &lines, int dpi, QString *why);

// The "PDF" printer's writer: a QPdfWriter that keeps the lines of text drawn
// on it, page by page.
class TPdfTextWriter : public QPdfWriter
{
public:
    explicit TPdfTextWriter(const QString &fileName) : QPdfWriter(fileName) {}
    bool newPage() override;
    void AddLine(TPdfTextLine line);
    int PageIndex() const { return FPage; }
    std::vector<TPdfTextLine> TakeLines() { return std::move(FLines); }

private:
    int FPage = 0;
    std::vector<TPdfTextLine> FLines;
};
