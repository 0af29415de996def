/*
 * Implements a one-dimensional barcode label item: it checks its text against the chosen
 * symbology, drives a TbcBarcode engine to draw the bars, and draws a human-readable line at their
 * feet. PrepareEngine loads the type, the ANSI-encoded text, the checksum and the angle;
 * ModuleCount, DrawBars and the constructor call it before reading Width, and Print_text_com reads
 * whatever state the last of them left. Design drawing runs CheckContent first and shows an error
 * line in place of refused content. Printing gives the content straight to the engine and swallows
 * its exceptions. TrimToModules and DigitBands do the dot geometry for the bars and for the digit
 * groups of EAN and UPC.
 */
#include "label/items/ULabelBar1D.h"

#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformCodePage.h"
#include "platform/PlatformFonts.h"
#include "platform/PlatformPainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Height of a new item's text; Load4Node falls back to it when the height is missing, unreadable
// or zero.
constexpr Length kDefaultFontHeight = 31630; // 3.163 mm
constexpr Length kOneMm = kLengthPerMm;
// Floor for a font width that SizingRightFont_d resizes.
constexpr Length kMinFontWidth = kLengthPerMm / 2;
// A new item sits 10 mm from the label's corner and measures 20 by 10 mm.
constexpr Length kNewLeft = 10 * kLengthPerMm;
constexpr Length kNewTop = 10 * kLengthPerMm;
constexpr Length kNewWidth = 20 * kLengthPerMm;
constexpr Length kNewHeight = 10 * kLengthPerMm;
// Face name of a new item, also used when a loaded item has no FontName.
const QString kDefaultFontName = QStringLiteral("微软雅黑");
// What the design view shows in place of bars whose content does not fit.
const QString kContentError = QStringLiteral("内容错误:");
// An item without a document draws at the resolution of a new label.
constexpr int kDefaultDPI = 300;
// Font sizes beyond this many dots come only from damaged files.
constexpr double kMaxSizeDots = 1 << 24;
// Each step of shrinking the human-readable line keeps this share.
constexpr double kShrinkFactor = 0.95;

// Directions are quarter turns, 0 to 3.
bool IsDirection(int v)
{
    return v >= 0 && v <= 3;
}

// Dots of a Length with the fraction dropped; floating noise just below a
// whole number does not lose a dot.
int TruncDots(Length v, double dotsPerMm)
{
    // Clamped to ±2^24 so the int conversion cannot overflow; the bias turns 11.9999999999 into 12
    // while 11.5 still gives 11.
    const double x = std::clamp(LengthToMm(v) * dotsPerMm, -kMaxSizeDots, kMaxSizeDots);
    return int(std::trunc(x + (x >= 0 ? 1e-9 : -1e-9)));
}

int Shrink(int v)
{
    // Truncation makes every step move at least one toward 0 (10 gives 9, 1 gives 0), so the
    // shrink loop in Print_text_com reaches 0 from any start.
    return int(std::trunc(v * kShrinkFactor));
}

bool FitsInt(const TIntRect &r)
{
    // Limits each edge to half the int range, so ToQRect's int width and height cannot overflow.
    constexpr int64_t lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    return r.Left >= lo && r.Right <= hi && r.Top >= lo && r.Bottom <= hi;
}

QRect ToQRect(const TIntRect &r)
{
    return QRect(int(r.Left), int(r.Top), int(r.Width()), int(r.Height()));
}

TIntRect Normalised(const TIntRect &r)
{
    // Puts the edges in order, so Left <= Right and Top <= Bottom.
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the FNC1 token ("&1;" or "&FNC1;") at i, 0 when there is none.
qsizetype Fnc1TokenAt(const QByteArray &data, qsizetype i)
{
    // mid returns fewer bytes near the end, so a token cut short by the end of data never matches.
    if (data.mid(i, 3) == "&1;")
        return 3;
    if (data.mid(i, 6) == "&FNC1;")
        return 6;
    return 0;
}

template <class Pred> bool AllOf(const QByteArray &data, Pred pred)
{
    return std::all_of(data.cbegin(), data.cend(),
                       [&](char c) { return pred(static_cast<unsigned char>(c)); });
}

bool InSet(unsigned char c, const char *set)
{
    // strchr finds the set's terminating zero for c == 0, so 0 is excluded here.
    return c != 0 && std::strchr(set, c) != nullptr;
}

} // namespace

