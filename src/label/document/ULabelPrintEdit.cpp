// Editing the label: selection, alignment, spacing, moving and sizing the
// selection, deleting it, the property setters and the clipboard exchange.
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <algorithm>
#include <cmath>

// Font sizes in millimetres, indexed by FontSizeIndex, largest first. Both the text and the 1D
// barcode setters use this table.
const double kFontSizeTable[18] = {25.305, 22.142, 18.979, 14.761, 12.653, 11.071, 9.841, 7.381, 6.326,
                                   5.623,  4.92,   4.218,  3.69,   3.163,  2.812,  2.416, 1.845, 1.581};

namespace {
// Open overlap of an item's (normalised) box with a rectangle: touching edges do not count.
bool Overlaps(const TFloatRect &item, const TFloatRect &r)
{
    // Both boxes are normalised, so reversed corners still work. The strict < means that an item
    // spanning 0..10 and a rectangle spanning 10..20 do not overlap.
    const double il = std::min(item.Left, item.Right), ir = std::max(item.Left, item.Right);
    const double it = std::min(item.Top, item.Bottom), ib = std::max(item.Top, item.Bottom);
    const double rl = std::min(r.Left, r.Right), rr = std::max(r.Left, r.Right);
    const double rt = std::min(r.Top, r.Bottom), rb = std::max(r.Top, r.Bottom);
    return std::max(il, rl) < std::min(ir, rr) && std::max(it, rt) < std::min(ib, rb);
}

// Half of a Length difference, to the nearest unit (halves to even).
Length HalfOf(Length v) { return RoundHalfEven(double(v) / 2.0); }
} // namespace

template <class F> void TLabelPrint::ForMovable(F op)
{
    // Nothing moves or resizes while the document itself is locked. ForSelectedUnlocked below
    // ignores that lock and checks only each item's own.
    if (FIsLock)
        return;
    for (auto &p : FItems)
        if (p->Selected() && !p->IsLock())
            op(*p);
}

template <class F> void TLabelPrint::ForSelectedUnlocked(F op)
{
    for (auto &p : FItems)
        if (p->Selected() && !p->IsLock())
            op(*p);
}

// ---- selection -------------------------------------------------------------------

void TLabelPrint::SelectObj(Length X, Length Y)
{
    // All items are deselected first. Searching from the back finds the topmost item, since later
    // items are drawn over earlier ones.
    SelectNo();
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->IsMatch(X, Y)) {
            (*it)->SetSelected(true);
            CurPrintItem = it->get();
            return;
        }
}

void TLabelPrint::SelectObj(const TFloatRect &aRectF)
{
    // Rectangle selection only adds to the existing selection. The topmost overlapping item
    // becomes current only when there is none.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (Overlaps((*it)->ItemRect(), aRectF)) {
            (*it)->SetSelected(true);
            if (!CurPrintItem)
                CurPrintItem = it->get();
        }
}

void TLabelPrint::SelectObj_ctrl(const TFloatRect &aRectF)
{
    // Each overlapping item toggles. The current item is kept only while it is still selected and
    // still in the list; otherwise the first selected item takes its place, and that may be none.
    for (auto &p : FItems)
        if (Overlaps(p->ItemRect(), aRectF))
            p->SetSelected(!p->Selected());
    if (!CurPrintItem || !CurPrintItem->Selected() || IndexOf(CurPrintItem) < 0)
        CurPrintItem = GetFirstSlectedItem();
}

// Shift behaves exactly like Ctrl.
void TLabelPrint::SelectObj_shift(const TFloatRect &aRectF) { SelectObj_ctrl(aRectF); }

void TLabelPrint::SelectAll()
{
    // CurPrintItem is left as it was.
    for (auto &p : FItems)
        p->SetSelected(true);
}

void TLabelPrint::SelectNext()
{
    if (FItems.empty())
        return;
    // The current item is deselected and the next one in the list is selected, wrapping around:
    // with 3 items, index 2 goes to 0. Other selected items stay selected. A current item missing
    // from the list restarts at the front.
    const int i = IndexOf(CurPrintItem);
    if (i < 0) {
        CurPrintItem = FItems.front().get();
    } else {
        CurPrintItem->SetSelected(false);
        CurPrintItem = FItems[size_t(i + 1) % FItems.size()].get();
    }
    CurPrintItem->SetSelected(true);
}

void TLabelPrint::SelectLast()
{
    if (FItems.empty())
        return;
    const int i = IndexOf(CurPrintItem);
    if (i < 0) {
        CurPrintItem = FItems.back().get();
    } else {
        CurPrintItem->SetSelected(false);
        // The step backwards wraps from index 0 to the last item.
        CurPrintItem = FItems[size_t(i == 0 ? int(FItems.size()) - 1 : i - 1)].get();
    }
    CurPrintItem->SetSelected(true);
}

