#pragma once
// Printing barcode items into pictures of printer dots and reading them back:
// shared by the tests of the one- and two-dimensional barcode items.

#include "label/UHelperPub.h"
#include "label/items/ULabelItem.h"
#include "label/document/ULabelPrint.h"
#include "support/BarcodeKit.h"

#include <QImage>
#include <QPainter>
#include <vector>

namespace barkit
{

constexpr Length mm = kLengthPerMm;

inline void SetBox(TLabelItem &it, Length l, Length t, Length r, Length b)
{
    it.SetLeft(l);
    it.SetTop(t);
    it.SetRight(r);
    it.SetBottom(b);
}

// The paper in dots of a resolution, turned for the label rotation.
inline QImage PaperImage(const TLabelPrint &doc, double k, int angle)
{
    const int w = int(LengthToDots(doc.PaperWidth(), k)), h = int(LengthToDots(doc.PaperHeight(), k));
    QImage img(angle % 2 ? h : w, angle % 2 ? w : h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Every item of the document printed as the print engine does at a label
// rotation, with dx = dy = dpi / 25.4.
inline QImage PrintLabel(TLabelPrint &doc, int dpi, int angle)
{
    const double k = dpi / 25.4;
    QImage img = PaperImage(doc, k, angle);
    QPainter p(&img);
    for (auto &it : doc.Items()) {
        switch (angle) {
        case 0:
            it->PrintSelf(&p, 0, 0, k, k);
            break;
        case 1:
            it->PrintSelf90(&p, 0, 0, k, k);
            break;
        case 2:
            it->PrintSelf180(&p, 0, 0, k, k);
            break;
        default:
            it->PrintSelf270(&p, 0, 0, k, k);
            break;
        }
    }
    return img;
}

// Where an item's box lands on the printed paper.
inline TIntRect BoxOnPaper(const TLabelPrint &doc, const TLabelItem &it, int dpi, int angle)
{
    const double k = dpi / 25.4;
    TIntRect r{LengthToDots(it.Left(), k), LengthToDots(it.Top(), k), LengthToDots(it.Right(), k),
               LengthToDots(it.Bottom(), k)};
    RotateRectInLabel(r, LengthToDots(doc.PaperWidth(), k), LengthToDots(doc.PaperHeight(), k), angle);
    return r;
}

// The picture inside a rectangle (grown by `grow` dots) on a white margin.
inline QImage CutOut(const QImage &img, const TIntRect &r, int grow, int quiet)
{
    const QRect q(int(r.Left) - grow, int(r.Top) - grow, int(r.Width()) + 2 * grow,
                  int(r.Height()) + 2 * grow);
    return testkit::WithQuietZone(img.copy(q), quiet);
}

// An item's elements as a document of its own, and back.
inline QByteArray SaveItem(const TLabelItem &it)
{
    pugi::xml_document d;
    it.Save2Node(NewXmlDocument(d, it.ClassName()));
    return XmlToBytes(d);
}

inline bool LoadItem(TLabelItem &it, const QByteArray &xml)
{
    pugi::xml_document d;
    if (!ParseXml(d, xml))
        return false;
    it.Load4Node(d.document_element());
    return true;
}

inline bool Dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Lengths of the runs of equal darkness along a row (horizontal) or a
// column, from `from` (inclusive) to `to` (exclusive).
inline std::vector<int> Runs(const QImage &img, bool horizontal, int line, int from, int to)
{
    std::vector<int> runs;
    bool cur = false;
    int n = 0;
    for (int i = from; i < to; ++i) {
        const bool d = horizontal ? Dark(img, i, line) : Dark(img, line, i);
        if (n > 0 && d != cur) {
            runs.push_back(n);
            n = 0;
        }
        cur = d;
        ++n;
    }
    if (n > 0)
        runs.push_back(n);
    return runs;
}

// Pixels that are neither black nor white (smoothing, antialiasing).
inline int GreyPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            if (g > 0 && g < 255)
                ++n;
        }
    return n;
}

} // namespace barkit
