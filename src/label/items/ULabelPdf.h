#pragma once
// The PDF item: the first page of a PDF document, kept inside the label file
// as the document's bytes, or loaded per label from a path template.

#include "label/items/ULabelPicItem.h"

#include <QByteArray>
#include <memory>

class QBuffer;
class QPdfDocument;

class TLabelPdf : public TLabelPicItem
{
public:
    explicit TLabelPdf(TLabelPrint *_Owner);
    ~TLabelPdf() override;

    const char *ClassName() const override { return "TLabelPdf"; }
    std::unique_ptr<TLabelItem> Copy() const override;
    void Save2Node(pugi::xml_node node) const override;
    // Reads the document's bytes and makes `bits` at the label's resolution.
    // Bytes that hold no readable PDF document are kept (and saved again) but
    // show nothing.
    void Load4Node(const pugi::xml_node &node) override;

    // Loads a PDF file and shows its first page. Raises Exception when the
    // file cannot be read or is no PDF document with a page; the item is then
    // unchanged.
    void LoadImageFromFile(const QString &sFileName);

    // The first page's size as Length (points / 72 x 25.4 mm), turned with
    // the item's angle; false when no page is loaded.
    bool PageSize(Length &width, Length &height) const;
    // Gives the item the size of its page and makes `bits` again (nothing
    // without a page).
    void ResetSizeToPage();
    // The label becomes the page: the item takes the page's size at the
    // label's top-left corner, and the document's paper and label take the
    // item's size (directly, no undo step); then `bits` is made again.
    // Nothing without a page or an owner.
    void FitLabelToPage();

    const QByteArray &bts() const { return FBts; }
    bool HasPage() const;

protected:
    bool HasContent() const override { return HasPage(); }
    QSizeF ContentSize() const override;
    void PaintContent(QPainter &painter, const QRect &area) override;
    bool WhiteIsTransparent() const override { return true; }
    bool LoadPathFile(const QString &path, QString &why) override;

private:
    // Opens bytes as the document; false (nothing changed) when they hold no
    // PDF document with a page.
    bool OpenPdf(const QByteArray &bytes, QString &why);

    QByteArray FBts;                    // bts
    std::unique_ptr<QBuffer> FPdfData;  // the device the document reads FBts from
    std::unique_ptr<QPdfDocument> FPdf; // Pdf, showing page 1
};
