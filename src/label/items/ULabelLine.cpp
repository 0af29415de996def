#include "label/items/ULabelLine.h"

#include "label/UHelperPub.h"
#include "label/items/ULabelShapeUtil.h"
#include "platform/PlatformPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Start and end caps by code, in the order the line panel lists them.
constexpr TLineCap kLineCaps[] = {TLineCap::Flat,         TLineCap::Square,      TLineCap::Round,
                                  TLineCap::Triangle,     TLineCap::NoAnchor,    TLineCap::SquareAnchor,
                                  TLineCap::RoundAnchor,  TLineCap::DiamondAnchor, TLineCap::ArrowAnchor};
// Dash caps by code.
constexpr TLineCap kDashCaps[] = {TLineCap::Flat, TLineCap::Round, TLineCap::Triangle};

// Dash patterns in pen widths, dash and gap alternating, by pen style.
const std::vector<double> kDashPatterns[] = {
    {},                       // solid
    {3, 1},                   // dash
    {1, 1},                   // dot
    {3, 1, 1, 1},             // dash-dot
    {3, 1, 1, 1, 1, 1},       // dash-dot-dot
};

// More periods than any device shows; a bound against absurd sizes.
constexpr double kMaxPeriods = 1e6;

bool IsAnchor(TLineCap c) { return int(c) >= int(TLineCap::NoAnchor); }

// The pieces of one stroke, in the line's own frame: x runs from the start
// point along the line, y across it; each piece is filled on its own.
class TStrokePieces {
public:
    explicit TStrokePieces(double w) : FW(w), FH(w / 2) {}

    void Rect(double x0, double x1) { Add(QRectF(x0, -FH, x1 - x0, FW)); }
    void Poly(std::initializer_list<QPointF> pts)
    {
        QPainterPath p;
        p.addPolygon(QPolygonF(QList<QPointF>(pts)));
        p.closeSubpath();
        FPaths.push_back(p);
    }
    void Ellipse(QPointF c, double rx, double ry)
    {
        QPainterPath p;
        p.addEllipse(c, rx, ry);
        FPaths.push_back(p);
    }

    // A dash from s to e; a dash cap rounds or points an end inside the dash,
    // so the pattern keeps its lengths.
    void Dash(double s, double e, TLineCap capS, TLineCap capE)
    {
        const int ends = (capS != TLineCap::Flat) + (capE != TLineCap::Flat);
        const double inset = ends ? std::min(FH, (e - s) / ends) : 0.0;
        const double bs = capS != TLineCap::Flat ? s + inset : s;
        const double be = capE != TLineCap::Flat ? e - inset : e;
        if (be > bs)
            Rect(bs, be);
        DashEnd(s, inset, capS);
        DashEnd(e, -inset, capE);
    }

    // The cap outside the line's end at x, facing outwards (dir -1 at the
    // start, +1 at the end).
    void LineEnd(double x, double dir, TLineCap cap)
    {
        switch (cap) {
        case TLineCap::Square: Rect(std::min(x, x + dir * FH), std::max(x, x + dir * FH)); break;
        case TLineCap::Round: Ellipse({x, 0}, FH, FH); break;
        case TLineCap::Triangle: Poly({{x, -FH}, {x, FH}, {x + dir * FH, 0}}); break;
        default: break;
        }
    }

    // The anchor centred on (or, for the arrow, pointing at) the end at x.
    void Anchor(double x, double dir, TLineCap cap)
    {
        const double w = FW;
        switch (cap) {
        case TLineCap::SquareAnchor: Add(QRectF(x - w, -w, 2 * w, 2 * w)); break;
        case TLineCap::RoundAnchor: Ellipse({x, 0}, w, w); break;
        case TLineCap::DiamondAnchor: Poly({{x - w, 0}, {x, -w}, {x + w, 0}, {x, w}}); break;
        case TLineCap::ArrowAnchor: {
            // sides at 30 degrees to the line, reaching two pen widths back
            const double back = x - dir * 2 * w, half = 2 * w / std::sqrt(3.0);
            Poly({{x, 0}, {back, -half}, {back, half}});
            break;
        }
        default: break;
        }
    }

