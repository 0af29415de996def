/*
 * TLabelPicItem draws its content through cached bitmaps: FBits for the design view and FBitsP for
 * printing. GenBits paints the subclass's PaintContent into a bitmap sized for the unturned
 * content at a given dots-per-mm. It limits that bitmap to the visible part of the box and to the
 * item's share of the label's pixels, then turns it, applies the black-and-white and transparency
 * options, and records in TPicBits the keys it was made for. On every draw or print, FollowPath
 * decides whether to reload the content from a per-label path and whether the cached keys still
 * match; if not, it calls GenBits. DrawBitmap then stretches the bitmap over its fraction of the
 * box.
 */
#include "label/items/ULabelPicItem.h"

#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelPicBits.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformMemory.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{

// The picture and PDF items of a label share dots for their bitmaps of one
// kind (design or print), each taking at most kMaxBitmapPixels; an item
// larger than its share gets its bitmap at a lower resolution, stretched over
// its place when drawn. The n items share kLabelBitmapPixels / sqrt(n): the
// more of them, the less they make together, so a label from outside can
// make neither bitmaps of gigabytes nor minutes of filling them, whatever
// sizes and numbers of items it claims (a few large pictures keep their
// resolution; a thousand share what one would take).
constexpr int64_t kLabelBitmapPixels = int64_t(1) << 26;
// Examples of the share: one item gets min(2^25, 2^26) = 2^25 dots. Four items get 2^26 / (4 x 2)
// = 2^23 each, which is 2^25 in all. A thousand items get about 2,122 each.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 25;

// A bitmap side stays within what painters and the PDF renderer take.
constexpr double kMaxBitmapSide = double(1 << 30);

const QString kMsgPicFileMissing = QStringLiteral("该图像文件不存在");

// This is the whole box in fractions. ShownPart returns exactly this rectangle, so DrawBitmap can
// test for it with ==.
const QRectF kWholeBox(0, 0, 1, 1);

std::atomic<int64_t> gBitmapDots{0};

// The bitmap over the part of the box it was made for.
void DrawBitmap(QPainter *Canvas, TIntRect r, const TPicBits &bits)
{
    r = r.Ordered();
    const QImage &image = bits.Image;
    if (!Canvas || image.isNull() || r.Width() <= 0 || r.Height() <= 0)
        return;
    if (bits.Part == kWholeBox) {
        Canvas->drawImage(QRect(int(r.Left), int(r.Top), int(r.Width()), int(r.Height())), image);
        return;
    }
    // Part is given in fractions of the box. For example, a box of 100 x 50 at (10, 20) with Part
    // (0.5, 0)-(1, 1) draws the bitmap 50 x 50 at (60, 20).
    const double w = double(r.Width()), h = double(r.Height());
    Canvas->drawImage(QRectF(double(r.Left) + bits.Part.left() * w, double(r.Top) + bits.Part.top() * h,
                             bits.Part.width() * w, bits.Part.height() * h),
                      image);
}

// Shares of a box turned by `kind` quarter turns (as RotateBitmapQuarter
// turns a bitmap) in the box before the turn, and back.
QRectF UnturnPart(const QRectF &p, int kind)
{
    // Example for kind 1: the left half of the turned box, (0, 0)-(0.5, 1), is the top half of the
    // content before the turn, (0, 0)-(1, 0.5). TurnPart is the inverse for each kind, and any
    // other kind returns the part unchanged.
    switch (kind) {
    case 1: return QRectF(QPointF(1 - p.bottom(), p.left()), QPointF(1 - p.top(), p.right()));
    case 2: return QRectF(QPointF(1 - p.right(), 1 - p.bottom()), QPointF(1 - p.left(), 1 - p.top()));
    case 3: return QRectF(QPointF(p.top(), 1 - p.right()), QPointF(p.bottom(), 1 - p.left()));
    default: return p;
    }
}

QRectF TurnPart(const QRectF &p, int kind)
{
    switch (kind) {
    case 1: return QRectF(QPointF(p.top(), 1 - p.right()), QPointF(p.bottom(), 1 - p.left()));
    case 2: return QRectF(QPointF(1 - p.right(), 1 - p.bottom()), QPointF(1 - p.left(), 1 - p.top()));
    case 3: return QRectF(QPointF(1 - p.bottom(), p.left()), QPointF(1 - p.top(), p.right()));
    default: return p;
    }
}

