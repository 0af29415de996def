/*
 * Implements the base of every label item and helpers the items share. The box is four edges in
 * Length units; StartMoving and StartSizing record the pointer and the edges, DoingMoving and the
 * absolute Sizing routines recompute edges from that record, and the _d routines add a delta to
 * the present edge. MinRule routines hold a regular rectangle at least 1 mm across. SaveShared and
 * LoadShared store the box as left, top, width and height, and UpdateTextValue resolves the text
 * through the owning label. The free routines turn rects and points by quarter turns, wrap text
 * while counting measured characters, and draw selection marks.
 */
#include "label/items/ULabelItem.h"

#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformFonts.h"
#include "platform/PlatformPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <atomic>

static constexpr Length kOneMm = kLengthPerMm;
// Each copy lands 5 mm right of and below its source.
static constexpr Length kCopyShift = 5 * kLengthPerMm;

TLabelItem::TLabelItem(TLabelPrint *_Owner) : FOwner(_Owner) {}

TLabelItem::~TLabelItem() = default;

void TLabelItem::DrawSelf(QPainter *, Length, Length, double, bool) {}
void TLabelItem::PrintSelf(QPainter *, Length, Length, double, double) {}
void TLabelItem::PrintSelf90(QPainter *, Length, Length, double, double) {}
void TLabelItem::PrintSelf180(QPainter *, Length, Length, double, double) {}
void TLabelItem::PrintSelf270(QPainter *, Length, Length, double, double) {}

void TLabelItem::CopyBaseTo(TLabelItem &copy) const
{
    // Only owner, order, name, GS1 flag and the shifted box are copied here; selection, lock, the
    // invert flag and the text are not.
    copy.FOwner = FOwner;
    copy.FOrder = FOrder;
    copy.FName = FName;
    copy.FIsGS1 = FIsGS1;
    copy.FLeft = FLeft + kCopyShift;
    copy.FTop = FTop + kCopyShift;
    copy.FRight = FRight + kCopyShift;
    copy.FBottom = FBottom + kCopyShift;
}

std::unique_ptr<TLabelItem> TLabelItem::Copy() const
{
    auto copy = std::make_unique<TLabelItem>(FOwner);
    CopyBaseTo(*copy);
    return copy;
}

void TLabelItem::StartMoving(Length X, Length Y)
{
    // The pointer and all four edges as they were; DoingMoving and the absolute Sizing routines
    // measure from these.
    startX = X;
    startY = Y;
    startLeft = FLeft;
    startTop = FTop;
    startRight = FRight;
    startBottom = FBottom;
}

bool TLabelItem::IsMatch(Length X, Length Y) const
{
    // Strict comparisons on normalised edges: a point exactly on an edge does not hit, and
    // reversed edges still work.
    return std::min(FLeft, FRight) < X && X < std::max(FLeft, FRight) && std::min(FTop, FBottom) < Y &&
           Y < std::max(FTop, FBottom);
}

void TLabelItem::WidthChange() {}
void TLabelItem::HeightChange() {}

void TLabelItem::StartSizing(Length X, Length Y)
{
    StartMoving(X, Y);
    IsSizing = true;
}

void TLabelItem::StopSizing()
{
    // Width first, then height, each once, so a subclass fits its content to the box when the drag
    // ends.
    WidthChange();
    HeightChange();
    IsSizing = false;
}

void TLabelItem::SizingRight_d(Length X, Length)
{
    // Adds X to the present edge, unlike SizingRight, which measures from the start of the drag.
    FRight += X;
    MinRuleRight();
}

void TLabelItem::SizingBottom_d(Length, Length Y)
{
    FBottom += Y;
    MinRuleBottom();
}

void TLabelItem::SizingRightFont_d(Length, Length) {}
void TLabelItem::SizingBottomFont_d(Length, Length) {}

void TLabelItem::SaveShared(pugi::xml_node node, bool withSelected) const
{
    vecSetSonValue(node, "Name", FName);
    vecSetSonLength(node, "Left", FLeft);
    vecSetSonLength(node, "Top", FTop);
    // The size is stored instead of right and bottom; LoadShared rebuilds them as left plus width
    // and top plus height.
    vecSetSonLength(node, "Width", Width());
    vecSetSonLength(node, "Height", Height());
    vecSetSonInt(node, "Order", FOrder);
    // The root variants leave Selected out both when saving and when loading.
    if (withSelected)
        vecSetSonBool(node, "Selected", FSelected);
    vecSetSonBool(node, "IsLock", FIsLock);
    vecSetSonBool(node, "IsConvert", FIsConvert);
    vecSetSonBool(node, "IsGS1", FIsGS1);
}

