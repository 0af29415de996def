/*
 * Keeps a label's items, parameters and serial numbers, and handles new items' names and
 * positions, stacking order, selection and bounds. It also computes where each label of the
 * sheet's grid lies. Items are owned in FItems: its order is the drawing order that Order values
 * are sorted into, and a deleted item moves to ItemsRemoved rather than being destroyed. New
 * labels take their SQL source from a process-wide default, so that default has to be set before
 * they are built.
 */
#include "label/document/ULabelPrint.h"

#include "label/store/UDMAccess.h"
#include "label/UHelperPub.h"

#include <algorithm>
#include <vector>
#include <cstring>

namespace {
// One pointer shared by every TLabelPrint; it is read only in the constructor, so changing it
// later leaves existing labels as they are.
TLabelPrint::TSqlRowSource *gDefaultSqlSource = nullptr;
}

void TLabelPrint::SetDefaultSqlSource(TSqlRowSource *source) { gDefaultSqlSource = source; }

TLabelPrint::TLabelPrint()
    : FLabelSql(std::make_unique<TLabelSql>()), FLabelTxtData(std::make_unique<TLabelTxtData>()),
      FLabelScanSet(std::make_unique<TLabelScanSet>()), FLabelSearchSet(std::make_unique<TLabelSearchSet>()),
      FLabelBatchGenNoRepeat(std::make_unique<TLabelBatchGenNoRepeat>()),
      FLabelScanStrategy(std::make_unique<TLabelScanStrategy>()), FOwnTable(std::make_unique<TDataTable>()),
      FMemTable(FOwnTable.get())
{
    FSqlSource = gDefaultSqlSource;
    // IsModified is cleared after this first save, so a fresh label does not count as modified.
    SaveCurState();
    IsModified = false;
}

TLabelPrint::~TLabelPrint() = default;

void TLabelPrint::SetDataTables(TDataTable *memTable, TDataCursor *inUse)
{
    // A null memTable falls back to the label's own table, so FMemTable is never null. inUse is
    // stored as given.
    FMemTable = memTable ? memTable : FOwnTable.get();
    FDataCursor = inUse;
}

// ---- items and records -------------------------------------------------------

TLabelItem *TLabelPrint::AddItem(std::unique_ptr<TLabelItem> item)
{
    TLabelItem *p = item.get();
    p->SetOwner(this);
    // Order one past the count puts the new item on top of the others.
    p->SetOrder(int(FItems.size()) + 1);
    // Name and position are chosen before the item joins FItems, so it does not compete with
    // itself.
    GenItemName(p);
    GenItemPosition(p);
    FItems.push_back(std::move(item));
    // SelectNo leaves things alone on an empty list, but CurPrintItem and the selection are set
    // just below either way, so the new item ends up as the only selected one.
    SelectNo();
    p->SetSelected(true);
    CurPrintItem = p;
    SaveCurState();
    return p;
}

TLabelItem *TLabelPrint::CopyItem(TLabelItem *item)
{
    if (!item)
        return nullptr;
    // The copy keeps the original's name and position, is added unselected, and CurPrintItem does
    // not change.
    std::unique_ptr<TLabelItem> copy = item->Copy();
    TLabelItem *p = copy.get();
    p->SetOwner(this);
    p->SetOrder(int(FItems.size()) + 1);
    p->SetSelected(false);
    FItems.push_back(std::move(copy));
    SaveCurState();
    return p;
}

std::unique_ptr<TLabelItem> TLabelPrint::TakeItem(TOwnList<TLabelItem> &list, const TLabelItem *item)
{
    auto it = std::find_if(list.begin(), list.end(), [item](const auto &p) { return p.get() == item; });
    // A pointer not found in the list gives null and leaves the list as it is.
    if (it == list.end())
        return nullptr;
    std::unique_ptr<TLabelItem> taken = std::move(*it);
    list.erase(it);
    return taken;
}

void TLabelPrint::DelItem(TLabelItem *item)
{
    if (!item)
        return;
    if (std::unique_ptr<TLabelItem> taken = TakeItem(FItems, item))
        ItemsRemoved.push_back(std::move(taken));
    SaveCurState();
}

void TLabelPrint::DelItemCur()
{
    // Neither a locked label nor a locked current item can be deleted this way.
    if (FIsLock || !CurPrintItem || CurPrintItem->IsLock())
        return;
    DelItem(CurPrintItem);
    if (!FItems.empty()) {
        // The last item in the list becomes current and selected; any other selected items stay
        // selected.
        CurPrintItem = FItems.back().get();
        CurPrintItem->SetSelected(true);
    } else {
        CurPrintItem = nullptr;
    }
}

