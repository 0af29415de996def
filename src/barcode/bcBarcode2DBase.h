#pragma once
// The common base of the two-dimensional symbol engines (PDF417, Data Matrix,
// QR Code): the encoded symbol as a packed bitmap of modules, its size in
// pixels, an optional caption, and the drawing at any quarter turn and scale.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>

class QFont;
class QPaintDevice;
class QPainter;

// A Windows colour reference: 0x00BBGGRR.
using TColorRef = uint32_t;
// The "no colour" value of a view's colour.
constexpr TColorRef clNoColor2D = 0x1FFFFFFF;
QColor ColorRefToQColor(TColorRef c);

// The caption font: a face name and a size in points, as the label files and
// the settings dialogs speak of fonts.
struct TbcFont2D {
    QString Name = QStringLiteral("Arial");
    int Size = 9;                 // points
    int PixelsPerInch = 96;       // the screen's, for Height()
    TColorRef Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // The character height in screen pixels, negative as Windows gives it.
    int Height() const;
    // A Windows font of the given character height in device pixels.
    QFont ToQFont(int characterHeightPx, int escapementTenths = 0) const;
    bool operator==(const TbcFont2D &) const = default;
};

// Windows MulDiv: a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c);

class TbcBarcode2DBase {
public:
    TbcBarcode2DBase();
    virtual ~TbcBarcode2DBase();
    TbcBarcode2DBase(const TbcBarcode2DBase &) = delete;
    TbcBarcode2DBase &operator=(const TbcBarcode2DBase &) = delete;

    // Writers. The engines override SetText to encode the new text.
    virtual void SetShowText(bool Value);
    virtual void SetRotation(int Value);
    virtual void SetText(const QString &Value);
    virtual void SetZoom(double Value);
    virtual void SetFontScaled(bool Value);
    virtual void SetFont(const TbcFont2D &Value);
    virtual void SetColor(TColorRef Value);
    virtual void SetColorBar(TColorRef Value);
    virtual void SetErrorText(const QString &Value);

    // Size of the symbol in pixels at scale 1 (quiet zone and caption included).
    virtual int GetWidth() const;
    virtual int GetHeight() const;

    // Copies the settings of Source (not its modules).
    virtual void Assign(const TbcBarcode2DBase &Source);
    // The caption band: h + h div 4, h the caption font's character height.
    virtual int GetFooterHeight() const;
    // Paints the modules (and the caption) with the top-left corner at device
    // point (x, y).
    virtual void Draw2DBarcode(QPainter &g, double scalex, double scaley, int x, int y);
    // Writes the dark modules as an SVG picture of 50 units per module.
    void CreateMetaFile(const QString &sFileName) const;

    bool GetShowText() const { return FShowText; }
    int GetRotation() const { return FRotation; }
    const QString &GetText() const { return FText; }
    double GetZoom() const { return FZoom; }
    bool GetFontScaled() const { return FFontScaled; }
    const TbcFont2D &GetFont() const { return FFont; }
    TColorRef GetColor() const { return FColor; }
    TColorRef GetColorBar() const { return FColorBar; }
    const QString &GetErrorText() const { return FErrorText; }
    int GetQuietZone() const { return FQuietZone; }
    void SetQuietZone(int Value) { FQuietZone = Value; }
    int GetPixelWidth() const { return FPixelWidth; }
    int GetPixelHeight() const { return FPixelHeight; }
    // The module size is written without encoding.
    void SetPixelWidth(int Value) { FPixelWidth = Value; }
    void SetPixelHeight(int Value) { FPixelHeight = Value; }

    // The module bitmap: rows and columns of modules, and one module.
    int ModuleRows() const { return FHeight; }
    int ModuleColumns() const { return FWidth; }
    int BytesPerRow() const { return (FWidth + 7) / 8; }
    bool IsDark(int row, int column) const
    {
        return (uint8_t(FImage[row * BytesPerRow() + column / 8]) >> (7 - column % 8)) & 1;
    }
    const QByteArray &Image() const { return FImage; }

protected:
    // Sizes the bitmap to rows x columns modules, all light.
    void ResizeImage(int columns, int rows);
    void SetDark(int row, int column)
    {
        FImage[row * BytesPerRow() + column / 8] = char(uint8_t(FImage[row * BytesPerRow() + column / 8]) |
                                                        (0x80u >> (column % 8)));
    }

    // Module bitmap: FHeight rows of (FWidth + 7) div 8 bytes, top row first;
    // column j is bit 7 - (j mod 8) of byte j div 8; a set bit is dark.
    QByteArray FImage;
    int FHeight = 0;
    int FWidth = 0;
    int FPixelWidth = 2;
    int FPixelHeight = 2;
    bool FShowText = true;
    int FRotation = 0;
    QString FText = QStringLiteral("12345678");
    double FZoom = 1.0;
    bool FFontScaled = true;
    TbcFont2D FFont;
    TColorRef FColor = 0xFFFFFF;
    TColorRef FColorBar = 0;
    QString FErrorText;
    int FQuietZone = 0;

private:
    void PaintModules(QPainter &g, double sx, double sy, double x, double y, int W, int H, int F) const;
};