void TLabelItem::LoadShared(const pugi::xml_node &node, bool withSelected)
{
    FName = vecGetSonValue(node, "Name", QString());
    FLeft = vecGetSonLength(node, "Left", QStringLiteral("0"));
    FTop = vecGetSonLength(node, "Top", QStringLiteral("0"));
    // A missing Width or Height reads as 0, giving an empty box at left, top.
    FRight = FLeft + vecGetSonLength(node, "Width", QStringLiteral("0"));
    FBottom = FTop + vecGetSonLength(node, "Height", QStringLiteral("0"));
    FOrder = vecGetSonInt(node, "Order", 0, 0);
    if (withSelected)
        FSelected = vecGetSonBool(node, "Selected", "0");
    FIsLock = vecGetSonBool(node, "IsLock", "0");
    FIsConvert = vecGetSonBool(node, "IsConvert", "0");
    FIsGS1 = vecGetSonBool(node, "IsGS1", "0");
}

void TLabelItem::Save2Node(pugi::xml_node node) const { SaveShared(node, true); }
void TLabelItem::Load4Node(const pugi::xml_node &node) { LoadShared(node, true); }
void TLabelItem::Save2NodeRoot(pugi::xml_node node) const { SaveShared(node, false); }
void TLabelItem::Load4NodeRoot(const pugi::xml_node &node) { LoadShared(node, false); }

void TLabelItem::DoingMoving(Length X, Length Y)
{
    // Deltas from the start: a pointer moved from 100 to 130 puts every edge 30 from where the
    // drag began, however often this is called.
    FLeft = startLeft + (X - startX);
    FRight = startRight + (X - startX);
    FTop = startTop + (Y - startY);
    FBottom = startBottom + (Y - startY);
}

void TLabelItem::Offset(Length offsetX, Length offsetY)
{
    FLeft += offsetX;
    FRight += offsetX;
    FTop += offsetY;
    FBottom += offsetY;
}

// Moves the left-top corner to X, Y, keeping the size.
void TLabelItem::OffsetTo(Length X, Length Y) { Offset(X - FLeft, Y - FTop); }

void TLabelItem::MinRuleLeft()
{
    // Left 10 mm with right 10.5 mm becomes 9.5 mm; an item that is not a regular rectangle gets
    // no check and its edges may cross.
    if (IsRegularRect && FLeft >= FRight - kOneMm)
        FLeft = FRight - kOneMm;
}

void TLabelItem::MinRuleTop()
{
    if (IsRegularRect && FTop >= FBottom - kOneMm)
        FTop = FBottom - kOneMm;
}

void TLabelItem::MinRuleRight()
{
    if (IsRegularRect && !(FRight > FLeft + kOneMm))
        FRight = FLeft + kOneMm;
}

void TLabelItem::MinRuleBottom()
{
    if (IsRegularRect && !(FBottom > FTop + kOneMm))
        FBottom = FTop + kOneMm;
}

void TLabelItem::SizingLeft(Length X, Length)
{
    FLeft = startLeft + (X - startX);
    MinRuleLeft();
}

void TLabelItem::SizingTop(Length, Length Y)
{
    FTop = startTop + (Y - startY);
    MinRuleTop();
}

void TLabelItem::SizingRight(Length X, Length)
{
    FRight = startRight + (X - startX);
    MinRuleRight();
}

void TLabelItem::SizingBottom(Length, Length Y)
{
    FBottom = startBottom + (Y - startY);
    MinRuleBottom();
}

void TLabelItem::SizingLeftTop(Length X, Length Y)
{
    // A corner is its two edges sized in turn, each under its own MinRule.
    SizingLeft(X, Y);
    SizingTop(X, Y);
}

void TLabelItem::SizingLeftBottom(Length X, Length Y)
{
    SizingLeft(X, Y);
    SizingBottom(X, Y);
}

void TLabelItem::SizingRightTop(Length X, Length Y)
{
    SizingRight(X, Y);
    SizingTop(X, Y);
}

void TLabelItem::SizingRightBottom(Length X, Length Y)
{
    SizingRight(X, Y);
    SizingBottom(X, Y);
}