void TLabelPrint::AddPara(std::unique_ptr<TLabelPara> para) { FParas.push_back(std::move(para)); }
void TLabelPrint::AddSN(std::unique_ptr<TLabelSN> sn) { FSNs.push_back(std::move(sn)); }

template <class T> static void EraseOwned(TOwnList<T> &list, const T *p)
{
    auto it = std::find_if(list.begin(), list.end(), [p](const auto &q) { return q.get() == p; });
    // Erasing destroys the object, so the caller's pointer is dangling afterwards.
    if (it != list.end())
        list.erase(it);
}

void TLabelPrint::DelPara(TLabelPara *para)
{
    if (para)
        EraseOwned(FParas, para);
}

void TLabelPrint::DelSN(TLabelSN *sn)
{
    if (sn)
        EraseOwned(FSNs, sn);
}

// The name prefix of each item class; other classes (the PDF item) have none.
static QString NamePrefix(const TLabelItem *item)
{
    static const struct {
        const char *cls;
        const char *prefix;
    } table[] = {
        {"TLabelBar1D", "Barcode"}, {"TLabelBar2D", "Barcode2D"}, {"TLabelConvert", "ConvertBox"},
        {"TLabelGrid", "Grid"},     {"TLabelLine", "Line"},       {"TLabelPic", "Picture"},
        {"TLabelRect", "Shape"},    {"TLabelText", "Text"},
    };
    for (const auto &row : table)
        if (std::strcmp(item->ClassName(), row.cls) == 0)
            return QString::fromLatin1(row.prefix);
    return QString();
}

QString TLabelPrint::GenItemName(TLabelItem *item)
{
    const QString prefix = NamePrefix(item);
    // the numbers the prefix is taken with, once: the first free one of
    // 1 .. n + 1 for n items
    std::vector<bool> taken(FItems.size() + 2, false);
    for (const auto &p : FItems) {
        const QString &name = p->Name();
        if (!name.startsWith(prefix) || name.size() == prefix.size() || name.at(prefix.size()) == u'0')
            continue;
        bool ok = false;
        const qulonglong n = QStringView(name).mid(prefix.size()).toULongLong(&ok);
        // only the form QString::number writes: digits alone
        if (ok && n < taken.size() && QString::number(n).size() == name.size() - prefix.size())
            taken[size_t(n)] = true;
    }
    size_t n = 1;
    while (taken[n])
        ++n;
    const QString candidate = prefix + QString::number(n);
    item->SetName(candidate);
    return candidate;
}

void TLabelPrint::GenItemPosition(TLabelItem *item)
{
    const Length mm = kLengthPerMm;
    Length left = 10 * mm, top = 10 * mm;
    auto taken = [&] {
        return std::any_of(FItems.begin(), FItems.end(), [&](const auto &p) {
            if (p.get() == item)
                return false;
            // An item counts as in the way when both its left and top edges are within about 1 mm
            // of the candidate, after rounding to whole millimetres.
            return std::llabs(RoundHalfEven(LengthToMm(p->Left() - left))) <= 1 &&
                   std::llabs(RoundHalfEven(LengthToMm(p->Top() - top))) <= 1;
        });
    };
    // Every step leaves the positions already tried, so a finite list of items
    // ends the walk; the bound only guards against absurd coordinates.
    for (int guard = 0; guard < 1000000 && taken(); ++guard) {
        // The walk runs diagonally in 5 mm steps from (10, 10) to (50, 50) mm, then starts again
        // at top 10 with left 30 mm further left. From (50, 50) the next candidate is (20, 10).
        if (top < 50 * mm) {
            left += 5 * mm;
            top += 5 * mm;
        } else {
            top = 10 * mm;
            left -= 30 * mm;
        }
    }
    // The size is read before the move and written back after it, so the item ends with the size
    // it had.
    const Length w = item->Width(), h = item->Height();
    item->SetLeft(left);
    item->SetTop(top);
    item->SetWidth(w);
    item->SetHeight(h);
}

void TLabelPrint::Sort()
{
    // Stable, so items with equal Order keep their list order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return a->Order() < b->Order(); });
}