void TLabelPrint::DoSelectingObj(Length X, Length Y)
{
    // The last matching selected item in list order is kept, which is the topmost one under the
    // point.
    TLabelItem *grabbed = nullptr;
    for (auto &p : FItems)
        if (p->Selected() && p->IsMatch(X, Y))
            grabbed = p.get();
    // Clicking one of several selected items keeps the whole selection and makes that item
    // current, so the group moves together.
    if (grabbed && GetSelectCnt() > 1) {
        CurPrintItem = grabbed;
    } else {
        // Otherwise only the topmost hit stays selected and every other item is cleared. A click
        // on empty space clears all items and starts no move.
        CurPrintItem = nullptr;
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
            const bool hit = !CurPrintItem && (*it)->IsMatch(X, Y);
            (*it)->SetSelected(hit);
            if (hit)
                CurPrintItem = it->get();
        }
        if (!CurPrintItem)
            return;
    }
    // Only selected, unlocked items start moving, and none do while the document is locked.
    StartMoving(X, Y);
}

void TLabelPrint::DoSelectingObj_append(Length X, Length Y)
{
    // Only the topmost item under the point toggles. The current item is set only when there is
    // none.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->IsMatch(X, Y)) {
            (*it)->SetSelected(!(*it)->Selected());
            if (!CurPrintItem)
                CurPrintItem = it->get();
            return;
        }
}

// ---- alignment, spacing, size ------------------------------------------------------

void TLabelPrint::AlignLeft()
{
    // The current item's edge is the reference. Every selected item is moved, whether locked or
    // not.
    if (!CurPrintItem)
        return;
    const Length x = CurPrintItem->Left();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(x - p->Left(), 0);
}

void TLabelPrint::AlignRight()
{
    if (!CurPrintItem)
        return;
    const Length x = CurPrintItem->Right();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(x - p->Right(), 0);
}

void TLabelPrint::AlignTop()
{
    if (!CurPrintItem)
        return;
    const Length y = CurPrintItem->Top();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(0, y - p->Top());
}

void TLabelPrint::AlignBottom()
{
    if (!CurPrintItem)
        return;
    const Length y = CurPrintItem->Bottom();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(0, y - p->Bottom());
}

void TLabelPrint::AlignCenterH()
{
    if (!CurPrintItem)
        return;
    // Doubled centres avoid halving twice. For example, current 10..30 (sum 40) and item 0..10
    // (sum 10) give HalfOf(30) = 15, moving the item to 15..25, centred on 20.
    const Length c2 = CurPrintItem->Left() + CurPrintItem->Right();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(HalfOf(c2 - (p->Left() + p->Right())), 0);
}

void TLabelPrint::AlignCenterV()
{
    if (!CurPrintItem)
        return;
    const Length c2 = CurPrintItem->Top() + CurPrintItem->Bottom();
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(0, HalfOf(c2 - (p->Top() + p->Bottom())));
}

void TLabelPrint::AlignCenterH_Label()
{
    if (GetSelectCnt() == 0)
        return;
    const TFloatRect r = SelectedRect();
    // The selection's bounds are taken in millimetres. For example, a label 60 mm wide with a
    // selection spanning 10..30 gives (60 − 40) / 2 = 10 mm, moving it to 20..40.
    const Length dx = RoundHalfEven((LengthToMm(FWidth) - (r.Left + r.Right)) / 2.0 * kLengthPerMm);
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(dx, 0);
}

void TLabelPrint::AlignCenterV_Label()
{
    if (GetSelectCnt() == 0)
        return;
    const TFloatRect r = SelectedRect();
    const Length dy = RoundHalfEven((LengthToMm(FHeight) - (r.Top + r.Bottom)) / 2.0 * kLengthPerMm);
    for (auto &p : FItems)
        if (p->Selected())
            p->Offset(0, dy);
}

void TLabelPrint::SetSpaceH(Length cSpace)
{
    // Selected items are ordered by their left edge, and the stable sort keeps list order when
    // edges are equal. The first item stays put.
    std::vector<TLabelItem *> sel;
    for (auto &p : FItems)
        if (p->Selected())
            sel.push_back(p.get());
    std::stable_sort(sel.begin(), sel.end(), [](auto *a, auto *b) { return a->Left() < b->Left(); });
    // Each item is placed cSpace after its predecessor's right edge, using the predecessor's
    // already-moved position, so the spacing chains along the row.
    for (size_t i = 1; i < sel.size(); ++i)
        sel[i]->Offset(sel[i - 1]->Right() + cSpace - sel[i]->Left(), 0);
}

