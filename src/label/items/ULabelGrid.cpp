/*
 * Implements the ruled table item. TAxis binds one list text, its count and the side it sizes by
 * reference, so SetList, SetCount, Rescale and Equalise each serve rows and columns alike. The
 * list setters read the text first and only then store it, the count and the box side from the
 * values' sum. Rescale and Equalise instead fit the lists to a box that already changed. DrawLines
 * turns each size into dots and fills every line as a black box, turning its ends by quarter turns
 * when printing.
 */
#include "label/items/ULabelGrid.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"
#include "platform/PlatformPainter.h"

#include <QPainter>
#include <algorithm>
#include <limits>

namespace {

// Clamps instead of wrapping: on overflow the sign of b tells the direction, so the maximum plus 1
// stays the maximum.
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

Length SumOf(const std::vector<Length> &v)
{
    Length s = 0;
    for (Length x : v)
        s = SaturatingAdd(s, x);
    return s;
}

// The retry maps both '.' and ',' to plat::DecimalSeparator() before reading again, so "12,5" and
// "12.5" become the same text.
bool ReadListValue(const QString &part, Length &v)
{
    bool ok = false;
    v = StrToLength(part, &ok);
    if (ok)
        return true;
    QString t = part;
    const QChar sep = plat::DecimalSeparator();
    t.replace(QChar('.'), sep).replace(QChar(','), sep);
    v = StrToLength(t, &ok);
    return ok;
}

// Values that cannot be read count 0 (the setters never store such a list).
std::vector<Length> ValuesOrNone(const QString &list)
{
    try {
        return ReadGridList(list);
    } catch (const EConvertError &) {
        return {};
    }
}

// Every value goes through GridListValueText and is joined by ',', the form ReadGridList splits
// back when no ';' is present.
QString JoinValues(const std::vector<Length> &v)
{
    QStringList parts;
    parts.reserve(qsizetype(v.size()));
    for (Length x : v)
        parts << GridListValueText(x);
    return parts.join(QChar(','));
}

// A table line between two device points (pixel centres) with square ends,
// drawn as the filled box the pen covers.
void DrawGridSegment(QPainter *Canvas, const QRectF &visible, TIntPoint a, TIntPoint b, int w)
{
    // The pen of width w is centred on pixel centres: with X from 10 to 20 and w 3 the box runs
    // from 9 to 22, covering pixels 9 to 21, one beyond each end.
    const double l = double(std::min(a.X, b.X)), t = double(std::min(a.Y, b.Y));
    const double r = double(std::max(a.X, b.X)), bt = double(std::max(a.Y, b.Y));
    const QRectF box(l + 0.5 - w / 2.0, t + 0.5 - w / 2.0, r - l + w, bt - t + w);
    // Only the part inside the widened visible area is filled, and nothing when the box lies
    // wholly outside it.
    const QRectF seen = box.intersected(visible);
    if (!seen.isEmpty())
        Canvas->fillRect(seen, Qt::black);
}

} // namespace

