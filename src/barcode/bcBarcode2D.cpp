#include "barcode/bcBarcode2D.h"

#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodePDF417.h"
#include "barcode/bcBarcodeProperties.h"
#include "barcode/bcBarcodeQR.h"
#include "platform/PlatformUnits.h"

#include <QPainter>
#include <cmath>

// ---------------------------------------------------------------------------- view base

QRectF TbcView2DBase::GetRealBounds() { return QRectF(QPointF(Left, Top), QPointF(Left + Width, Top + Height)); }

void TbcView2DBase::BeginDraw(double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    FScaleX = ScaleX;
    FScaleY = ScaleY;
    FX = RoundHalfEvenInt(Left * ScaleX + OffsetX);
    FY = RoundHalfEvenInt(Top * ScaleY + OffsetY);
    FX1 = RoundHalfEvenInt((Left + Width - ShadowSize()) * ScaleX + OffsetX);
    FY1 = RoundHalfEvenInt((Top + Height - ShadowSize()) * ScaleY + OffsetY);
}

void TbcView2DBase::DrawBackground(QPainter &Canvas) const
{
    if (Color != clNoColor2D)
        Canvas.fillRect(QRect(QPoint(FX, FY), QPoint(FX1 - 1, FY1 - 1)), ColorRefToQColor(Color));
}

void TbcView2DBase::DrawFrame(QPainter &Canvas) const
{
    if (Frame.DropShadow) {
        const int s = RoundHalfEvenInt(Frame.ShadowWidth * FScaleX);
        const QColor c = ColorRefToQColor(Frame.ShadowColor);
        Canvas.fillRect(QRect(FX1, FY + s, s, FY1 - FY), c);
        Canvas.fillRect(QRect(FX + s, FY1, FX1 - FX, s), c);
    }
    if (!(Frame.Left || Frame.Top || Frame.Right || Frame.Bottom))
        return;
    Canvas.save();
    QPen pen(ColorRefToQColor(Frame.Color));
    pen.setWidthF(std::max(1.0, Frame.Width * FScaleX));
    Canvas.setPen(pen);
    if (Frame.Left)
        Canvas.drawLine(FX, FY, FX, FY1);
    if (Frame.Top)
        Canvas.drawLine(FX, FY, FX1, FY);
    if (Frame.Right)
        Canvas.drawLine(FX1, FY, FX1, FY1);
    if (Frame.Bottom)
        Canvas.drawLine(FX, FY1, FX1, FY1);
    Canvas.restore();
}

// ---------------------------------------------------------------------------- view

TbcBarcode2DView::TbcBarcode2DView()
{
    CreateEngine(bcCodePDF417);
    Width = 0;
    Height = 0;
}

TbcBarcode2DView::TbcBarcode2DView(int Flags) : TbcBarcode2DView() { SetBarType(Flags); }

TbcBarcode2DView::~TbcBarcode2DView() = default;

void TbcBarcode2DView::CreateEngine(TbcBarcode2DType Type)
{
    std::unique_ptr<TbcBarcode2DBase> engine;
    std::unique_ptr<TbcBarcode2DProperties> prop;
    switch (Type) {
    case bcCodeDataMatrix:
        engine = std::make_unique<TbcBarcodeDataMatrix>();
        prop = std::make_unique<TbcDataMatrixProperties>();
        break;
    case bcCodeQR:
        engine = std::make_unique<TbcBarcodeQR>();
        prop = std::make_unique<TbcQRProperties>();
        break;
    case bcCodePDF417:
    default:
        engine = std::make_unique<TbcBarcodePDF417>();
        prop = std::make_unique<TbcPDF417Properties>();
        break;
    }
    engine->SetFont(Font);
    prop->SetWhose(engine.get());
    FProp = std::move(prop);
    FBarCode = std::move(engine);
    FBarType = Type;
}

void TbcBarcode2DView::SetBarType(int Value)
{
    if (Value == FBarType || Value < bcCodePDF417 || Value > bcCodeQR)
        return;
    CreateEngine(TbcBarcode2DType(Value));
}

void TbcBarcode2DView::SetBarProperties(const TbcBarcode2DProperties &Value) { FProp->Assign(Value); }