void TLabelPrint::ReOrder()
{
    // Renumbers from 1 in list order. On a locked label the numbers stay as they are, so a
    // LevelTop or LevelBottom leaves its raw n + 1 or 0 in place after sorting.
    if (FIsLock)
        return;
    int n = 0;
    for (auto &p : FItems)
        p->SetOrder(++n);
}

void TLabelPrint::LevelTop()
{
    if (!CurPrintItem)
        return;
    CurPrintItem->SetOrder(int(FItems.size()) + 1);
    Sort();
    ReOrder();
}

void TLabelPrint::LevelBottom()
{
    if (!CurPrintItem)
        return;
    CurPrintItem->SetOrder(0);
    Sort();
    ReOrder();
}

void TLabelPrint::SelectNo()
{
    if (FItems.empty())
        return;
    for (auto &p : FItems)
        p->SetSelected(false);
    CurPrintItem = nullptr;
}

// ---- queries -------------------------------------------------------------------

TLabelItem *TLabelPrint::GetFirstSlectedItem() const
{
    // Searches from the end, so the last selected item in drawing order is returned.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Selected())
            return it->get();
    return nullptr;
}

int TLabelPrint::GetSelectCnt() const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [](const auto &p) { return p->Selected(); }));
}

static TFloatRect BoundsOf(const TOwnList<TLabelItem> &items, bool selectedOnly)
{
    bool any = false;
    Length l = 0, t = 0, r = 0, b = 0;
    for (const auto &p : items) {
        if (selectedOnly && !p->Selected())
            continue;
        if (!any) {
            l = p->Left();
            t = p->Top();
            r = p->Right();
            b = p->Bottom();
            any = true;
        } else {
            l = std::min(l, p->Left());
            t = std::min(t, p->Top());
            r = std::max(r, p->Right());
            b = std::max(b, p->Bottom());
        }
    }
    // Without any item counted, every edge is 0.
    return {LengthToMm(l), LengthToMm(t), LengthToMm(r), LengthToMm(b)};
}

TFloatRect TLabelPrint::SelectedRect() const { return BoundsOf(FItems, true); }
TFloatRect TLabelPrint::MaxItemRect() const { return BoundsOf(FItems, false); }

Length TLabelPrint::LabelOriginX(int iColumn) const
{
    // The sum runs in 128 bits and saturates into Length. With width 50 mm, column margin 2 mm and
    // left 3 mm, column 2 starts at 52 × 2 + 3 = 107 mm.
    return SaturateLength((__int128(FWidth) + FColumnMargin) * iColumn + FLeft);
}

Length TLabelPrint::LabelOriginY(int iRow) const
{
    return SaturateLength((__int128(FHeight) + FRowMargin) * iRow + FTop);
}

void TLabelPrint::CacuLabelRect(TIntRect &LabelRect, int iRow, int iColumn, double dx, double dy) const
{
    const Length x0 = LabelOriginX(iColumn);
    const Length y0 = LabelOriginY(iRow);
    // dx and dy scale millimetres into the target's units, and each edge is rounded on its own, so
    // the right edge is the rounded origin plus width rather than the rounded left plus a rounded
    // width.
    LabelRect.Left = RoundHalfEven(LengthToMm(x0) * dx);
    LabelRect.Top = RoundHalfEven(LengthToMm(y0) * dy);
    LabelRect.Right = RoundHalfEven(LengthToMm(SaturateLength(__int128(x0) + FWidth)) * dx);
    LabelRect.Bottom = RoundHalfEven(LengthToMm(SaturateLength(__int128(y0) + FHeight)) * dy);
}

void TLabelPrint::Offset(Length offsetX, Length offsetY)
{
    if (FIsLock)
        return;
    for (auto &p : FItems)
        if (p->Selected() && !p->IsLock())
            p->Offset(offsetX, offsetY);
}

int TLabelPrint::IndexOf(const TLabelItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

bool TLabelPrint::TSqlRowSource::Locate(const QString &field, const QString &value)
{
    bool known = false;
    // The field is checked before any move, so an unknown name raises with the position unchanged.
    for (const QString &name : FieldNames())
        known = known || name.compare(field, Qt::CaseInsensitive) == 0;
    if (!known)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    const int current = RecNo();
    for (int n = 1; n <= RecordCount(); ++n) {
        SetRecNo(n);
        const QVariant v = FieldValue(field);
        // A null value never matches. On a match the source stays at that record; after a full
        // pass without one it returns to where it began.
        if (!v.isNull() && SqlValueToText(v).compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    SetRecNo(current);
    return false;
}
