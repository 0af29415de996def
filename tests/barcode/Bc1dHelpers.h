#pragma once
// Drawing one-dimensional symbols for the tests.

#include "barcode/UbcBarcode.h"

#include <QImage>
#include <QPainter>

namespace bc1d
{

// A fresh engine as the label item sets it up.
inline void Setup(TbcBarcode &bc, TbcBarcodeType typ, const QByteArray &text, bool checksum = true)
{
    bc.SetTyp(typ);
    bc.SetText(text);
    bc.SetChecksum(checksum);
}

// The symbol drawn at a quarter turn (0, 90, 180, 270) into a white picture
// whose size is the target rectangle: length along the symbol, depth across.
inline QImage Draw(TbcBarcode &bc, int angle, int length, int depth, bool showText = false)
{
    bc.SetAngle(angle);
    const bool vertical = angle == 90 || angle == 270;
    QImage img(vertical ? depth : length, vertical ? length : depth, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bc.DrawBarcode(p, img.rect(), showText);
    return img;
}

// The symbol at a whole number of pixels per module.
inline QImage DrawModules(TbcBarcode &bc, int angle, int pxPerModule, int depth, bool showText = false)
{
    const int w = bc.Width();
    return Draw(bc, angle, w * pxPerModule, depth, showText);
}

// How often TurnQuarters (clockwise) turns the upright picture to the
// drawing at this angle (the engine turns counter-clockwise).
inline int ClockwiseQuarters(int angle)
{
    return (4 - angle / 90) % 4;
}

} // namespace bc1d
