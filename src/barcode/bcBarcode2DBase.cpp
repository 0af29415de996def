#include "barcode/bcBarcode2DBase.h"
#include "platform/PlatformImage.h"

#include "platform/PlatformErrors.h"
#include "platform/PlatformFonts.h"
#include "platform/PlatformUnits.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>
#include <cstdlib>

QColor ColorRefToQColor(TColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * int64_t(b);
    const int64_t q = (std::llabs(p) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
    return int(((p < 0) != (c < 0)) ? -q : q);
}

int TbcFont2D::Height() const { return -MulDiv(Size, PixelsPerInch, 72); }

QFont TbcFont2D::ToQFont(int characterHeightPx, int escapementTenths) const
{
    TLogFont lf;
    lf.lfHeight = -std::max(1, characterHeightPx);
    lf.lfEscapement = escapementTenths;
    lf.lfOrientation = escapementTenths;
    lf.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = Italic;
    lf.lfUnderline = Underline;
    lf.lfStrikeOut = StrikeOut;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfFaceName = Name;
    return plat::LogFontToQFont(lf);
}

namespace {

int Round(double v) { return RoundHalfEvenInt(v); }

// The rotation as one of 0, 90, 180, 270 (others draw as 0).
int QuarterTurn(int rotation)
{
    return (rotation == 90 || rotation == 180 || rotation == 270) ? rotation : 0;
}

// The picture reduced to tw x th pixels: a pixel is dark when any pixel of
// the source area it covers is dark, so no dark module disappears.
QImage ReduceKeepingDark(const QImage &src, int tw, int th)
{
    QImage out(std::max(tw, 1), std::max(th, 1), QImage::Format_Grayscale8);
    out.fill(255);
    const int sw = src.width(), sh = src.height();
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0)
        return out;
    std::vector<int> x0(static_cast<size_t>(tw)), x1(static_cast<size_t>(tw));
    for (int X = 0; X < tw; ++X) {
        x0[size_t(X)] = int(int64_t(X) * sw / tw);
        x1[size_t(X)] = std::max(x0[size_t(X)] + 1, int((int64_t(X + 1) * sw + tw - 1) / tw));
    }
    std::vector<uint8_t> rowDark(static_cast<size_t>(sw));
    for (int Y = 0; Y < th; ++Y) {
        const int y0 = int(int64_t(Y) * sh / th);
        const int y1 = std::max(y0 + 1, int((int64_t(Y + 1) * sh + th - 1) / th));
        std::fill(rowDark.begin(), rowDark.end(), uint8_t(0));
        for (int y = y0; y < y1 && y < sh; ++y) {
            const uchar *line = src.constScanLine(y);
            for (int x = 0; x < sw; ++x)
                rowDark[size_t(x)] |= line[x] < 128;
        }
        uchar *o = out.scanLine(Y);
        for (int X = 0; X < tw; ++X)
            for (int x = x0[size_t(X)]; x < x1[size_t(X)] && x < sw; ++x)
                if (rowDark[size_t(x)]) {
                    o[X] = 0;
                    break;
                }
    }
    return out;
}

} // namespace

TbcBarcode2DBase::TbcBarcode2DBase() = default;
TbcBarcode2DBase::~TbcBarcode2DBase() = default;

void TbcBarcode2DBase::SetShowText(bool Value) { FShowText = Value; }
void TbcBarcode2DBase::SetRotation(int Value) { FRotation = Value; }
void TbcBarcode2DBase::SetText(const QString &Value)
{
    if (Value != FText)
        FText = Value;
}
void TbcBarcode2DBase::SetZoom(double Value) { FZoom = Value; }
void TbcBarcode2DBase::SetFontScaled(bool Value) { FFontScaled = Value; }
void TbcBarcode2DBase::SetFont(const TbcFont2D &Value) { FFont = Value; }
void TbcBarcode2DBase::SetColor(TColorRef Value) { FColor = Value; }
void TbcBarcode2DBase::SetColorBar(TColorRef Value) { FColorBar = Value; }
void TbcBarcode2DBase::SetErrorText(const QString &Value) { FErrorText = Value; }