bool Covers(const QRectF &have, const QRectF &need)
{
    // The tolerance absorbs rounding in fractions recomputed from different dot rectangles, so a
    // bitmap is not made again for a part that differs only by such rounding.
    constexpr double e = 1e-9;
    return have.left() <= need.left() + e && have.top() <= need.top() + e && have.right() >= need.right() - e &&
           have.bottom() >= need.bottom() - e;
}

void Log(const QString &line)
{
    if (TLog *log = GLog())
        log->WriteString(line);
}

} // namespace

TLabelPicItem::TLabelPicItem(TLabelPrint *_Owner) : TLabelItem(_Owner)
{
    // A new item is a 10 x 10 mm square placed 10 mm from the label's top-left corner.
    FLeft = 10 * kLengthPerMm;
    FTop = 10 * kLengthPerMm;
    FRight = 20 * kLengthPerMm;
    FBottom = 20 * kLengthPerMm;
    IsRegularRect = true;
}

TLabelPicItem::~TLabelPicItem() = default;

double TLabelPicItem::LabelDotsPerMm() const
{
    // Without an owner, 300 DPI is assumed.
    return DotsPerMm(FOwner ? FOwner->DPI() : 300);
}

double TLabelPicItem::DesignDotsPerMm() const
{
    const double dpm = LabelDotsPerMm();
    if (!FOwner)
        return dpm;
    // the label and 50 mm around it, as the design view draws it
    constexpr Length margin = 50 * kLengthPerMm;
    // The design resolution is the label's own resolution scaled by DesignScale of this area's dot
    // count. For example, a 100 x 50 mm label at the origin gives an area of 150·dpm x 100·dpm
    // dots.
    const double w = LengthToMm(FOwner->Left() + FOwner->Width() + margin) * dpm;
    const double h = LengthToMm(FOwner->Top() + FOwner->Height() + margin) * dpm;
    return w > 0 && h > 0 ? dpm * TLabelPrint::DesignScale(w * h) : dpm;
}

int64_t TLabelPicItem::BitmapDotsMade() { return gBitmapDots.load(std::memory_order_relaxed); }

QRectF TLabelPicItem::ShownPart(const TIntRect &box, const TIntRect &shown)
{
    const TIntRect b = box.Ordered(), s = shown.Ordered();
    if (b.Width() <= 0 || b.Height() <= 0)
        return QRectF();
    // This is the overlap of the two rectangles, in the box's own terms. For example, box (0,
    // 0)-(200, 100) and shown (100, -50)-(400, 400) overlap in (100, 0)-(200, 100), which gives
    // (0.5, 0)-(1, 1). No overlap, or a box with no area, gives an empty rectangle, which callers
    // take as nothing to make.
    const int64_t l = std::max(b.Left, s.Left), t = std::max(b.Top, s.Top);
    const int64_t r = std::min(b.Right, s.Right), bt = std::min(b.Bottom, s.Bottom);
    if (r <= l || bt <= t)
        return QRectF();
    if (l == b.Left && t == b.Top && r == b.Right && bt == b.Bottom)
        return kWholeBox;
    const double w = double(b.Width()), h = double(b.Height());
    return QRectF(QPointF(double(l - b.Left) / w, double(t - b.Top) / h),
                  QPointF(double(r - b.Left) / w, double(bt - b.Top) / h));
}

QRectF TLabelPicItem::DesignPart() const
{
    if (!FOwner)
        return kWholeBox;
    // the design view shows the label with a margin around it
    constexpr Length around = 100 * kLengthPerMm;
    // Only the fractions matter, so the label's resolution is used for both rectangles. The
    // visible area is taken as the label with 100 mm added on every side.
    const double d = LabelDotsPerMm();
    return ShownPart(TIntRect{LengthToDots(FLeft, d), LengthToDots(FTop, d), LengthToDots(FRight, d),
                              LengthToDots(FBottom, d)},
                     TIntRect{LengthToDots(-around, d), LengthToDots(-around, d),
                              LengthToDots(FOwner->Width() + around, d), LengthToDots(FOwner->Height() + around, d)});
}

