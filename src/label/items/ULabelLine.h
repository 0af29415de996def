#pragma once
// The line item: a straight line between two points with a dash style, caps
// at both ends and caps on the dashes.

#include "label/items/ULabelShapeUtil.h"

#include <QPointF>

// The ends a line may have, with the drawing layer's constant values.
enum class TLineCap {
    Flat = 0,
    Square = 1,
    Round = 2,
    Triangle = 3,
    NoAnchor = 16,
    SquareAnchor = 17,
    RoundAnchor = 18,
    DiamondAnchor = 19,
    ArrowAnchor = 20,
};

// The line's cap codes 0..8 (start and end) and 0..2 (dashes) in the order
// the line panel lists them; a code outside gives a flat end.
TLineCap LineCapOfCode(int code);
TLineCap DashCapOfCode(int code);

// Draws a line of width w (dots) from p0 to p1 in black; a pixel is covered
// when its centre lies in the stroke, so a line from x 10 to 20 covers the
// pixels 10 to 19: dash style 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot (lengths in pen widths), caps as above. A line of no length
// draws nothing.
void DrawLineStroke(QPainter *Canvas, QPointF p0, QPointF p1, int w, int penStyle, TLineCap capStart,
                    TLineCap capEnd, TLineCap capDash);

class TLabelLine : public TLabelShapeBase {
public:
    explicit TLabelLine(TLabelPrint *_Owner);
    const char *ClassName() const override { return "TLabelLine"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    // The line's box widened by 1 mm on every side.
    bool IsMatch(Length X, Length Y) const override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;

    // Prints at the label rotation Angle with dx printer dots per millimetre.
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle) override;

    Length LineWidth() const { return FLineWidth; }
    void SetLineWidth(Length v) { FLineWidth = v; }
    int PenStyle() const { return FPenStyle; }
    void SetPenStyle(int v) { FPenStyle = v; }
    int CapStart() const { return FCapStart; }
    void SetCapStart(int v) { FCapStart = v; }
    int CapEnd() const { return FCapEnd; }
    void SetCapEnd(int v) { FCapEnd = v; }
    int CapDash() const { return fCapDash; }
    void SetCapDash(int v) { fCapDash = v; }

private:
    void DrawAt(QPainter *Canvas, TIntPoint p0, TIntPoint p1, int w) const;

    Length FLineWidth = 5000;
    int FPenStyle = 0;
    int FCapEnd = 0;
    int FCapStart = 0;
    int fCapDash = 0;
};
