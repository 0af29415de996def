// The one-dimensional engine: element widths, dispatch to the encoders, the
// symbol's width and its drawing.
//
// Drawing paints one pixel per module unit and stretches that picture once
// onto the target in whole device pixels, never antialiased. For the quarter
// turns the stretch is done here, straight into an image of device pixels
// (only the part that lies on the device is made), and the picture of every
// turn is the exact turn of the upright one.

#include "barcode/UbcBarcode.h"
#include "platform/PlatformImage.h"

#include "barcode/UbcBarcodeInternal.h"
#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformUnits.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using bcinternal::kClassName;

// clang-format off
const std::array<TBCdata, kBarcodeTypeCount> BCdata = {{
    //  Name                          Num    GS1    Module Guard  RatioMin RatioMax
    {"2 of 5 Interleaved",            true,  false, false, false, 2.0,  3.0},
    {"2 of 5 Industrial",             true,  false, false, false, 2.0,  3.0},
    {"2 of 5 Matrix",                 true,  false, false, false, 2.25, 3.0},
    {"Code 39",                       false, false, false, false, 2.0,  3.0},
    {"Code 39 Extended",              false, false, false, false, 2.0,  3.0},
    {"Code 128",                      false, false, true,  false, 0,    0},
    {"Code 128 A",                    false, false, true,  false, 0,    0},
    {"Code 128 B",                    false, false, true,  false, 0,    0},
    {"Code 128 C",                    true,  false, true,  false, 0,    0},
    {"Code 93",                       false, false, true,  false, 0,    0},
    {"Code 93 Extended",              false, false, true,  false, 0,    0},
    {"MSI",                           true,  false, false, false, 0,    0},
    {"POSTNET",                       true,  false, false, false, 0,    0},
    {"Codabar",                       false, false, false, false, 2.0,  3.0},
    {"EAN-8",                         true,  false, true,  true,  2.0,  3.0},
    {"EAN-13",                        true,  false, true,  true,  2.0,  3.0},
    {"UPC-A",                         true,  false, true,  true,  2.0,  3.0},
    {"UPC-E0",                        true,  false, true,  true,  2.0,  3.0},
    {"UPC-E1",                        true,  false, true,  true,  2.0,  3.0},
    {"UPC Supplement 2",              true,  false, true,  false, 2.0,  3.0},
    {"UPC Supplement 5",              true,  false, true,  false, 2.0,  3.0},
    {"GS1-128",                       false, true,  true,  false, 0,    0},
    {"GS1-128 A",                     false, true,  true,  false, 0,    0},
    {"GS1-128 B",                     false, true,  true,  false, 0,    0},
    {"GS1-128 C",                     true,  true,  true,  false, 0,    0},
}};
// clang-format on

const TBCdata *BarcodeTypeData(TbcBarcodeType typ)
{
    const int i = int(typ);
    return i >= 0 && i < kBarcodeTypeCount ? &BCdata[size_t(i)] : nullptr;
}

namespace bcinternal
{

QString MessageText(const QByteArray &text)
{
    return plat::ToUnicode(text, plat::CP_ACP);
}

} // namespace bcinternal