QRectF TLabelPicItem::CanvasPart(const QPainter *Canvas, const TIntRect &box)
{
    const QPaintDevice *device = Canvas ? Canvas->device() : nullptr;
    if (!device)
        return QRectF();
    // The device's rectangle is mapped back through the painter's transform into the coordinates
    // the box is given in. This way only the part of the box that lands on the device is made.
    const QRectF onDevice =
        Canvas->worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    // Values are clamped before the cast so that a huge mapped rectangle cannot overflow int64.
    // The floor and ceil calls round the shown area outward.
    auto dots = [](double v) { return int64_t(std::clamp(v, -4e18, 4e18)); };
    return ShownPart(box, TIntRect{dots(std::floor(onDevice.left())), dots(std::floor(onDevice.top())),
                                   dots(std::ceil(onDevice.right())), dots(std::ceil(onDevice.bottom()))});
}

QRectF TLabelPicItem::PrintPart(Length xOff, Length yOff, double dx, int Angle) const
{
    if (!FOwner)
        return kWholeBox;
    const int64_t paperW = LengthToDots(FOwner->PaperWidth(), dx), paperH = LengthToDots(FOwner->PaperHeight(), dx);
    TIntRect box{LengthToDots(xOff + FLeft, dx), LengthToDots(yOff + FTop, dx), LengthToDots(xOff + FRight, dx),
                 LengthToDots(yOff + FBottom, dx)};
    TIntRect paper{0, 0, paperW, paperH};
    // The box and the paper are turned alike, so the part comes out in terms of the turned box,
    // which is the rectangle Print_com draws into.
    RotateRectInLabel(box, paperW, paperH, Angle);
    RotateRectInLabel(paper, paperW, paperH, Angle);
    return ShownPart(box, paper);
}

