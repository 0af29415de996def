/*
 * Keeps a PDF item's raw bytes in FBts and, when they parse, a QPdfDocument that reads from a
 * QBuffer over them (FPdfData); only page 0 is ever drawn or measured. OpenPdf sets the document,
 * its buffer and the bytes together, and loading from a file, copying and reading a label element
 * all go through it. Bytes that fail to open are still kept in FBts by Copy and Load4Node, so
 * saving writes them back unchanged though nothing is drawn. PageSize turns the page's points into
 * lengths; ResetSizeToPage and FitLabelToPage size the item, or the whole label, from it and then
 * rebuild the bitmap.
 */
#include "label/items/ULabelPdf.h"

#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelPicBits.h"
#include "label/document/ULabelPrint.h"
#include "label/document/ULabelTableCodec.h"

#include "platform/PlatformErrors.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

namespace
{

// A PDF file starts with "%PDF-" within its first 1024 bytes.
bool HasPdfHeader(const QByteArray &bytes)
{
    // Only the first 1024 bytes are searched, so a header placed later is refused as no PDF
    // document.
    return bytes.left(1024).contains("%PDF-");
}

QString PdfErrorText(QPdfDocument::Error e)
{
    switch (e) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("invalid file format");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("the document is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("unsupported security scheme");
    default:
        return QStringLiteral("unknown error");
    }
}

Length PointsToLength(double pt)
{
    // A point is 1/72 inch, so 72 pt gives 25.4 mm; an A4 width of 595 pt gives about 209.9 mm,
    // then scaled to length units and rounded half to even.
    return RoundHalfEven(pt / 72.0 * 25.4 * double(kLengthPerMm));
}

} // namespace

TLabelPdf::TLabelPdf(TLabelPrint *_Owner) : TLabelPicItem(_Owner) {}

TLabelPdf::~TLabelPdf()
{
    FPdf.reset(); // the document reads from FPdfData until it is gone
}

bool TLabelPdf::HasPage() const
{
    return FPdf && FPdf->pageCount() > 0;
}

QSizeF TLabelPdf::ContentSize() const
{
    return HasPage() ? FPdf->pagePointSize(0) : QSizeF();
}

void TLabelPdf::PaintContent(QPainter &painter, const QRect &area)
{
    if (!HasPage())
        return;
    // only the part of the page that lands on the painter's surface is rendered
    QRect shown = area;
    // Without a device the whole area counts as shown; otherwise the device's rectangle is mapped
    // back through the inverted world transform, so it is in the same coordinates as area before
    // the intersection.
    if (const QPaintDevice *device = painter.device())
        shown &= painter.worldTransform()
                     .inverted()
                     .mapRect(QRectF(0, 0, device->width(), device->height()))
                     .toAlignedRect();
    if (shown.isEmpty())
        return;
    // A fully visible area is rendered whole at its own size, with no clip.
    if (shown == area) {
        const QImage page = FPdf->render(0, area.size());
        if (!page.isNull())
            painter.drawImage(area.topLeft(), page);
        return;
    }
    QPdfDocumentRenderOptions options;
    options.setScaledSize(area.size());
    // the renderer scales the clip by its inclusive right and bottom edges:
    // one dot more each way renders the part at the page's own scale
    options.setScaledClipRect(shown.translated(-area.topLeft()).adjusted(0, 0, 1, 1));
    // The image has only the visible part's size: for an area of 400×300 at (100,50) with 200×300
    // shown at (300,50), the clip is (200,0) of size 201×301 in page-scaled coordinates.
    const QImage part = FPdf->render(0, shown.size(), options);
    if (!part.isNull())
        painter.drawImage(shown.topLeft(), part);
}

bool TLabelPdf::OpenPdf(const QByteArray &bytes, QString &why)
{
    // The header is checked first, before any document is built.
    if (!HasPdfHeader(bytes)) {
        why = QStringLiteral("no PDF document");
        return false;
    }
    auto data = std::make_unique<QBuffer>();
    data->setData(bytes);
    data->open(QIODevice::ReadOnly);
    auto pdf = std::make_unique<QPdfDocument>();
    pdf->load(data.get());
    // A document that is Ready but has no page gets its own reason; any other status takes the
    // reason from the document's error.
    if (pdf->status() != QPdfDocument::Status::Ready || pdf->pageCount() < 1) {
        why = pdf->status() == QPdfDocument::Status::Ready ? QStringLiteral("the document has no page")
                                                           : PdfErrorText(pdf->error());
        pdf.reset();
        return false;
    }
    // The old document goes before its buffer is replaced, as it reads from it; on failure none of
    // the current document, buffer or bytes has been touched.
    FPdf.reset();
    FPdfData = std::move(data);
    FPdf = std::move(pdf);
    FBts = bytes;
    return true;
}

