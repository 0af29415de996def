#include "support/BarcodeKit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>

#include <ZXing/ReadBarcode.h>

namespace testkit {

std::vector<Decoded> DecodeAll(const QImage &image, const DecodeOptions &o)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(o.Formats);
    hints.setIsPure(o.Pure);
    hints.setTryHarder(o.TryHarder);
    hints.setTryRotate(true);
    hints.setTryCode39ExtendedMode(o.Code39Extended);
    if (o.RequireEanAddOn)
        hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    else if (o.ReadEanAddOn)
        hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    std::vector<Decoded> out;
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid())
            continue;
        Decoded d;
        d.Text = QString::fromStdString(r.text());
        const auto &b = r.bytes();
        d.Bytes = QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
        d.SymbologyId = QString::fromStdString(r.symbologyIdentifier());
        d.Format = QString::fromLatin1(ZXing::ToString(r.format()));
        d.EcLevel = QString::fromStdString(r.ecLevel());
        d.Mirrored = r.isMirrored();
        out.push_back(d);
    }
    return out;
}

Decoded DecodeOne(const QImage &image, const DecodeOptions &options)
{
    auto all = DecodeAll(image, options);
    return all.empty() ? Decoded{} : all.front();
}

QStringList ZbarDecode(const QImage &image, const QStringList &args)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    image.save(file);
    QProcess p;
    p.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--quiet")} + args + QStringList{file});
    p.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return lines;
}

QImage WithQuietZone(const QImage &image, int margin)
{
    QImage out(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_Grayscale8);
    out.fill(Qt::white);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        memcpy(out.scanLine(y + margin) + margin, grey.constScanLine(y), size_t(grey.width()));
    return out;
}

QImage TurnQuarters(const QImage &image, int quarters)
{
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0)
        return image;
    return image.transformed(QTransform().rotate(90.0 * quarters));
}

bool SameBlackWhite(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < ga.height(); ++y) {
        const uchar *pa = ga.constScanLine(y);
        const uchar *pb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            if ((pa[x] < 128) != (pb[x] < 128))
                return false;
    }
    return true;
}

} // namespace testkit