// Creates a 20 by 10 mm Code 128 item with sample text and measures its module count once; an
// engine failure leaves BarWidth at 0.
TLabelBar1D::TLabelBar1D(TLabelPrint *_Owner)
    : TLabelItem(_Owner), FFontHeight(kDefaultFontHeight), FFontName(kDefaultFontName),
      ObjBarcode(std::make_unique<TbcBarcode>())
{
    IsRegularRect = true;
    FLeft = kNewLeft;
    FTop = kNewTop;
    FRight = FLeft + kNewWidth;
    FBottom = FTop + kNewHeight;
    SetBarcodeType(int(TbcBarcodeType::bcCode128));
    SetText(QStringLiteral("1234567890"));
    try {
        PrepareEngine(FRotation);
        BarWidth = ObjBarcode->Width();
    } catch (...) {
        BarWidth = 0;
    }
}

TLabelBar1D::~TLabelBar1D() = default;

// BarWidth is reset first, so refused content or an engine exception both return 0.
int TLabelBar1D::ModuleCount()
{
    BarWidth = 0;
    try {
        if (CheckContent()) {
            PrepareEngine(FRotation);
            BarWidth = ObjBarcode->Width();
        }
    } catch (...) {
        BarWidth = 0;
    }
    return BarWidth;
}

void TLabelBar1D::SetBarcodeType(int Value)
{
    FBarcodeType = Value;
    FIsGS1 = (Value >= int(TbcBarcodeType::bcCode128) && Value <= int(TbcBarcodeType::bcCode128C)) ||
             (Value >= int(TbcBarcodeType::bcCodeEAN128) && Value <= int(TbcBarcodeType::bcCodeEAN128C));
    // "FUC1" resolves by the flag.
    UpdateTextValue();
}

// ---- character test ---------------------------------------------------------------

bool TLabelBar1D::CheckBarcodeStr(int tp, const QByteArray &data)
{
    // Empty data never passes, whatever the type.
    if (data.isEmpty())
        return false;
    using T = TbcBarcodeType;
    switch (T(tp)) {
    case T::bcCode_2_5_interleaved:
    case T::bcCode_2_5_industrial:
    case T::bcCode_2_5_matrix:
    case T::bcCodeMSI:
    case T::bcCodePostNet:
    case T::bcCodeEAN8:
    case T::bcCodeEAN13:
    case T::bcCodeUPC_A:
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
    case T::bcCodeUPC_Supp2:
    case T::bcCodeUPC_Supp5:
        return AllOf(data, [](unsigned char c) { return IsDigit(char(c)); });
    case T::bcCode128C:
    case T::bcCodeEAN128C:
        // Digits, and FNC1 between them: set C carries FNC1, and it is how
        // the fields of variable length in GS1 data end.
        for (qsizetype i = 0; i < data.size();) {
            if (IsDigit(data[i])) {
                ++i;
                continue;
            }
            // For "12&1;34" the loop takes two digits, then a 3-byte token, then two digits; a
            // lone '&' or any letter fails.
            const qsizetype n = Fnc1TokenAt(data, i);
            if (n == 0)
                return false;
            i += n;
        }
        return true;
    case T::bcCode39:
        return AllOf(data, [](unsigned char c) {
            return IsDigit(char(c)) || (c >= 'A' && c <= 'Z') || InSet(c, " -.*$/+%");
        });
    case T::bcCode93:
        return AllOf(data, [](unsigned char c) {
            return IsDigit(char(c)) || (c >= 'A' && c <= 'Z') || InSet(c, "-. $/+%");
        });
    case T::bcCodeCodabar:
        return AllOf(data, [](unsigned char c) {
            return IsDigit(char(c)) || (c >= 'A' && c <= 'D') || InSet(c, "-$:/.+");
        });
    case T::bcCode128A:
    case T::bcCodeEAN128A:
        // Set A takes byte values 0 to 95, control codes included.
        return AllOf(data, [](unsigned char c) { return c <= 95; });
    case T::bcCode128B:
    case T::bcCodeEAN128B:
        // Set B takes byte values 32 to 127.
        return AllOf(data, [](unsigned char c) { return c >= 32 && c <= 127; });
    case T::bcCode39Extended:
    case T::bcCode128:
    case T::bcCode93Extended:
    case T::bcCodeEAN128:
        // These types take any 7-bit byte.
        return AllOf(data, [](unsigned char c) { return c <= 127; });
    }
    // Types not listed always pass.
    return true;
}

