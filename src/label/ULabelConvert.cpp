#include "label/ULabelConvert.h"

#include "label/ULabelPrint.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

bool CanvasCanInvert(QPainter *Canvas)
{
    // vector engines (PDF, printers) accept the mode and ignore it
    const QPaintEngine *engine = Canvas ? Canvas->paintEngine() : nullptr;
    return engine && engine->type() == QPaintEngine::Raster && engine->hasFeature(QPaintEngine::RasterOpModes);
}

bool InvertBoxOnCanvas(QPainter *Canvas, const TIntRect &box)
{
    if (!CanvasCanInvert(Canvas))
        return false;
    const double l = double(std::min(box.Left, box.Right)), t = double(std::min(box.Top, box.Bottom));
    const double r = double(std::max(box.Left, box.Right)), b = double(std::max(box.Top, box.Bottom));
    Canvas->save();
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    Canvas->setCompositionMode(QPainter::RasterOp_NotDestination);
    Canvas->fillRect(QRectF(l, t, r - l, b - t).intersected(VisibleArea(Canvas).adjusted(-1, -1, 1, 1)), Qt::black);
    Canvas->restore();
    return true;
}

bool LabelNeedsRaster(const TLabelPrint &doc)
{
    return std::any_of(doc.Items().begin(), doc.Items().end(), [](const auto &p) {
        return p->IsConvert() || dynamic_cast<const TLabelConvert *>(p.get()) != nullptr;
    });
}

TLabelConvert::TLabelConvert(TLabelPrint *_Owner) : TLabelShapeBase(_Owner)
{
    SetNewBox(10, 10, 40, 30);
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
