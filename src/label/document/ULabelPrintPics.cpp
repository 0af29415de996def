// The document's operations on its picture and PDF items.
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"

namespace
{

// Runs op on every selected, unlocked item of class T.
template <class T, class F> void ForSelectedOf(TOwnList<TLabelItem> &items, F op)
{
    // Skips items that are unselected, locked or not a T; because dynamic_cast is used, subclasses
    // of T also match.
    for (auto &p : items)
        if (p->Selected() && !p->IsLock())
            if (auto *item = dynamic_cast<T *>(p.get()))
                op(*item);
}

} // namespace

void TLabelPrint::UpdatePicBits()
{
    // Every picture item is updated, whether selected or locked.
    for (auto &p : FItems)
        if (auto *item = dynamic_cast<TLabelPicItem *>(p.get()))
            item->UpdateBits();
}

void TLabelPrint::UpdatePicBitsP()
{
    // Same as UpdatePicBits, but passes the document's rotation angle to each picture.
    for (auto &p : FItems)
        if (auto *item = dynamic_cast<TLabelPicItem *>(p.get()))
            item->UpdateBitsP(FRotateAngle);
}

void TLabelPrint::SetSelectedItemIsJustShow(bool IsJustShow)
{
    ForSelectedOf<TLabelPicItem>(FItems, [&](TLabelPicItem &p) { p.SetIsJustShow(IsJustShow); });
}

void TLabelPrint::SetSelectedItemRotate()
{
    ForSelectedOf<TLabelPicItem>(FItems, [](TLabelPicItem &p) { p.Rotate(); });
}

void TLabelPrint::SetSelectedItemRotate2()
{
    ForSelectedOf<TLabelPicItem>(FItems, [](TLabelPicItem &p) { p.Rotate2(); });
}

void TLabelPrint::SetSelectedItemIsBlack(bool IsBlack)
{
    ForSelectedOf<TLabelPicItem>(FItems, [&](TLabelPicItem &p) {
        p.SetIsBlack(IsBlack);
        // The bits are rebuilt immediately, so the new black setting shows without another update.
        p.UpdateBits();
    });
}

void TLabelPrint::SetSelectedItemPicPathPara(const QString &PathPara)
{
    // Only TLabelPic items take the path template; PDF items are set through
    // SetSelectedItemPdfPathPara.
    ForSelectedOf<TLabelPic>(FItems, [&](TLabelPic &p) { p.SetPathPara(PathPara); });
}

void TLabelPrint::SetSelectedItemPdfPathPara(const QString &PathPara)
{
    ForSelectedOf<TLabelPdf>(FItems, [&](TLabelPdf &p) { p.SetPathPara(PathPara); });
}