// The engine receives the ANSI encoding, so text the code page cannot hold fails here instead of
// being drawn as other characters.
bool TLabelBar1D::CheckContent() const
{
    bool lossless = true;
    const QByteArray data = plat::FromUnicode(FTextValue, plat::CP_ACP, &lossless);
    return lossless && CheckBarcodeStr(FBarcodeType, data);
}

// ---- geometry -----------------------------------------------------------------------

TIntRect TLabelBar1D::TrimToModules(const TIntRect &rect, int64_t w, int d)
{
    // A width of 0 or less means the engine gave no module count, and the rect is kept as it is.
    if (w <= 0)
        return rect;
    // Shortens the bar direction to a whole multiple of w dots: for d 0, Left 0, Right 250 and w
    // 60, 250 % 60 is 10, so Right becomes 240. A length under w trims to 0 and is then set to
    // exactly w.
    TIntRect r = rect;
    // d 0 trims Right, d 1 Top, d 2 Left and d 3 Bottom; reversed rects with a negative extent are
    // left alone.
    switch (d) {
    case 0:
        if (r.Width() >= 0) {
            r.Right -= r.Width() % w;
            if (r.Width() == 0)
                r.Right = r.Left + w;
        }
        break;
    case 1:
        if (r.Height() >= 0) {
            r.Top += r.Height() % w;
            if (r.Height() == 0)
                r.Top = r.Bottom - w;
        }
        break;
    case 2:
        if (r.Width() >= 0) {
            r.Left += r.Width() % w;
            if (r.Width() == 0)
                r.Left = r.Right - w;
        }
        break;
    case 3:
        if (r.Height() >= 0) {
            r.Bottom -= r.Height() % w;
            if (r.Height() == 0)
                r.Bottom = r.Top + w;
        }
        break;
    default:
        break;
    }
    return r;
}

// Places the digit groups of EAN-8, EAN-13, UPC-A and UPC-E along the strip. The positions are
// module counts out of the symbol's total of 67, 95 or 51, scaled to the strip's length W, and a
// lone leading or trailing digit sits in a band c dots wide outside the bars. Every other type
// gives an empty list.
QList<TLabelBar1D::TDigitBand> TLabelBar1D::DigitBands(int barcodeType, const QString &textReal,
                                                       const TIntRect &strip, int c, int d)
{
    const bool along = d == 0 || d == 2;
    // For EAN-13 on a strip 190 dots long, at(3, 95) is 6 and at(45, 95) is 90.
    const int64_t W = along ? strip.Width() : strip.Height();
    // Position k/n of the symbol's length, rounded.
    auto at = [W](int k, int n) { return RoundHalfEven(double(k) * double(W) / double(n)); };
    // Maps offsets along the symbol into the strip: d 0 counts from Left, d 1 from Bottom, d 2
    // from Right and d 3 from Top.
    auto band = [&](int64_t p1, int64_t p2) {
        TIntRect r = strip;
        switch (d) {
        case 0:
            r.Left = strip.Left + p1, r.Right = strip.Left + p2;
            break;
        case 1:
            r.Top = strip.Bottom - p2, r.Bottom = strip.Bottom - p1;
            break;
        case 2:
            r.Left = strip.Right - p2, r.Right = strip.Right - p1;
            break;
        default:
            r.Top = strip.Top + p1, r.Bottom = strip.Top + p2;
            break;
        }
        return Normalised(r);
    };
    QList<TDigitBand> out;
    auto add = [&](int from, int count, int64_t p1, int64_t p2) {
        // from is one-based, as the calls below pass it.
        out.append({textReal.mid(from - 1, count), band(p1, p2)});
    };
    using T = TbcBarcodeType;
    switch (T(barcodeType)) {
    case T::bcCodeEAN8:
        add(1, 4, at(4, 67), at(31, 67));
        add(5, 4, at(36, 67), at(63, 67));
        break;
    case T::bcCodeEAN13:
        // Offsets -c to 0 put the first digit just before the bars.
        add(1, 1, -c, 0);
        add(2, 6, at(3, 95), at(45, 95));
        add(8, 6, at(49, 95), at(91, 95));
        break;
    case T::bcCodeUPC_A:
        add(1, 1, -c, 0);
        add(2, 5, at(10, 95), at(45, 95));
        add(7, 5, at(49, 95), at(84, 95));
        // Offsets W to W + c put the check digit just after the bars.
        add(12, 1, W, W + c);
        break;
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
        add(1, 6, at(3, 51), at(45, 51));
        add(7, 1, W, W + c);
        break;
    default:
        break;
    }
    return out;
}