int TbcBarcode2DView::GetRotation() const { return FBarCode->GetRotation(); }
void TbcBarcode2DView::SetRotation(int Value) { FBarCode->SetRotation(Value); }
bool TbcBarcode2DView::GetShowText() const { return FBarCode->GetShowText(); }
void TbcBarcode2DView::SetShowText(bool Value) { FBarCode->SetShowText(Value); }
QString TbcBarcode2DView::GetText() const { return FBarCode->GetText(); }
void TbcBarcode2DView::SetText(const QString &Value) { FBarCode->SetText(Value); }
bool TbcBarcode2DView::GetFontScaled() const { return FBarCode->GetFontScaled(); }
void TbcBarcode2DView::SetFontScaled(bool Value) { FBarCode->SetFontScaled(Value); }
QString TbcBarcode2DView::GetErrorText() const { return FBarCode->GetErrorText(); }
void TbcBarcode2DView::SetErrorText(const QString &Value) { FBarCode->SetErrorText(Value); }
int TbcBarcode2DView::GetQuietZone() const { return FBarCode->GetQuietZone(); }
void TbcBarcode2DView::SetQuietZone(int Value) { FBarCode->SetQuietZone(Value); }
double TbcBarcode2DView::GetZoom() const { return FBarCode->GetZoom(); }
void TbcBarcode2DView::SetZoom(double Value) { FBarCode->SetZoom(Value); }

int TbcBarcode2DView::SnapRotation(double degrees)
{
    const int64_t r = RoundHalfEven(degrees);
    if (r < 45)
        return 0;
    if (r <= 135)
        return 90;
    if (r <= 224)
        return 180;
    if (r <= 315)
        return 270;
    return 0;
}

void TbcBarcode2DView::UpdateSize()
{
    FBarCode->SetRotation(SnapRotation(FBarCode->GetRotation()));
    FBarCode->SetFont(Font);
    FBarCode->SetColor(Color == clNoColor2D ? 0xFFFFFF : Color);

    double w = FBarCode->GetWidth();
    double h = FBarCode->GetHeight();
    double fh = 0, fw = 0;
    if (!FBarCode->GetFontScaled() && FBarCode->GetShowText())
        fh = FBarCode->GetFooterHeight();
    const int r = FBarCode->GetRotation();
    if (r == 90 || r == 270) {
        fw = fh;
        fh = 0;
        std::swap(w, h);
    }
    const double zoom = FBarCode->GetZoom();
    Height = fh + zoom * (h - fh) + ShadowSize();
    Width = fw + zoom * (w - fw) + ShadowSize();
}

void TbcBarcode2DView::Draw(QPainter &Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    UpdateSize();
    BeginDraw(ScaleX, ScaleY, OffsetX, OffsetY);
    if (FBarCode->GetErrorText().isEmpty()) {
        DrawBackground(Canvas);
        FBarCode->Draw2DBarcode(Canvas, FScaleX, FScaleY, FX, FY);
        DrawFrame(Canvas);
        return;
    }
    // The failure in red, word-wrapped, in place of the symbol.
    TbcFont2D font;
    font.Size = RoundHalfEvenInt(ScaleY * 8);
    const int dpiY = Canvas.device() ? Canvas.device()->logicalDpiY() : 96;
    Canvas.save();
    Canvas.setFont(font.ToQFont(MulDiv(font.Size, dpiY, 72)));
    Canvas.setPen(QColor(255, 0, 0));
    Canvas.setBrush(Qt::NoBrush);
    const QRect rect(QPoint(FX + 2, FY + 2), QPoint(FX1 - 1, FY1 - 1));
    Canvas.setClipRect(rect, Qt::IntersectClip);
    Canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FBarCode->GetErrorText());
    Canvas.restore();
}

QRectF TbcBarcode2DView::GetRealBounds()
{
    UpdateSize();
    return TbcView2DBase::GetRealBounds();
}

void TbcBarcode2DView::GetData()
{
    if (DataFieldValue)
        FBarCode->SetText(DataFieldValue().toString());
    else if (!FExpression.isEmpty() && Evaluate)
        FBarCode->SetText(Evaluate(FExpression));
}

QString TbcBarcode2DView::GetDescription() const { return QStringLiteral("2D Barcode"); }
