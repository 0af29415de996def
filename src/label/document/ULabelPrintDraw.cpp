// Drawing the label for the design view and for pictures, the selection
// marks, and the hit tests of the pointer.
#include "label/document/ULabelPrint.h"
#include "platform/PlatformPainter.h"

#include <QPainter>
#include <cmath>

void TLabelPrint::DrawSelf(QPainter *Canvas, double zoom, double xOff, double yOff)
{
    // The flag is cleared before drawing. It is set again below only when automatic sizing changes
    // the label, telling the caller that one more draw is needed.
    IsNeedRedraw = false;
    {
        // the painter comes back as it was, also when an item fails to draw
        const plat::TPainterState state(Canvas);
        // every logical unit is scaled by the zoom, in steps of a hundredth
        const double z = double(RoundHalfEven(zoom * 100.0)) / 100.0;
        Canvas->scale(z, z);
        // Dots per millimetre, from FDPI at 25.4 mm per inch.
        const double p = FDPI / 25.4;
        // whole dots, computed wide: a label of any size from a file fills its rectangle
        const double l = double(RoundHalfEven(xOff * p)), t = double(RoundHalfEven(yOff * p));
        const double r = double(RoundHalfEven((xOff + LengthToMm(FWidth)) * p));
        const double b = double(RoundHalfEven((yOff + LengthToMm(FHeight)) * p));
        // The label area is painted white before any item, and the items then draw over it.
        Canvas->fillRect(QRectF(l, t, r - l, b - t), Qt::white);
        // The offsets in millimetres are converted to Length units for the items. Items later in
        // FItems paint over earlier ones.
        const Length xo = RoundHalfEven(xOff * kLengthPerMm), yo = RoundHalfEven(yOff * kLengthPerMm);
        for (auto &item : FItems)
            item->DrawSelf(Canvas, xo, yo, zoom, true);
    }

    // Automatic sizing runs after drawing, from the extent of all items as given by MaxItemRect in
    // millimetres.
    if (FAutoWidth || FAutoHeight) {
        // computed wide: row and column counts and item places from a file
        // may be as large as they like
        const TFloatRect r = MaxItemRect();
        // A 5 mm gap is added beyond the farthest item edge.
        const Length gap = 5 * kLengthPerMm;
        auto sheet = [](int count, Length size, Length margin) {
            // Sheet size is count × size + (count − 1) × margin. For example, 3 columns of 40 mm
            // with 2 mm margins give 124 mm, saturated instead of overflowing.
            return SaturateLength(__int128(count) * size + (__int128(count) - 1) * margin);
        };
        // Sizes count as different only when more than 2000 units apart. The difference is taken
        // in 128 bits so extreme values cannot overflow.
        auto differs = [](Length a, Length b) { return __int128(a) - b > 2000 || __int128(b) - a > 2000; };
        if (FAutoWidth) {
            const Length w = SaturateLength(__int128(RoundHalfEven(r.Right * kLengthPerMm)) + gap);
            if (differs(FWidth, w)) {
                FWidth = w;
                FPaperWidth = sheet(FColumnCount, FWidth, FColumnMargin);
                IsNeedRedraw = true;
            }
        }
        if (FAutoHeight) {
            const Length h = SaturateLength(__int128(RoundHalfEven(r.Bottom * kLengthPerMm)) + gap);
            if (differs(FHeight, h)) {
                FHeight = h;
                FPaperHeight = sheet(FRowCount, FHeight, FRowMargin);
                IsNeedRedraw = true;
            }
        }
    }
}

void TLabelPrint::DrawSelectRect(QPainter *Canvas, double zoom, double, double) const
{
    // Four pixels per millimetre at zoom 1. The label's FLeft and FTop margins shift every mark,
    // and the last two parameters are unused.
    const double s = 4.0 * zoom;
    const double ml = LengthToMm(FLeft), mt = LengthToMm(FTop);
    for (const auto &item : FItems) {
        if (!item->Selected())
            continue;
        const TFloatRect r = item->ItemRect();
        const TIntRect px{RoundHalfEven((r.Left + ml) * s), RoundHalfEven((r.Top + mt) * s),
                          RoundHalfEven((r.Right + ml) * s), RoundHalfEven((r.Bottom + mt) * s)};
        DrawSelectionMarks(Canvas, px, 5, 0);
    }
}

void TLabelPrint::DrawSelf2Bit(QPainter *Canvas, double zoom)
{
    // The scale is rounded to whole pixels per millimetre, so zoom 1.2 gives 4.8 and then 5.
    const double s = double(RoundHalfEven(4.0 * zoom));
    Canvas->fillRect(QRect(0, 0, int(RoundHalfEven(LengthToMm(FWidth) * s)),
                           int(RoundHalfEven(LengthToMm(FHeight) * s))),
                     Qt::white);
    // Items draw at offset zero and with false for the last argument, unlike the design view.
    for (auto &item : FItems)
        item->DrawSelf(Canvas, 0, 0, zoom, false);
}

void TLabelPrint::IsInSmallRect(Length X, Length Y, bool &bInSmallRect, TSizingDirection &nDirection,
                                Qt::CursorShape &Cursor) const
{
    // The outputs are reset first, so a miss reports no direction and the arrow cursor.
    bInSmallRect = false;
    nDirection = sdNull;
    Cursor = Qt::ArrowCursor;
    const TLabelItem *c = CurPrintItem;
    // Only the current item's handles are tested, and only while it is selected.
    if (!c || !c->Selected())
        return;
    // Each handle is a 2 mm square lying just outside a corner of the item's box.
    const Length m = 2 * kLengthPerMm;
    const Length l = c->Left(), t = c->Top(), r = c->Left() + c->Width(), b = c->Top() + c->Height();
    auto in = [&](Length x0, Length x1, Length y0, Length y1) { return x0 <= X && X <= x1 && y0 <= Y && Y <= y1; };
    struct Mark {
        bool allowed, hit;
        TSizingDirection dir;
        Qt::CursorShape cursor;
    } marks[] = {
        {c->CanSizingLeftTop, in(l - m, l, t - m, t), sdLeftTop, Qt::SizeFDiagCursor},
        {c->CanSizingRightTop, in(r, r + m, t - m, t), sdRightTop, Qt::SizeBDiagCursor},
        {c->CanSizingRightBottom, in(r, r + m, b, b + m), sdRightBottom, Qt::SizeFDiagCursor},
        {c->CanSizingLeftBottom, in(l - m, l, b, b + m), sdLeftBottom, Qt::SizeBDiagCursor},
    };
    // The first allowed hit wins, in the order left-top, right-top, right-bottom, left-bottom.
    // This order decides which handle wins when squares share points, as with a zero-width item.
    for (const Mark &mk : marks)
        if (mk.allowed && mk.hit) {
            bInSmallRect = true;
            nDirection = mk.dir;
            Cursor = mk.cursor;
            return;
        }
}

void TLabelPrint::IsInSelectedItem(Length X, Length Y, bool &bInSelectedItem) const
{
    bInSelectedItem = false;
    // The loop does not stop at a hit; any selected item under the point makes the result true.
    for (const auto &p : FItems)
        if (p->Selected() && p->IsMatch(X, Y))
            bInSelectedItem = true;
}

void TLabelPrint::IsInNotSelectedItem(Length X, Length Y, bool &bInNotSelectedItem) const
{
    // The mirror test: any unselected item under the point makes the result true.
    bInNotSelectedItem = false;
    for (const auto &p : FItems)
        if (!p->Selected() && p->IsMatch(X, Y))
            bInNotSelectedItem = true;
}
