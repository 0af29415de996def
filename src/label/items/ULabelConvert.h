#pragma once
// The inverted block: inverts whatever was drawn under its box before it.
// Inversion needs a raster target (a QImage or a window); vector targets such
// as PDF and printers cannot invert, so a label that holds an inverting item
// is printed by drawing it into a QImage at printer dots first.

#include "label/items/ULabelShapeUtil.h"

class TLabelPrint;

// Inverts every pixel of the device box (edges exclusive on the right and at
// the bottom) that lies on the canvas; false, leaving the canvas as it was,
// when the canvas cannot invert (CanInvert of the text engine).
bool InvertBoxOnCanvas(QPainter *Canvas, const TIntRect &box);
// Whether the label holds an item that inverts (an inverted block, or an item
// printed inverted), so that it must be printed through a raster image.
bool LabelNeedsRaster(const TLabelPrint &doc);

class TLabelConvert : public TLabelShapeBase {
public:
    explicit TLabelConvert(TLabelPrint *_Owner);
    const char *ClassName() const override { return "TLabelConvert"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;

    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle) override;
};
