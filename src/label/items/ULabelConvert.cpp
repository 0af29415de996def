/*
 * Implements the inverted block, an item that draws nothing of its own but inverts the pixels
 * already on the canvas inside its box, through DesignBox on screen and PrintBox in print.
 * InvertBoxOnCanvas does the clipping and inverting for both paths, and LabelNeedsRaster lets the
 * print path ask whether any item inverts. Saving and loading write and read the box again after
 * the shape base's own fields.
 */
#include "label/items/ULabelConvert.h"

#include "label/document/ULabelPrint.h"
#include "label/items/UShowText_app.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

bool InvertBoxOnCanvas(QPainter *Canvas, const TIntRect &box)
{
    if (!CanInvert(Canvas))
        return false;
    const QRectF seen = VisibleArea(Canvas).adjusted(-1, -1, 1, 1);
    // Min and max normalise the box, so reversed edges still work, and the visible area, widened
    // by a pixel, is rounded outward: a visible left of 3.4 becomes 2.4 and then 2.
    const TIntRect clipped{std::max<int64_t>(std::min(box.Left, box.Right), int64_t(std::floor(seen.left()))),
                           std::max<int64_t>(std::min(box.Top, box.Bottom), int64_t(std::floor(seen.top()))),
                           std::min<int64_t>(std::max(box.Left, box.Right), int64_t(std::ceil(seen.right()))),
                           std::min<int64_t>(std::max(box.Top, box.Bottom), int64_t(std::ceil(seen.bottom())))};
    if (clipped.Width() > 0 && clipped.Height() > 0)
        InvertRect(Canvas, clipped);
    // Also true when the clipped box is empty and nothing was inverted.
    return true;
}

bool LabelNeedsRaster(const TLabelPrint &doc)
{
    return std::any_of(doc.Items().begin(), doc.Items().end(), [](const auto &p) {
        // Either the item's own invert flag or the inverted block type counts.
        return p->IsConvert() || dynamic_cast<const TLabelConvert *>(p.get()) != nullptr;
    });
}

TLabelConvert::TLabelConvert(TLabelPrint *_Owner) : TLabelShapeBase(_Owner)
{
    SetNewBox(10, 10, 40, 30);
    // IsRegularRect makes the MinRule checks keep at least 1 mm between opposite edges.
    IsRegularRect = true;
}

void TLabelConvert::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    InvertBoxOnCanvas(Canvas, DesignBox(xOff, yOff));
}

void TLabelConvert::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    InvertBoxOnCanvas(Canvas, PrintBox(xOff, yOff, dx, dy, Angle));
}

std::unique_ptr<TLabelItem> TLabelConvert::Copy() const
{
    auto c = std::make_unique<TLabelConvert>(FOwner);
    CopyShapeBaseTo(*c);
    return c;
}

void TLabelConvert::Save2Node(pugi::xml_node node) const
{
    TLabelShapeBase::Save2Node(node);
    SaveBoxAgain(node);
}

void TLabelConvert::Load4Node(const pugi::xml_node &node)
{
    TLabelShapeBase::Load4Node(node);
    LoadBoxAgain(node);
}
