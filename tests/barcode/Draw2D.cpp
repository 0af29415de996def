#include "Draw2D.h"

#include "platform/PlatformUnits.h"

#include <QPainter>

namespace testkit {

QImage DrawEngine(TbcBarcode2DBase &engine, double scalex, double scaley)
{
    const bool turned = engine.GetRotation() == 90 || engine.GetRotation() == 270;
    const double z = engine.GetZoom();
    const int w = RoundHalfEvenInt(engine.GetWidth() * scalex * z);
    const int h = RoundHalfEvenInt(engine.GetHeight() * scaley * z);
    QImage image(turned ? RoundHalfEvenInt(engine.GetHeight() * scalex * z) : w,
                 turned ? RoundHalfEvenInt(engine.GetWidth() * scaley * z) : h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    engine.Draw2DBarcode(p, scalex, scaley, 0, 0);
    return image;
}

QRect DarkBounds(const QImage &image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    QRect r;
    for (int y = 0; y < g.height(); ++y) {
        const uchar *line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (line[x] < 128)
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

} // namespace testkit