namespace
{

QRgb FromColorRef(uint32_t c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// What a new bitmap holds where nothing is painted.
constexpr QRgb kBlank = 0xFFFFFFFF;

bool IsQuarterTurn(double angle)
{
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}

// Above this many pixels a picture is not made at all: a target that large is
// a caller's mistake, and nothing drawn beats running out of memory.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
// The widest element, in pixels.
constexpr int64_t kMaxElement = 65535;

} // namespace

TbcBarcode::TbcBarcode()
{
    // "Arial", 9 points at 96 pixels per inch.
    FFont.lfHeight = -12;
    FFont.lfWeight = FW_NORMAL;
    FFont.lfCharSet = DEFAULT_CHARSET;
    FFont.lfFaceName = QStringLiteral("Arial");
}

void TbcBarcode::Assign(const TbcBarcode &Source)
{
    if (&Source == this)
        return;
    FHeight = Source.FHeight;
    FText = Source.FText;
    FTop = Source.FTop;
    FLeft = Source.FLeft;
    FModul = Source.FModul;
    FRatio = Source.FRatio;
    FTyp = Source.FTyp;
    FCheckSum = Source.FCheckSum;
    FAngle = Source.FAngle;
    FColor = Source.FColor;
    FColorBar = Source.FColorBar;
    FCheckSumMethod = Source.FCheckSumMethod;
}

void TbcBarcode::MakeModules()
{
    const TBCdata *d = BarcodeTypeData(FTyp);
    if (d && d->RatioMin > 0) {
        if (!(FRatio >= d->RatioMin)) // NaN too
            FRatio = d->RatioMin;
        else if (FRatio > d->RatioMax)
            FRatio = d->RatioMax;
    }
    // Widths are kept between 0 and kMaxElement pixels: a width beyond any
    // real symbol must not overflow the sums of the drawing.
    auto clampWidth = [](int64_t w) { return int(std::clamp<int64_t>(w, 0, kMaxElement)); };
    const int64_t m = FModul;
    int64_t m1;
    if (d && d->ModuleWidths) {
        // These symbologies count whole modules (1 to 4); a ratio other than
        // 2 would distort their characters beyond reading.
        m1 = m * 2;
        modules[2] = clampWidth(m * 3);
        modules[3] = clampWidth(m * 4);
    } else {
        m1 = std::clamp<int64_t>(RoundHalfEven(double(m) * FRatio), 0, kMaxElement);
        modules[2] = clampWidth(m1 * 3 / 2);
        modules[3] = clampWidth(m1 * 2);
    }
    modules[0] = clampWidth(m);
    modules[1] = clampWidth(m1);
}

QByteArray TbcBarcode::MakeData()
{
    Encode();
    return QByteArray(FPattern.data(), qsizetype(FPattern.size()));
}

void TbcBarcode::Encode()
{
    MakeModules();
    FPattern.clear();
    const TBCdata *d = BarcodeTypeData(FTyp);
    if (d && d->Num) {
        // Trim blanks and control characters at both ends.
        qsizetype b = 0, e = FText.size();
        while (b < e && static_cast<unsigned char>(FText[b]) <= ' ')
            ++b;
        while (e > b && static_cast<unsigned char>(FText[e - 1]) <= ' ')
            --e;
        if (b > 0 || e < FText.size())
            FText = FText.mid(b, e - b);
        // The two set C types are tested without their Code 128 tokens.
        const bool setC = FTyp == TbcBarcodeType::bcCode128C || FTyp == TbcBarcodeType::bcCodeEAN128C;
        const std::string_view t = bcinternal::View(FText);
        for (size_t i = 0; i < t.size(); ++i) {
            if (setC && bcinternal::Code128TokenAt(t, i)) {
                i += 2;
                continue;
            }
            if (!bcinternal::IsDigit(t[i]))
                throw Exception(QStringLiteral("Barcode must be numeric"));
        }
    }
    if (!d)
        throw Exception(QStringLiteral("%1: wrong BarcodeType").arg(QLatin1String(kClassName)));

    using T = TbcBarcodeType;
    switch (FTyp) {
    case T::bcCode_2_5_interleaved:
        return Code_2_5_interleaved();
    case T::bcCode_2_5_industrial:
        return Code_2_5_industrial();
    case T::bcCode_2_5_matrix:
        return Code_2_5_matrix();
    case T::bcCode39:
        return Code_39();
    case T::bcCode39Extended:
        return Code_39Extended();
    case T::bcCode93:
        return Code_93();
    case T::bcCode93Extended:
        return Code_93Extended();
    case T::bcCodeMSI:
        return Code_MSI();
    case T::bcCodePostNet:
        return Code_PostNet();
    case T::bcCodeCodabar:
        return Code_Codabar();
    case T::bcCodeEAN8:
        return Code_EAN8();
    case T::bcCodeEAN13:
        return Code_EAN13();
    case T::bcCodeUPC_A:
        return Code_UPC_A();
    case T::bcCodeUPC_E0:
        return Code_UPC_E0();
    case T::bcCodeUPC_E1:
        return Code_UPC_E1();
    case T::bcCodeUPC_Supp2:
        return Code_Supp2();
    case T::bcCodeUPC_Supp5:
        return Code_Supp5();
    case T::bcCode128:
    case T::bcCode128A:
    case T::bcCode128B:
    case T::bcCode128C:
    case T::bcCodeEAN128:
    case T::bcCodeEAN128A:
    case T::bcCodeEAN128B:
    case T::bcCodeEAN128C:
        return Code_128();
    }
    throw Exception(QStringLiteral("%1: wrong BarcodeType").arg(QLatin1String(kClassName)));
}

void TbcBarcode::OneBarProps(char code, int &Width, TbcBarLineType &lt) const
{
    if (code >= '0' && code <= '3') {
        Width = modules[size_t(code - '0')];
        lt = TbcBarLineType::white;
    } else if (code >= '5' && code <= '8') {
        Width = modules[size_t(code - '5')];
        lt = TbcBarLineType::black;
    } else if (code >= 'A' && code <= 'D') {
        Width = modules[size_t(code - 'A')];
        lt = TbcBarLineType::black_half;
    } else {
        throw Exception(QStringLiteral("%1: internal Error").arg(QLatin1String(kClassName)));
    }
}

int TbcBarcode::PatternWidth(std::string_view data) const
{
    int64_t sum = 0;
    int w = 0;
    TbcBarLineType lt;
    for (char c : data) {
        OneBarProps(c, w, lt);
        sum += w;
    }
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int TbcBarcode::GetWidth()
{
    Encode();
    return PatternWidth(FPattern);
}

QByteArray TbcBarcode::WithCheckDigit(const char *p, qsizetype n) const
{
    if (FCheckSumMethod != TbcCheckSumMethod::csmModulo10)
        return QByteArray(p, n);
    // Weights 3, 1, 3, ... from the rightmost digit.
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum = (sum + (p[n - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1)) % 10;
    if (sum < 0)
        sum += 10;
    QByteArray out(n + 1, Qt::Uninitialized);
    memcpy(out.data(), p, size_t(n));
    out[n] = char('0' + (10 - sum) % 10);
    return out;
}

QByteArray TbcBarcode::DoCheckSumming(const QByteArray &data) const
{
    return WithCheckDigit(data.constData(), data.size());
}

QByteArray TbcBarcode::SetLen(int pI) const
{
    if (FText.size() >= pI)
        return FText;
    return QByteArray(pI - FText.size(), '0') + FText;
}

namespace
{

// The elements of a pattern as colour classes and their ends, so that a
// column of the upright picture finds its element by binary search.
struct Elements {
    std::vector<int> End; // exclusive right edge of each element
    std::vector<TbcBarLineType> Kind;
};

Elements ElementsOf(const TbcBarcode &bc, std::string_view data)
{
    Elements e;
    e.End.reserve(size_t(data.size()));
    e.Kind.reserve(size_t(data.size()));
    int x = 0, w = 0;
    TbcBarLineType lt;
    for (char c : data) {
        bc.OneBarProps(c, w, lt);
        if (w <= 0)
            continue;
        x += w;
        e.End.push_back(x);
        e.Kind.push_back(lt);
    }
    return e;
}

// The three picture rows of an upright symbol: above the half bars, beside
// them, and the caption band (or what lies below the bars).
enum RowClass : int { rcUpper = 0, rcLower = 1, rcBand = 2 };

// Which row class the picture row y (0 at the top) of bars Height long has.
// Bars cover rows 0 to Height, half bars Height - Height*2/5 to Height.
RowClass RowClassOf(int64_t y, int64_t height)
{
    if (height < 0 || y > height)
        return rcBand;
    return y >= height - height * 2 / 5 ? rcLower : rcUpper;
}

// The symbol stretched onto the device rectangle dev (whole device pixels),
// made only for its visible part vis. The upright picture is W units wide
// and H tall with bars barHeight long; turn counts quarter turns
// counter-clockwise. Every device pixel takes the picture pixel under its
// centre, and a turned picture is the exact turn of the upright one.
QImage StretchedPicture(const Elements &el, int W, int H, int barHeight, int turn, const QRect &dev,
                        const QRect &vis, QRgb bar, QRgb space)
{
    const int x0 = dev.left(), y0 = dev.top();
    const bool vertical = turn == 1 || turn == 3;
    const int64_t uw = vertical ? dev.height() : dev.width(); // upright device picture
    const int64_t uh = vertical ? dev.width() : dev.height();
    bar |= 0xFF000000u;
    space |= 0xFF000000u;
    // colour[kind][row class]
    const QRgb colour[3][3] = {
        {space, space, kBlank}, // white
        {bar, bar, kBlank},     // black
        {kBlank, bar, kBlank},  // black_half
    };
    // Nearest picture pixel of a device pixel: the one under its centre.
    auto kindAt = [&](int64_t u) {
        const int64_t sx = ((2 * u + 1) * W) / (2 * uw);
        const auto it = std::upper_bound(el.End.begin(), el.End.end(), int(sx));
        return it == el.End.end() ? -1 : int(el.Kind[size_t(it - el.End.begin())]);
    };
    auto rowAt = [&](int64_t v) { return int(RowClassOf(((2 * v + 1) * H) / (2 * uh), barHeight)); };
    auto colourOf = [&](int kind, int row) { return kind < 0 ? kBlank : colour[kind][row]; };

    QImage img(vis.size(), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    // Device column/row -> upright column u or row v, by turn.
    auto uOfColumn = [&](int px) { return turn == 0 ? int64_t(px - x0) : uw - 1 - (px - x0); };
    auto vOfRow = [&](int py) { return turn == 0 ? int64_t(py - y0) : uh - 1 - (py - y0); };
    auto uOfRow = [&](int py) { return turn == 1 ? uw - 1 - (py - y0) : int64_t(py - y0); };
    auto vOfColumn = [&](int px) { return turn == 1 ? int64_t(px - x0) : uh - 1 - (px - x0); };

    const int n = vis.width();
    std::vector<QRgb> rows[3];
    if (!vertical) {
        // Every device row is one of three rows.
        std::vector<int> kinds(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            kinds[size_t(i)] = kindAt(uOfColumn(vis.left() + i));
        for (int py = vis.top(); py <= vis.bottom(); ++py) {
            const int rc = rowAt(vOfRow(py));
            std::vector<QRgb> &row = rows[rc];
            if (row.empty()) {
                row.resize(size_t(n));
                for (int i = 0; i < n; ++i)
                    row[size_t(i)] = colourOf(kinds[size_t(i)], rc);
            }
            std::copy(row.begin(), row.end(), reinterpret_cast<QRgb *>(img.scanLine(py - vis.top())));
        }
    } else {
        // Every device row lies along one element.
        std::vector<int> rowClasses(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            rowClasses[size_t(i)] = rowAt(vOfColumn(vis.left() + i));
        std::vector<QRgb> none;
        for (int py = vis.top(); py <= vis.bottom(); ++py) {
            const int kind = kindAt(uOfRow(py));
            std::vector<QRgb> &row = kind < 0 ? none : rows[kind];
            if (row.empty()) {
                row.resize(size_t(n));
                for (int i = 0; i < n; ++i)
                    row[size_t(i)] = colourOf(kind, rowClasses[size_t(i)]);
            }
            std::copy(row.begin(), row.end(), reinterpret_cast<QRgb *>(img.scanLine(py - vis.top())));
        }
    }
    return img;
}

} // namespace

void TbcBarcode::DoLines(const QByteArray &data, QImage &bitmap) const
{
    PaintLines(bcinternal::View(data), bitmap);
}

void TbcBarcode::PaintLines(std::string_view data, QImage &bitmap) const
{
    if (bitmap.isNull())
        return;
    const int W = PatternWidth(data);
    const int H = FHeight;
    const QRgb bar = FromColorRef(FColorBar) | 0xFF000000u;
    const QRgb space = FromColorRef(FColor) | 0xFF000000u;

    if (IsQuarterTurn(FAngle)) {
        // The picture of each turn is the exact turn of the upright picture
        // (W wide, bars from the top), so turning a drawing never moves a
        // half bar or the caption band by a pixel.
        const int turn = int(FAngle) / 90;
        const bool vertical = turn == 1 || turn == 3;
        const int ext = vertical ? bitmap.width() : bitmap.height(); // bar direction
        auto fill = [&](int64_t ux0, int64_t ux1, int64_t uy0, int64_t uy1, QRgb c) {
            // upright rectangle [x0, x1] x [y0, y1], both inclusive
            const int x0 = int(std::max<int64_t>(ux0, 0)), x1 = int(std::min<int64_t>(ux1, W - 1));
            const int y0 = int(std::max<int64_t>(uy0, 0)), y1 = int(std::min<int64_t>(uy1, ext - 1));
            if (x0 > x1 || y0 > y1)
                return;
            int c0, c1, r0, r1;
            switch (turn) {
            case 0:
                c0 = x0, c1 = x1, r0 = y0, r1 = y1;
                break;
            case 1:
                c0 = y0, c1 = y1, r0 = W - 1 - x1, r1 = W - 1 - x0;
                break; // counter-clockwise
            case 2:
                c0 = W - 1 - x1, c1 = W - 1 - x0, r0 = ext - 1 - y1, r1 = ext - 1 - y0;
                break;
            default:
                c0 = ext - 1 - y1, c1 = ext - 1 - y0, r0 = x0, r1 = x1;
                break; // clockwise
            }
            c0 = std::max(c0, 0);
            r0 = std::max(r0, 0);
            c1 = std::min(c1, bitmap.width() - 1);
            r1 = std::min(r1, bitmap.height() - 1);
            for (int r = r0; r <= r1; ++r) {
                QRgb *line = reinterpret_cast<QRgb *>(bitmap.scanLine(r));
                std::fill(line + c0, line + c1 + 1, c);
            }
        };
        int64_t x = 0;
        int w = 0;
        TbcBarLineType lt;
        for (char ch : data) {
            OneBarProps(ch, w, lt);
            if (w > 0 && H >= 0) {
                if (lt == TbcBarLineType::black_half)
                    fill(x, x + w - 1, H - int64_t(H) * 2 / 5, H, bar);
                else
                    fill(x, x + w - 1, 0, H, lt == TbcBarLineType::black ? bar : space);
            }
            x += w;
        }
        return;
    }

    // Any other angle: every element is a polygon turned about the origin.
    const double theta = FAngle / 180.0 * std::numbers::pi;
    const double S = std::sin(theta), C = std::cos(theta);
    auto rnd = [](double v) { return RoundHalfEvenInt(v); };
    int ox, oy;
    if (S >= 0 && C >= 0) {
        ox = 0;
        oy = rnd(W * S);
    } else if (S >= 0) {
        ox = -rnd(W * C);
        oy = rnd(W * S - H * C);
    } else if (C >= 0) {
        ox = -rnd(H * S);
        oy = 0;
    } else {
        ox = -rnd(W * C) - rnd(H * S);
        oy = -rnd(H * C);
    }
    ox += FLeft;
    oy += FTop;
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    int x = 0, w = 0;
    TbcBarLineType lt;
    for (char ch : data) {
        OneBarProps(ch, w, lt);
        const QColor colour = QColor::fromRgb(lt == TbcBarLineType::white ? space : bar);
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        const int h = lt == TbcBarLineType::black_half ? int(int64_t(H) * 2 / 5) : H;
        int cx[4] = {x, x, x + w - 1, x + w - 1};
        int cy[4] = {0, h, h, 0};
        QPolygon poly(4);
        for (int i = 0; i < 4; ++i) {
            const int y = lt == TbcBarLineType::black_half ? H - cy[i] : cy[i];
            poly.setPoint(i, rnd(cx[i] * C + y * S) + ox, rnd(-cx[i] * S + y * C) + oy);
        }
        p.drawPolygon(poly);
        x += w;
    }
}

void TbcBarcode::DrawBarcode(QPainter &Canvas, const QRect &ARect, bool ShowText)
{
    Encode(); // the one encoding of this drawing
    const std::string_view data = FPattern;
    const int W = PatternWidth(data);
    FLeft = 0;
    FTop = 0;
    const int B = 2 - FFont.lfHeight;
    const double rw = ARect.width(), rh = ARect.height();
    const bool horizontal = FAngle == 0 || FAngle == 180;
    if (W <= 0 || rw <= 0 || rh <= 0) {
        // Nothing to paint into, or nothing to paint.
        FHeight = 0;
        return;
    }
    const double s = (horizontal ? rw : rh) / W;
    const int H = RoundHalfEvenInt((horizontal ? rh : rw) / s);
    FHeight = H;
    int shift = 0;
    if (ShowText) {
        const TBCdata *d = BarcodeTypeData(FTyp);
        if (d && d->GuardBars) {
            FHeight = H - B / 2;
            shift = (B + 2) / 2;
        } else {
            FHeight = H - B - 2;
            shift = B + 2;
        }
    }
    if (H <= 0)
        return;

    const bool quarter = IsQuarterTurn(FAngle);
    if (ShowText) {
        // The band lies on the reading-bottom side: above the bars at 180,
        // left of them at 270. A quarter turn is drawn as the exact turn of the
        // upright picture, whose bars start where the band leaves off.
        const int origin = quarter ? H - FHeight : shift;
        if (FAngle == 180)
            FTop = origin;
        else if (FAngle == 270)
            FLeft = origin;
    }

    const QTransform dt = Canvas.deviceTransform();
    QPaintDevice *device = Canvas.device();
    const bool plainDevice = dt.type() <= QTransform::TxScale && dt.m11() > 0 && dt.m22() > 0 && device &&
                             device->devicePixelRatio() == 1;
    if (quarter && plainDevice) {
        // Stretch straight into device pixels.
        const QRectF dr = dt.mapRect(QRectF(ARect));
        const int x0 = RoundHalfEvenInt(dr.left()), x1 = RoundHalfEvenInt(dr.left() + dr.width());
        const int y0 = RoundHalfEvenInt(dr.top()), y1 = RoundHalfEvenInt(dr.top() + dr.height());
        const int dw = x1 - x0, dh = y1 - y0;
        if (dw <= 0 || dh <= 0)
            return;
        QRect vis(x0, y0, dw, dh);
        if (device->width() > 0 && device->height() > 0)
            vis &= QRect(0, 0, device->width(), device->height());
        if (vis.isEmpty() || int64_t(vis.width()) * vis.height() > kMaxPixels)
            return;

        const QImage img =
            StretchedPicture(ElementsOf(*this, data), W, H, FHeight, int(FAngle) / 90, QRect(x0, y0, dw, dh),
                             vis, FromColorRef(FColorBar), FromColorRef(FColor));
        if (img.isNull())
            return;
        Canvas.save();
        Canvas.resetTransform();
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
        plat::DrawDotPicture(&Canvas, vis.topLeft(), img);
        Canvas.restore();
        return;
    }

    // Any other angle, or a painter turned or mirrored by its transform: the
    // one-pixel-per-unit bitmap, stretched by the painter without smoothing.
    const int bw = horizontal ? W : H, bh = horizontal ? H : W;
    if (int64_t(bw) * bh > kMaxPixels)
        return;
    QImage bitmap(bw, bh, QImage::Format_RGB32);
    if (bitmap.isNull())
        return;
    bitmap.fill(kBlank);
    PaintLines(data, bitmap);
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    plat::DrawCrispImage(&Canvas, QRectF(ARect), bitmap);
    Canvas.restore();
}
