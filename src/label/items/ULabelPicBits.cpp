/*
 * These helpers decode, embed and post-process the content of the picture items. Raster bytes are
 * decoded by their content with the file type as fallback. They are embedded as compressed Base64
 * text, whose first result is cached in the TPicImage, and are read back under a size cap. SVG is
 * recognised from raw bytes and kept as text with a renderer. RotateBitmapQuarter,
 * ReduceToBlackWhite and MakeWhiteTransparent then work pixel by pixel on 32-bit scan lines of the
 * bitmaps made from that content.
 */
#include "label/items/ULabelPicBits.h"

#include "label/document/ULabelTableCodec.h"

#include "platform/PlatformErrors.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <atomic>

TSvgImage::TSvgImage() = default;
TSvgImage::~TSvgImage() = default;
TSvgImage::TSvgImage(TSvgImage &&) noexcept = default;
TSvgImage &TSvgImage::operator=(TSvgImage &&) noexcept = default;

bool TSvgImage::IsValid() const
{
    return Renderer && Renderer->isValid();
}

namespace
{

// This counts compressions for PicturesCompressed. Relaxed ordering is enough because it is only a
// tally that is read on its own.
std::atomic<int64_t> gPicturesCompressed{0};


// Pixel (x, y) of the new bitmap comes from the old pixel this gives, for a
// bitmap of W x H (the table of the turns and flips).
inline void SourcePixel(int kind, int x, int y, int W, int H, int &sx, int &sy)
{
    // Example for kind 1, the counter-clockwise turn, on a 4 x 2 bitmap: the new bitmap is 2 x 4.
    // New pixel (0, 0) comes from old (3, 0), so the old top-right corner becomes the new
    // top-left, and new pixel (1, 0) comes from old (3, 1).
    switch (kind) {
    case 1:
        sx = W - 1 - y;
        sy = x;
        break;
    case 2:
        sx = W - 1 - x;
        sy = H - 1 - y;
        break;
    case 3:
        sx = y;
        sy = H - 1 - x;
        break;
    case 4:
        sx = W - 1 - x;
        sy = y;
        break;
    default:
        sx = x;
        sy = H - 1 - y;
        break; // 5
    }
}

// The reader's format name of a file type, for content that names none.
QByteArray FormatOfFileType(const QString &fileType)
{
    if (fileType == QLatin1String("jpg") || fileType == QLatin1String("jpeg"))
        return "jpeg";
    if (fileType == QLatin1String("png") || fileType == QLatin1String("gif") ||
        fileType == QLatin1String("emf"))
        return fileType.toLatin1();
    return "bmp";
}

QImage ReadImage(const QByteArray &bytes, const QByteArray &format, bool fromContent)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(fromContent);
    return reader.read();
}

} // namespace

void RotateBitmapQuarter(QImage &bitmap, int kind)
{
    if (kind < 1 || kind > 5 || bitmap.isNull())
        return;
    // Images that are not 32-bit are converted so that every pixel can be copied as one quint32.
    // Images that are already 32-bit keep their own format.
    QImage old = bitmap.depth() == 32 ? bitmap : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = old.width(), H = old.height();
    const bool swap = kind == 1 || kind == 3;
    // Kinds 1 and 3 swap width and height. If the new image cannot be allocated, the bitmap is
    // left as it was.
    QImage turned(swap ? H : W, swap ? W : H, old.format());
    if (turned.isNull())
        return;
    for (int y = 0; y < turned.height(); ++y) {
        auto *out = reinterpret_cast<quint32 *>(turned.scanLine(y));
        for (int x = 0; x < turned.width(); ++x) {
            int sx = 0, sy = 0;
            SourcePixel(kind, x, y, W, H, sx, sy);
            out[x] = reinterpret_cast<const quint32 *>(old.constScanLine(sy))[sx];
        }
    }
    bitmap = std::move(turned);
}

QImage DecodePicture(const QByteArray &bytes, const QString &fileType)
{
    if (bytes.isEmpty())
        return {};
    // The first read lets the reader detect the format from the content. Only when that fails is
    // the file type's format forced, with content detection turned off.
    QImage image = ReadImage(bytes, QByteArray(), true);
    if (image.isNull())
        image = ReadImage(bytes, FormatOfFileType(fileType), false);
    return image;
}

