#pragma once
// The shape item: a rectangle, a rounded rectangle or an ellipse, outlined or
// filled black.

#include "label/items/ULabelShapeUtil.h"

// Shape kinds.
enum { rsRectangle = 0, rsRoundRect = 1, rsEllipse = 2 };

// Draws the shape over the device box (edges exclusive on the right and at
// the bottom) in black: outline width w dots, pen style 0 solid, 1 dash,
// 2 dot, 3 dash-dot, 4 dash-dot-dot; r the width and height of the ellipse
// that rounds each corner of a rounded rectangle, in dots.
void DrawShapeBox(QPainter *Canvas, const TIntRect &box, int shape, int w, int r, int penStyle, bool fill);

class TLabelRect : public TLabelShapeBase {
public:
    explicit TLabelRect(TLabelPrint *_Owner);
    const char *ClassName() const override { return "TLabelRect"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;

    // Prints at the label rotation Angle: horizontal edges with dx, vertical
    // edges with dy printer dots per millimetre.
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle) override;

    int RectShape() const { return FRectShape; }
    void SetRectShape(int v) { FRectShape = v; }
    Length LineWidth() const { return FLineWidth; }
    void SetLineWidth(Length v) { FLineWidth = v; }
    int PenStyle() const { return FPenStyle; }
    void SetPenStyle(int v) { FPenStyle = v; }
    Length Radius() const { return FRadius; }
    void SetRadius(Length v) { FRadius = v; }
    bool IsFill() const { return FIsFill; }
    void SetIsFill(bool v) { FIsFill = v; }

private:
    Length FLineWidth = 5000;
    int FPenStyle = 0;
    int FRectShape = rsRectangle;
    Length FRadius = 2 * kLengthPerMm;
    bool FIsFill = false;
};