    void Fill(QPainter *Canvas, const QTransform &toDevice) const
    {
        for (const QPainterPath &p : FPaths)
            Canvas->fillPath(toDevice.map(p), Qt::black);
    }

private:
    void Add(const QRectF &r)
    {
        QPainterPath p;
        p.addRect(r);
        FPaths.push_back(p);
    }
    void DashEnd(double x, double inset, TLineCap cap)
    {
        if (cap == TLineCap::Round)
            Ellipse({x + inset, 0}, std::abs(inset), FH);
        else if (cap == TLineCap::Triangle)
            Poly({{x, 0}, {x + inset, -FH}, {x + inset, FH}});
    }

    double FW, FH;
    std::vector<QPainterPath> FPaths;
};

// The part [t0, t1] of the segment p0 + t u (t from 0 to len) that lies in
// the area; false when none does.
bool ClipToArea(QPointF p0, QPointF u, double len, const QRectF &area, double &t0, double &t1)
{
    t0 = 0;
    t1 = len;
    const double p[4] = {-u.x(), u.x(), -u.y(), u.y()};
    const double q[4] = {p0.x() - area.left(), area.right() - p0.x(), p0.y() - area.top(), area.bottom() - p0.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    return t0 <= t1;
}

} // namespace

TLineCap LineCapOfCode(int code)
{
    return code >= 0 && code < int(std::size(kLineCaps)) ? kLineCaps[code] : TLineCap::Flat;
}

TLineCap DashCapOfCode(int code)
{
    return code >= 0 && code < int(std::size(kDashCaps)) ? kDashCaps[code] : TLineCap::Flat;
}

void DrawLineStroke(QPainter *Canvas, QPointF p0, QPointF p1, int w, int penStyle, TLineCap capStart,
                    TLineCap capEnd, TLineCap capDash)
{
    const QPointF d = p1 - p0;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0) || !std::isfinite(len) || w < 1)
        return;
    const QPointF u = d / len;
    // only what can be seen is built: every cap reaches less than 3 pen widths
    const double margin = 3.0 * w + 2;
    const QRectF area = VisibleArea(Canvas).adjusted(-margin, -margin, margin, margin);
    double lo = 0, hi = 0;
    if (!ClipToArea(p0, u, len, area, lo, hi))
        return;

    TStrokePieces pieces(w);
    // an arrow's point stands where the line ends, so the line stops short of it
    const double a = capStart == TLineCap::ArrowAnchor ? std::min<double>(w, len) : 0.0;
    const double b = std::max(a, capEnd == TLineCap::ArrowAnchor ? len - w : len);
    const TLineCap startEnd = IsAnchor(capStart) ? TLineCap::Flat : capStart;
    const TLineCap endEnd = IsAnchor(capEnd) ? TLineCap::Flat : capEnd;
    lo = std::max(lo, a);
    hi = std::min(hi, b);

    const std::vector<double> &pattern =
        penStyle >= 0 && penStyle < int(std::size(kDashPatterns)) ? kDashPatterns[penStyle] : kDashPatterns[0];
    // a dash cut where it leaves the visible area gets no cap there
    auto dash = [&](double s, double e) {
        const double cs = std::max(s, lo), ce = std::min(e, hi);
        if (ce <= cs)
            return;
        const bool first = s <= a, last = e >= b;
        const TLineCap capS = cs > s || first ? TLineCap::Flat : capDash;
        const TLineCap capE = ce < e || last ? TLineCap::Flat : capDash;
        pieces.Dash(cs, ce, capS, capE);
        if (first && cs == s)
            pieces.LineEnd(a, -1, startEnd);
        if (last && ce == e)
            pieces.LineEnd(b, 1, endEnd);
    };
    if (pattern.empty()) {
        if (b > a)
            dash(a, b);
    } else if (b > a && lo <= hi) {
        double period = 0;
        for (double v : pattern)
            period += v * w;
        // the pattern starts at the line's start; begin at the first period seen
        const double firstSeen = std::floor((lo - a) / period);
        // counted by index: far from the origin a running sum could stop moving
        for (double n = firstSeen; n < firstSeen + kMaxPeriods; ++n) {
            double s = a + n * period;
            if (s >= hi)
                break;
            for (size_t j = 0; j + 1 < pattern.size(); j += 2) {
                dash(s, std::min(s + pattern[j] * w, b));
                s += (pattern[j] + pattern[j + 1]) * w;
            }
        }
    }
    if (area.contains(p0))
        pieces.Anchor(0, -1, capStart);
    if (area.contains(p1))
        pieces.Anchor(len, 1, capEnd);

    const QPointF n(-u.y(), u.x());
    const QTransform toDevice(u.x(), u.y(), n.x(), n.y(), p0.x(), p0.y());
    const plat::TPainterState state(Canvas);
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    pieces.Fill(Canvas, toDevice);
}