void TLabelItem::UpdateTextValue()
{
    // With no owner the text is its own value, nothing resolved.
    if (!FOwner) {
        FTextValue = FText;
        return;
    }
    try {
        FTextValue = FOwner->GetTextValue(FText, FIsGS1, FValueMemo);
    } catch (const Exception &e) {
        // A content that cannot be resolved has no value: the item never
        // goes on drawing the value of its former content.
        FTextValue.clear();
        // While its label is read (a field the table lacks, say) it must not
        // keep the label from opening: the user opens it to mend it.
        // Printing still stops on it.
        if (!FOwner->IsLoading())
            throw;
        if (TLog *log = GLog())
            log->WriteString(FName + QStringLiteral(": ") + e.Message());
    }
}

void TLabelItem::SetText(const QString &v)
{
    FText = v;
    // While a label, pasted items or an undo point are read, every value is
    // made once all is read (parameters, expressions and data included): one
    // made now would be made from half a label and thrown away.
    if (FOwner && FOwner->IsLoading())
        return;
    UpdateTextValue();
}

TFloatRect TLabelItem::ItemRect() const
{
    return {LengthToMm(FLeft), LengthToMm(FTop), LengthToMm(FRight), LengthToMm(FBottom)};
}

// ---- geometry routines -------------------------------------------------------

// Computed wide: an angle read from a file may be any int.
int AddQuarterTurns(int a, int b) { return int(((int64_t(a) + b) % 4 + 4) % 4); }

// Turns a device rect in a W by H label, rot 1 mapping x, y to y, W - x: W 100 and {10, 20, 30,
// 40} give {20, 70, 40, 90}. Edges are rebuilt in order, so a normalised rect stays normalised;
// any rot other than 1 to 3 leaves it unchanged.
void RotateRectInLabel(TIntRect &r, int64_t W, int64_t H, int rot)
{
    const TIntRect o = r;
    switch (rot) {
    case 1: r = {o.Top, W - o.Right, o.Bottom, W - o.Left}; break;
    case 2: r = {W - o.Right, H - o.Bottom, W - o.Left, H - o.Top}; break;
    case 3: r = {H - o.Bottom, o.Left, H - o.Top, o.Right}; break;
    default: break;
    }
}

void RotateRectFInLabel(TFloatRect &r, int rot, double W, double H)
{
    // single precision, as the drawing layer keeps it
    const float l = float(r.Left), t = float(r.Top), rr = float(r.Right), b = float(r.Bottom);
    const float w = float(W), h = float(H);
    switch (rot) {
    case 1: r = {t, w - rr, b, w - l}; break;
    case 2: r = {w - rr, h - b, w - l, h - t}; break;
    case 3: r = {h - b, l, h - t, rr}; break;
    default: break;
    }
}

// The point form of the same mapping: with W 100, rot 1 turns (10, 20) into (20, 90).
void RotatePointInLabel(TIntPoint &p, int64_t W, int64_t H, int rot)
{
    const TIntPoint o = p;
    switch (rot) {
    case 1: p = {o.Y, W - o.X}; break;
    case 2: p = {W - o.X, H - o.Y}; break;
    case 3: p = {H - o.Y, o.X}; break;
    default: break;
    }
}

// The margins are taken as a rect's edges and turned with it.
void RotateMargins(int64_t &left, int64_t &right, int64_t &top, int64_t &bottom, int64_t W, int64_t H, int rot)
{
    TIntRect r{left, top, right, bottom};
    RotateRectInLabel(r, W, H, rot);
    left = r.Left;
    top = r.Top;
    right = r.Right;
    bottom = r.Bottom;
}

void MakeRotatedLogFont(TLogFont &lf, const QString &faceName, int width, int height, int weight, int direction,
                        bool italic, bool underline, bool strikeOut)
{
    lf.lfHeight = height;
    lf.lfWidth = width;
    // Escapement in tenths of a degree, one quarter turn per direction step, with direction 3 as
    // -900 instead of 2700.
    switch (direction) {
    case 1: lf.lfEscapement = 900; break;
    case 2: lf.lfEscapement = 1800; break;
    case 3: lf.lfEscapement = -900; break;
    default: lf.lfEscapement = 0; break;
    }
    lf.lfOrientation = 0;
    // Any weight other than 800 is written as 400.
    lf.lfWeight = weight == 800 ? 800 : 400;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The face name is cut to 31 characters.
    lf.lfFaceName = faceName.left(31);
}