TIntRect TLabelBar1D::PrintRect(Length xOff, Length yOff, double dx, double dy, int Angle) const
{
    TIntRect rect{LengthToDots(FLeft + xOff, dx), LengthToDots(FTop + yOff, dx),
                  LengthToDots(FRight + xOff, dx), LengthToDots(FBottom + yOff, dx)};
    // Without an owner the paper size is 0.
    const Length paperW = FOwner ? FOwner->PaperWidth() : 0;
    const Length paperH = FOwner ? FOwner->PaperHeight() : 0;
    RotateRectInLabel(rect, LengthToDots(paperW, dx), LengthToDots(paperH, dy), Angle);
    return rect;
}

// ---- drawing and printing --------------------------------------------------------------

void TLabelBar1D::PrepareEngine(int direction)
{
    ObjBarcode->SetTyp(TbcBarcodeType(FBarcodeType));
    ObjBarcode->SetText(plat::FromUnicode(FTextValue, plat::CP_ACP));
    // Every call reloads the whole engine state, with the checksum always on and the direction
    // turned into degrees.
    ObjBarcode->SetChecksum(true);
    ObjBarcode->SetAngle(direction * 90);
}

bool TLabelBar1D::DrawBars(QPainter *Canvas, TIntRect rect, int direction)
{
    // PrepareEngine or Width may throw; every caller catches.
    PrepareEngine(direction);
    if (FPrintBetter)
        rect = TrimToModules(rect, ObjBarcode->Width(), direction);
    // Returns false and draws nothing when the rect, after optional trimming, is empty or beyond
    // the int range.
    if (rect.Width() <= 0 || rect.Height() <= 0 || !FitsInt(rect))
        return false;
    ObjBarcode->DrawBarcode(*Canvas, ToQRect(rect), false);
    return true;
}

void TLabelBar1D::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    if (!Canvas || !IsDirection(FRotation))
        return;
    // Dots per millimetre: 300 / 25.4, about 11.81, without a document.
    const double k = (FOwner && FOwner->DPI() > 0 ? FOwner->DPI() : kDefaultDPI) / 25.4;
    const TIntRect rect{LengthToDots(FLeft + xOff, k), LengthToDots(FTop + yOff, k),
                        LengthToDots(FRight + xOff, k), LengthToDots(FBottom + yOff, k)};
    bool passed = false;
    try {
        passed = CheckContent();
        if (passed) {
            DrawBars(Canvas, rect, FRotation);
            BarWidth = ObjBarcode->Width();
        } else if (FitsInt(rect)) {
            const plat::TPainterState state(Canvas);
            Canvas->setClipRect(ToQRect(rect), Qt::IntersectClip);
            // The error prefix and the text are clipped to the item's own rect.
            Canvas->drawText(ToQRect(rect), Qt::AlignCenter | Qt::TextSingleLine,
                             plat::ShapeableText(kContentError + FTextValue));
        }
    } catch (...) {
        // An engine failure leaves the bar area empty.
    }
    // A content that failed the test has no line of its own to show: the
    // engine still holds the text of an earlier drawing.
    if (FShowText && passed)
        Print_text_com(Canvas, xOff, yOff, k, k, 0);
}

void TLabelBar1D::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    // !(dx > 0) refuses NaN as well as zero and negative scales.
    if (!Canvas || !IsDirection(FRotation) || !IsDirection(Angle) || !(dx > 0))
        return;
    const TIntRect rect = PrintRect(xOff, yOff, dx, dy, Angle);
    try {
        // The bars combine the page angle with the item's rotation; Print_text_com gets the page
        // angle and combines the two itself.
        DrawBars(Canvas, rect, AddQuarterTurns(Angle, FRotation));
    } catch (...) {
        // The print engine refused contents that fail the test before the job.
    }
    if (FShowText)
        Print_text_com(Canvas, xOff, yOff, dx, dy, Angle);
}

