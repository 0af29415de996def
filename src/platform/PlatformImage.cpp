#include "platform/PlatformImage.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QVariant>
#include <algorithm>

namespace plat {

bool IsPagedOutput(const QPainter *p)
{
    return p && p->device() && dynamic_cast<const QPagedPaintDevice *>(p->device()) != nullptr;
}

QImage BilevelIfBlackAndWhite(const QImage &img)
{
    if (img.isNull() || img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        return img;
    QImage src = img;
    bool opaque = true;
    switch (img.format()) {
    case QImage::Format_RGB32:
        break;
    case QImage::Format_ARGB32:
        opaque = false;
        break;
    case QImage::Format_Grayscale8: {
        // grey levels 0 and 255 only
        QImage out(img.size(), QImage::Format_Mono);
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < img.height(); ++y) {
            const uchar *in = img.constScanLine(y);
            uchar *bits = out.scanLine(y);
            std::fill(bits, bits + out.bytesPerLine(), uchar(0));
            for (int x = 0; x < img.width(); ++x) {
                if (in[x] == 255)
                    bits[x >> 3] |= uchar(0x80 >> (x & 7));
                else if (in[x] != 0)
                    return img;
            }
        }
        return out;
    }
    default:
        src = img.convertToFormat(QImage::Format_ARGB32);
        opaque = false;
        break;
    }
    // One pass: every pixel pure black or pure white, packed eight to a byte
    // (index 0 black, 1 white, most significant bit first).
    QImage out(src.size(), QImage::Format_Mono);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QRgb alpha = opaque ? 0xFF000000u : 0u;
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *bits = out.scanLine(y);
        std::fill(bits, bits + out.bytesPerLine(), uchar(0));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = in[x] | alpha;
            if (c == 0xFFFFFFFFu)
                bits[x >> 3] |= uchar(0x80 >> (x & 7));
            else if (c != 0xFF000000u)
                return img;
        }
    }
    return out;
}

void DrawCrispImage(QPainter *p, const QRectF &target, const QImage &img)
{
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->drawImage(target, IsPagedOutput(p) ? BilevelIfBlackAndWhite(img) : img);
    p->restore();
}

void DrawCrispImage(QPainter *p, const QPoint &at, const QImage &img)
{
    DrawCrispImage(p, QRectF(at, img.size()), img);
}

std::vector<TDotRun> DotRuns(const QImage &image)
{
    std::vector<TDotRun> runs;
    if (image.isNull())
        return runs;
    const QImage img = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    size_t open = 0; // the runs of the rows alike above start here
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        if (y > 0 && std::equal(line, line + w, reinterpret_cast<const QRgb *>(img.constScanLine(y - 1)))) {
            for (size_t i = open; i < runs.size(); ++i)
                runs[i].Rect.setBottom(y);
            continue;
        }
        open = runs.size();
        for (int x = 0; x < w;) {
            int end = x + 1;
            while (end < w && line[end] == line[x])
                ++end;
            if (qAlpha(line[x]) != 0)
                runs.push_back({QRect(x, y, end - x, 1), line[x]});
            x = end;
        }
    }
    return runs;
}

void DrawDotPicture(QPainter *p, const QPoint &at, const QImage &img)
{
    const auto *device = p && p->device() ? dynamic_cast<const QObject *>(p->device()) : nullptr;
    if (!IsPagedOutput(p) || (device && device->property(kDotImagesProperty).toBool())) {
        DrawCrispImage(p, at, img);
        return;
    }
    // the runs of each colour together: the colour is set once, not per bar
    std::vector<QRgb> colours;
    std::vector<QList<QRect>> ofColour;
    int64_t covered = 0;
    for (const TDotRun &r : DotRuns(img)) {
        covered += int64_t(r.Rect.width()) * r.Rect.height();
        const auto known = std::find(colours.begin(), colours.end(), r.Colour);
        const size_t c = size_t(known - colours.begin());
        if (known == colours.end()) {
            colours.push_back(r.Colour);
            ofColour.emplace_back();
        }
        ofColour[c].push_back(r.Rect.translated(at));
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    // The lightest colour first and the darkest last: where a rasteriser
    // covers a dot in part (the page's dots not on its pixels) a later fill
    // takes the part the earlier one had, and bars drawn before the spaces
    // came out a pixel thinner. Each run is a fill of its own: rasterisers
    // put a lone rectangle on whole dots, where many in one path got grey
    // edges.
    std::vector<size_t> order(colours.size());
    for (size_t c = 0; c < order.size(); ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return qGray(colours[a]) > qGray(colours[b]); });
    // A picture without clear dots gets its lightest colour as one
    // rectangle under the others (the spaces of a barcode as its ground).
    if (!order.empty() && covered == int64_t(img.width()) * img.height() && qAlpha(colours[order[0]]) == 255)
        ofColour[order[0]] = {QRect(at, img.size())};
    for (const size_t c : order) {
        p->setBrush(QColor::fromRgba(colours[c]));
        for (const QRect &r : ofColour[c])
            p->drawRect(r);
    }
    p->restore();
}

} // namespace plat
