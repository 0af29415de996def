#include "support/LabelKit.h"

#include <QPainter>
#include <QPdfDocument>

namespace testkit {

void TBoxItem::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    const double p = Owner() ? Owner()->DPI() / 25.4 : 300 / 25.4;
    const int l = int(RoundHalfEven(LengthToMm(Left() + xOff) * p));
    const int t = int(RoundHalfEven(LengthToMm(Top() + yOff) * p));
    const int r = int(RoundHalfEven(LengthToMm(Right() + xOff) * p));
    const int b = int(RoundHalfEven(LengthToMm(Bottom() + yOff) * p));
    Canvas->fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), Qt::black);
}

std::unique_ptr<TLabelItem> TBoxItem::Copy() const
{
    auto c = std::make_unique<TBoxItem>(Owner());
    CopyBaseTo(*c);
    return c;
}

void TBoxItem::PrintTurned(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int angle)
{
    TFloatRect r{LengthToMm(Left() + xOff) * dx, LengthToMm(Top() + yOff) * dy, LengthToMm(Right() + xOff) * dx,
                 LengthToMm(Bottom() + yOff) * dy};
    const TLabelPrint *doc = Owner();
    RotateRectFInLabel(r, angle, LengthToMm(doc->PaperWidth()) * dx, LengthToMm(doc->PaperHeight()) * dy);
    const int l = int(RoundHalfEven(r.Left)), t = int(RoundHalfEven(r.Top));
    Canvas->fillRect(QRect(l, t, int(RoundHalfEven(r.Right)) - l, int(RoundHalfEven(r.Bottom)) - t), Qt::black);
}

void TBoxItem::PrintSelf(QPainter *c, Length x, Length y, double dx, double dy) { PrintTurned(c, x, y, dx, dy, 0); }
void TBoxItem::PrintSelf90(QPainter *c, Length x, Length y, double dx, double dy) { PrintTurned(c, x, y, dx, dy, 1); }
void TBoxItem::PrintSelf180(QPainter *c, Length x, Length y, double dx, double dy) { PrintTurned(c, x, y, dx, dy, 2); }
void TBoxItem::PrintSelf270(QPainter *c, Length x, Length y, double dx, double dy) { PrintTurned(c, x, y, dx, dy, 3); }

static std::unique_ptr<TLabelItem> MakeBox(TLabelPrint *owner) { return std::make_unique<TBoxItem>(owner); }

ScopedBoxItems::ScopedBoxItems() : FOld(SetLabelItemFactory("TLabelRect", &MakeBox)) {}
ScopedBoxItems::~ScopedBoxItems() { SetLabelItemFactory("TLabelRect", FOld); }

void SetSheet(TLabelPrint &doc, int wMm, int hMm, int columns, int rows)
{
    const Length mm = kLengthPerMm;
    doc.SetWidth(wMm * mm);
    doc.SetHeight(hMm * mm);
    doc.SetLeft(2 * mm);
    doc.SetTop(2 * mm);
    doc.SetColumnMargin(2 * mm);
    doc.SetRowMargin(2 * mm);
    doc.SetColumnCount(columns);
    doc.SetRowCount(rows);
    doc.SetPaperWidth(Length(columns * (wMm + 2) + 2) * mm);
    doc.SetPaperHeight(Length(rows * (hMm + 2) + 2) * mm);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(QStringLiteral("PDF"));
}

TLabelItem *AddBox(TLabelPrint &doc, double wMm, double hMm)
{
    auto b = std::make_unique<TBoxItem>(&doc);
    b->SetWidth(RoundHalfEven(wMm * kLengthPerMm));
    b->SetHeight(RoundHalfEven(hMm * kLengthPerMm));
    return doc.AddItem(std::move(b));
}

std::vector<QImage> PdfPages(const QString &file, int dpi)
{
    QPdfDocument pdf;
    std::vector<QImage> pages;
    if (pdf.load(file) != QPdfDocument::Error::None)
        return pages;
    for (int i = 0; i < pdf.pageCount(); ++i) {
        const QSizeF pt = pdf.pagePointSize(i);
        const QSize px(qRound(pt.width() / 72 * dpi), qRound(pt.height() / 72 * dpi));
        QImage img(px, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter(&img).drawImage(0, 0, pdf.render(i, px));
        pages.push_back(img);
    }
    return pages;
}

} // namespace testkit
