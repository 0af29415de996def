#pragma once
// Small helpers of the shape and table tests: a white raster to draw on and
// the XML of one item.

#include "label/UHelperPub.h"
#include "label/items/ULabelItem.h"
#include "label/document/ULabelPrint.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <algorithm>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace shapetest {

constexpr Length mm = kLengthPerMm;

inline Length Mm(double v) { return RoundHalfEven(v * kLengthPerMm); }

// A 60 x 40 mm label on a page of its size.
inline void SetPage(TLabelPrint &doc)
{
    doc.SetPaperWidth(60 * mm);
    doc.SetPaperHeight(40 * mm);
    doc.SetWidth(60 * mm);
    doc.SetHeight(40 * mm);
}

class Raster {
public:
    Raster(int w, int h) : FImg(w, h, QImage::Format_RGB32) { FImg.fill(Qt::white); }
    template <class F> Raster &Paint(F f)
    {
        QPainter p(&FImg);
        f(&p);
        return *this;
    }
    bool Black(int x, int y) const
    {
        return FImg.rect().contains(x, y) && qGray(FImg.pixel(x, y)) < 128;
    }
    // The smallest rectangle holding every black pixel (null when none is black).
    QRect BlackBounds() const
    {
        QRect r;
        for (int y = 0; y < FImg.height(); ++y)
            for (int x = 0; x < FImg.width(); ++x)
                if (Black(x, y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    // Black runs of a row as (first pixel, length).
    std::vector<std::pair<int, int>> RowRuns(int y) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < FImg.width(); ++x)
            if (Black(x, y)) {
                if (!runs.empty() && runs.back().first + runs.back().second == x)
                    ++runs.back().second;
                else
                    runs.push_back({x, 1});
            }
        return runs;
    }
    // Black pixels of a column from y0 to y1 as '#' and '.'.
    std::string Column(int x, int y0, int y1) const
    {
        std::string s;
        for (int y = y0; y <= y1; ++y)
            s += Black(x, y) ? '#' : '.';
        return s;
    }
    std::string Row(int y, int x0, int x1) const
    {
        std::string s;
        for (int x = x0; x <= x1; ++x)
            s += Black(x, y) ? '#' : '.';
        return s;
    }
    const QImage &Image() const { return FImg; }

private:
    QImage FImg;
};

// The item written alone as the root of a document.
inline QByteArray ItemXml(const TLabelItem &it)
{
    pugi::xml_document d;
    it.Save2Node(NewXmlDocument(d, it.ClassName()));
    return XmlToBytes(d);
}

// The names of the root's children in their order.
inline QStringList ChildNames(const QByteArray &xml)
{
    pugi::xml_document d;
    ParseXml(d, xml);
    QStringList names;
    for (pugi::xml_node c : d.document_element().children())
        names << QString::fromUtf8(c.name());
    return names;
}

template <class T> std::unique_ptr<T> LoadItem(const QByteArray &xml, TLabelPrint *owner)
{
    pugi::xml_document d;
    ParseXml(d, xml);
    auto it = std::make_unique<T>(owner);
    it->Load4Node(d.document_element());
    return it;
}

} // namespace shapetest