// ---- TLabelLine ----------------------------------------------------------------

TLabelLine::TLabelLine(TLabelPrint *_Owner) : TLabelShapeBase(_Owner)
{
    SetNewBox(10, 10, 20, 20);
    // only the two end points can be dragged, and they may pass each other
    CanSizingLeftBottom = false;
    CanSizingRightTop = false;
    IsRegularRect = false;
}

void TLabelLine::DrawAt(QPainter *Canvas, TIntPoint p0, TIntPoint p1, int w) const
{
    DrawLineStroke(Canvas, QPointF(double(p0.X), double(p0.Y)), QPointF(double(p1.X), double(p1.Y)), w, FPenStyle,
                   LineCapOfCode(FCapStart), LineCapOfCode(FCapEnd), DashCapOfCode(fCapDash));
}

void TLabelLine::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    const double k = DesignDotsPerMm(FOwner);
    const TIntPoint p0{EdgeDots(FLeft, xOff, k), EdgeDots(FTop, yOff, k)};
    const TIntPoint p1{EdgeDots(FRight, xOff, k), EdgeDots(FBottom, yOff, k)};
    DrawAt(Canvas, p0, p1, PenDots(FLineWidth, k));
}

void TLabelLine::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double, int Angle)
{
    TIntPoint p0{EdgeDots(FLeft, xOff, dx), EdgeDots(FTop, yOff, dx)};
    TIntPoint p1{EdgeDots(FRight, xOff, dx), EdgeDots(FBottom, yOff, dx)};
    const TPaperDots paper = PaperDots(FOwner, dx);
    const int rot = NormalQuarterTurn(Angle);
    RotatePointInLabel(p0, paper.W, paper.H, rot);
    RotatePointInLabel(p1, paper.W, paper.H, rot);
    DrawAt(Canvas, p0, p1, PenDots(FLineWidth, dx));
}

std::unique_ptr<TLabelItem> TLabelLine::Copy() const
{
    auto c = std::make_unique<TLabelLine>(FOwner);
    CopyShapeBaseTo(*c);
    c->FLineWidth = FLineWidth;
    c->FPenStyle = FPenStyle;
    c->FCapStart = FCapStart;
    c->FCapEnd = FCapEnd;
    c->fCapDash = fCapDash;
    return c;
}

bool TLabelLine::IsMatch(Length X, Length Y) const
{
    const Length tol = kLengthPerMm;
    return std::min(FLeft, FRight) - tol < X && X < std::max(FLeft, FRight) + tol &&
           std::min(FTop, FBottom) - tol < Y && Y < std::max(FTop, FBottom) + tol;
}

void TLabelLine::Save2Node(pugi::xml_node node) const
{
    TLabelShapeBase::Save2Node(node);
    vecSetSonLength(node, "LineWidth", FLineWidth);
    vecSetSonInt(node, "PenStyle", FPenStyle);
    vecSetSonInt(node, "CapStart", FCapStart);
    vecSetSonInt(node, "CapEnd", FCapEnd);
    vecSetSonInt(node, "CapDash", fCapDash);
}

void TLabelLine::Load4Node(const pugi::xml_node &node)
{
    TLabelShapeBase::Load4Node(node);
    FLineWidth = vecGetSonLengthOr(node, "LineWidth", 5000);
    FPenStyle = vecGetSonInt(node, "PenStyle", 0, 0);
    FCapStart = vecGetSonInt(node, "CapStart", 0, 0);
    FCapEnd = vecGetSonInt(node, "CapEnd", 0, 0);
    fCapDash = vecGetSonInt(node, "CapDash", 0, 0);
}