void TLabelPicItem::GenBits(double dx, int theAngle, TPicBits &theBits, const QRectF &part)
{
    const int turn = NormalAngle(theAngle);
    theBits = TPicBits();
    theBits.Part = part;
    // The keys that BitsMatch compares are recorded before any early return. A call that makes no
    // bitmap therefore still marks these keys as done, and the next matching FollowPath draws
    // nothing without trying again.
    theBits.Content = FContentSerial;
    theBits.Turn = turn;
    theBits.DotsPerMm = dx;
    theBits.Width = Width();
    theBits.Height = Height();
    theBits.Black = FIsBlack;

    // The bitmap is first made for the unturned content, so that after the
    // turn it has the size of the place it is drawn in.
    Length cw = std::llabs(Width()), ch = std::llabs(Height());
    // Width and Height belong to the turned box. An odd FAngle swaps them back to the content's
    // own size, which RotateBitmapQuarter then turns by `turn`.
    if (FAngle % 2 == 1)
        std::swap(cw, ch);
    int64_t w = LengthToDots(cw, dx), h = LengthToDots(ch, dx);
    // only the part shown is made: of the content before its turn
    const QRectF shown = UnturnPart(part, turn) & kWholeBox;
    if (w <= 0 || h <= 0 || shown.isEmpty())
        return;
    // without content an item whose white is transparent shows nothing at
    // all: no bitmap is made for it
    if (!HasContent() && WhiteIsTransparent())
        return;
    const int64_t cap = BitmapPixelCap();
    const double shownDots = double(w) * shown.width() * double(h) * shown.height();
    // k scales both sides so that the shown area fits the cap. For example, a 20000 x 20000 dot
    // content shown whole is 4 x 10^8 dots; with a cap of 2^25, k is about 0.29 and the bitmap is
    // 5792 x 5792. The second limit keeps each side within kMaxBitmapSide.
    double k = shownDots > double(cap) ? std::sqrt(double(cap) / shownDots) : 1.0;
    k = std::min(k, kMaxBitmapSide / double(std::max(w, h)));
    if (k < 1.0) {
        w = std::max<int64_t>(1, int64_t(double(w) * k));
        h = std::max<int64_t>(1, int64_t(double(h) * k));
    }
    // whole dots of the content at that resolution, at least one each way
    int64_t x0 = int64_t(std::floor(shown.left() * double(w))), x1 = int64_t(std::ceil(shown.right() * double(w)));
    int64_t y0 = int64_t(std::floor(shown.top() * double(h))), y1 = int64_t(std::ceil(shown.bottom() * double(h)));
    // The clamps keep the window inside the content and at least one dot wide and high, even when
    // rounding or a tiny part would make it empty.
    x0 = std::clamp<int64_t>(x0, 0, w - 1);
    y0 = std::clamp<int64_t>(y0, 0, h - 1);
    x1 = std::clamp<int64_t>(x1, x0 + 1, w);
    y1 = std::clamp<int64_t>(y1, y0 + 1, h);
    // Rounding outward can push the window past the cap. Width is bounded first, then height, so
    // the area never exceeds cap.
    if (x1 - x0 > cap)
        x1 = x0 + cap;
    y1 = std::min(y1, y0 + std::max<int64_t>(1, cap / (x1 - x0)));
    QImage image = plat::LargeImage(int(x1 - x0), int(y1 - y0), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    gBitmapDots.fetch_add((x1 - x0) * (y1 - y0), std::memory_order_relaxed);
    image.fill(Qt::white);
    if (HasContent()) {
        QPainter painter(&image);
        // The content is painted at its full w x h size, shifted by the window's corner, so only
        // the window's dots land in the image. The white fill shows wherever the content paints
        // nothing.
        painter.translate(double(-x0), double(-y0));
        PaintContent(painter, QRect(0, 0, int(w), int(h)));
    }
    RotateBitmapQuarter(image, turn);
    // The window's fractions are turned like the bitmap, so that Part matches the turned box that
    // DrawBitmap receives.
    const bool whole = x0 == 0 && y0 == 0 && x1 == w && y1 == h;
    theBits.Part = whole ? kWholeBox
                         : TurnPart(QRectF(QPointF(double(x0) / double(w), double(y0) / double(h)),
                                           QPointF(double(x1) / double(w), double(y1) / double(h))),
                                    turn);
    // Black reduction comes before transparency, so every light pixel is pure white by then and
    // drops out.
    if (FIsBlack)
        ReduceToBlackWhite(image);
    if (WhiteIsTransparent())
        MakeWhiteTransparent(image);
    theBits.Image = std::move(image);
}

int64_t TLabelPicItem::BitmapPixelCap() const
{
    int64_t items = 1;
    if (FOwner) {
        items = 0;
        bool self = false;
        for (const auto &p : FOwner->Items())
            if (dynamic_cast<const TLabelPicItem *>(p.get())) {
                ++items;
                self = self || p.get() == this;
            }
        // An item not yet in the owner's list still counts itself, so the share is never computed
        // for zero items.
        if (!self)
            ++items;
    }
    // Each of n items gets kLabelBitmapPixels / n^1.5, so together they get kLabelBitmapPixels /
    // sqrt(n). Each share is at least one dot and at most kMaxBitmapPixels.
    const double share = double(kLabelBitmapPixels) / (double(items) * std::sqrt(double(items)));
    return std::min(kMaxBitmapPixels, std::max<int64_t>(1, int64_t(share)));
}

void TLabelPicItem::ClearBits(TPicBits &theBits)
{
    // Cleared makes BitsMatch fail, so the next call makes the bitmap again. The image keeps its
    // size but turns transparent, so drawing it in the meantime shows nothing.
    theBits.Cleared = true;
    theBits.Content = 0;
    if (theBits.Image.isNull())
        return;
    if (theBits.Image.format() != QImage::Format_ARGB32_Premultiplied)
        theBits.Image = theBits.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    theBits.Image.fill(Qt::transparent);
}

bool TLabelPicItem::BitsMatch(const TPicBits &b, double dx, int turn, bool sizeToo, const QRectF &part) const
{
    // sizeToo is false while the item is being sized, so the old bitmap is reused and stretched
    // whatever the box's size and part. DotsPerMm must be exactly equal.
    return !b.Cleared && b.Content == FContentSerial && b.Turn == turn && b.DotsPerMm == dx &&
           b.Black == FIsBlack && (!sizeToo || (b.Width == Width() && b.Height == Height() && Covers(b.Part, part)));
}

void TLabelPicItem::ContentIsPath(const QString &path)
{
    FPathParaValue = path;
    // This records the content serial as it stands after LoadPathFile, so content changed later no
    // longer counts as coming from the file.
    FPathSerial = FContentSerial;
}

void TLabelPicItem::FollowPath(TPicBits &theBits, double dx, int turn, bool sizeToo, bool logMissing,
                               const QRectF &part)
{
    if (!FPathPara.isEmpty()) {
        // The path template is resolved for the current label. Without an owner, it is used as it
        // stands.
        const QString v = FOwner ? FOwner->GetTextValue(FPathPara, false) : FPathPara;
        // The file is loaded again only when the resolved path differs, or when the content has
        // changed since it was loaded from the path.
        const bool contentIsFile = FPathSerial == FContentSerial && FPathParaValue == v;
        if (!contentIsFile) {
            if (!QFileInfo(v).isFile()) {
                // A missing or unreadable file blanks the item for this label but keeps its
                // previous content. Only printing logs the reason.
                ClearBits(theBits);
                if (logMissing)
                    Log(kMsgPicFileMissing);
                return;
            }
            QString why;
            if (!LoadPathFile(v, why)) {
                ClearBits(theBits);
                if (logMissing)
                    Log(why);
                return;
            }
            ContentIsPath(v);
            // Freshly loaded content always needs a new bitmap, whatever the cached keys say.
            GenBits(dx, turn, theBits, part);
            return;
        }
    }
    if (!BitsMatch(theBits, dx, turn, sizeToo, part))
        GenBits(dx, turn, theBits, part);
}

void TLabelPicItem::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected)
{
    TLabelItem::DrawSelf(Canvas, xOff, yOff, zoom, IsDrawSelected);
    const double d = LabelDotsPerMm();
    const TIntRect r{LengthToDots(xOff + FLeft, d), LengthToDots(yOff + FTop, d),
                     LengthToDots(xOff + FRight, d), LengthToDots(yOff + FBottom, d)};
    // While the box is being sized the bitmap is stretched; StopSizing makes it
    // again. The part of the box on the surface is made.
    const QRectF part = Canvas ? CanvasPart(Canvas, r) : DesignPart();
    if (part.isEmpty())
        return;
    // The design bitmap is made at DesignDotsPerMm, while r is in label dots, so DrawBitmap
    // stretches the bitmap over r.
    FollowPath(FBits, DesignDotsPerMm(), FAngle, !IsSizing, false, part);
    DrawBitmap(Canvas, r, FBits);
}

