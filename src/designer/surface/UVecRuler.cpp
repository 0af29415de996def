/*
 * Paints a millimetre ruler widget from a few view parameters. Each setter stores its value and
 * calls update(), so several changes in a row cost one repaint. paintEvent fills the background
 * and the label band, draws a tick per visible millimetre and a number per centimetre, then the
 * black mark. Pos turns a millimetre into a pixel by PixelsPerMm relative to Start; paintEvent
 * then adds Offset. Band lets the drawing code think in along and across terms and swaps the axes
 * when the ruler is vertical.
 */
#include "designer/surface/UVecRuler.h"

#include "platform/PlatformFonts.h"
#include "platform/PlatformUnits.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace {
// Across the ruler: where the numbers start, and the band of the black mark.
constexpr int kTextAcross = 18;
// Across the ruler, the black mark fills rows 12 to 17, since Band treats the upper bound as
// exclusive.
constexpr int kBlackFrom = 12, kBlackTo = 18;
// No scale is drawn with more ticks than this (a resolution or zoom near 0).
constexpr int64_t kMaxTicks = 1000000;
} // namespace

TVecRuler::TVecRuler(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted in paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVecRuler::SetOrientation(Qt::Orientation v)
{
    FOrientation = v;
    update();
}

#define RULER_SETTER(Name, Field, Type)                                                                      \
    void TVecRuler::Set##Name(Type v)                                                                         \
    {                                                                                                         \
        Field = v;                                                                                            \
        update();                                                                                             \
    }
// Each expansion defines a setter that stores the value and schedules a repaint.
RULER_SETTER(Offset, FOffset, int)
RULER_SETTER(Scale, FScale, double)
RULER_SETTER(Start, FStart, double)
RULER_SETTER(Units, FUnits, TVecRulerUnits)
RULER_SETTER(Position, FPosition, double)
RULER_SETTER(Size, FSize, int)
RULER_SETTER(DPI, FDPI, int)
#undef RULER_SETTER

void TVecRuler::SetBlackArea(double StartBlack, double LenBlack, bool IsShowBlack)
{
    FStartBlack = StartBlack;
    FLenBlack = LenBlack;
    FIsShowBlack = IsShowBlack;
    update();
}

// Example: at 300 DPI and Scale 1, PixelsPerMm is 11.811; with Start 0, millimetre 10 is at
// 118.11, rounded to 118.
int TVecRuler::Pos(double v) const { return RoundHalfEvenInt(PixelsPerMm() * (v - FStart)); }

QSize TVecRuler::sizeHint() const { return FOrientation == Qt::Vertical ? QSize(32, 200) : QSize(200, 32); }

QRect TVecRuler::Band(int along0, int along1, int across0, int across1) const
{
    if (FOrientation == Qt::Vertical)
        return QRect(QPoint(across0, along0), QPoint(across1 - 1, along1 - 1));
    return QRect(QPoint(along0, across0), QPoint(along1 - 1, across1 - 1));
}

void TVecRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool vertical = FOrientation == Qt::Vertical;
    const int along = vertical ? height() : width();
    const int across = vertical ? width() : height();
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QColor window = palette().color(QPalette::Base);
    // With Size 0 the label band runs to the end of the widget.
    const int end = FSize != 0 ? FSize + FOffset : along;
    p.fillRect(Band(FOffset, end, 3, across - 2), window);

    QFont font(plat::SubstituteFontFamily(QStringLiteral("Arial")));
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const int textHeight = p.fontMetrics().height();

    const double k = PixelsPerMm();
    // A zero, negative, infinite or NaN pixel density (DPI or zoom of 0, for example) skips the
    // ticks and numbers entirely.
    if (k > 0 && std::isfinite(k)) {
        const int extent = FSize != 0 ? FSize : along;
        // The last millimetre that can still be seen. Example: along 500, Offset 20, k 11.811,
        // Start 0 gives 480 / 11.811 = 40.6, rounded up to 41.
        const double lastMm = std::ceil((extent - FOffset) / k + FStart);
        const double firstMm = std::ceil(FStart);
        if (std::isfinite(lastMm) && std::isfinite(firstMm) && lastMm - firstMm < double(kMaxTicks)) {
            // Minor ticks are drawn only when they are far enough apart. 1 mm ticks need at least
            // 4.1 px/mm and 5 mm ticks at least 2.1 px/mm. At a quarter zoom of 300 DPI, k is
            // 2.95, so the 5 mm ticks show and the 1 mm ticks do not.
            const bool show2 = k * 10 >= 41, show4 = k * 10 >= 21;
            for (int64_t i = int64_t(firstMm); i <= int64_t(lastMm); ++i) {
                // The absolute value gives negative millimetres the same tick lengths as positive
                // ones.
                const int64_t a = std::llabs(i);
                const int e = a % 10 == 0 ? 6 : a % 5 == 0 ? 4 : 2;
                const int at = Pos(double(i)) + FOffset;
                if (e == 6 || (e == 4 && show4) || (e == 2 && show2)) {
                    // This centres the ticks on the same rows: a length of 6 spans 6 to 11, 4
                    // spans 7 to 10 and 2 spans 8 to 9.
                    const int from = (13 - e) / 2 + 3;
                    if (vertical)
                        p.drawLine(from, at, from + e - 1, at);
                    else
                        p.drawLine(at, from, at, from + e - 1);
                }
                if (a % 10 != 0)
                    continue;
                // Numbers are centimetres; millimetre -20 is labelled "-2".
                const QString text = QString::number(i / 10);
                if (vertical) {
                    // turned a quarter against the clock, its top toward the numbers' edge
                    p.save();
                    p.translate(kTextAcross, at);
                    p.rotate(-90);
                    p.drawText(QRectF(-100, 0, 200, textHeight), Qt::AlignHCenter | Qt::AlignTop, text);
                    p.restore();
                } else {
                    p.drawText(QRectF(at - 100, kTextAcross, 200, textHeight), Qt::AlignHCenter | Qt::AlignTop, text);
                }
            }
        }
    }

    if (FIsShowBlack && k > 0 && std::isfinite(k)) {
        const int from = Pos(FStartBlack) + FOffset;
        // A mark is at least one pixel long, so an item of zero length still shows. min and max
        // order the ends so that a negative length runs back from the start.
        int len = RoundHalfEvenInt(k * FLenBlack);
        if (len == 0)
            len = 1;
        p.fillRect(Band(std::min(from, from + len), std::max(from, from + len), kBlackFrom, kBlackTo), Qt::black);
    }
}
