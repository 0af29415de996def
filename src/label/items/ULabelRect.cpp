/*
 * Draws the shape item, a rectangle, a rounded rectangle or an ellipse, in black, and carries its
 * settings through copying and the label file. The design view and printing both turn the item's
 * box into dots and hand it to DrawShapeBox. The design view uses the document's resolution.
 * Printing uses the printer's dots per millimetre and the label's rotation. The line width and
 * corner radius are converted at the same resolution as the box. Copy, Save2Node and Load4Node
 * handle the same five fields: line width, pen style, shape, radius and fill.
 */
#include "label/items/ULabelRect.h"

#include "label/UHelperPub.h"
#include "label/items/ULabelShapeUtil.h"
#include "platform/PlatformPainter.h"

#include <QPainter>
#include <algorithm>

namespace {
// The canvas pen styles by code; a code outside draws solid.
constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};
} // namespace

void DrawShapeBox(QPainter *Canvas, const TIntRect &box, int shape, int w, int r, int penStyle, bool fill)
{
    // The corners are sorted, so a box stored with its edges in either order draws the same.
    const double l = double(std::min(box.Left, box.Right)), t = double(std::min(box.Top, box.Bottom));
    const double rr = double(std::max(box.Left, box.Right)), b = double(std::max(box.Top, box.Bottom));
    // the outline runs through the centres of the box's outermost pixels
    const QRectF figure(l + 0.5, t + 0.5, std::max(0.0, rr - l - 1), std::max(0.0, b - t - 1));
    QPen pen(Qt::black, std::max(1, w));
    // A pen style code outside 0..4 draws solid.
    pen.setStyle(penStyle >= 0 && penStyle < int(std::size(kPenStyles)) ? kPenStyles[penStyle] : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    const plat::TPainterState state(Canvas);
    // Antialiasing is off so the outline, placed on pixel centres, covers whole dots instead of
    // blending into their neighbours.
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    Canvas->setPen(pen);
    Canvas->setBrush(fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    // A rounded rectangle with no radius, and any shape code other than 1 or 2, draws as a plain
    // rectangle.
    if (shape == rsRoundRect && r > 0) {
        // r is the corner ellipse's width and height
        Canvas->drawRoundedRect(figure, r / 2.0, r / 2.0, Qt::AbsoluteSize);
    } else if (shape == rsEllipse) {
        Canvas->drawEllipse(figure);
    } else {
        Canvas->drawRect(figure);
    }
}

TLabelRect::TLabelRect(TLabelPrint *_Owner) : TLabelShapeBase(_Owner)
{
    SetNewBox(10, 10, 20, 20);
    IsRegularRect = true;
}

void TLabelRect::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    const double k = DesignDotsPerMm(FOwner);
    DrawShapeBox(Canvas, DesignBox(xOff, yOff), FRectShape, PenDots(FLineWidth, k),
                 RoundHalfEvenInt(LengthToMm(FRadius) * k), FPenStyle, FIsFill);
}

void TLabelRect::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    // The pen width and radius use dx even where the box's vertical edges were placed with dy.
    DrawShapeBox(Canvas, PrintBox(xOff, yOff, dx, dy, Angle), FRectShape, PenDots(FLineWidth, dx),
                 RoundHalfEvenInt(LengthToMm(FRadius) * dx), FPenStyle, FIsFill);
}

std::unique_ptr<TLabelItem> TLabelRect::Copy() const
{
    auto c = std::make_unique<TLabelRect>(FOwner);
    CopyShapeBaseTo(*c);
    c->FLineWidth = FLineWidth;
    c->FPenStyle = FPenStyle;
    c->FRectShape = FRectShape;
    c->FRadius = FRadius;
    c->FIsFill = FIsFill;
    return c;
}

void TLabelRect::Save2Node(pugi::xml_node node) const
{
    TLabelShapeBase::Save2Node(node);
    vecSetSonLength(node, "LineWidth", FLineWidth);
    vecSetSonInt(node, "PenStyle", FPenStyle);
    vecSetSonInt(node, "RectShape", FRectShape);
    vecSetSonLength(node, "Radius", FRadius);
    vecSetSonBool(node, "IsFill", FIsFill);
}

void TLabelRect::Load4Node(const pugi::xml_node &node)
{
    TLabelShapeBase::Load4Node(node);
    // A missing or unreadable line width falls back to 5000. A missing radius loads as 0, unlike
    // the 2 mm of a new item.
    FLineWidth = vecGetSonLengthOr(node, "LineWidth", 5000);
    FPenStyle = vecGetSonInt(node, "PenStyle", 0, 0);
    FRectShape = vecGetSonInt(node, "RectShape", 0, 0);
    FRadius = vecGetSonLength(node, "Radius", QStringLiteral("0"));
    FIsFill = vecGetSonBool(node, "IsFill", "0");
}