void TLabelBar1D::Print_text_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    if (!Canvas || !IsDirection(FRotation) || !IsDirection(Angle) || !(dx > 0))
        return;
    // The engine encodes its text once more for the module count; a text it
    // cannot encode has no human-readable line.
    int w = 0;
    try {
        w = ObjBarcode->Width();
    } catch (...) {
        return;
    }
    const QString textReal = plat::ToUnicode(ObjBarcode->TextReal(), plat::CP_ACP);
    // The engine's text may span several CR LF lines; a trailing empty line is dropped and no
    // lines means no text.
    QStringList lines = textReal.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;

    TShowTextFont f;
    f.FaceName = FFontName;
    // Font metrics are converted at the horizontal scale.
    f.Height = TruncDots(FFontHeight, dx);
    f.Width = TruncDots(FFontWidth, dx);
    f.CharSpace = TruncDots(FCharSpace, dx);
    f.LineSpace = 0;
    f.Weight = FFontWeight;
    const int d = AddQuarterTurns(FRotation, Angle);

    TIntRect rect = PrintRect(xOff, yOff, dx, dy, Angle);
    if (FPrintBetter)
        rect = TrimToModules(rect, w, d);

    // Shrink until the line fits; a size that reaches 0 ends the shrinking
    // with the last measure.
    auto measure = [&](const TShowTextFont &font) {
        TShowTextMeasure m;
        ShowTextMeasure(lines, rect, font, d, false, false, false, m);
        return m;
    };
    // fonts holds f and each shrunk step, ending with one whose width or height is 0; with a font
    // width of 0 the list is only f and one shrunk copy.
    std::vector<TShowTextFont> fonts{f};
    for (;;) {
        TShowTextFont s = fonts.back();
        s.Width = Shrink(s.Width);
        s.Height = Shrink(s.Height);
        s.CharSpace = Shrink(s.CharSpace);
        s.LineSpace = Shrink(s.LineSpace);
        fonts.push_back(s);
        if (s.Width == 0 || s.Height == 0)
            break;
    }
    const qsizetype last = qsizetype(fonts.size()) - 1;
    TFitMeasure fit;
    const qsizetype k = FirstFittingFont(fonts, last, lines, rect, measure, fit);
    f = fonts[size_t(k)];
    // The box comes from the chosen font, or from the one before the last when the zero-sized last
    // font was chosen; fit's measure is reused when its Index is that font.
    const qsizetype measuredFont = std::min(k, last - 1);
    const TShowTextMeasure m = fit.Index == measuredFont ? fit.Measure : measure(fonts[size_t(measuredFont)]);

    // The strip at the feet of the bars, c + 2 dots deep.
    const int c = f.Height;
    const TIntRect &box = m.Box;
    const int64_t depth = int64_t(c) + 2;
    TIntRect strip = box;
    // The strip runs along the box edge at the feet of the bars: the bottom for 0, the right for
    // 1, the top for 2, the left for 3.
    switch (d) {
    case 0:
        strip.Top = box.Bottom - depth;
        break;
    case 1:
        strip.Left = box.Right - depth;
        break;
    case 2:
        strip.Bottom = box.Top + depth;
        break;
    default:
        strip.Right = box.Left + depth;
        break;
    }
    strip = Normalised(strip);
    if (!FitsInt(strip))
        return;

    const QList<TDigitBand> bands = DigitBands(FBarcodeType, textReal, strip, c, d);
    const plat::TPainterState state(Canvas);
    Canvas->setBrush(Qt::white);
    // The white fill blanks the bars under each band before its digits are drawn.
    if (bands.isEmpty()) {
        Canvas->fillRect(ToQRect(strip), Qt::white);
        ShowTextDraw(Canvas, m.Lines, strip, 2, FHAlign, f, d);
    } else {
        for (const TDigitBand &b : bands) {
            Canvas->fillRect(ToQRect(b.Band), Qt::white);
            ShowTextDraw(Canvas, QStringList{b.Digits}, b.Band, 2, FHAlign, f, d);
        }
    }
}

void TLabelBar1D::PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    // The four PrintSelf variants differ only in the page angle, 0 to 3 quarter turns.
    Print_com(Canvas, xOff, yOff, dx, dy, 0);
}

void TLabelBar1D::PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 1);
}

void TLabelBar1D::PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 2);
}

void TLabelBar1D::PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 3);
}

// ---- sizing and copy --------------------------------------------------------------------

void TLabelBar1D::SizingRightFont_d(Length X, Length)
{
    // A width of 0 or less is never resized by dragging.
    if (FFontWidth <= 0)
        return;
    // A width that was set stays a set width: it never drops to 0 (the
    // face's own width) or below.
    FFontWidth += X;
    if (FFontWidth < kMinFontWidth)
        FFontWidth = kMinFontWidth;
}

