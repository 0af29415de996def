#include "support/LabelKit.h"

#include <QPainter>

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

static std::unique_ptr<TLabelItem> MakeBox(TLabelPrint *owner) { return std::make_unique<TBoxItem>(owner); }

ScopedBoxItems::ScopedBoxItems() : FOld(SetLabelItemFactory("TLabelRect", &MakeBox)) {}
ScopedBoxItems::~ScopedBoxItems() { SetLabelItemFactory("TLabelRect", FOld); }

TLabelItem *AddBox(TLabelPrint &doc, double wMm, double hMm)
{
    auto b = std::make_unique<TBoxItem>(&doc);
    b->SetWidth(RoundHalfEven(wMm * kLengthPerMm));
    b->SetHeight(RoundHalfEven(hMm * kLengthPerMm));
    return doc.AddItem(std::move(b));
}

} // namespace testkit
