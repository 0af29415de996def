#include "label/items/ULabelText.h"

#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformMemory.h"

#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr Length kDefaultFontHeight = 49200; // 4.92 mm
constexpr Length kOneMm = kLengthPerMm;
constexpr Length kMinFontWidth = kLengthPerMm / 2;
constexpr Length kNewLeft = 10 * kLengthPerMm;
constexpr Length kNewTop = 10 * kLengthPerMm;
// An item without a document measures at the resolution of a new label.
constexpr int kDefaultDPI = 300;
// Font sizes and spacings beyond this many dots (over a kilometre at 300 dpi)
// come only from damaged files; they are held at it.
constexpr double kMaxSizeDots = 1 << 24;
// Each step of shrinking to fit keeps this share of every size.
constexpr double kShrinkFactor = 0.95;

bool IsDirection(int v) { return v >= 0 && v <= 3; }

// Dots of a Length with the fraction dropped; floating noise just below a
// whole number does not lose a dot.
int TruncDots(Length v, double dotsPerMm)
{
    const double x = std::clamp(LengthToMm(v) * dotsPerMm, -kMaxSizeDots, kMaxSizeDots);
    return int(std::trunc(x + (x >= 0 ? 1e-9 : -1e-9)));
}

int RoundDots(Length v, double dotsPerMm)
{
    return int(std::clamp<int64_t>(LengthToDots(v, dotsPerMm), -kMaxSizeDots, kMaxSizeDots));
}

// One step of shrinking a font size that must stay a font size: its magnitude
// never drops below one dot, and 0 (the face's own width) stays 0.
int ShrinkFontSize(int v)
{
    if (v == 0)
        return 0;
    const int m = std::max(1, int(std::trunc(std::abs(v) * kShrinkFactor)));
    return v < 0 ? -m : m;
}

int ShrinkSpacing(int v) { return int(std::trunc(v * kShrinkFactor)); }

// Hundredths of a millimetre, rounded.
int64_t Hundredths(Length v) { return RoundHalfEven(double(v) / 100.0); }

// Whether the pixel at (x, y) lies in a polygon region: its centre is tested,
// so of an upright rectangle the left and top borders are inside and the
// right and bottom ones outside.
bool PolygonRegionContains(const double (&px)[4], const double (&py)[4], int64_t x, int64_t y)
{
    const double cx = double(x) + 0.5, cy = double(y) + 0.5;
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        if ((py[i] > cy) != (py[j] > cy)) {
            const double xCross = px[i] + (cy - py[i]) * (px[j] - px[i]) / (py[j] - py[i]);
            if (cx < xCross)
                inside = !inside;
        }
    }
    return inside;
}

// How far from its box a text that sizes its box can be seen, in dots: no
// further than the paper reaches beyond the box's corners.
int64_t TextReach(const TLabelPrint *owner, const TIntRect &rect, double dotsPerMm)
{
    if (!owner)
        return kDefaultTextReach;
    const int64_t paper = std::max(std::llabs(LengthToDots(owner->PaperWidth(), dotsPerMm)),
                                   std::llabs(LengthToDots(owner->PaperHeight(), dotsPerMm)));
    const int64_t corner = std::max({std::llabs(rect.Left), std::llabs(rect.Top), std::llabs(rect.Right),
                                     std::llabs(rect.Bottom)});
    return std::min(kDefaultTextReach, paper + std::min(corner, kDefaultTextReach));
}

} // namespace

TLabelText::TLabelText(TLabelPrint *_Owner)
    : TLabelItem(_Owner), FFontName(QStringLiteral("微软雅黑")), FFontHeight(kDefaultFontHeight)
{
    IsRegularRect = true;
    SetText(QStringLiteral("1234567890"));
    FLeft = kNewLeft;
    FTop = kNewTop;
    FRight = FLeft + RoundHalfEven(FFontHeight / 2.0 * double(FText.size() + 3));
    FBottom = FTop + FFontHeight;
}

// ---- drawing and printing ---------------------------------------------------

