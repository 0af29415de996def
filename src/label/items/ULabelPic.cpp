/*
 * TLabelPic holds one of two forms, chosen by FFileType being "svg": raster bytes with their
 * decoded image in FImg, or SVG text with a renderer in FSvg. Setting one form resets the other,
 * and every setter calls ContentChanged so the base item makes its bitmaps again. HasContent,
 * ContentSize and PaintContent hand that content to the base class for drawing. Save2Node embeds
 * the compressed bytes or the SVG text, SaveState2Node reuses the embedded text a picture was read
 * from, and Load4Node reads either back according to the saved FileType.
 */
#include "label/items/ULabelPic.h"

#include "label/UHelperPub.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace
{

// The whole file, or nothing when it cannot be read or is too large.
bool ReadPictureFile(const QString &fileName, QByteArray &bytes)
{
    QFile f(fileName);
    // A file over kMaxPictureBytes is refused before anything is read, and a read that fails
    // partway gives false through error().
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPictureBytes)
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

TLabelPic::TLabelPic(TLabelPrint *_Owner) : TLabelPicItem(_Owner) {}

TLabelPic::~TLabelPic() = default;

bool TLabelPic::HasContent() const
{
    return IsSvg() ? FSvg.IsValid() : !FImg.Image.isNull();
}

QSizeF TLabelPic::ContentSize() const
{
    if (IsSvg())
        return FSvg.IsValid() ? QSizeF(FSvg.Renderer->defaultSize()) : QSizeF();
    return QSizeF(FImg.Image.size());
}

void TLabelPic::PaintContent(QPainter &painter, const QRect &area)
{
    if (IsSvg()) {
        if (FSvg.IsValid())
            FSvg.Renderer->render(&painter, QRectF(area));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, FImg.Image);
}

bool TLabelPic::LoadImageFromFile(const QString &sFileName)
{
    QByteArray bytes;
    if (!ReadPictureFile(sFileName, bytes))
        return false;
    const QString ext = QFileInfo(sFileName).suffix().toLower();
    // an SVG drawing is taken as a drawing whatever the name says (raster
    // pictures never start with "<"); anything else by its content
    QString svgText;
    QImage image;
    // SVG is tried first. DecodePicture runs only on bytes that hold no SVG drawing, and the
    // extension is only its fallback format.
    const bool isSvg = SvgBytesToText(bytes, svgText);
    if (!isSvg)
        image = DecodePicture(bytes, ext);
    if (!isSvg && image.isNull())
        return false;

    if (isSvg) {
        FFileType = QStringLiteral("svg");
        TextToSvg(FSvg, svgText);
        FImg = TPicImage();
    } else {
        // When the extension is missing or says "svg", the stored type is what the reader detects
        // in the content. For example, PNG bytes in "a.svg" give "png", and JPEG bytes give "jpg"
        // rather than "jpeg".
        if (ext == QLatin1String("svg") || ext.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            const QByteArray format = QImageReader::imageFormat(&buffer);
            FFileType = format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format);
        } else {
            FFileType = ext;
        }
        FImg = TPicImage();
        FImg.Data = bytes;
        FImg.Image = image;
        FSvg = TSvgImage();
    }
    ContentChanged();
    return true;
}

bool TLabelPic::LoadPathFile(const QString &path, QString &why)
{
    if (LoadImageFromFile(path))
        return true;
    why = QStringLiteral("The picture file cannot be read: %1").arg(path);
    return false;
}

void TLabelPic::SetPicture(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    FFileType = QStringLiteral("png");
    FImg = TPicImage();
    FImg.Data = png;
    FImg.Image = image;
    FSvg = TSvgImage();
    ContentChanged();
}

void TLabelPic::SetSvgText(const QString &text)
{
    FFileType = QStringLiteral("svg");
    TextToSvg(FSvg, text);
    FImg = TPicImage();
    ContentChanged();
}

std::unique_ptr<TLabelItem> TLabelPic::Copy() const
{
    auto c = std::make_unique<TLabelPic>(FOwner);
    CopyBaseTo(*c);
    c->FFileType = FFileType;
    // TSvgImage can only be moved, so the copy parses the SVG text again to get its own renderer.
    // The raster picture, cached compressed text included, is assigned as a value.
    if (IsSvg())
        TextToSvg(c->FSvg, SvgToText(FSvg));
    else
        c->FImg = FImg;
    c->ContentChanged();
    // This must come after ContentChanged, because CopyPicFieldsTo reads the copy's content serial
    // as it stands to decide whether the copy's content counts as the path file.
    CopyPicFieldsTo(*c);
    return c;
}

void TLabelPic::Save2Node(pugi::xml_node node) const { SaveAs(node, false); }

void TLabelPic::SaveState2Node(pugi::xml_node node, QString &) const { SaveAs(node, true); }

void TLabelPic::SaveAs(pugi::xml_node node, bool state) const
{
    TLabelItem::Save2Node(node);
    SaveHead(node);
    vecSetSonValue(node, "FileType", FFileType);
    // With state set, the text the picture was read from is used instead of a freshly compressed
    // one. An SVG drawing is written as its text either way.
    vecSetSonValue(node, "Image",
                   IsSvg() ? SvgToText(FSvg) : state ? PictureStateText(FImg) : PictureToText(FImg));
    SaveTail(node);
}

void TLabelPic::Load4Node(const pugi::xml_node &node)
{
    TLabelItem::Load4Node(node);
    LoadFields(node);
    FFileType = vecGetSonValue(node, "FileType", QString());
    const QString image = vecGetSonValue(node, "Image", QString());
    // Both forms are cleared first, so a node of the other kind leaves nothing of the previous
    // content behind.
    FImg = TPicImage();
    FSvg = TSvgImage();
    if (IsSvg())
        TextToSvg(FSvg, image);
    else
        TextToPicture(FImg, image, FFileType);
    ContentChanged();
    ContentIsStored();
}
