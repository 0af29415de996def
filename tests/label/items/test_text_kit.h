#pragma once
// Pixel helpers of the text tests.

#include "label/items/ULabelItem.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <ostream>

inline void PrintTo(const TIntRect &r, std::ostream *os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace textkit {

// The bounding box of the pixels darker than mid-grey (right and bottom
// exclusive); a box of negative size when there are none.
inline TIntRect InkBox(const QImage &img)
{
    TIntRect r{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                r.Left = std::min<int64_t>(r.Left, x);
                r.Top = std::min<int64_t>(r.Top, y);
                r.Right = std::max<int64_t>(r.Right, x + 1);
                r.Bottom = std::max<int64_t>(r.Bottom, y + 1);
            }
    return r;
}

inline bool Inside(const TIntRect &inner, const TIntRect &outer)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

inline QImage Blank(int w, int h, QColor c = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace textkit