TShowTextFont TLabelText::FontInDots(double dotsPerMm, bool rounded) const
{
    auto dots = [&](Length v) { return rounded ? RoundDots(v, dotsPerMm) : TruncDots(v, dotsPerMm); };
    TShowTextFont f;
    f.FaceName = FFontName;
    f.Width = dots(FFontWidth);
    f.Height = dots(FFontHeight);
    f.Weight = FFontWeight;
    f.Italic = FItalic;
    f.UnderLine = FUnderLine;
    f.StrikeOut = false;
    f.LineSpace = dots(FLineSpace);
    f.CharSpace = dots(FCharSpace);
    return f;
}

TLabelText::TLayout TLabelText::LayoutInRect(const TIntRect &rect, double dotsPerMm, int direction) const
{
    TLayout l;
    l.Direction = direction;
    l.Font = FontInDots(dotsPerMm, false);
    const QStringList lines = SplitTextLines(FTextValue);
    const int64_t reach = TextReach(FOwner, rect, dotsPerMm);
    auto measure = [&](const TShowTextFont &font) {
        TShowTextMeasure m;
        ShowTextMeasure(lines, rect, font, direction, FAutoWidth, FAutoHeight, FWordWrap, m, reach);
        return m;
    };
    if (!FAutoSmall || FAutoWidth || FAutoHeight) {
        l.Measure = measure(l.Font);
        return l;
    }
    // Shrink until the content fits; a font of one dot is as small as it gets.
    std::vector<TShowTextFont> fonts{l.Font};
    while (std::abs(int64_t(fonts.back().Height)) > 1) {
        TShowTextFont f = fonts.back();
        f.Height = ShrinkFontSize(f.Height);
        f.Width = ShrinkFontSize(f.Width);
        f.LineSpace = ShrinkSpacing(f.LineSpace);
        f.CharSpace = ShrinkSpacing(f.CharSpace);
        fonts.push_back(f);
    }
    // the last font is taken whether it fits or not
    TFitMeasure m;
    const qsizetype k = FirstFittingFont(fonts, qsizetype(fonts.size()) - 1, lines, rect, measure, m);
    l.Font = fonts[size_t(k)];
    l.Measure = m.Index == k ? m.Measure : measure(l.Font);
    return l;
}

void TLabelText::DrawInRect(QPainter *Canvas, const TIntRect &rect, double dotsPerMm, int direction)
{
    if (!Canvas || !IsDirection(direction) || !(dotsPerMm > 0))
        return;
    const TLayout l = LayoutInRect(rect, dotsPerMm, direction);
    const TIntRect &box = l.Measure.Box;
    if (!FIsConvert || CanInvert(Canvas)) {
        ShowTextDraw(Canvas, l.Measure.Lines, box, FVAlign, FHAlign, l.Font, direction);
        if (FIsConvert)
            InvertRect(Canvas, box);
        return;
    }
    // A surface that cannot invert (PDF, printer) gets the box drawn and
    // inverted on a raster of its own dots, on white paper; only the part of
    // the box on the surface is rastered.
    const QPaintDevice *device = Canvas->device();
    if (!device)
        return;
    const QRectF onDevice =
        Canvas->worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    const TIntRect visible{std::max<int64_t>(box.Left, int64_t(std::floor(onDevice.left()))),
                           std::max<int64_t>(box.Top, int64_t(std::floor(onDevice.top()))),
                           std::min<int64_t>(box.Right, int64_t(std::ceil(onDevice.right()))),
                           std::min<int64_t>(box.Bottom, int64_t(std::ceil(onDevice.bottom())))};
    if (visible.Width() <= 0 || visible.Height() <= 0 || visible.Width() > INT_MAX)
        return;
    // in bands, so a page of any size takes bounded memory; a band that
    // cannot be made fails the drawing rather than losing the text
    const int64_t bandRows = std::max<int64_t>(1, TLabelPrint::kRasterBandPixels / visible.Width());
    for (int64_t top = visible.Top; top < visible.Bottom; top += bandRows) {
        const int64_t rows = std::min(bandRows, visible.Bottom - top);
        QImage raster = plat::LargeImage(int(visible.Width()), int(rows), QImage::Format_RGB32);
        if (raster.isNull())
            throw Exception(CommonMsg(&TGLang::sMsgPrintOutOfMemory));
        raster.fill(Qt::white);
        {
            QPainter p(&raster);
            p.setPen(Canvas->pen());
            p.translate(double(-visible.Left), double(-top));
            ShowTextDraw(&p, l.Measure.Lines, box, FVAlign, FHAlign, l.Font, direction);
            InvertRect(&p, TIntRect{visible.Left, top, visible.Right, top + rows});
        }
        Canvas->drawImage(QPointF(double(visible.Left), double(top)), raster);
    }
}