QString PictureToText(const TPicImage &picture)
{
    // Made is never cleared here. The cached text therefore matches Data only while new Data goes
    // into a fresh TPicImage, as TextToPicture does by resetting the picture first.
    if (!picture.Made) {
        gPicturesCompressed.fetch_add(1, std::memory_order_relaxed);
        picture.MadeText = StreamToZipBase64(picture.Data);
        picture.Made = true;
    }
    return picture.MadeText;
}

int64_t PicturesCompressed() { return gPicturesCompressed.load(std::memory_order_relaxed); }

QString PictureStateText(const TPicImage &picture)
{
    return picture.WasRead ? picture.ReadText : PictureToText(picture);
}

void TextToPicture(TPicImage &picture, const QString &text, const QString &fileType)
{
    // The picture is reset first, so a failed inflate leaves it empty, with no stale cached text
    // or ReadText.
    picture = TPicImage();
    try {
        picture.Data = ZipBase64ToStream(text, kMaxPictureBytes);
    } catch (const Exception &) {
        return; // no Base64 or no zlib stream: the picture stays empty
    }
    // ReadText and WasRead are set only after a successful inflate, so WasRead marks only text
    // that inflated. This holds even when the bytes then fail to decode.
    picture.ReadText = text;
    picture.WasRead = true;
    picture.Image = DecodePicture(picture.Data, fileType);
}

QString SvgToText(const TSvgImage &svg)
{
    return svg.Text;
}

void TextToSvg(TSvgImage &svg, const QString &text)
{
    svg.Text = text;
    svg.Renderer.reset();
    if (text.isEmpty())
        return;
    // IgnoreAspectRatio makes render stretch the drawing over the whole rectangle it is given, the
    // same way raster pictures are stretched over the item's box.
    auto renderer = std::make_unique<QSvgRenderer>(text.toUtf8());
    if (renderer->isValid()) {
        renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        svg.Renderer = std::move(renderer);
    }
}

bool SvgBytesToText(const QByteArray &bytes, QString &text)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        // without a 16- or 32-bit byte-order mark the text must start with "<"
        // (after a UTF-8 mark and blanks); raster pictures never do
        qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        // This first-byte check is cheap. It rejects a large raster file by its first bytes before
        // the file is decoded to text and parsed.
        while (at < bytes.size() && QChar::isSpace(uchar(bytes[at])))
            ++at;
        if (at >= bytes.size() || bytes[at] != '<')
            return false;
    }
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString decoded = decoder(bytes);
    // The check is repeated after decoding for text whose byte-order mark named a 16- or 32-bit
    // encoding, because such text skipped the byte check above.
    if (!decoded.trimmed().startsWith(QLatin1Char('<')))
        return false;
    // Only a successful parse makes the bytes count as an SVG drawing, so XML that is no valid SVG
    // still fails here.
    QSvgRenderer probe(decoded.toUtf8());
    if (!probe.isValid())
        return false;
    text = decoded;
    return true;
}

QByteArray Base64LinesToBytes(const QString &text, bool *ok)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    bool good = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\r' || u == '\n')
            continue;
        if (u > 0x7f) {
            good = false;
            break;
        }
        ascii.append(char(u));
    }
    QByteArray result;
    // Padding is required: once blanks are dropped, the length must be a multiple of 4. For
    // example, "QUJD\r\nRA==" becomes "QUJDRA==", which is 8 characters and decodes to "ABCD".
    if (good && ascii.size() % 4 == 0) {
        auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            result = *decoded;
        else
            good = false;
    } else {
        good = false;
    }
    if (ok)
        *ok = good;
    return result;
}

namespace
{

// Runs op on every pixel of the bitmap, made premultiplied 32-bit first.
template <class F> void ForEachPixel(QImage &bitmap, F op)
{
    if (bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            op(line[x]);
    }
}

} // namespace

void ReduceToBlackWhite(QImage &bitmap)
{
    ForEachPixel(bitmap, [](QRgb &px) {
        // Fully transparent pixels stay as they are. Every other pixel is unpremultiplied before
        // the grey test and comes out opaque. For example, premultiplied (60, 60, 60) at alpha 128
        // unpremultiplies to grey 120 and becomes opaque black.
        if (qAlpha(px) != 0)
            px = qGray(qUnpremultiply(px)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    });
}

void MakeWhiteTransparent(QImage &bitmap)
{
    ForEachPixel(bitmap, [](QRgb &px) {
        // Only exactly opaque white matches in premultiplied form. After ReduceToBlackWhite every
        // visible non-black pixel is that white, so all of them drop out.
        if (px == qRgb(255, 255, 255))
            px = 0;
    });
}
