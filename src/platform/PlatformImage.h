#pragma once
// Pictures on paged output (PDF files and printers). Qt's PDF writer stores a
// colour picture as a lossy JPEG unless told otherwise, which blurs the edges
// of a barcode; a picture of pure black and white goes best as a one-bit image
// (lossless, small and quick to write).

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <vector>

class QPainter;

namespace plat {

// Whether the painter draws on a paged device (PDF writer, printer).
bool IsPagedOutput(const QPainter *p);
// The picture as a one-bit image when it holds only pure black and white;
// otherwise the picture itself.
QImage BilevelIfBlackAndWhite(const QImage &img);
// Draws the picture, as a one-bit image on paged output when it is black and
// white, and never smoothed.
void DrawCrispImage(QPainter *p, const QRectF &target, const QImage &img);
void DrawCrispImage(QPainter *p, const QPoint &at, const QImage &img);

// Set (true) on a paged device whose pictures of whole dots go in as images:
// the PDF of a printer's job, which the driver rasterises dot for dot at the
// resolution it was drawn at.
inline constexpr char kDotImagesProperty[] = "barlabelDotImages";
// Draws a picture of whole device dots at `at` (device coordinates, painter
// untransformed). On paged output that does not take it as an image (a PDF
// file, shown by any viewer at any resolution) it goes in as filled
// rectangles on the dot grid, one for each run of a colour along a row, rows
// alike merged: a one-bit image scaled 1:1 is drawn a dot wider by some
// rasterisers, which joins or thins a barcode's bars.
void DrawDotPicture(QPainter *p, const QPoint &at, const QImage &img);
// The rectangles DrawDotPicture fills for a picture, with their colours.
struct TDotRun {
    QRect Rect;
    QRgb Colour;
};
std::vector<TDotRun> DotRuns(const QImage &img);

} // namespace plat