void TLabelText::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    const double k = (FOwner ? FOwner->DPI() : kDefaultDPI) / 25.4;
    const TIntRect rect{LengthToDots(FLeft + xOff, k), LengthToDots(FTop + yOff, k), LengthToDots(FRight + xOff, k),
                        LengthToDots(FBottom + yOff, k)};
    DrawInRect(Canvas, rect, k, FCharFace);
}

void TLabelText::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    if (!IsDirection(FCharFace) || !IsDirection(Angle))
        return;
    TIntRect rect{LengthToDots(FLeft + xOff, dx), LengthToDots(FTop + yOff, dx), LengthToDots(FRight + xOff, dx),
                  LengthToDots(FBottom + yOff, dx)};
    const Length paperW = FOwner ? FOwner->PaperWidth() : 0;
    const Length paperH = FOwner ? FOwner->PaperHeight() : 0;
    RotateRectInLabel(rect, LengthToDots(paperW, dx), LengthToDots(paperH, dy), Angle);
    DrawInRect(Canvas, rect, dx, AddQuarterTurns(FCharFace, Angle));
}

void TLabelText::PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 0);
}

void TLabelText::PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 1);
}

void TLabelText::PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 2);
}

void TLabelText::PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 3);
}

// ---- sizing -----------------------------------------------------------------

void TLabelText::ChangeSizeByFontSize()
{
    if (!IsDirection(FCharFace))
        return;
    const int dpi = FOwner ? FOwner->DPI() : kDefaultDPI;
    if (dpi <= 0)
        return;
    const double k = dpi / 25.4;
    QStringList lines = SplitTextLines(FTextValue);
    // An empty content is sized as one empty line, so the box keeps a height.
    if (lines.isEmpty())
        lines << QString();
    const TIntRect rect{LengthToDots(FLeft, k), LengthToDots(FTop, k), LengthToDots(FRight, k),
                        LengthToDots(FBottom, k)};
    TShowTextMeasure m;
    ShowTextMeasure(lines, rect, FontInDots(k, true), FCharFace, FAutoWidth, FAutoHeight, FWordWrap, m,
                    TextReach(FOwner, rect, k));
    // A size that measures nothing (no text, spacing eating the lines) keeps
    // the minimum size of the item's box.
    auto toLength = [k](int64_t dots) {
        const Length v = RoundHalfEven(double(dots) / k * double(kLengthPerMm));
        return v > 0 ? v : kOneMm;
    };
    const Length w = toLength(m.Box.Width());
    const Length h = toLength(m.Box.Height());
    if (FAutoWidth) {
        if (FCharFace == 0 || FCharFace == 1)
            FRight = FLeft + w;
        else
            FLeft = FRight - w;
    }
    if (FAutoHeight) {
        if (FCharFace == 0 || FCharFace == 2)
            FBottom = FTop + h;
        else
            FTop = FBottom - h;
    }
}

void TLabelText::ChangeFontSizeBySize()
{
    const Length w0 = startRight - startLeft;
    const Length h0 = startBottom - startTop;
    if (w0 == 0 || h0 == 0)
        return;
    const double f = (FCharFace == 0 || FCharFace == 2) ? double(Width()) / double(w0) : double(Height()) / double(h0);
    auto scaled = [f](Length v) { return Length(RoundHalfEven(double(v) * f)); };
    FFontHeight = scaled(startFontHeight);
    FFontWidth = scaled(startFontWidth);
    FCharSpace = scaled(startCharSpace);
    FLineSpace = scaled(startLineSpace);
}

void TLabelText::StoreStartValues()
{
    startFontHeight = FFontHeight;
    startFontWidth = FFontWidth;
    startCharSpace = FCharSpace;
    startLineSpace = FLineSpace;
}