void TLabelPrint::SetSpaceV(Length cSpace)
{
    std::vector<TLabelItem *> sel;
    for (auto &p : FItems)
        if (p->Selected())
            sel.push_back(p.get());
    std::stable_sort(sel.begin(), sel.end(), [](auto *a, auto *b) { return a->Top() < b->Top(); });
    // The same chaining applies downwards from the topmost item's bottom edge.
    for (size_t i = 1; i < sel.size(); ++i)
        sel[i]->Offset(0, sel[i - 1]->Bottom() + cSpace - sel[i]->Top());
}

void TLabelPrint::SameWidth()
{
    // Square symbols also take the width as their height, so they stay square.
    if (!CurPrintItem)
        return;
    const Length w = CurPrintItem->Width();
    for (auto &p : FItems)
        if (p->Selected()) {
            p->SetWidth(w);
            if (p->IsSquareSymbol())
                p->SetHeight(w);
        }
}

void TLabelPrint::SameHeight()
{
    if (!CurPrintItem)
        return;
    const Length h = CurPrintItem->Height();
    for (auto &p : FItems)
        if (p->Selected()) {
            p->SetHeight(h);
            if (p->IsSquareSymbol())
                p->SetWidth(h);
        }
}

// ---- moving and sizing -------------------------------------------------------------

void TLabelPrint::StartMoving(Length X, Length Y)
{
    ForMovable([&](TLabelItem &p) { p.StartMoving(X, Y); });
}

void TLabelPrint::DoingMoving(Length X, Length Y)
{
    if (FIsLock)
        return;
    ForMovable([&](TLabelItem &p) { p.DoingMoving(X, Y); });
    // IsMoving is set even when no item is selected.
    IsMoving = true;
}

void TLabelPrint::StopMoving(Length, Length)
{
    if (FIsLock)
        return;
    IsMoving = false;
    // The state is saved for undo on every stop, whether or not anything moved.
    SaveCurState();
}

// Nothing happens here; sizing starts with the first Sizing call.
void TLabelPrint::StartSizing(Length, Length) {}

// Each sizing method passes the pointer to the item method of the same name and then notifies
// WidthChange, HeightChange or both, according to the two flags.
#define LABEL_SIZING(Name, Width, Height)                                                                     \
    void TLabelPrint::Name(Length X, Length Y)                                                              \
    {                                                                                                         \
        ForMovable([&](TLabelItem &p) {                                                                       \
            p.Name(X, Y);                                                                                     \
            if (Width)                                                                                        \
                p.WidthChange();                                                                              \
            if (Height)                                                                                       \
                p.HeightChange();                                                                             \
        });                                                                                                   \
    }
LABEL_SIZING(SizingLeft, true, false)
LABEL_SIZING(SizingTop, false, true)
LABEL_SIZING(SizingRight, true, false)
LABEL_SIZING(SizingBottom, false, true)
LABEL_SIZING(SizingLeftTop, true, true)
LABEL_SIZING(SizingLeftBottom, true, true)
LABEL_SIZING(SizingRightTop, true, true)
LABEL_SIZING(SizingRightBottom, true, true)
LABEL_SIZING(SizingRight_d, true, false)
LABEL_SIZING(SizingBottom_d, false, true)
#undef LABEL_SIZING

void TLabelPrint::SizingRightFont_d(Length X, Length Y)
{
    ForMovable([&](TLabelItem &p) {
        p.SizingRightFont_d(X, Y);
        // The font-sizing variants notify FontSizeChanged instead of a width or height change.
        p.FontSizeChanged();
    });
}

void TLabelPrint::SizingBottomFont_d(Length X, Length Y)
{
    ForMovable([&](TLabelItem &p) {
        p.SizingBottomFont_d(X, Y);
        p.FontSizeChanged();
    });
}

void TLabelPrint::StopSizing()
{
    if (FIsLock)
        return;
    // The items finish sizing first, and then one undo state is saved.
    ForMovable([](TLabelItem &p) { p.StopSizing(); });
    SaveCurState();
}