int TbcBarcode2DBase::GetWidth() const { return FWidth * FPixelWidth + 2 * FQuietZone; }

int TbcBarcode2DBase::GetHeight() const
{
    return FHeight * FPixelHeight + 2 * FQuietZone + (FShowText ? GetFooterHeight() : 0);
}

void TbcBarcode2DBase::Assign(const TbcBarcode2DBase &Source)
{
    FShowText = Source.FShowText;
    FRotation = Source.FRotation;
    FText = Source.FText;
    FZoom = Source.FZoom;
    FPixelWidth = Source.FPixelWidth;
    FPixelHeight = Source.FPixelHeight;
    FFontScaled = Source.FFontScaled;
    FFont = Source.FFont;
    FColor = Source.FColor;
    FColorBar = Source.FColorBar;
    FErrorText = Source.FErrorText;
    FQuietZone = Source.FQuietZone;
}

int TbcBarcode2DBase::GetFooterHeight() const
{
    const int h = std::abs(FFont.Height());
    return h + h / 4;
}

void TbcBarcode2DBase::ResizeImage(int columns, int rows)
{
    FWidth = std::max(columns, 0);
    FHeight = std::max(rows, 0);
    FImage = QByteArray(qsizetype(FHeight) * BytesPerRow(), '\0');
}

void TbcBarcode2DBase::PaintModules(QPainter &g, double sx, double sy, double x, double y, int W, int H,
                                    int F) const
{
    const int r = QuarterTurn(FRotation);
    const double pw = FPixelWidth, ph = FPixelHeight;
    // The device rectangle of modules j0..j1-1 of row i.
    const auto cells = [&](int i, int j0, int j1) {
        double ax, ay, bx, by;
        switch (r) {
        case 90:
            ax = x + i * ph * sx, bx = x + (i + 1) * ph * sx;
            ay = y + W - j0 * pw * sy, by = y + W - j1 * pw * sy;
            break;
        case 180:
            ax = x + W - j0 * pw * sx, bx = x + W - j1 * pw * sx;
            ay = y + F + H - i * ph * sy, by = y + F + H - (i + 1) * ph * sy;
            break;
        case 270:
            ax = x + F + H - i * ph * sx, bx = x + F + H - (i + 1) * ph * sx;
            ay = y + j0 * pw * sy, by = y + j1 * pw * sy;
            break;
        default:
            ax = x + j0 * pw * sx, bx = x + j1 * pw * sx;
            ay = y + i * ph * sy, by = y + (i + 1) * ph * sy;
            break;
        }
        const int l = Round(std::min(ax, bx)), rr = Round(std::max(ax, bx));
        const int t = Round(std::min(ay, by)), b = Round(std::max(ay, by));
        return QRect(l, t, rr - l, b - t);
    };
    if (FWidth <= 0 || FHeight <= 0)
        return;
    // Light modules: the symbol's whole area; dark ones: runs of a row.
    QRect all;
    for (int i = 0; i < FHeight; i += std::max(1, FHeight - 1))
        all |= cells(i, 0, FWidth);
    g.fillRect(all, Qt::white);
    const QColor dark(Qt::black);
    for (int i = 0; i < FHeight; ++i) {
        int j = 0;
        while (j < FWidth) {
            if (!IsDark(i, j)) {
                ++j;
                continue;
            }
            int k = j + 1;
            while (k < FWidth && IsDark(i, k))
                ++k;
            g.fillRect(cells(i, j, k), dark);
            j = k;
        }
    }
}