void TLabelText::StartMoving(Length X, Length Y)
{
    TLabelItem::StartMoving(X, Y);
    StoreStartValues();
}

void TLabelText::StartSizing(Length X, Length Y)
{
    TLabelItem::StartSizing(X, Y);
    StoreStartValues();
}

void TLabelText::WidthChange()
{
    if (FAutoWidth)
        ChangeFontSizeBySize();
}

void TLabelText::StopSizing()
{
    TLabelItem::StopSizing();
    ChangeSizeByFontSize();
}

void TLabelText::SizingRightFont_d(Length X, Length)
{
    if (FFontWidth <= 0)
        return;
    // A width that was set stays a set width: it never drops to 0 (the
    // face's own width) or below.
    FFontWidth += X;
    if (FFontWidth < kMinFontWidth)
        FFontWidth = kMinFontWidth;
}

void TLabelText::SizingBottomFont_d(Length, Length Y)
{
    if (FFontHeight > 0)
        FFontHeight += Y;
    if (FFontHeight < kOneMm)
        FFontHeight = kOneMm;
}

// ---- hit test and copy ------------------------------------------------------

bool TLabelText::IsMatch(Length X, Length Y) const
{
    const int64_t x0 = Hundredths(FLeft), y0 = Hundredths(FTop);
    const double W = double(Hundredths(Width())), H = double(Hundredths(Height()));
    const double a = FEscapement * 3.1415 / 180;
    const double dWx = double(RoundHalfEven(W * std::cos(a))), dWy = double(RoundHalfEven(W * std::sin(a)));
    const double dHx = double(RoundHalfEven(H * std::sin(a))), dHy = double(RoundHalfEven(H * std::cos(a)));
    const double x = double(x0), y = double(y0);
    double px[4], py[4];
    if (!FRightAlign) {
        const double cx[4] = {x, x + dWx, x + dWx + dHx, x + dHx};
        const double cy[4] = {y, y - dWy, y - dWy + dHy, y + dHy};
        std::copy(cx, cx + 4, px);
        std::copy(cy, cy + 4, py);
    } else {
        const double cx[4] = {x - dWx, x, x + dHx, x - dWx + dHx};
        const double cy[4] = {y + dWy, y, y + dHy, y + dWy + dHy};
        std::copy(cx, cx + 4, px);
        std::copy(cy, cy + 4, py);
    }
    return PolygonRegionContains(px, py, Hundredths(X), Hundredths(Y));
}

std::unique_ptr<TLabelItem> TLabelText::Copy() const
{
    auto c = std::make_unique<TLabelText>(FOwner);
    CopyBaseTo(*c);
    c->FIsGS1 = false;
    c->FFontName = FFontName;
    c->FFontHeight = FFontHeight;
    c->FFontWidth = FFontWidth;
    c->FFontSizeIndex = FFontSizeIndex;
    c->FFontWeight = FFontWeight;
    c->FEscapement = FEscapement;
    c->FItalic = FItalic;
    c->FUnderLine = FUnderLine;
    c->FRightAlign = FRightAlign;
    c->FHAlign = FHAlign;
    c->FVAlign = FVAlign;
    c->FWordWrap = FWordWrap;
    c->FAutoWidth = FAutoWidth;
    c->FCharSpace = FCharSpace;
    c->FLineSpace = FLineSpace;
    c->FCharFace = FCharFace;
    c->SetText(FText);
    return c;
}

// ---- label file -------------------------------------------------------------

namespace {
// The text as the label file holds it: one element per line, cut at CR LF
// only; a final break makes no line. (views of the text: a long text is not
// copied line by line first)
void SaveLines(pugi::xml_node node, const QString &text)
{
    if (text.isEmpty())
        return;
    QList<QStringView> lines = QStringView(text).split(u"\r\n");
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QStringView line : lines)
        SetXmlValue(node.append_child("Text"), line);
}
} // namespace

void TLabelText::Save2Node(pugi::xml_node node) const
{
    QString kept;
    SaveState2Node(node, kept);
    SaveLines(node, FText);
}

void TLabelText::PutKeptInNode(pugi::xml_node node, const QString &kept) const { SaveLines(node, kept); }