void TLabelPrint::DelSelectedItem()
{
    if (FIsLock)
        return;
    // One undo step for the whole deletion, however many items it takes.
    bool any = false;
    // Walking backwards keeps removal from shifting the indices still to be visited. Removed items
    // go into ItemsRemoved instead of being destroyed, and locked items stay in place.
    for (size_t i = FItems.size(); i-- > 0;) {
        TLabelItem *p = FItems[i].get();
        if (p->Selected() && !p->IsLock()) {
            ItemsRemoved.push_back(TakeItem(FItems, p));
            any = true;
        }
    }
    // The current item is cleared even when nothing was removed.
    CurPrintItem = nullptr;
    if (any)
        SaveCurState();
}

// ---- property setters ----------------------------------------------------------------

void TLabelPrint::SetSelectedItemLeft(Length cLeft)
{
    // Offset moves the whole item, keeping its size.
    ForSelectedUnlocked([&](TLabelItem &p) { p.Offset(cLeft - p.Left(), 0); });
}

void TLabelPrint::SetSelectedItemTop(Length cTop)
{
    ForSelectedUnlocked([&](TLabelItem &p) { p.Offset(0, cTop - p.Top()); });
}

void TLabelPrint::SetSelectedItemWidth(Length cWidth)
{
    ForSelectedUnlocked([&](TLabelItem &p) {
        // Items that refuse a width are skipped. SizeSetByPanel gets true for width and false for
        // height.
        if (!p.AcceptsWidth())
            return;
        p.SetWidth(cWidth);
        p.SizeSetByPanel(true);
    });
}

void TLabelPrint::SetSelectedItemHeight(Length cHeight)
{
    ForSelectedUnlocked([&](TLabelItem &p) {
        if (!p.AcceptsHeight())
            return;
        p.SetHeight(cHeight);
        p.SizeSetByPanel(false);
    });
}

void TLabelPrint::SetSelectedItemIsLock(bool IsLock)
{
    // Locked items are included, so the selection can be unlocked again.
    for (auto &p : FItems)
        if (p->Selected())
            p->SetIsLock(IsLock);
}

void TLabelPrint::SetSelectedItemIsConvert(bool IsConvert)
{
    for (auto &p : FItems)
        if (p->Selected())
            p->SetIsConvert(IsConvert);
}

// ---- clipboard ---------------------------------------------------------------------

QByteArray TLabelPrint::CopySelectedToClipboardData() const
{
    // Nothing is copied without a current item, even when other items are selected.
    if (!CurPrintItem)
        return {};
    const QString text = SaveSelectedItemsToString();
    QByteArray data;
    data.reserve(text.size() * 2);
    for (QChar c : text) {
        // The text is written as UTF-16 little endian, low byte first: 'A' becomes 0x41, 0x00.
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    return data;
}

void TLabelPrint::PasteFromClipboardData(const QByteArray &data)
{
    QString text;
    text.reserve(data.size() / 2);
    // An odd trailing byte is dropped, and empty data yields an empty string for
    // LoadItemsFromString.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8))));
    LoadItemsFromString(text);
}

// ---- text setters ----------------------------------------------------------------------

namespace {
// Runs op on every selected, unlocked text item, then fits the item to its
// content when resize is set.
template <class F> void ForTexts(TOwnList<TLabelItem> &items, bool resize, F op)
{
    for (auto &p : items) {
        if (!p->Selected() || p->IsLock())
            continue;
        if (auto *t = dynamic_cast<TLabelText *>(p.get())) {
            op(*t);
            // When resize is set, each text is fitted to its content right after the change.
            if (resize)
                t->ChangeSizeByFontSize();
        }
    }
}
} // namespace

void TLabelPrint::SetSelectedItemFontName(const QString &FontName)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetFontName(FontName); });
    // Each text setter below also passes its value on to the one-dimensional barcodes in the
    // selection.
    SetSelectedBar1DFontName(FontName);
}

void TLabelPrint::SetSelectedItemFontSize(int FontSizeIndex)
{
    if (FontSizeIndex < 0 || FontSizeIndex >= int(std::size(kFontSizeTable)))
        return;
    // The height is computed as in the 1D setter, so text and bar heights match.
    const Length h = RoundHalfEven(kFontSizeTable[FontSizeIndex] * kLengthPerMm);
    ForTexts(FItems, true, [&](TLabelText &t) {
        t.SetFontHeight(h);
        t.SetFontWidth(0);
        t.SetFontSizeIndex(FontSizeIndex);
    });
    SetSelectedBar1DFontSize(FontSizeIndex);
}

void TLabelPrint::SetSelectedItemFontHeight(Length FontHeight)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetFontHeight(FontHeight); });
    SetSelectedBar1DFontHeight(FontHeight);
}

void TLabelPrint::SetSelectedItemFontWidth(Length FontWidth)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetFontWidth(FontWidth); });
    SetSelectedBar1DFontWidth(FontWidth);
}

