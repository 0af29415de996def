// The document's setters of the line, shape and ruled-table items: each
// changes every selected, unlocked item of the classes it concerns.
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"

namespace {
// Calls op on each item, in list order, that is selected, not locked and whose dynamic type is T
// or derives from T. Other items are skipped without error, so a selection holding no T changes
// nothing.
template <class T, class F> void ForSelectedOf(TOwnList<TLabelItem> &items, F op)
{
    // Each item is reached through its owning pointer, so op changes the item in the list itself
    // and not a copy.
    for (auto &p : items)
        if (p->Selected() && !p->IsLock())
            if (T *t = dynamic_cast<T *>(p.get()))
                op(*t);
}
} // namespace

void TLabelPrint::SetSelectedItemLineWidth(Length LineWidth)
{
    // Line width goes to lines and rectangles in two separate passes: all selected lines first,
    // then all selected rectangles. A grid is reached here only if it is itself a TLabelLine or
    // TLabelRect.
    ForSelectedOf<TLabelLine>(FItems, [&](TLabelLine &p) { p.SetLineWidth(LineWidth); });
    ForSelectedOf<TLabelRect>(FItems, [&](TLabelRect &p) { p.SetLineWidth(LineWidth); });
}

void TLabelPrint::SetSelectedItemPenStyle(int PenStyle)
{
    // Pen style covers the same two classes as line width, in the same order.
    ForSelectedOf<TLabelLine>(FItems, [&](TLabelLine &p) { p.SetPenStyle(PenStyle); });
    ForSelectedOf<TLabelRect>(FItems, [&](TLabelRect &p) { p.SetPenStyle(PenStyle); });
}

void TLabelPrint::SetSelectedItemCapStart(int CapStart)
{
    // Caps reach only lines; selected rectangles and grids keep their own settings.
    ForSelectedOf<TLabelLine>(FItems, [&](TLabelLine &p) { p.SetCapStart(CapStart); });
}

void TLabelPrint::SetSelectedItemCapEnd(int CapEnd)
{
    ForSelectedOf<TLabelLine>(FItems, [&](TLabelLine &p) { p.SetCapEnd(CapEnd); });
}

void TLabelPrint::SetSelectedItemCapDash(int CapDash)
{
    ForSelectedOf<TLabelLine>(FItems, [&](TLabelLine &p) { p.SetCapDash(CapDash); });
}

void TLabelPrint::SetSelectedItemRectShape(int RectShape)
{
    ForSelectedOf<TLabelRect>(FItems, [&](TLabelRect &p) { p.SetRectShape(RectShape); });
}

void TLabelPrint::SetSelectedItemRadius(Length Radius)
{
    ForSelectedOf<TLabelRect>(FItems, [&](TLabelRect &p) { p.SetRadius(Radius); });
}

void TLabelPrint::SetSelectedItemIsFill(bool IsFill)
{
    ForSelectedOf<TLabelRect>(FItems, [&](TLabelRect &p) { p.SetIsFill(IsFill); });
}

void TLabelPrint::SetSelectedItemLineWidthBorder(Length LineWidthBorder)
{
    // A grid's border and inner widths are set apart from each other and from the line width that
    // lines and rectangles use.
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetLineWidthBorder(LineWidthBorder); });
}

void TLabelPrint::SetSelectedItemLineWidthInner(Length LineWidthInner)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetLineWidthInner(LineWidthInner); });
}

void TLabelPrint::SetSelectedItemRowCnt(int RowCnt)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetRowCnt(RowCnt); });
}

void TLabelPrint::SetSelectedItemColumnCnt(int ColumnCnt)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetColumnCnt(ColumnCnt); });
}

void TLabelPrint::SetSelectedItemRowHeights(const QString &RowHeights)
{
    // The text goes to every selected grid as given; TLabelGrid decides how to read it.
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetRowHeights(RowHeights); });
}

void TLabelPrint::SetSelectedItemColumnWidths(const QString &ColumnWidths)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetColumnWidths(ColumnWidths); });
}

void TLabelPrint::SetSelectedItemEqualRows()
{
    // Takes no value, so the lambda captures nothing and each grid evens out its own rows.
    ForSelectedOf<TLabelGrid>(FItems, [](TLabelGrid &p) { p.EqualRows(); });
}

void TLabelPrint::SetSelectedItemEqualCols()
{
    ForSelectedOf<TLabelGrid>(FItems, [](TLabelGrid &p) { p.EqualCols(); });
}

void TLabelPrint::SetSelectedItemHasTopLine(bool HasTopLine)
{
    // Each of a grid's four edges has its own setter, so changing one edge leaves the other three
    // as they were.
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetHasTopLine(HasTopLine); });
}

void TLabelPrint::SetSelectedItemHasLeftLine(bool HasLeftLine)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetHasLeftLine(HasLeftLine); });
}

void TLabelPrint::SetSelectedItemHasRightLine(bool HasRightLine)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetHasRightLine(HasRightLine); });
}

void TLabelPrint::SetSelectedItemHasBottomLine(bool HasBottomLine)
{
    ForSelectedOf<TLabelGrid>(FItems, [&](TLabelGrid &p) { p.SetHasBottomLine(HasBottomLine); });
}