std::vector<Length> ReadGridList(const QString &list)
{
    // Blank or whitespace-only text gives no values, which SetList turns into one row or column.
    if (list.trimmed().isEmpty())
        return {};
    const QStringList parts = list.split(list.contains(QChar(';')) ? QChar(';') : QChar(','));
    std::vector<Length> values;
    values.reserve(size_t(parts.size()));
    for (const QString &p : parts) {
        Length v = 0;
        if (!ReadListValue(p, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(p));
        values.push_back(v);
    }
    return values;
}

QString GridListValueText(Length v)
{
    QString s = LengthToStr(v);
    return s.replace(plat::DecimalSeparator(), QChar('.'));
}

TLabelGrid::TLabelGrid(TLabelPrint *_Owner) : TLabelShapeBase(_Owner)
{
    SetNewBox(10, 10, 40, 40);
    IsRegularRect = true;
}

// ---- lists and counts ----------------------------------------------------------------

void TLabelGrid::SetList(TAxis a, const QString &Value)
{
    // Reading first means an EConvertError leaves list, count and box untouched.
    std::vector<Length> v = ReadGridList(Value);
    QString text = Value;
    // No values: one entry equal to the present extent, never below 0, and the stored text becomes
    // that value instead of the blank input.
    if (v.empty()) {
        const Length e = std::max<Length>(0, Extent(a));
        v = {e};
        text = GridListValueText(e);
    }
    a.list = text;
    // Only the int range limits this count; a list text is not held to kMaxGridLines.
    a.count = int(std::min<size_t>(v.size(), size_t(std::numeric_limits<int>::max())));
    // The side follows the saturating sum, so "10,8,8" gives a side of 26 mm.
    if (a.rows)
        SetHeight(SumOf(v));
    else
        SetWidth(SumOf(v));
}

void TLabelGrid::SetCount(TAxis a, int Value)
{
    // Clamped first: 0 becomes 1 and 5000 becomes kMaxGridLines.
    const size_t n = size_t(std::clamp(Value, 1, kMaxGridLines));
    a.count = int(n);
    // An unreadable or empty list is replaced by one value of the present extent.
    std::vector<Length> v = ValuesOrNone(a.list);
    if (v.empty())
        v = {std::max<Length>(0, Extent(a))};
    // "10,8" resized to 4 gives "10,8,8,8", to 1 gives "10"; SetList then stores the text, sets
    // the same count and resizes the side to the new sum.
    v.resize(n, v.back());
    SetList(a, JoinValues(v));
}

void TLabelGrid::Rescale(TAxis a)
{
    std::vector<Length> v = ValuesOrNone(a.list);
    const Length S = SumOf(v);
    // With no values or a sum of 0 or less there is no ratio to keep, so each entry gets an even
    // share.
    if (v.empty() || S <= 0) {
        // nothing to scale from: share the side out evenly
        Equalise(a);
        return;
    }
    const Length target = std::max<Length>(0, Extent(a));
    // the factor with four decimals, as a Length is kept
    const double f10000 = double(RoundHalfEven(double(target) / double(S) * 10000.0));
    // Each value is scaled and rounded on its own while count and box stay; a 40 to 30 ratio keeps
    // 1.3333, so the new sum can fall a little short of the extent.
    for (Length &x : v)
        x = RoundHalfEven(double(x) * f10000 / 10000.0);
    a.list = JoinValues(v);
}

void TLabelGrid::Equalise(TAxis a)
{
    // A count below 1 is treated as 1; the share is rounded half to even and the box is kept, so
    // the entries' sum can differ from the extent by that rounding.
    const int n = std::max(1, a.count);
    const Length each = RoundHalfEven(double(std::max<Length>(0, Extent(a))) / n);
    a.list = JoinValues(std::vector<Length>(size_t(n), each));
    a.count = n;
}

void TLabelGrid::SetRowHeights(const QString &Value) { SetList(Rows(), Value); }
void TLabelGrid::SetColumnWidths(const QString &Value) { SetList(Cols(), Value); }
void TLabelGrid::SetRowCnt(int Value) { SetCount(Rows(), Value); }
void TLabelGrid::SetColumnCnt(int Value) { SetCount(Cols(), Value); }
void TLabelGrid::EqualRows() { Equalise(Rows()); }
void TLabelGrid::EqualCols() { Equalise(Cols()); }
// These fit the lists to a box already resized, as after TLabelItem::StopSizing.
void TLabelGrid::WidthChange() { Rescale(Cols()); }
void TLabelGrid::HeightChange() { Rescale(Rows()); }

void TLabelGrid::SizeSetByPanel(bool width)
{
    if (width)
        WidthChange();
    else
        HeightChange();
}

// ---- drawing -----------------------------------------------------------------------

void TLabelGrid::DrawLines(QPainter *Canvas, Length xOff, Length yOff, double k, int rot) const
{
    const std::vector<Length> rows = ValuesOrNone(FRowHeights), cols = ValuesOrNone(FColumnWidths);
    // A list that does not read, or reads empty, draws no lines at all.
    if (rows.empty() || cols.empty())
        return;
    const TPaperDots paper = PaperDots(FOwner, k);
    const int wBorder = PenDots(FLineWidthBorder, k), wInner = PenDots(FLineWidthInner, k);
    // Segments are clipped to the visible area widened by two pixels on each side.
    const QRectF visible = VisibleArea(Canvas).adjusted(-2, -2, 2, 2);
    auto line = [&](TIntPoint a, TIntPoint b, int w) {
        // Both ends are turned in the frame of the paper in dots; with rot 0 they stay.
        RotatePointInLabel(a, paper.W, paper.H, rot);
        RotatePointInLabel(b, paper.W, paper.H, rot);
        DrawGridSegment(Canvas, visible, a, b, w);
    };
    // Lines across one axis: the first border, the inner lines and the last
    // border, each at the sum of the rounded sizes before it.
    auto across = [&](const std::vector<Length> &sizes, int64_t pos, bool first, bool last, auto at) {
        if (first)
            line(at(pos).first, at(pos).second, wBorder);
        // n sizes give n - 1 inner lines; the far border sits at the accumulated sum, not at x1 or
        // y1, so rounding each size can set it apart from the box's far edge.
        for (size_t i = 0; i + 1 < sizes.size(); ++i) {
            pos = SaturatingAdd(pos, LengthToDots(sizes[i], k));
            line(at(pos).first, at(pos).second, wInner);
        }
        pos = SaturatingAdd(pos, LengthToDots(sizes.back(), k));
        if (last)
            line(at(pos).first, at(pos).second, wBorder);
    };

    const plat::TPainterState state(Canvas);
    // Antialiasing is off so the filled boxes are not blended at their edges.
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    const int64_t x0 = EdgeDots(FLeft, xOff, k), x1 = EdgeDots(FRight, xOff, k);
    const int64_t y0 = EdgeDots(FTop, yOff, k), y1 = EdgeDots(FBottom, yOff, k);
    // Row lines run across from x0 to x1 and column lines down from y0 to y1, both spans taken
    // from the box edges.
    across(rows, y0, FHasTopLine, FHasBottomLine,
           [&](int64_t y) { return std::pair(TIntPoint{x0, y}, TIntPoint{x1, y}); });
    across(cols, x0, FHasLeftLine, FHasRightLine,
           [&](int64_t x) { return std::pair(TIntPoint{x, y0}, TIntPoint{x, y1}); });
}

void TLabelGrid::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    DrawLines(Canvas, xOff, yOff, DesignDotsPerMm(FOwner), 0);
}