void TLabelPrint::SetSelectedItemCharSpace(Length CharSpace)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetCharSpace(CharSpace); });
    SetSelectedBar1DCharSpace(CharSpace);
}

void TLabelPrint::SetSelectedItemHAlign(int HAlign)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetHAlign(HAlign); });
    SetSelectedBar1DHAlign(HAlign);
}

void TLabelPrint::SetSelectedItemFontWeight(bool FontWeight)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetFontWeight(FontWeight ? 800 : 400); });
    SetSelectedBar1DFontWeight(FontWeight);
}

void TLabelPrint::SetSelectedItemLineSpace(Length LineSpace)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetLineSpace(LineSpace); });
}

void TLabelPrint::SetSelectedItemCharFace(int CharFace)
{
    ForTexts(FItems, false, [&](TLabelText &t) {
        // An unchanged face is skipped, so no swap happens.
        if (t.CharFace() == CharFace)
            return;
        // A change of parity swaps width and height: 0 to 1 swaps them, while 0 to 2 keeps them.
        if ((t.CharFace() % 2) != (CharFace % 2)) {
            const Length w = t.Width();
            t.SetWidth(t.Height());
            t.SetHeight(w);
        }
        t.SetCharFace(CharFace);
    });
}

void TLabelPrint::SetSelectedItemVAlign(int VAlign)
{
    ForTexts(FItems, false, [&](TLabelText &t) { t.SetVAlign(VAlign); });
}

void TLabelPrint::SetSelectedItemItalic(bool Italic)
{
    ForTexts(FItems, false, [&](TLabelText &t) { t.SetItalic(Italic); });
}

void TLabelPrint::SetSelectedItemUnderLine(bool UnderLine)
{
    ForTexts(FItems, false, [&](TLabelText &t) { t.SetUnderLine(UnderLine); });
}

void TLabelPrint::SetSelectedItemWordWrap(bool WordWrap)
{
    // Word wrap and automatic width exclude each other. Turning one on clears the other, while
    // turning one off leaves the other alone.
    ForTexts(FItems, true, [&](TLabelText &t) {
        t.SetWordWrap(WordWrap);
        if (WordWrap)
            t.SetAutoWidth(false);
    });
}

void TLabelPrint::SetSelectedItemAutoWidth(bool bAutoWidth)
{
    ForTexts(FItems, true, [&](TLabelText &t) {
        t.SetAutoWidth(bAutoWidth);
        if (bAutoWidth)
            t.SetWordWrap(false);
    });
}

void TLabelPrint::SetSelectedItemAutoHeight(bool bAutoHeight)
{
    ForTexts(FItems, true, [&](TLabelText &t) { t.SetAutoHeight(bAutoHeight); });
}

void TLabelPrint::SetSelectedItemAutoSmall(bool bAutoSmall)
{
    ForTexts(FItems, false, [&](TLabelText &t) {
        t.SetAutoSmall(bAutoSmall);
        // Automatic shrinking clears automatic width and height, and the text is not resized.
        if (bAutoSmall) {
            t.SetAutoWidth(false);
            t.SetAutoHeight(false);
        }
    });
}

void TLabelPrint::SameFont()
{
    // The values come only from a current text item. Anything else as current, or no current item,
    // changes nothing.
    const auto *cur = dynamic_cast<const TLabelText *>(CurPrintItem);
    if (!cur)
        return;
    // copy the values first: the current item is among the selected ones
    const QString name = cur->FontName();
    const Length height = cur->FontHeight(), width = cur->FontWidth();
    const int weight = cur->FontWeight(), escapement = cur->Escapement();
    const bool italic = cur->Italic(), underline = cur->UnderLine(), rightAlign = cur->RightAlign();
    const int hAlign = cur->HAlign(), vAlign = cur->VAlign();
    const bool wrap = cur->WordWrap();
    const Length charSpace = cur->CharSpace(), lineSpace = cur->LineSpace();
    // Font size index and character face are not copied. Locked texts are skipped, and each text
    // is refitted to its content afterwards.
    ForTexts(FItems, true, [&](TLabelText &t) {
        t.SetFontName(name);
        t.SetFontHeight(height);
        t.SetFontWidth(width);
        t.SetFontWeight(weight);
        t.SetEscapement(escapement);
        t.SetItalic(italic);
        t.SetUnderLine(underline);
        t.SetRightAlign(rightAlign);
        t.SetHAlign(hAlign);
        t.SetVAlign(vAlign);
        t.SetWordWrap(wrap);
        t.SetCharSpace(charSpace);
        t.SetLineSpace(lineSpace);
    });
}