void TLabelBar1D::SizingBottomFont_d(Length, Length Y)
{
    // Unlike the width, a height of 0 or less is raised straight to 1 mm; a positive height grows
    // by Y and is floored at 1 mm.
    if (FFontHeight > 0)
        FFontHeight += Y;
    if (FFontHeight < kOneMm)
        FFontHeight = kOneMm;
}

std::unique_ptr<TLabelItem> TLabelBar1D::Copy() const
{
    auto c = std::make_unique<TLabelBar1D>(FOwner);
    CopyBaseTo(*c);
    c->FRotation = FRotation;
    c->FShowText = FShowText;
    // The type is set before the text, as in Load4Node; position and size come through CopyBaseTo.
    c->SetBarcodeType(FBarcodeType);
    c->FPrintBetter = FPrintBetter;
    c->SetText(FText);
    c->FFontName = FFontName;
    c->FFontHeight = FFontHeight;
    c->FFontWidth = FFontWidth;
    c->FFontSizeIndex = FFontSizeIndex;
    c->FFontWeight = FFontWeight;
    c->FHAlign = FHAlign;
    c->FCharSpace = FCharSpace;
    return c;
}

// ---- label file ----------------------------------------------------------------------

void TLabelBar1D::Save2Node(pugi::xml_node node) const
{
    TLabelItem::Save2Node(node);
    vecSetSonLength(node, "Left", FLeft);
    vecSetSonLength(node, "Top", FTop);
    // Width and height are stored in place of right and bottom; Load4Node reads them back through
    // SetWidth and SetHeight.
    vecSetSonLength(node, "Width", Width());
    vecSetSonLength(node, "Height", Height());
    vecSetSonInt(node, "BarcodeType", FBarcodeType);
    vecSetSonBool(node, "ShowText", FShowText);
    vecSetSonBool(node, "PrintBetter", FPrintBetter);
    vecSetSonInt(node, "Rotation", FRotation);
    vecSetSonValue(node, "Text", FText);
    vecSetSonBool(node, "IsCheckField", FIsCheckField);
    vecSetSonValue(node, "FontName", FFontName);
    vecSetSonLength(node, "FontHeight", FFontHeight);
    vecSetSonLength(node, "FontWidth", FFontWidth);
    vecSetSonInt(node, "FontSizeIndex", FFontSizeIndex);
    vecSetSonInt(node, "FontWeight", FFontWeight);
    vecSetSonInt(node, "HAlign", FHAlign);
    vecSetSonLength(node, "CharSpace", FCharSpace);
}

void TLabelBar1D::Load4Node(const pugi::xml_node &node)
{
    TLabelItem::Load4Node(node);
    FLeft = vecGetSonLength(node, "Left", QStringLiteral("0"));
    FTop = vecGetSonLength(node, "Top", QStringLiteral("0"));
    SetWidth(vecGetSonLength(node, "Width", QStringLiteral("0")));
    SetHeight(vecGetSonLength(node, "Height", QStringLiteral("0")));
    SetBarcodeType(vecGetSonInt(node, "BarcodeType", 0, 0));
    FShowText = vecGetSonBool(node, "ShowText", "0");
    // A missing PrintBetter reads as on, so trimming to modules is the default.
    FPrintBetter = vecGetSonBool(node, "PrintBetter", "1");
    FRotation = vecGetSonInt(node, "Rotation", 0, 0);
    FIsCheckField = vecGetSonBool(node, "IsCheckField", "0");
    FFontName = vecGetSonValue(node, "FontName", kDefaultFontName);
    bool ok = false;
    // Read as text so that a missing value, an unreadable one and zero can each be replaced by the
    // default height.
    FFontHeight = StrToLength(vecGetSonValue(node, "FontHeight", QString()), &ok);
    if (!ok || FFontHeight == 0)
        FFontHeight = kDefaultFontHeight;
    FFontWidth = vecGetSonLength(node, "FontWidth", QStringLiteral("0"));
    FFontSizeIndex = vecGetSonInt(node, "FontSizeIndex", 13, 13);
    // Any weight other than 800 reads as 400.
    FFontWeight = vecGetSonInt(node, "FontWeight", 400, 400) == 800 ? 800 : 400;
    FHAlign = vecGetSonInt(node, "HAlign", 0, 0);
    FCharSpace = vecGetSonLength(node, "CharSpace", QStringLiteral("0"));
    // The content is resolved with the GS1 flag that the symbology set.
    SetText(vecGetSonValue(node, "Text", QString()));
}
