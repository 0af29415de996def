/*
 * Draws the icons of the line and shape lists by painting on an image with the label's own drawing
 * routines, DrawLineStroke and DrawShapeBox. Glyph owns the image, painter and pixmap steps, and
 * each glyph function supplies only the drawing. GlyphList fills a combo box with one glyph per
 * value and empty text, so an entry's index is its value.
 */
#include "designer/panels/UShapeGlyphs.h"

#include "automation/kit/UWinKit.h"
#include "label/items/ULabelLine.h"
#include "label/items/ULabelRect.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace {

// Drawn at twice the entry's size, so the picture stays sharp on screens
// with two device pixels to a pixel and scales down cleanly elsewhere.
constexpr int kScale = 2;
// The pen of the cap pictures: wide enough for the caps to tell apart.
constexpr int kCapPen = 9;

// The image is twice the entry size. For example, the 96 by 14 pen entry gives a 192 by 28 image.
// The pixmap's device pixel ratio of 2 brings it back to the entry size. The painter is ended
// before the image is converted, so all drawing is finished first.
QIcon Glyph(QSize size, const std::function<void(QPainter &, QSize)> &draw)
{
    QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    draw(p, image.size());
    p.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(kScale);
    return QIcon(pixmap);
}

} // namespace

QIcon PenStyleGlyph(int penStyle)
{
    // A width-3 stroke across the middle of the image, 2 pixels in from each side, with every cap
    // flat, so only the pen style differs between entries.
    return Glyph(kPenGlyphSize, [penStyle](QPainter &p, QSize s) {
        const double y = s.height() / 2.0;
        DrawLineStroke(&p, QPointF(2, y), QPointF(s.width() - 2, y), 3, penStyle, TLineCap::Flat,
                       TLineCap::Flat, TLineCap::Flat);
    });
}

QIcon LineCapGlyph(int capCode, bool atEnd)
{
    return Glyph(kCapGlyphSize, [capCode, atEnd](QPainter &p, QSize s) {
        const double y = s.height() / 2.0;
        const TLineCap cap = LineCapOfCode(capCode);
        // the capped end lies inside the picture, the other runs off its edge
        const QPointF capped(atEnd ? s.width() - 16.0 : 16.0, y);
        // The open point lies 4 pixels beyond the edge, so its flat end is clipped and only the
        // chosen cap is visible.
        const QPointF open(atEnd ? -4.0 : s.width() + 4.0, y);
        // The stroke always runs from start to end point. The cap goes on whichever of the two is
        // the capped end, and the dash cap stays flat with pen style 0.
        DrawLineStroke(&p, atEnd ? open : capped, atEnd ? capped : open, kCapPen, 0, atEnd ? TLineCap::Flat : cap,
                       atEnd ? cap : TLineCap::Flat, TLineCap::Flat);
    });
}

QIcon DashCapGlyph(int capCode)
{
    return Glyph(kCapGlyphSize, [capCode](QPainter &p, QSize s) {
        const double y = s.height() / 2.0;
        // Pen style 1 is used so there are dashes for the dash cap to shape. The line stops 8
        // pixels short of each edge.
        DrawLineStroke(&p, QPointF(8, y), QPointF(s.width() - 8, y), kCapPen, 1, TLineCap::Flat, TLineCap::Flat,
                       DashCapOfCode(capCode));
    });
}

QIcon RectShapeGlyph(int shape)
{
    return Glyph(kShapeGlyphSize, [shape](QPainter &p, QSize s) {
        // The shape is inset 4 pixels from each side of the doubled image.
        const TIntRect box{4, 4, s.width() - 4, s.height() - 4};
        DrawShapeBox(&p, box, shape, 3, 20, 0, false);
    });
}

// Adds count entries, calling glyph(0) up to glyph(count - 1). Each entry has empty text.
static kit::TCloseUpComboBox *GlyphList(const char *name, QWidget *parent, int count, QSize size,
                                        QIcon (*glyph)(int))
{
    auto *list = new kit::TCloseUpComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setIconSize(size);
    for (int i = 0; i < count; ++i)
        list->addItem(glyph(i), QString());
    return list;
}

kit::TCloseUpComboBox *PenStyleList(QWidget *parent)
{
    // Five pen styles and three shapes, matching the value ranges in the header.
    return GlyphList("cmbPenStyle", parent, 5, kPenGlyphSize, PenStyleGlyph);
}

kit::TCloseUpComboBox *RectShapeList(QWidget *parent)
{
    return GlyphList("cmbShape", parent, 3, kShapeGlyphSize, RectShapeGlyph);
}