void TLabelGrid::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double, int Angle)
{
    DrawLines(Canvas, xOff, yOff, dx, NormalQuarterTurn(Angle));
}

// ---- copy and persistence ------------------------------------------------------------

std::unique_ptr<TLabelItem> TLabelGrid::Copy() const
{
    auto c = std::make_unique<TLabelGrid>(FOwner);
    CopyShapeBaseTo(*c);
    c->FLineWidthBorder = FLineWidthBorder;
    c->FLineWidthInner = FLineWidthInner;
    // Counts are set before lists; the list setters then reset each count and the box's height and
    // width from the copied lists.
    c->SetRowCnt(FRowCnt);
    c->SetColumnCnt(FColumnCnt);
    c->SetRowHeights(FRowHeights);
    c->SetColumnWidths(FColumnWidths);
    c->FHasTopLine = FHasTopLine;
    c->FHasLeftLine = FHasLeftLine;
    c->FHasRightLine = FHasRightLine;
    c->FHasBottomLine = FHasBottomLine;
    return c;
}

void TLabelGrid::Save2Node(pugi::xml_node node) const
{
    TLabelShapeBase::Save2Node(node);
    SaveBoxAgain(node);
    vecSetSonLength(node, "LineWidthBorder", FLineWidthBorder);
    vecSetSonLength(node, "LineWidthInner", FLineWidthInner);
    vecSetSonInt(node, "RowCnt", FRowCnt);
    vecSetSonInt(node, "ColumnCnt", FColumnCnt);
    vecSetSonValue(node, "RowHeights", FRowHeights);
    vecSetSonValue(node, "ColumnWidths", FColumnWidths);
    vecSetSonBool(node, "HasTopLine", FHasTopLine);
    vecSetSonBool(node, "HasLeftLine", FHasLeftLine);
    vecSetSonBool(node, "HasRightLine", FHasRightLine);
    vecSetSonBool(node, "HasBottomLine", FHasBottomLine);
}

void TLabelGrid::Load4Node(const pugi::xml_node &node)
{
    TLabelShapeBase::Load4Node(node);
    LoadBoxAgain(node);
    // Missing values take defaults: both line widths 5000, three rows and columns, and the lists
    // "10,8,8".
    FLineWidthBorder = vecGetSonLengthOr(node, "LineWidthBorder", 5000);
    FLineWidthInner = vecGetSonLengthOr(node, "LineWidthInner", 5000);
    SetRowCnt(vecGetSonInt(node, "RowCnt", 3, 3));
    SetColumnCnt(vecGetSonInt(node, "ColumnCnt", 3, 3));
    // a stored list that does not read leaves the rows the count made
    try {
        SetRowHeights(vecGetSonValue(node, "RowHeights", QStringLiteral("10,8,8")));
    } catch (const EConvertError &) {
    }
    try {
        SetColumnWidths(vecGetSonValue(node, "ColumnWidths", QStringLiteral("10,8,8")));
    } catch (const EConvertError &) {
    }
    // An absent border flag reads as false, though a new item has all four on.
    FHasTopLine = vecGetSonBool(node, "HasTopLine", "0");
    FHasLeftLine = vecGetSonBool(node, "HasLeftLine", "0");
    FHasRightLine = vecGetSonBool(node, "HasRightLine", "0");
    FHasBottomLine = vecGetSonBool(node, "HasBottomLine", "0");
}
