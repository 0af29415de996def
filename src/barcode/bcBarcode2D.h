#pragma once
// The two-dimensional symbol object that a label item owns: one engine and
// its settings object of the chosen symbology, the symbol's size and its
// drawing.

#include "barcode/bcBarcode2DBase.h"

#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QPainter;
class TbcBarcode2DProperties;

// Stored in label files by ordinal.
enum TbcBarcode2DType { bcCodePDF417 = 0, bcCodeDataMatrix = 1, bcCodeQR = 2 };

enum TbcHAlign { haLeft = 0, haRight = 1, haCenter = 2 };

// The frame drawn around a view.
struct TbcViewFrame {
    bool Left = false, Top = false, Right = false, Bottom = false;
    TColorRef Color = 0;
    double Width = 1;
    bool DropShadow = false;
    double ShadowWidth = 4;
    TColorRef ShadowColor = 0;
};

// A drawable object with a position and size in its own units, a colour, a
// font and a frame; Draw maps its scale and offset to device pixels.
class TbcView2DBase {
public:
    virtual ~TbcView2DBase() = default;

    virtual void Draw(QPainter &Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) = 0;
    // (left, top, left + width, top + height).
    virtual QRectF GetRealBounds();

    double Left = 0, Top = 0, Width = 0, Height = 0;
    TColorRef Color = clNoColor2D;
    TbcFont2D Font;
    TbcViewFrame Frame;

protected:
    // The device rectangle and scales of one drawing.
    void BeginDraw(double ScaleX, double ScaleY, double OffsetX, double OffsetY);
    void DrawBackground(QPainter &Canvas) const;
    void DrawFrame(QPainter &Canvas) const;
    double ShadowSize() const { return Frame.DropShadow ? Frame.ShadowWidth : 0; }

    int FX = 0, FY = 0, FX1 = 0, FY1 = 0;
    double FScaleX = 1, FScaleY = 1;
};

class TbcBarcode2DView : public TbcView2DBase {
public:
    TbcBarcode2DView();
    // The designer's constructor: also selects the symbology Flags.
    explicit TbcBarcode2DView(int Flags);
    ~TbcBarcode2DView() override;

    void Draw(QPainter &Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // The bounds after a drawing at scale 1 and offset 0, computed without
    // painting.
    QRectF GetRealBounds() override;
    // Takes the bound data field's value, or the evaluated Expression, as text.
    void GetData();
    QString GetDescription() const;

    TbcBarcode2DType GetBarType() const { return FBarType; }
    // Replaces the engine and settings object; a value above 2 changes nothing.
    void SetBarType(int Value);
    TbcBarcode2DProperties *GetBarProperties() const { return FProp.get(); }
    void SetBarProperties(const TbcBarcode2DProperties &Value);
    TbcBarcode2DBase *Barcode2DBaseObj() const { return FBarCode.get(); }

    int GetRotation() const;
    void SetRotation(int Value);
    bool GetShowText() const;
    void SetShowText(bool Value);
    QString GetText() const;
    void SetText(const QString &Value);
    bool GetFontScaled() const;
    void SetFontScaled(bool Value);
    QString GetErrorText() const;
    void SetErrorText(const QString &Value);
    int GetQuietZone() const;
    void SetQuietZone(int Value);
    double GetZoom() const;
    void SetZoom(double Value);

    QString Expression() const { return FExpression; }
    void SetExpression(const QString &Value) { FExpression = Value; }
    TbcHAlign HAlign() const { return FHAlign; }
    void SetHAlign(TbcHAlign Value) { FHAlign = Value; }

    // Data binding: a data field's value, and an evaluator of Expression.
    std::function<QVariant()> DataFieldValue;
    std::function<QString(const QString &)> Evaluate;

    // The engine's rotation snapped to a quarter turn.
    static int SnapRotation(double degrees);

private:
    void CreateEngine(TbcBarcode2DType Type);
    // Width and height of the view for the engine's current state.
    void UpdateSize();

    std::unique_ptr<TbcBarcode2DBase> FBarCode;
    TbcBarcode2DType FBarType = bcCodePDF417;
    TbcHAlign FHAlign = haLeft;
    std::unique_ptr<TbcBarcode2DProperties> FProp;
    QString FExpression;
};
