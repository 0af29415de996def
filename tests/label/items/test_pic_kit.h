#pragma once
// Fixtures of the picture and PDF item tests, made in the test: a picture
// whose four quarters have four colours (so every turn and mirror shows), the
// same as PNG, JPEG, BMP, GIF, SVG and a PDF page, and samplers of rendered
// bitmaps.

#include "label/UHelperPub.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <functional>

namespace pickit
{

constexpr Length mm = kLengthPerMm;

constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kYellow = 0xffffff00;
constexpr QRgb kWhite = 0xffffffff, kBlack = 0xff000000;

// Colours of the four quarters in the order top-left, top-right, bottom-left, bottom-right.
using Quarters = std::array<QRgb, 4>;
constexpr Quarters kUpright{kRed, kGreen, kBlue, kYellow};

// The quarters of the picture after `turn` quarter turns counter-clockwise
// (the item's Angle).
inline Quarters TurnedQuarters(int turn)
{
    static const Quarters table[4] = {
        {kRed, kGreen, kBlue, kYellow}, // upright
        {kGreen, kYellow, kRed, kBlue}, // a quarter turn counter-clockwise
        {kYellow, kBlue, kGreen, kRed}, // a half turn
        {kBlue, kRed, kYellow, kGreen}, // a quarter turn clockwise
    };
    return table[turn];
}

inline QImage CornerImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor::fromRgb(kRed));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgb(kGreen));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgb(kBlue));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgb(kYellow));
    return img;
}

inline QByteArray Encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

inline QByteArray SolidPng(QRgb colour, int w = 8, int h = 8)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return Encode(img, "PNG");
}

// A 2 x 1 GIF: a red and a blue pixel (Qt reads GIF but does not write it).
inline QByteArray TinyGif()
{
    static const unsigned char gif[] = {'G',  'I', 'F',  '8',  '9', 'a',  2, 0, 1, 0,
                                        0x80, 0,   0,                     // screen 2 x 1, 2-colour table
                                        0xff, 0,   0,    0,    0,   0xff, // red, blue
                                        0x2c, 0,   0,    0,    0,   2,    0, 1, 0, 0, // image 2 x 1
                                        2,    2,   0x44, 0x0a, 0,                     // LZW: clear, 0, 1, end
                                        0x3b};
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

inline QString CornerSvg()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">\r\n"
        "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#ff0000\"/>\r\n"
        "<rect x=\"20\" y=\"0\" width=\"20\" height=\"10\" fill=\"#00ff00\"/>\r\n"
        "<rect x=\"0\" y=\"10\" width=\"20\" height=\"10\" fill=\"#0000ff\"/>\r\n"
        "<rect x=\"20\" y=\"10\" width=\"20\" height=\"10\" fill=\"#ffff00\"/>\r\n"
        "</svg>\r\n");
}

// A one-page PDF of wMm x hMm whose page draw() paints (in points).
inline QByteArray MakePdf(double wMm, double hMm, const std::function<void(QPainter &, QSizeF)> &draw)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&b);
        w.setPageSize(QPageSize(QSizeF(wMm, hMm), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setResolution(72);
        QPainter p(&w);
        draw(p, QSizeF(p.device()->width(), p.device()->height()));
    }
    return bytes;
}

// A page of four coloured quarters.
inline QByteArray CornerPdf(double wMm = 40, double hMm = 20)
{
    return MakePdf(wMm, hMm, [](QPainter &p, QSizeF s) {
        const double w = s.width(), h = s.height();
        p.fillRect(QRectF(0, 0, w / 2, h / 2), QColor::fromRgb(kRed));
        p.fillRect(QRectF(w / 2, 0, w / 2, h / 2), QColor::fromRgb(kGreen));
        p.fillRect(QRectF(0, h / 2, w / 2, h / 2), QColor::fromRgb(kBlue));
        p.fillRect(QRectF(w / 2, h / 2, w / 2, h / 2), QColor::fromRgb(kYellow));
    });
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline bool Near(QRgb a, QRgb b, int tol = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// The colours at the centres of the four quarters of r.
inline Quarters Sample(const QImage &img, const QRect &r)
{
    const int x1 = r.left() + r.width() / 4, x2 = r.left() + r.width() * 3 / 4;
    const int y1 = r.top() + r.height() / 4, y2 = r.top() + r.height() * 3 / 4;
    return {img.pixel(x1, y1), img.pixel(x2, y1), img.pixel(x1, y2), img.pixel(x2, y2)};
}

inline bool QuartersNear(const Quarters &got, const Quarters &want, int tol = 40)
{
    for (int i = 0; i < 4; ++i)
        if (!Near(got[i], want[i], tol))
            return false;
    return true;
}

inline std::string Describe(const Quarters &q)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08x %08x %08x %08x", q[0], q[1], q[2], q[3]);
    return buf;
}

// A white canvas of w x h pixels.
inline QImage Canvas(int w, int h, QRgb fill = kWhite)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// A label of 30 x 20 mm at 254 dpi (10 dots a millimetre) and a folder for
// the files of one test.
struct PicDoc {
    QTemporaryDir dir;
    TLabelPrint doc;
    PicDoc()
    {
        doc.SetDPI(254);
        doc.SetPaperWidth(30 * mm);
        doc.SetPaperHeight(20 * mm);
    }
    QString Put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }
};

// The item's element as the label file writes it.
inline QByteArray SaveItem(const TLabelItem &item)
{
    pugi::xml_document doc;
    item.Save2Node(NewXmlDocument(doc, item.ClassName()));
    return XmlToBytes(doc);
}

inline void LoadItem(TLabelItem &item, const QByteArray &xml)
{
    pugi::xml_document doc;
    ParseXml(doc, xml);
    item.Load4Node(doc.document_element());
}

// Prints the item at the page's origin the way the print engine does for a
// label turned by rotation.
inline void PrintTurned(QPainter *canvas, TLabelPicItem &item, int rotation, double dx)
{
    switch (rotation) {
    case 0:
        item.PrintSelf(canvas, 0, 0, dx, dx);
        break;
    case 1:
        item.PrintSelf90(canvas, 0, 0, dx, dx);
        break;
    case 2:
        item.PrintSelf180(canvas, 0, 0, dx, dx);
        break;
    default:
        item.PrintSelf270(canvas, 0, 0, dx, dx);
        break;
    }
}

// Prints the item on a page of the PicDoc paper (30 x 20 mm) turned by rotation, as the print engine calls
// it.
inline QImage Print(TLabelPicItem &item, int rotation, double dx, QRgb fill = kWhite)
{
    const int w = int(RoundHalfEven(30 * dx)), h = int(RoundHalfEven(20 * dx));
    QImage page = rotation % 2 ? Canvas(h, w, fill) : Canvas(w, h, fill);
    QPainter painter(&page);
    PrintTurned(&painter, item, rotation, dx);
    return page;
}

// Where the item lands on a page of the PicDoc paper (30 x 20 mm) turned by rotation, in dots.
inline QRect PrintRect(const TLabelPicItem &item, int rotation, double dx)
{
    TFloatRect r = item.ItemRect();
    RotateRectFInLabel(r, rotation, 30, 20);
    return QRect(QPoint(int(RoundHalfEven(r.Left * dx)), int(RoundHalfEven(r.Top * dx))),
                 QPoint(int(RoundHalfEven(r.Right * dx)) - 1, int(RoundHalfEven(r.Bottom * dx)) - 1));
}

} // namespace pickit
