#pragma once
// What the line, shape, inverted-block and table items share: the design
// resolution, the page in printer dots for the quarter-turn mapping, pen
// widths in dots and the reading of a Length element with a fallback.

#include "label/items/ULabelItem.h"

#include <QRectF>
#include <pugixml.hpp>

class QPainter;
class TLabelPrint;

// Dots per millimetre of the design view: the document's resolution.
double DesignDotsPerMm(const TLabelPrint *owner);

// The page in dots for RotatePointInLabel and RotateRectInLabel when
// printing: both sides are converted with the horizontal dots per millimetre.
struct TPaperDots {
    int64_t W = 0, H = 0;
};
TPaperDots PaperDots(const TLabelPrint *owner, double dx);

// A label rotation code taken into 0..3 (a stray code turns by its remainder
// instead of printing mirrored or not at all).
int NormalQuarterTurn(int angle);

// A pen width in dots, rounded; widths that round to less than one dot draw
// one dot wide.
int PenDots(Length width, double dotsPerMm);

// Device dots of an edge: (edge + offset) in millimetres times dots per mm, rounded.
int64_t EdgeDots(Length edge, Length offset, double dotsPerMm);

// A Length element; def when it is missing or its text is no number.
Length vecGetSonLengthOr(const pugi::xml_node &node, const char *name, Length def);

// The painter's visible area in its logical coordinates (the whole plane
// when the painter has no device).
QRectF VisibleArea(const QPainter *Canvas);

// The base of the items that print through one routine at any label
// rotation: the four print operations pass the rotation 0, 1, 2 or 3.
class TLabelShapeBase : public TLabelItem {
public:
    using TLabelItem::TLabelItem;

    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;

    // Prints at the label rotation Angle with dx, dy printer dots per millimetre.
    virtual void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle) = 0;

    // The item's box in design dots (all edges with the document's resolution).
    TIntRect DesignBox(Length xOff, Length yOff) const;
    // The item's box in printer dots, horizontal edges with dx, vertical ones
    // with dy, turned into the label rotation Angle.
    TIntRect PrintBox(Length xOff, Length yOff, double dx, double dy, int Angle) const;

protected:
    // The box of a new item, in millimetres.
    void SetNewBox(int left, int top, int right, int bottom);
    // The shared fields of a copy; flags other than those are false in it.
    void CopyShapeBaseTo(TLabelItem &copy) const;
    // The box written and read once more after the shared elements, into and
    // from the elements of the same names.
    void SaveBoxAgain(pugi::xml_node node) const;
    void LoadBoxAgain(const pugi::xml_node &node);
};