int WrapLineToWidth(const QString &line, int maxWidth, const QFont &font, int charExtra, QStringList &out)
{
    // An empty line still yields one empty piece and counts 1.
    if (line.isEmpty()) {
        out << QString();
        return 1;
    }
    const QFontMetricsF fm(font);
    const QString shaped = plat::ShapeableText(line);
    auto measure = [&](qsizetype from, qsizetype to) {
        AddTextWork(to - from);
        // Width is the advance of the shaped text plus charExtra per character, and every measure
        // adds its length to the text work counter.
        return fm.horizontalAdvance(shaped.mid(from, to - from)) + double(charExtra) * double(to - from);
    };
    // Character by character for the first pieces of a piece; a piece
    // longer than that is found by doubling and halving its length, so a
    // long line wraps in n log n measures, not n squared.
    constexpr qsizetype kStepped = 64;
    int count = 0;
    qsizetype b = 0;
    qsizetype i = b + 1;
    while (i <= line.size()) {
        // At 64 characters the end is found by doubling the length until it overflows, then
        // halving between the last fit, ok, and the first overflow, i; ok reaching the line end
        // means the rest fits.
        if (i - b == kStepped) {
            qsizetype ok = i - 1, step = kStepped;
            while (!(measure(b, i) > maxWidth)) {
                ok = i;
                if (i == line.size())
                    break;
                step *= 2;
                i = std::min(line.size(), b + step);
            }
            if (ok == line.size())
                break; // the rest fits
            // the first length past the width lies in (ok, i]
            while (i - ok > 1) {
                const qsizetype mid = ok + (i - ok) / 2;
                if (measure(b, mid) > maxWidth)
                    i = mid;
                else
                    ok = mid;
            }
        }
        // On overflow the piece ends one character earlier, except that a single character wider
        // than maxWidth is emitted alone, so the loop always advances.
        if (measure(b, i) > maxWidth) {
            if (i - b == 1) {
                out << line.mid(b, 1);
                b = i;
            } else {
                out << line.mid(b, i - 1 - b);
                b = i - 1;
            }
            ++count;
            i = b + 1;
            continue;
        }
        ++i;
    }
    // The unfinished tail is the last piece.
    if (b < line.size()) {
        out << line.mid(b);
        ++count;
    }
    return count;
}

int WrapLinesToWidth(const QStringList &lines, int maxWidth, const QFont &font, int charExtra, QStringList &out,
                     qsizetype maxLines)
{
    int total = 0;
    for (const QString &l : lines) {
        // A negative maxLines means no limit; the limit is checked before each source line, so the
        // total can pass it by the pieces of the last line wrapped.
        if (maxLines >= 0 && total >= maxLines)
            break;
        total += WrapLineToWidth(l, maxWidth, font, charExtra, out);
    }
    return total;
}

namespace {
// Relaxed atomic counter of measured characters: a running total, ordered with nothing else.
std::atomic<int64_t> gTextWork{0};
} // namespace

int64_t TextWork() { return gTextWork.load(std::memory_order_relaxed); }

void AddTextWork(qsizetype characters) { gTextWork.fetch_add(characters, std::memory_order_relaxed); }

TCornerMarks CornerMarkRects(const TIntRect &r, int s, int o)
{
    // Squares of side 2s centred on the box corners, the top ones raised by o and the bottom ones
    // lowered by o.
    auto square = [s](int64_t x, int64_t y) { return TIntRect{x - s, y - s, x + s, y + s}; };
    return {square(r.Left, r.Top - o), square(r.Right, r.Bottom + o), square(r.Left, r.Bottom + o),
            square(r.Right, r.Top - o)};
}

void DrawSelectionMarks(QPainter *Canvas, const TIntRect &r, int s, int o)
{
    const plat::TPainterState state(Canvas);
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    const QColor mark(0, 51, 204);
    Canvas->setBrush(mark);
    // Filled marks with a solid pen, then the box itself with a dotted pen and no brush.
    Canvas->setPen(QPen(mark, 1, Qt::SolidLine));
    const TCornerMarks m = CornerMarkRects(r, s, o);
    // a device rectangle covers Left..Right-1, so its painter box is one smaller
    auto box = [](const TIntRect &q) { return QRect(int(q.Left), int(q.Top), int(q.Width() - 1), int(q.Height() - 1)); };
    for (const TIntRect &q : {m.LeftTop, m.RightBottom, m.LeftBottom, m.RightTop})
        Canvas->drawEllipse(box(q));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->setPen(QPen(mark, 1, Qt::DotLine));
    Canvas->drawRect(box(r));
}
