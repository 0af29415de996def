#pragma once
// Pictures on paged output (PDF files and printers). Qt's PDF writer stores a
// colour picture as a lossy JPEG unless told otherwise, which blurs the edges
// of a barcode; a picture of pure black and white goes best as a one-bit image
// (lossless, small and quick to write).

#include <QImage>
#include <QPoint>
#include <QRectF>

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

} // namespace plat