void TLabelText::SaveState2Node(pugi::xml_node node, QString &kept) const
{
    TLabelItem::Save2Node(node);
    vecSetSonValue(node, "FontName", FFontName);
    vecSetSonLength(node, "FontHeight", FFontHeight);
    vecSetSonLength(node, "FontWidth", FFontWidth);
    vecSetSonInt(node, "FontSizeIndex", FFontSizeIndex);
    vecSetSonInt(node, "FontWeight", FFontWeight);
    vecSetSonInt(node, "Escapement", FEscapement);
    vecSetSonBool(node, "Italic", FItalic);
    vecSetSonBool(node, "UnderLine", FUnderLine);
    vecSetSonBool(node, "RightAlign", FRightAlign);
    vecSetSonInt(node, "HAlign", FHAlign);
    vecSetSonInt(node, "VAlign", FVAlign);
    vecSetSonLength(node, "CharSpace", FCharSpace);
    vecSetSonLength(node, "LineSpace", FLineSpace);
    vecSetSonBool(node, "WordWrap", FWordWrap);
    vecSetSonBool(node, "AutoWidth", FAutoWidth);
    vecSetSonBool(node, "AutoHeight", FAutoHeight);
    vecSetSonBool(node, "AutoSmall", FAutoSmall);
    vecSetSonInt(node, "CharFace", FCharFace);
    kept = FText;
}

void TLabelText::Load4Node(const pugi::xml_node &node)
{
    TLabelItem::Load4Node(node);
    FFontName = vecGetSonValue(node, "FontName", QString());
    bool ok = false;
    FFontHeight = StrToLength(vecGetSonValue(node, "FontHeight", QString()), &ok);
    if (!ok || FFontHeight == 0)
        FFontHeight = kDefaultFontHeight;
    FFontWidth = vecGetSonLength(node, "FontWidth", QStringLiteral("0"));
    FFontSizeIndex = vecGetSonInt(node, "FontSizeIndex", 10, 10);
    FFontWeight = vecGetSonInt(node, "FontWeight", 400, 400) == 800 ? 800 : 400;
    FEscapement = vecGetSonInt(node, "Escapement", 0, 0);
    FItalic = vecGetSonBool(node, "Italic", "0");
    FUnderLine = vecGetSonBool(node, "UnderLine", "0");
    FRightAlign = vecGetSonBool(node, "RightAlign", "0");
    FHAlign = vecGetSonInt(node, "HAlign", 0, 0);
    FVAlign = vecGetSonInt(node, "VAlign", 0, 0);
    FCharSpace = vecGetSonLength(node, "CharSpace", QStringLiteral("0"));
    FLineSpace = vecGetSonLength(node, "LineSpace", QStringLiteral("0"));
    FWordWrap = vecGetSonBool(node, "WordWrap", "0");
    FAutoWidth = vecGetSonBool(node, "AutoWidth", "0");
    FAutoHeight = vecGetSonBool(node, "AutoHeight", "0");
    FAutoSmall = vecGetSonBool(node, "AutoSmall", "0");
    FCharFace = vecGetSonInt(node, "CharFace", 0, 0);
    // The lines joined as they are read, each decoded straight into room
    // taken once (a line's UTF-8 bytes are at least its UTF-16 units); the
    // decoder keeps nothing from one line to the next, so each line reads as
    // QString::fromUtf8 reads it.
    std::vector<std::pair<const char *, qsizetype>> lines;
    qsizetype room = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && XmlNameIs(c, "Text")) {
            const char *value = c.text().get();
            lines.emplace_back(value, qsizetype(std::strlen(value)));
            room += lines.back().second + 2;
        }
    QString text;
    if (!lines.empty()) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text.resize(room);
        QChar *out = text.data();
        plat::AdviseLargeBuffer(out, size_t(room) * sizeof(QChar));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                *out++ = u'\r';
                *out++ = u'\n';
            }
            out = decoder.appendToBuffer(out, QByteArrayView(lines[i].first, lines[i].second));
        }
        text.truncate(out - text.constData());
        // text of many bytes a character (CJK) leaves much room unused
        if (text.capacity() > text.size() + text.size() / 4 + 64)
            text.squeeze();
    }
    SetText(text);
}