void TbcBarcode2DBase::Draw2DBarcode(QPainter &g, double scalex, double scaley, int x, int y)
{
    const int r = QuarterTurn(FRotation);
    const bool turned = r == 90 || r == 270;
    double sx = scalex * FZoom;
    double sy = scaley * FZoom;
    // Extent of the module columns (W) and rows (H) in device pixels; at a
    // quarter turn the columns run along y and the rows along x.
    int H = Round(FHeight * FPixelHeight * (turned ? sx : sy));
    int W = Round(FWidth * FPixelWidth * (turned ? sy : sx));
    const int qx = Round(FQuietZone * sx);
    const int qy = Round(FQuietZone * sy);
    int F = 0;

    if (FShowText) {
        const int dpiY = g.device() ? g.device()->logicalDpiY() : 96;
        double s = MulDiv(FFont.Size, dpiY, 72);
        if (FFontScaled)
            s *= FZoom;
        const int c = std::abs(Round(scaley * s));
        F = c + c / 4;
        const QFont font = FFont.ToQFont(c, FRotation * 10);
        const QFontMetrics fm(font, g.device());
        const QString shown = plat::ShapeableText(FText);
        const int t = fm.horizontalAdvance(shown);
        const int e = std::max(0, W / 2 - t / 2);
        QRect rect;
        QPoint start;
        switch (r) {
        case 90:
            rect = QRect(QPoint(x + H, y), QPoint(x + H + F, y + W));
            start = QPoint(x + H, y + W - e);
            break;
        case 180:
            rect = QRect(QPoint(x, y), QPoint(x + W, y + F));
            start = QPoint(x + W - e, y + F);
            break;
        case 270:
            rect = QRect(QPoint(x, y), QPoint(x + F, y + W));
            start = QPoint(x + F, y + e);
            break;
        default:
            rect = QRect(QPoint(x, y + H), QPoint(x + W, y + H + F));
            start = QPoint(x + e, y + H);
            break;
        }
        // Windows rectangles exclude their right and bottom edges.
        rect.adjust(qx, qy, qx - 1, qy - 1);
        start += QPoint(qx, qy);
        g.save();
        g.setClipRect(rect, Qt::IntersectClip);
        g.setFont(font);
        g.setPen(ColorRefToQColor(FFont.Color));
        g.translate(start);
        g.rotate(-FRotation);
        g.drawText(QPoint(0, fm.ascent()), shown);
        g.restore();
    }

    if (sx < 1 || sy < 1) {
        // Modules at scale 1 into a picture of their own size, then reduced
        // onto the canvas.
        const int bw = FWidth * FPixelWidth, bh = FHeight * FPixelHeight;
        QImage bmp(turned ? bh : bw, turned ? bw : bh, QImage::Format_Grayscale8);
        bmp.fill(255);
        if (!bmp.isNull()) {
            QPainter p(&bmp);
            PaintModules(p, 1, 1, 0, 0, bw, bh, 0);
        }
        const int a = r == 270 ? F : 0;
        const int b = r == 180 ? F : 0;
        const int tw = turned ? Round(FHeight * FPixelHeight * sx) : Round(FWidth * FPixelWidth * sx);
        const int th = turned ? Round(FWidth * FPixelWidth * sy) : Round(FHeight * FPixelHeight * sy);
        if (tw > 0 && th > 0 && !bmp.isNull())
            plat::DrawCrispImage(&g, QPoint(x + a + qx, y + b + qy), ReduceKeepingDark(bmp, tw, th));
        return;
    }
    PaintModules(g, sx, sy, x + qx, y + qy, W, H, F);
}

void TbcBarcode2DBase::CreateMetaFile(const QString &sFileName) const
{
    QFile file(sFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(sFileName, file.errorString()));
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(FWidth * 50, FHeight * 50));
    svg.setViewBox(QRect(0, 0, FWidth * 50, FHeight * 50));
    svg.setResolution(96);
    {
        QPainter p(&svg);
        const QColor blue = ColorRefToQColor(0xFF0000);
        p.setPen(QPen(blue, 2));
        p.setBrush(blue);
        for (int i = 0; i < FHeight; ++i)
            for (int j = 0; j < FWidth; ++j)
                if (IsDark(i, j))
                    p.drawEllipse(QRect(j * 50, i * 50, 50, 50));
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot write file \"%1\". %2").arg(sFileName, file.errorString()));
}
