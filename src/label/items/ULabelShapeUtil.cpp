/*
 * Collects what the box-shaped items share: converting lengths to dots, pen widths, reading a
 * length with a fallback, and the painter's visible area. TLabelShapeBase sends all four print
 * rotations to one Print_com with the codes 0 to 3. It builds the item's box in design dots, or in
 * printer dots turned into the label's rotation. It also writes and reads the box once more as
 * left, top, width and height.
 */
#include "label/items/ULabelShapeUtil.h"

#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"

#include <QPaintDevice>
#include <QPainter>
#include <limits>

// Without a document, the design view measures at 300 dpi.
double DesignDotsPerMm(const TLabelPrint *owner) { return DotsPerMm(owner ? owner->DPI() : 300); }

TPaperDots PaperDots(const TLabelPrint *owner, double dx)
{
    // Without a document the paper is 0 by 0 dots, so the rotation mapping works against an empty
    // page.
    if (!owner)
        return {};
    return {LengthToDots(owner->PaperWidth(), dx), LengthToDots(owner->PaperHeight(), dx)};
}

int NormalQuarterTurn(int angle) { return AddQuarterTurns(angle, 0); }

int PenDots(Length width, double dotsPerMm)
{
    // For example, 0.1 mm at 11.81 dots per mm is 1.18, which rounds to 1. A width of 0.02 mm
    // gives 0.24, which rounds to 0 and is raised to 1.
    const int w = RoundHalfEvenInt(LengthToMm(width) * dotsPerMm);
    return w < 1 ? 1 : w;
}

// The offset is added before converting, so the edge is rounded only once.
int64_t EdgeDots(Length edge, Length offset, double dotsPerMm) { return LengthToDots(edge + offset, dotsPerMm); }

Length vecGetSonLengthOr(const pugi::xml_node &node, const char *name, Length def)
{
    const pugi::xml_node c = vecFindNode(node, name);
    if (!c)
        return def;
    bool ok = false;
    const Length v = StrToLength(XmlValue(c), &ok);
    return ok ? v : def;
}

QRectF VisibleArea(const QPainter *Canvas)
{
    const QPaintDevice *dev = Canvas ? Canvas->device() : nullptr;
    if (!dev || dev->width() <= 0 || dev->height() <= 0) {
        // A quarter of the largest double keeps 2 * big finite.
        const double big = std::numeric_limits<double>::max() / 4;
        return QRectF(-big, -big, 2 * big, 2 * big);
    }
    bool invertible = false;
    const QTransform back = Canvas->deviceTransform().inverted(&invertible);
    const QRectF device(0, 0, dev->width(), dev->height());
    // A transform that cannot be inverted leaves the device's own rectangle.
    return invertible ? back.mapRect(device) : device;
}

void TLabelShapeBase::PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 0);
}

void TLabelShapeBase::PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 1);
}

void TLabelShapeBase::PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 2);
}

void TLabelShapeBase::PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 3);
}

void TLabelShapeBase::CopyShapeBaseTo(TLabelItem &copy) const
{
    CopyBaseTo(copy);
    // The copy's GS1 flag is cleared.
    copy.SetIsGS1(false);
}

TIntRect TLabelShapeBase::DesignBox(Length xOff, Length yOff) const
{
    const double k = DesignDotsPerMm(FOwner);
    return {EdgeDots(FLeft, xOff, k), EdgeDots(FTop, yOff, k), EdgeDots(FRight, xOff, k), EdgeDots(FBottom, yOff, k)};
}

TIntRect TLabelShapeBase::PrintBox(Length xOff, Length yOff, double dx, double dy, int Angle) const
{
    TIntRect box{EdgeDots(FLeft, xOff, dx), EdgeDots(FTop, yOff, dy), EdgeDots(FRight, xOff, dx),
                 EdgeDots(FBottom, yOff, dy)};
    // Both paper sides use dx, even though the box's vertical edges used dy.
    const TPaperDots paper = PaperDots(FOwner, dx);
    RotateRectInLabel(box, paper.W, paper.H, NormalQuarterTurn(Angle));
    return box;
}

void TLabelShapeBase::SaveBoxAgain(pugi::xml_node node) const
{
    vecSetSonLength(node, "Left", FLeft);
    vecSetSonLength(node, "Top", FTop);
    vecSetSonLength(node, "Width", Width());
    vecSetSonLength(node, "Height", Height());
}

void TLabelShapeBase::LoadBoxAgain(const pugi::xml_node &node)
{
    FLeft = vecGetSonLength(node, "Left", QStringLiteral("0"));
    FTop = vecGetSonLength(node, "Top", QStringLiteral("0"));
    // The right and bottom edges are rebuilt from the width and height, so a box saved with its
    // edges in reverse order comes back the same.
    FRight = FLeft + vecGetSonLength(node, "Width", QStringLiteral("0"));
    FBottom = FTop + vecGetSonLength(node, "Height", QStringLiteral("0"));
}

void TLabelShapeBase::SetNewBox(int left, int top, int right, int bottom)
{
    // The box of a new item is in whole millimetres.
    FLeft = MmToLength(left);
    FTop = MmToLength(top);
    FRight = MmToLength(right);
    FBottom = MmToLength(bottom);
}
