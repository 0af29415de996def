#pragma once
// The text engine: measures and draws a block of text lines in one of four
// directions, in the device pixels (dots) of the surface it draws on.
//
// Direction 0 is upright text whose lines advance downwards, 1 is turned a
// quarter turn against the clock (reading upwards, lines advance to the
// right), 2 is upside down (lines advance upwards) and 3 is turned a quarter
// turn with the clock (reading downwards, lines advance to the left).
//
// "Along" is the reading direction of a line, "across" the direction in which
// successive lines advance; both speak of the text's own frame.

#include "label/items/ULabelItem.h"

#include <QFont>
#include <QList>
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>

class QPainter;

// A PDF writer with this property set true gets its texts as outlines (see
// DrawTextLines): the PDF of a job for a printer queue, read by no one as
// text.
inline constexpr char kOutlineTextProperty[] = "barlabelOutlineText";

// The font and spacing of one call, all in dots.
struct TShowTextFont {
    QString FaceName;
    int Width = 0;  // average character width; 0 = the face's own for the height
    int Height = 0; // Windows cell height
    int Weight = 400;
    bool Italic = false;
    bool UnderLine = false;
    bool StrikeOut = false;
    int LineSpace = 0; // gap between two successive lines
    int CharSpace = 0; // extra space after every character
};

// The result of measuring: the lines to draw (wrapped when asked) and the box
// they take, with the text's vertical and horizontal extent on the surface.
struct TShowTextMeasure {
    QStringList Lines;
    TIntRect Box;
    int VertExtent = 0;
    int HorzExtent = 0;
};

// Cuts a content at every CR LF pair, lone CR and lone LF. A break at the very
// end gives no empty last line; an empty content gives no lines.
QStringList SplitTextLines(const QString &content);

// The Windows font description of a call, turned for the direction.
TLogFont ShowTextLogFont(const TShowTextFont &font, int direction);
// The font of a call (with escapement by direction, character extra when
// withCharExtra) as it measures and draws.
QFont ShowTextQFont(const TShowTextFont &font, int direction, bool withCharExtra);

// The extent of one line with a font built by ShowTextQFont (character extra
// included), rounded to whole dots: the advance along the reading direction
// and the cell height (ascent + descent).
struct TTextExtent {
    int cx = 0, cy = 0;
};
TTextExtent TextExtent(const QFont &font, const QString &line);

// ---- the layout routines of the four directions ----------------------------

struct TMeasureLinesResult {
    int VertExtent = 0, HorzExtent = 0;
    int BoxWidth = 0, BoxHeight = 0;
};
// How far a text whose box follows its size can be seen from the box's
// start, in dots, when the caller does not say (about 85 m at 300 dpi).
inline constexpr int64_t kDefaultTextReach = int64_t(1) << 20;
// Measures lines against an available width and height; appends the lines to
// draw to resultLines. Only what can be seen is laid out: a line is cut after
// the first of its prefixes (256, 512, ... characters) that reaches past the
// box (past `reach` dots when the box follows the text), and the lines past
// those that fit across the box (or `reach`) are left out; a text that fits
// is never cut. The fit and the box of a text that cannot fit come out the
// same as without the cut: it still does not fit, the box still overflows.
TMeasureLinesResult MeasureTextLines(int direction, const QStringList &lines, int width, int height,
                                     const TShowTextFont &font, bool AutoWidth, bool AutoHeight, bool WordWrap,
                                     QStringList &resultLines, int64_t reach = kDefaultTextReach);
// Measures in a rectangle and anchors the box at the corner where reading of
// the first line starts.
void MeasureTextInRect(int direction, const QStringList &lines, const TIntRect &rect, const TShowTextFont &font,
                       bool AutoWidth, bool AutoHeight, bool WordWrap, TShowTextMeasure &result,
                       int64_t reach = kDefaultTextReach);
// The reference point of each line (the top-left corner of its character
// cell in the text's own frame), in dots.
QList<TIntPoint> TextLineOrigins(int direction, const QStringList &lines, const TIntRect &box, int VAlign,
                                 int HAlign, const TShowTextFont &font);
void DrawTextLines(int direction, QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign,
                   int HAlign, const TShowTextFont &font);
void DrawTextInRect(int direction, QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign,
                    int HAlign, const TShowTextFont &font);

// ---- the dispatchers ---------------------------------------------------------

// Measures lines in the rectangle. The result lines are appended to
// result.Lines (empty it before a repeated call). A direction other than 0 to
// 3 leaves the result as it was.
void ShowTextMeasure(const QStringList &lines, const TIntRect &rect, const TShowTextFont &font, int direction,
                     bool AutoWidth, bool AutoHeight, bool WordWrap, TShowTextMeasure &result,
                     int64_t reach = kDefaultTextReach);

// Draws the lines in the box, each line's character cells filled white behind
// glyphs of the painter's pen colour. HAlign places each line along its
// reading direction (0 start, 1 centre, 2 end), VAlign the block of lines
// across (0 head, 1 centre, 2 foot); other values count as 0. The painter's
// state is restored afterwards.
void ShowTextDraw(QPainter *Canvas, const QStringList &lines, const TIntRect &box, int VAlign, int HAlign,
                  const TShowTextFont &font, int direction);

// Shrinking a text until it fits: of fonts[0 .. count - 1], each smaller
// than the one before, the index of the first whose measure of the lines
// fits rect, or count when none does. measure measures the lines in one
// font; the last measure taken is left in measured, of font measuredIndex.
// The fonts are tried one after another while the characters measured stay
// within a budget, which every text of a sane length does; past it the fonts
// left are halved, taking the text's extent to grow with its font, so a text
// of any length shrinks in bounded time.
struct TFitMeasure {
    TShowTextMeasure Measure;
    qsizetype Index = -1;
};
qsizetype FirstFittingFont(const std::vector<TShowTextFont> &fonts, qsizetype count, const QStringList &lines,
                           const TIntRect &rect, const std::function<TShowTextMeasure(const TShowTextFont &)> &measure,
                           TFitMeasure &measured);

// Whether the painter's surface can invert what is on it (raster surfaces
// can; PDF and printer engines cannot).
bool CanInvert(const QPainter *Canvas);
// Inverts the pixels under a rectangle of dots (right and bottom exclusive).
// Does nothing on a surface that cannot invert.
void InvertRect(QPainter *Canvas, const TIntRect &rect);
