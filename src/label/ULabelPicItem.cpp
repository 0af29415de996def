#include "label/ULabelPicItem.h"

#include "label/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/ULabelPicBits.h"
#include "label/ULabelPrint.h"
#include "label/ULog.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{

// The picture and PDF items of a label share this many dots for their
// bitmaps of one kind (design or print), each taking at most
// kMaxBitmapPixels; an item larger than its share gets its bitmap at a lower
// resolution, stretched over its place when drawn. So a label from outside
// cannot make bitmaps of gigabytes whatever sizes its items claim.
constexpr int64_t kLabelBitmapPixels = int64_t(1) << 26;
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 25;

const QString kMsgPicFileMissing = QStringLiteral("该图像文件不存在");

void DrawBitmap(QPainter *Canvas, TIntRect r, const QImage &image)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    if (!Canvas || image.isNull() || r.Width() <= 0 || r.Height() <= 0)
        return;
    Canvas->drawImage(QRect(int(r.Left), int(r.Top), int(r.Width()), int(r.Height())), image);
}

void Log(const QString &line)
{
    if (TLog *log = GLog())
        log->WriteString(line);
}

} // namespace

TLabelPicItem::TLabelPicItem(TLabelPrint *_Owner) : TLabelItem(_Owner)
{
    FLeft = 10 * kLengthPerMm;
    FTop = 10 * kLengthPerMm;
    FRight = 20 * kLengthPerMm;
    FBottom = 20 * kLengthPerMm;
    IsRegularRect = true;
}

TLabelPicItem::~TLabelPicItem() = default;

double TLabelPicItem::LabelDotsPerMm() const
{
    return DotsPerMm(FOwner ? FOwner->DPI() : 300);
}

void TLabelPicItem::GenBits(double dx, int theAngle, TPicBits &theBits)
{
    const int turn = NormalAngle(theAngle);
    theBits = TPicBits();
    theBits.Content = FContentSerial;
    theBits.Turn = turn;
    theBits.DotsPerMm = dx;
    theBits.Width = Width();
    theBits.Height = Height();
    theBits.Black = FIsBlack;

    // The bitmap is first made for the unturned content, so that after the
    // turn it has the size of the place it is drawn in.
    Length cw = std::llabs(Width()), ch = std::llabs(Height());
    if (FAngle % 2 == 1)
        std::swap(cw, ch);
    int64_t w = LengthToDots(cw, dx), h = LengthToDots(ch, dx);
    if (w <= 0 || h <= 0)
        return;
    const int64_t cap = BitmapPixelCap();
    if (double(w) * double(h) > double(cap)) {
        const double k = std::sqrt(double(cap) / (double(w) * double(h)));
        w = std::max<int64_t>(1, int64_t(double(w) * k));
        h = std::clamp<int64_t>(int64_t(double(h) * k), 1, cap / w);
    }
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::white);
    if (HasContent()) {
        QPainter painter(&image);
        PaintContent(painter, image.rect());
    }
    RotateBitmapQuarter(image, turn);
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
        if (!self)
            ++items;
    }
    return std::min(kMaxBitmapPixels, std::max<int64_t>(1, kLabelBitmapPixels / items));
}

void TLabelPicItem::ClearBits(TPicBits &theBits)
{
    theBits.Cleared = true;
    theBits.Content = 0;
    if (theBits.Image.isNull())
        return;
    if (theBits.Image.format() != QImage::Format_ARGB32_Premultiplied)
        theBits.Image = theBits.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    theBits.Image.fill(Qt::transparent);
}

bool TLabelPicItem::BitsMatch(const TPicBits &b, double dx, int turn, bool sizeToo) const
{
    return !b.Cleared && b.Content == FContentSerial && b.Turn == turn && b.DotsPerMm == dx &&
           b.Black == FIsBlack && (!sizeToo || (b.Width == Width() && b.Height == Height()));
}

void TLabelPicItem::ContentIsPath(const QString &path)
{
    FPathParaValue = path;
    FPathSerial = FContentSerial;
}

void TLabelPicItem::FollowPath(TPicBits &theBits, double dx, int turn, bool sizeToo, bool logMissing)
{
    if (!FPathPara.isEmpty()) {
        const QString v = FOwner ? FOwner->GetTextValue(FPathPara, false) : FPathPara;
        const bool contentIsFile = FPathSerial == FContentSerial && FPathParaValue == v;
        if (!contentIsFile) {
            if (!QFileInfo(v).isFile()) {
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
            GenBits(dx, turn, theBits);
            return;
        }
    }
    if (!BitsMatch(theBits, dx, turn, sizeToo))
        GenBits(dx, turn, theBits);
}

void TLabelPicItem::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected)
{
    TLabelItem::DrawSelf(Canvas, xOff, yOff, zoom, IsDrawSelected);
    const double d = LabelDotsPerMm();
    const TIntRect r{LengthToDots(xOff + FLeft, d), LengthToDots(yOff + FTop, d),
                     LengthToDots(xOff + FRight, d), LengthToDots(yOff + FBottom, d)};
    // While the box is being sized the bitmap is stretched; StopSizing makes it again.
    FollowPath(FBits, d, FAngle, !IsSizing, false);
    DrawBitmap(Canvas, r, FBits.Image);
}

void TLabelPicItem::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double, int Angle)
{
    if (FIsJustShow)
        return;
    TIntRect r{LengthToDots(xOff + FLeft, dx), LengthToDots(yOff + FTop, dx), LengthToDots(xOff + FRight, dx),
               LengthToDots(yOff + FBottom, dx)};
    const Length paperW = FOwner ? FOwner->PaperWidth() : 0;
    const Length paperH = FOwner ? FOwner->PaperHeight() : 0;
    RotateRectInLabel(r, LengthToDots(paperW, dx), LengthToDots(paperH, dx), Angle);
    // the printer's resolution as the print bitmap was made for it at the
    // start of the print (asking the printer for every label is slow)
    const double dpm = FBitsP.DotsPerMm > 0 ? FBitsP.DotsPerMm : MmToPrinterX(1);
    FollowPath(FBitsP, dpm, AddQuarterTurns(FAngle, NormalAngle(Angle)), true, true);
    DrawBitmap(Canvas, r, FBitsP.Image);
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
    UpdateBits();
}

void TLabelPicItem::UpdateBits()
{
    GenBits(LabelDotsPerMm(), FAngle, FBits);
}

void TLabelPicItem::UpdateBitsP(int labelRotation)
{
    GenBits(MmToPrinterX(1), AddQuarterTurns(FAngle, NormalAngle(labelRotation)), FBitsP);
}

void TLabelPicItem::Turn(int quarters)
{
    FAngle = AddQuarterTurns(FAngle, quarters);
    const Length w = Width(), h = Height();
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
    return double(RoundHalfEven(s.width() / s.height() * 10000.0)) / 10000.0;
}

void TLabelPicItem::SyncWidth()
{
    const double r = AspectRatio();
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
    FAngle = NormalAngle(vecGetSonInt(node, "Angle", 0, 0));
    FIsBlack = vecGetSonBool(node, "IsBlack", "0");
}