void TLabelPicItem::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double, int Angle)
{
    // Items with FIsJustShow appear in the design view only; printing skips them.
    if (FIsJustShow)
        return;
    TIntRect r{LengthToDots(xOff + FLeft, dx), LengthToDots(yOff + FTop, dx), LengthToDots(xOff + FRight, dx),
               LengthToDots(yOff + FBottom, dx)};
    const Length paperW = FOwner ? FOwner->PaperWidth() : 0;
    const Length paperH = FOwner ? FOwner->PaperHeight() : 0;
    // The box is turned with the label into the orientation of the printed page.
    RotateRectInLabel(r, LengthToDots(paperW, dx), LengthToDots(paperH, dx), Angle);
    // the printer's resolution as the print bitmap was made for it at the
    // start of the print (asking the printer for every label is slow)
    const double dpm = FBitsP.DotsPerMm > 0 ? FBitsP.DotsPerMm : MmToPrinterX(1);
    // The bitmap is turned by the item's own angle plus the label's, so its sides match the turned
    // r.
    FollowPath(FBitsP, dpm, AddQuarterTurns(FAngle, NormalAngle(Angle)), true, true,
               PrintPart(xOff, yOff, dpm, NormalAngle(Angle)));
    DrawBitmap(Canvas, r, FBitsP);
}

void TLabelPicItem::PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 0);
}

