#pragma once
// The picture item: a raster picture (JPEG, PNG, GIF, bitmap) or an SVG
// drawing, kept inside the label file, or loaded per label from a path
// template.

#include "label/items/ULabelPicBits.h"
#include "label/items/ULabelPicItem.h"

class TLabelPic : public TLabelPicItem
{
public:
    explicit TLabelPic(TLabelPrint *_Owner);
    ~TLabelPic() override;

    const char *ClassName() const override { return "TLabelPic"; }
    std::unique_ptr<TLabelItem> Copy() const override;
    void Save2Node(pugi::xml_node node) const override;
    // As Save2Node, the picture in the form it was read from.
    void SaveState2Node(pugi::xml_node node, QString &kept) const override;
    // Fills the content only; the bitmaps are made when needed.
    void Load4Node(const pugi::xml_node &node) override;

    // Loads a picture file. The decoder follows the content, whatever the
    // extension says; `FileType` becomes the extension in lower case (or the
    // content's kind when an SVG file holds a raster picture or the other way
    // round). False, with the item unchanged, when no decoder takes the file.
    bool LoadImageFromFile(const QString &sFileName);
    // A picture given as an image (the clipboard): kept as PNG.
    void SetPicture(const QImage &image);
    // An SVG drawing given as text (the image store): `FileType` becomes "svg".
    void SetSvgText(const QString &text);

    const QString &FileType() const { return FFileType; }
    void SetFileType(const QString &v) { FFileType = v; }
    const TPicImage &img() const { return FImg; }
    const TSvgImage &fsvg() const { return FSvg; }
    bool IsSvg() const { return FFileType == QLatin1String("svg"); }

protected:
    bool HasContent() const override;
    QSizeF ContentSize() const override;
    void PaintContent(QPainter &painter, const QRect &area) override;
    bool LoadPathFile(const QString &path, QString &why) override;

private:
    void SaveAs(pugi::xml_node node, bool state) const;

    QString FFileType;
    TPicImage FImg; // img
    TSvgImage FSvg; // fsvg
};