void TLabelPdf::LoadImageFromFile(const QString &sFileName)
{
    // The message names the file, in the interface language; the system's
    // own reason follows in brackets.
    auto message = [&](QString TGLang::*what, const QString &why) {
        QString text = CommonMsg(what) + QStringLiteral(": ") + sFileName;
        if (!why.isEmpty())
            text += QStringLiteral(" (") + why + QLatin1Char(')');
        return text;
    };
    QFile f(sFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(message(&TGLang::sMsgPdfCannotOpen, f.errorString()));
    // The size is checked before reading, so a file over the limit is never read into memory.
    if (f.size() > kMaxPictureBytes)
        throw Exception(message(&TGLang::sMsgPdfTooLarge, QString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(message(&TGLang::sMsgPdfCannotRead, f.errorString()));
    QString why;
    if (!OpenPdf(bytes, why))
        throw Exception(message(&TGLang::sMsgPdfNotShown, why));
    // Reached only after the document opened; every failure above throws first.
    ContentChanged();
}

bool TLabelPdf::LoadPathFile(const QString &path, QString &why)
{
    try {
        LoadImageFromFile(path);
        return true;
    } catch (const Exception &e) {
        why = e.Message();
        return false;
    }
}

bool TLabelPdf::PageSize(Length &width, Length &height) const
{
    if (!HasPage())
        return false;
    const QSizeF pt = FPdf->pagePointSize(0);
    width = PointsToLength(pt.width());
    height = PointsToLength(pt.height());
    // An odd FAngle lays the page on its side: a 210×297 mm page at FAngle 1 gives width 297 and
    // height 210.
    if (FAngle % 2 == 1)
        std::swap(width, height);
    return width > 0 && height > 0;
}

void TLabelPdf::ResetSizeToPage()
{
    Length w = 0, h = 0;
    if (!PageSize(w, h))
        return;
    SetWidth(w);
    SetHeight(h);
    UpdateBits();
}

void TLabelPdf::FitLabelToPage()
{
    Length w = 0, h = 0;
    // Without an owner, or without a page of positive size, nothing changes.
    if (!FOwner || !PageSize(w, h))
        return;
    SetWidth(w);
    SetHeight(h);
    // The item moves to the label's origin and the paper and label take its size, so the page
    // fills the label exactly.
    OffsetTo(0, 0);
    FOwner->SetPaperWidth(Width());
    FOwner->SetWidth(Width());
    FOwner->SetPaperHeight(Height());
    FOwner->SetHeight(Height());
    UpdateBits();
}

std::unique_ptr<TLabelItem> TLabelPdf::Copy() const
{
    auto c = std::make_unique<TLabelPdf>(FOwner);
    CopyBaseTo(*c);
    QString why;
    // When the bytes do not open in the copy, they are still kept so the copy saves the same data;
    // on success OpenPdf has already stored them.
    if (!c->OpenPdf(FBts, why))
        c->FBts = FBts;
    c->ContentChanged();
    CopyPicFieldsTo(*c);
    return c;
}

void TLabelPdf::Save2Node(pugi::xml_node node) const
{
    TLabelItem::Save2Node(node);
    SaveHead(node);
    // The raw bytes are written, also when they never opened as a document.
    vecSetSonValue(node, "Data", BytesToBase64Lines(FBts));
    SaveTail(node);
}

void TLabelPdf::Load4Node(const pugi::xml_node &node)
{
    TLabelItem::Load4Node(node);
    LoadFields(node);
    bool ok = false;
    const QByteArray bytes = Base64LinesToBytes(vecGetSonValue(node, "Data", QString()), &ok);
    // Everything is cleared first, so bytes that fail to decode from Base64 leave an empty item
    // with no data kept.
    FPdf.reset();
    FPdfData.reset();
    FBts.clear();
    QString why;
    if (ok && !OpenPdf(bytes, why))
        FBts = bytes; // kept as they were, shown as nothing
    ContentChanged();
    ContentIsStored();
    // a label being read makes every bitmap once all its items are there
    // (each one's size depends on how many there are); pasted items make
    // theirs when first drawn
    if (!FOwner || !FOwner->IsLoading())
        UpdateBits();
}