void TLabelPicItem::PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 1);
}

void TLabelPicItem::PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 2);
}

void TLabelPicItem::PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 3);
}

void TLabelPicItem::StopSizing()
{
    TLabelItem::StopSizing();
    // Sizing stretched the old bitmap, so the new size gets a freshly made bitmap.
    UpdateBits();
}

void TLabelPicItem::UpdateBits()
{
    GenBits(DesignDotsPerMm(), FAngle, FBits, DesignPart());
}

void TLabelPicItem::UpdateBitsP(int labelRotation)
{
    const double dpm = MmToPrinterX(1);
    const int angle = NormalAngle(labelRotation);
    // The bitmap is made for the label at the page's origin. Print_com then reuses this DotsPerMm,
    // so every label printed afterwards keeps this resolution.
    GenBits(dpm, AddQuarterTurns(FAngle, angle), FBitsP, PrintPart(0, 0, dpm, angle));
}

void TLabelPicItem::Turn(int quarters)
{
    FAngle = AddQuarterTurns(FAngle, quarters);
    const Length w = Width(), h = Height();
    // The sides are swapped whatever the count. Rotate and Rotate2 pass an odd number of quarters,
    // so the box turns with its content.
    SetWidth(h);
    SetHeight(w);
    UpdateBits();
}

void TLabelPicItem::Rotate()
{
    Turn(3);
}
void TLabelPicItem::Rotate2()
{
    Turn(1);
}

double TLabelPicItem::AspectRatio() const
{
    if (!HasContent())
        return 0;
    QSizeF s = ContentSize();
    // the box shows the content turned: its ratio is the turned one
    if (FAngle % 2 == 1)
        s.transpose();
    if (!(s.width() > 0) || !(s.height() > 0))
        return 0;
    // The ratio is rounded half-even to four decimals. For example, content of 640 x 480 under an
    // odd angle is taken as 480 x 640, which gives 0.75.
    return double(RoundHalfEven(s.width() / s.height() * 10000.0)) / 10000.0;
}

void TLabelPicItem::SyncWidth()
{
    const double r = AspectRatio();
    // The height is kept and the width derived from it. For example, a height of 3000 with ratio
    // 0.75 gives a width of 2250. With no content, or content without area, the box is left alone.
    if (r > 0)
        SetWidth(RoundHalfEven(double(Height()) * r));
}

void TLabelPicItem::SyncHeight()
{
    const double r = AspectRatio();
    if (r > 0)
        SetHeight(RoundHalfEven(double(Width()) / r));
}

void TLabelPicItem::CopyPicFieldsTo(TLabelPicItem &copy) const
{
    copy.FIsJustShow = FIsJustShow;
    copy.FPathPara = FPathPara;
    copy.FPathParaValue = FPathParaValue;
    copy.FAngle = FAngle;
    copy.FIsBlack = FIsBlack;
    // When the source's content came from its path, the copy's own content counts as that file and
    // is not loaded again. Otherwise the copy's path serial is set to 0.
    copy.FPathSerial = FPathSerial == FContentSerial ? copy.FContentSerial : 0;
}

void TLabelPicItem::SaveHead(pugi::xml_node node) const
{
    vecSetSonBool(node, "IsJustShow", FIsJustShow);
    vecSetSonValue(node, "PathPara", FPathPara);
    vecSetSonValue(node, "PathParaValue", FPathParaValue);
}

void TLabelPicItem::SaveTail(pugi::xml_node node) const
{
    vecSetSonInt(node, "Angle", FAngle);
    vecSetSonBool(node, "IsBlack", FIsBlack);
}

void TLabelPicItem::LoadFields(const pugi::xml_node &node)
{
    FIsJustShow = vecGetSonBool(node, "IsJustShow", "0");
    FPathParaValue = vecGetSonValue(node, "PathParaValue", QString());
    FPathPara = vecGetSonValue(node, "PathPara", QString());
    // A stored angle is brought into range by NormalAngle before it is used as a turn.
    FAngle = NormalAngle(vecGetSonInt(node, "Angle", 0, 0));
    FIsBlack = vecGetSonBool(node, "IsBlack", "0");
}
