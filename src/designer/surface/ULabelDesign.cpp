// The design surface: geometry, drawing, the mouse gestures, the panels and
// the rulers. Keys, the clipboard and the double-click roads are in
// ULabelDesignEdit.cpp.
#include "designer/surface/ULabelDesign.h"

#include "automation/kit/UWinKit.h"
#include "designer/panels/UPropBase.h"
#include "designer/surface/UVecRuler.h"
#include "label/settings/UGSet.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/PlatformMemory.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
constexpr Length kMargin50 = 50 * kLengthPerMm;
// Radius of the selection marks at the corners, and what the overlays need around an item.
constexpr int kMarkSize = 5;
constexpr int kOverlaySlack = kMarkSize + 3;
} // namespace

// The timer is a child of the surface, so it goes with it; its one-second interval is the quiet
// time after UpdateSize, ended by SizingTimerDone.
TLabelDesign::TLabelDesign(QWidget *parent) : QWidget(parent), timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("aDesigner"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole rectangle with the background before anything else, so Qt need
    // not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking makes MouseMove run with no button held, so hovering keeps the operating type and
    // the cursor up to date.
    setMouseTracking(true);
    timer1->setObjectName(QStringLiteral("timer1"));
    timer1->setInterval(1000);
    connect(timer1, &QTimer::timeout, this, kit::Guarded([this] { SizingTimerDone(); }));
    setCursor(WheelCursor());
    // The captions must exist before the first UpdateEditor, and a change of language reads them
    // again and shows the current panel under its new caption.
    UpdateMsg();
    kit::TrackLanguage(this, [this] {
        UpdateMsg();
        UpdateEditor();
    });
}

TLabelDesign::~TLabelDesign() = default;

// ---- what the surface works with -------------------------------------------------

void TLabelDesign::SetLabelPrint(TLabelPrint *document)
{
    // The old document's gesture state is dropped, and FSizedExtent is emptied so Invalidate never
    // sizes the surface for the new document before UpdateSize has run for it.
    FLabelPrint = document;
    FSizedExtent.reset();
    IsMouseDown = false;
    FLeftGesture = false;
    FBandActive = false;
    OPeratingType = SELECTING;
    // No panel keeps showing an item of the document that went.
    for (const QPointer<TFmPropBase> &panel : FPanels)
        if (panel)
            panel->SetOwnerObj(nullptr, nullptr);
    Invalidate();
}

void TLabelDesign::SetCheckResultPanel(QLabel *panel) { Panel_CheckResult = panel; }

void TLabelDesign::SetHolder(TPropHolder *aHolder) { holder = aHolder; }

void TLabelDesign::SetPanels(const TDesignPanels &panels)
{
    // Each slot is copied into a QPointer, so a panel destroyed later reads as null here and in
    // Panels().
    for (size_t i = 0; i < std::size(kDesignPanelSlots); ++i)
        FPanels[i] = panels.*kDesignPanelSlots[i];
}

TDesignPanels TLabelDesign::Panels() const
{
    TDesignPanels panels;
    for (size_t i = 0; i < std::size(kDesignPanelSlots); ++i)
        panels.*kDesignPanelSlots[i] = FPanels[i];
    return panels;
}

void TLabelDesign::SetRulers(TVecRuler *horizontal, TVecRuler *vertical)
{
    ruX = horizontal;
    ruY = vertical;
}

TLabelItem *TLabelDesign::CurrentItem() const
{
    // CurPrintItem may still name an item that is no longer in the document's list; such an item
    // counts as no current item.
    if (!FLabelPrint || !FLabelPrint->CurPrintItem || FLabelPrint->IndexOf(FLabelPrint->CurPrintItem) < 0)
        return nullptr;
    return FLabelPrint->CurPrintItem;
}

// ---- zoom and geometry ---------------------------------------------------------------

void TLabelDesign::SetZoom(double zoom)
{
    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    FZoom = zoom;
    // The label's image stays; only its scaled part is made again.
    FViewValid = false;
    // The overlay's last place was in pixels of the old zoom; the full update below repaints
    // everything anyway.
    FLastOverlay = QRect();
    update();
}

double TLabelDesign::PixelsPerMm() const
{
    // A result of 0 means no geometry; every caller tests k > 0 before dividing by it.
    if (!FLabelPrint || FLabelPrint->DPI() <= 0)
        return 0;
    // At 203 dpi and zoom 1, k is 203 / 25.4, about 7.99 pixels per millimetre.
    return FLabelPrint->DPI() / 25.4 * FZoom;
}

Length TLabelDesign::PixelToX(double px) const
{
    const double k = PixelsPerMm();
    // px / k gives millimetres from the surface's corner; the page margin is subtracted so the
    // margin itself maps to 0. With k = 8, px = 80 and a Left of 5 mm, the result is 10 mm - 5 mm
    // = 5 mm, in Length units.
    return k > 0 ? RoundHalfEven(px / k * kLengthPerMm - double(FLabelPrint->Left())) : 0;
}

Length TLabelDesign::PixelToY(double py) const
{
    const double k = PixelsPerMm();
    return k > 0 ? RoundHalfEven(py / k * kLengthPerMm - double(FLabelPrint->Top())) : 0;
}

TFloatRect TLabelDesign::PixelRectToMm(const QRectF &r) const
{
    const double k = PixelsPerMm();
    if (!(k > 0))
        return {};
    const QRectF n = r.normalized();
    const double ml = LengthToMm(FLabelPrint->Left()), mt = LengthToMm(FLabelPrint->Top());
    // Each edge is converted on its own, and the margins are taken off as millimetres.
    return {n.left() / k - ml, n.top() / k - mt, n.right() / k - ml, n.bottom() / k - mt};
}

QRect TLabelDesign::ItemPixelRect(const TLabelItem &item) const
{
    const double k = PixelsPerMm();
    const double ml = LengthToMm(FLabelPrint->Left()), mt = LengthToMm(FLabelPrint->Top());
    const TFloatRect r = item.ItemRect();
    // This is the inverse of PixelToX and PixelToY: the margins are added back, then each corner
    // is scaled by k and rounded separately.
    const QPoint a(RoundHalfEvenInt((r.Left + ml) * k), RoundHalfEvenInt((r.Top + mt) * k));
    const QPoint b(RoundHalfEvenInt((r.Right + ml) * k), RoundHalfEvenInt((r.Bottom + mt) * k));
    // normalized() keeps the rectangle valid when the item's right or bottom lies before its left
    // or top.
    return QRect(a, b).normalized();
}

// ---- drawing -----------------------------------------------------------------------------

void TLabelDesign::Invalidate()
{
    // The surface is sized again only once it has been sized for this document and the label's
    // right or bottom edge has moved since then.
    if (FLabelPrint && FSizedExtent &&
        *FSizedExtent != std::pair(FLabelPrint->Left() + FLabelPrint->Width(), FLabelPrint->Top() + FLabelPrint->Height()))
        UpdateSize();
    // Both images become stale; RenderLabel runs on the next paint, not here.
    FDotsValid = false;
    FViewValid = false;
    update();
    emit StateChanged();
}

QSizeF TLabelDesign::LabelImageSize() const
{
    // The label and 50 mm around it at the label's resolution, at least the
    // surface's own size at the zoom.
    const double dpm = FLabelPrint->DPI() / 25.4;
    // The first term is the label plus 50 mm on the right, in image dots. The second is the
    // surface width in dots at the zoom. Example: a right edge at 100 mm and 203 dpi gives 150 x
    // 7.99, about 1199 dots; a 1600 px surface at zoom 2 needs 800, so 1199 is kept.
    const double w = std::max(LengthToMm(FLabelPrint->Left() + FLabelPrint->Width() + kMargin50) * dpm,
                              std::floor(width() / FZoom));
    const double h = std::max(LengthToMm(FLabelPrint->Top() + FLabelPrint->Height() + kMargin50) * dpm,
                              std::floor(height() / FZoom));
    return QSizeF(w, h);
}

// The image holds FRenderScale dots per label dot, so one image dot covers FZoom / FRenderScale
// surface pixels; zoom 1 at render scale 0.5 gives 2.
double TLabelDesign::ViewScale() const { return FZoom / FRenderScale; }

QRect TLabelDesign::ImageRect() const
{
    // This is the image's footprint on the surface, rounded up so a partly covered last pixel is
    // still drawn.
    return QRect(0, 0, int(std::ceil(FDots.width() * ViewScale())), int(std::ceil(FDots.height() * ViewScale())));
}

void TLabelDesign::RenderLabel()
{
    // The flags are set before the early returns, so a document that cannot be drawn is not tried
    // again on every paint, only after the next Invalidate.
    FDotsValid = true;
    FViewValid = false;
    // the picture of the last drawing is drawn over when it has the size
    // needed: a large label's megabytes are not taken afresh on each drawing
    QImage last = std::move(FDots);
    if (!FLabelPrint || FLabelPrint->DPI() <= 0)
        return;
    // A label sized by its items may change its size while it is drawn; it is
    // drawn again until the size holds, a bounded number of times.
    for (int round = 0; round < kMaxRedrawRounds; ++round) {
        const QSizeF full = LabelImageSize();
        if (!(full.width() > 0) || !(full.height() > 0))
            return;
        // A label too large for its resolution (a wall poster at 2400 dpi) is
        // drawn at a lower one, in hundredths as the document scales.
        const double area = full.width() * full.height();
        FRenderScale = TLabelPrint::DesignScale(area);
        if (FRenderScale < 0.01)
            return;
        // Example: a full size of 1200 x 800 dots at render scale 0.5 gives a 600 x 400 image.
        const QSize size(RoundHalfEvenInt(full.width() * FRenderScale), RoundHalfEvenInt(full.height() * FRenderScale));
        // The buffer is reused only when it is this QImage's alone (isDetached), so painting into
        // it neither copies it nor touches another holder of the same pixels.
        if (last.size() == size && last.format() == QImage::Format_RGB32 && last.isDetached()) {
            FDots = std::move(last);
        } else {
            // The old buffer is released before the new one is made, so the two never exist at
            // once.
            last = QImage();
            FDots = plat::LargeImage(size.width(), size.height(), QImage::Format_RGB32);
        }
        if (FDots.isNull())
            return;
        // A reused image still holds the previous round's drawing, so it is cleared every round.
        FDots.fill(QColor::fromRgb(kBackColour));
        QPainter p(&FDots);
        FLabelPrint->DrawSelf(&p, FRenderScale, LengthToMm(FLabelPrint->Left()), LengthToMm(FLabelPrint->Top()));
        // The painter is ended before the next round reuses the image or the method returns.
        p.end();
        // Each round counts, so one call can add up to kMaxRedrawRounds.
        ++FRenderCount;
        if (!FLabelPrint->IsNeedRedraw)
            break;
    }
}

void TLabelDesign::EnsureView(const QRect &need)
{
    // A view that is still valid and covers the requested part is kept, so a paint after a mouse
    // move does no scaling.
    if (FViewValid && FViewRect.contains(need))
        return;
    // The part of the surface on screen, so scrolling a little reuses it.
    const QRect cover = (visibleRegion().boundingRect() | need) & ImageRect();
    FView = QImage(cover.size(), QImage::Format_RGB32);
    FViewRect = cover;
    // If the image cannot be made, the view stays invalid and paintEvent shows only the background
    // there.
    FViewValid = !FView.isNull();
    if (!FViewValid)
        return;
    FView.fill(QColor::fromRgb(kBackColour));
    QPainter p(&FView);
    // Smoothing is used only when the image is shrunk; when it is enlarged, each dot keeps hard
    // edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, ViewScale() < 1.0);
    // The transform is applied in this order, so image dot (x, y) lands at (x x scale -
    // cover.left, y x scale - cover.top) in FView.
    p.translate(-cover.left(), -cover.top());
    p.scale(ViewScale(), ViewScale());
    p.drawImage(0, 0, FDots);
}

void TLabelDesign::paintEvent(QPaintEvent *e)
{
    plat::Guard([&] {
        QPainter p(this);
        p.fillRect(e->rect(), QColor::fromRgb(kBackColour));
        // The old place of the overlays is forgotten here and recorded again at the end of the
        // paint; without a document it stays empty.
        FLastOverlay = QRect();
        if (!FLabelPrint)
            return;
        if (!FDotsValid) {
            // Only an invalidation leads here; gestures repaint the overlays over the existing
            // image.
            RenderLabel();
            // drawing may size an item to its content (a text of automatic
            // size): the rulers mark what was drawn
            UpdateRuler();
        }
        if (!FDots.isNull()) {
            const QRect need = e->rect() & ImageRect();
            if (!need.isEmpty()) {
                // At exactly 1:1, the needed part is copied straight from FDots and no scaled view
                // is built.
                if (ViewScale() == 1.0) {
                    p.drawImage(need.topLeft(), FDots, need);
                } else {
                    EnsureView(need);
                    if (FViewValid)
                        p.drawImage(need.topLeft(), FView, need.translated(-FViewRect.topLeft()));
                }
            }
        }
        PaintOverlays(p);
        // The bounds recorded here let RefreshOverlay repaint both the overlays' old place and
        // their new one.
        FLastOverlay = OverlayBounds();
    });
}

void TLabelDesign::PaintOverlays(QPainter &p)
{
    // The scale passed is a quarter of k: at 203 dpi and zoom 1, about 2.
    FLabelPrint->DrawSelectRect(&p, FLabelPrint->DPI() / 25.4 / 4 * FZoom, 5.0, 0.0);
    // Items being moved or sized: the image shows them where the gesture
    // began, the outlines where they are now.
    if (FLeftGesture && (OPeratingType == MS_MOVING || OPeratingType == MS_SIZING)) {
        p.save();
        p.setBrush(Qt::NoBrush);
        for (const auto &item : FLabelPrint->Items()) {
            if (!item->Selected())
                continue;
            // With a 1-pixel pen, drawRect paints one pixel beyond the right and bottom edges, so
            // they are pulled in by one to keep the outline inside the item.
            const QRect r = ItemPixelRect(*item).adjusted(0, 0, -1, -1);
            // A white solid line under a black dashed line keeps the outline visible on both dark
            // and light content.
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(r);
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(r);
        }
        p.restore();
    }
    const QRectF band = RubberBand();
    if (!band.isNull()) {
        p.save();
        p.setBrush(Qt::NoBrush);
        const QRect r = band.toAlignedRect().adjusted(0, 0, -1, -1);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r);
        p.restore();
    }
}

QRectF TLabelDesign::RubberBand() const
{
    if (!FBandActive)
        return QRectF();
    // Normalising lets the band be dragged in any direction from its start.
    return QRectF(MovingStartPos, MovingLastPos).normalized();
}

QRect TLabelDesign::OverlayBounds() const
{
    QRect r;
    if (!FLabelPrint || !(PixelsPerMm() > 0))
        return r;
    for (const auto &item : FLabelPrint->Items())
        if (item->Selected())
            r |= ItemPixelRect(*item).adjusted(-kOverlaySlack, -kOverlaySlack, kOverlaySlack, kOverlaySlack);
    const QRectF band = RubberBand();
    if (!band.isNull())
        r |= band.toAlignedRect().adjusted(-2, -2, 2, 2);
    return r;
}

void TLabelDesign::RefreshOverlay()
{
    const QRect now = OverlayBounds();
    // The union repaints where the marks were as well as where they are now; without the old part,
    // stale marks would stay on screen.
    const QRect dirty = FLastOverlay | now;
    if (!dirty.isEmpty())
        update(dirty);
}

void TLabelDesign::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A surface grown past the image needs a larger one.
    if (FDotsValid && FLabelPrint && !FDots.isNull()) {
        const QSizeF need = LabelImageSize() * FRenderScale;
        if (RoundHalfEvenInt(need.width()) > FDots.width() || RoundHalfEvenInt(need.height()) > FDots.height())
            FDotsValid = false;
    }
}

// ---- the panels and the rulers --------------------------------------------------------------

void TLabelDesign::UpdateEditor()
{
    TLabelItem *item = CurrentItem();
    // With no current item, the class name is empty and no row can match.
    const char *cls = item ? item->ClassName() : "";
    const TDesignPanels p = Panels();
    struct Row {
        const char *Class;
        TFmPropBase *Panel;
        // The captions are referred to, not copied, so each row shows the texts UpdateMsg read
        // last.
        const QString &Caption;
    };
    const Row rows[] = {
        {"TLabelLine", p.FmLine, sMsgPropLine},        {"TLabelRect", p.FmRect, sMsgPropShape},
        {"TLabelText", p.FmText, sMsgPropText},        {"TLabelBar1D", p.FmBar, sMsgPropBarcode},
        {"TLabelBar2D", p.FmBar2D, sMsgProp2D},        {"TLabelPic", p.FmPic, sMsgPropImage},
        {"TLabelPdf", p.FmPdf, sMsgPropPdf},           {"TLabelConvert", p.FmConvert, sMsgPropReverse},
        {"TLabelGrid", p.FmGrid, sMsgPropGrid},
    };
    // The page panel is the default, for no current item or for a class not in the table; shown
    // stays null, so that panel is given no item.
    TFmPropBase *panel = p.FmPaper;
    const QString *caption = &sMsgPropPaper;
    TLabelItem *shown = nullptr;
    // The match is on the exact class name, so a class whose name is not in the table gets the
    // page panel.
    for (const Row &row : rows)
        if (item && std::strcmp(cls, row.Class) == 0) {
            panel = row.Panel;
            caption = &row.Caption;
            shown = item;
            break;
        }
    // An empty slot gives a null panel; it is still passed on to the holder with its caption.
    if (panel) {
        panel->SetOwnerObj(shown, FLabelPrint);
        panel->UpdateShow();
    }
    // Without a holder, the panel is only raised within its own parent.
    if (holder)
        holder->ShowPanel(panel, *caption);
    else if (panel)
        panel->raise();
    emit StateChanged();
}

void TLabelDesign::UpdateRuler()
{
    TLabelItem *item = CurrentItem();
    if (!item) {
        // With no current item, both rulers clear their marked area.
        if (ruX)
            ruX->SetBlackArea(0, 0, false);
        if (ruY)
            ruY->SetBlackArea(0, 0, false);
        return;
    }
    const double left = LengthToMm(item->Left()), top = LengthToMm(item->Top());
    // dynamic_cast is tried only when the class name is exactly TLabelText; any other item uses
    // its plain box.
    const auto *text = std::strcmp(item->ClassName(), "TLabelText") == 0 ? dynamic_cast<TLabelText *>(item) : nullptr;
    if (!text) {
        if (ruX)
            ruX->SetBlackArea(left, LengthToMm(item->Width()), true);
        if (ruY)
            ruY->SetBlackArea(top, LengthToMm(item->Height()), true);
        return;
    }
    // The extent of a turned text: its box turned by the escapement (degrees,
    // against the clock), measured from its anchor corner.
    const int e = ((text->Escapement() % 360) + 360) % 360;
    const double a = e * std::numbers::pi / 180;
    const double s = std::sin(a), c = std::cos(a);
    const double W = double(text->Width()), H = double(text->Height());
    // Example: at e = 90, with W = 20 and H = 5 (cos 0, sin 1), h = 20 x 0 + 5 x 1 = 5 and v =
    // -(20 x 1) = -20, so the ruler marks 5 across and 20 upward from the anchor. At e = 0, h = W
    // and v = H.
    const double h = (90 < e && e < 180) || (270 < e && e < 360) ? W * c : W * c + H * s;
    double v;
    if ((0 < e && e <= 90) || (180 < e && e <= 270))
        v = -(W * s);
    else if (90 < e && e <= 180)
        v = -(W * s + H * std::abs(c));
    else
        v = W * std::abs(s) + H * std::abs(c);
    // W and H were Lengths, so the extents are rounded back to Length before being turned into
    // millimetres.
    Length hLen = RoundHalfEven(h), vLen = RoundHalfEven(v);
    // A right-aligned text runs the other way from its anchor: the horizontal extent flips except
    // at 90 and 270 degrees, the vertical one except at 0 and 180.
    if (text->RightAlign()) {
        if (e != 90 && e != 270)
            hLen = -hLen;
        if (e != 0 && e != 180)
            vLen = -vLen;
    }
    // The extents passed may be negative; they are measured from the anchor corner.
    if (ruX)
        ruX->SetBlackArea(left, LengthToMm(hLen), true);
    if (ruY)
        ruY->SetBlackArea(top, LengthToMm(vLen), true);
}

void TLabelDesign::UpdateRulerPos()
{
    if (!FLabelPrint)
        return;
    // The Length over 254000 gives inches when a millimetre is 10000, as the header's geometry
    // states; then inches times dpi times zoom gives pixels. A 5 mm margin (50000) at 203 dpi and
    // zoom 1 gives about 39.96, so the offset is 40.
    const double dpi = FLabelPrint->DPI();
    if (ruX)
        ruX->SetOffset(RoundHalfEvenInt(FZoom * double(FLabelPrint->Left()) * dpi / 254000));
    if (ruY)
        ruY->SetOffset(RoundHalfEvenInt(FZoom * double(FLabelPrint->Top()) * dpi / 254000));
}

void TLabelDesign::UpdateSize()
{
    if (!FLabelPrint)
        return;
    // While FIsSizing is set, presses and moves are ignored, except the middle button, until the
    // timer fires.
    FIsSizing = true;
    // The recorded edges let Invalidate size the surface again when the label's extent changes
    // later.
    FSizedExtent = std::pair(FLabelPrint->Left() + FLabelPrint->Width(), FLabelPrint->Top() + FLabelPrint->Height());
    const double k = PixelsPerMm();
    // The 50 mm margin is the same one LabelImageSize adds, so at the zoom the surface and the
    // image cover the same area.
    int w = RoundHalfEvenInt(LengthToMm(FLabelPrint->Left() + FLabelPrint->Width() + kMargin50) * k);
    int h = RoundHalfEvenInt(LengthToMm(FLabelPrint->Top() + FLabelPrint->Height() + kMargin50) * k);
    // The surface itself is sized; the scroll box around it follows. At
    // least the viewport it lies in, so the colour around the label fills it.
    if (QWidget *viewport = parentWidget()) {
        w = std::max(w, viewport->width());
        h = std::max(h, viewport->height());
    }
    // The resize runs resizeEvent, which may mark the image stale when the surface has grown past
    // it.
    resize(w, h);
    // Starting a timer that is already running restarts it, so repeated calls end the quiet time
    // one second after the last one.
    timer1->start();
}

void TLabelDesign::SizingTimerDone()
{
    FIsSizing = false;
    timer1->stop();
}

void TLabelDesign::UpdateTextSize()
{
    if (!FLabelPrint)
        return;
    // Only texts with automatic width or height are measured again; the wrapper refreshes the
    // panel and rulers when the current item is among them and its box changed.
    FollowCurrentBox([this] {
        for (const auto &item : FLabelPrint->Items())
            if (std::strcmp(item->ClassName(), "TLabelText") == 0)
                if (auto *t = dynamic_cast<TLabelText *>(item.get()); t && (t->AutoWidth() || t->AutoHeight()))
                    t->ChangeSizeByFontSize();
    });
    // The label is drawn again even when no text changed.
    Invalidate();
}

void TLabelDesign::FollowCurrentBox(const std::function<void()> &op)
{
    // The current item's box is taken before op and compared after it only if the same item is
    // still current; if op makes another item current, nothing is refreshed here.
    const TLabelItem *item = CurrentItem();
    const auto box = [](const TLabelItem *i) {
        return std::array<Length, 4>{i->Left(), i->Top(), i->Width(), i->Height()};
    };
    // The zero box for no item is never compared, because the check below needs an item.
    const std::array<Length, 4> before = item ? box(item) : std::array<Length, 4>{};
    op();
    if (item && item == CurrentItem() && box(item) != before) {
        UpdateRuler();
        UpdateEditor();
    }
}

void TLabelDesign::UpdateCheckResult()
{
    if (!Panel_CheckResult)
        return;
    QString sErr;
    // Without a document, sErr stays empty and the result label is cleared.
    if (FLabelPrint)
        FLabelPrint->CheckValues(sErr);
    Panel_CheckResult->setText(sErr);
}

void TLabelDesign::UpdateMsg()
{
    const TLangSection sec("PropertyHolder");
    sMsgPropPaper = sec.Text("PropPaper", QStringLiteral("属性-纸张标签"));
    sMsgPropBarcode = sec.Text("PropBarcode", QStringLiteral("属性-条码"));
    sMsgProp2D = sec.Text("Prop2D", QStringLiteral("属性-二维码"));
    sMsgPropText = sec.Text("PropText", QStringLiteral("属性-文本"));
    sMsgPropShape = sec.Text("PropShape", QStringLiteral("属性-形状"));
    sMsgPropLine = sec.Text("PropLine", QStringLiteral("属性-直线"));
    sMsgPropGrid = sec.Text("PropGrid", QStringLiteral("属性-表格"));
    sMsgPropImage = sec.Text("PropImage", QStringLiteral("属性-图片"));
    sMsgPropPdf = sec.Text("PropPdf", QStringLiteral("属性-PDF"));
    sMsgPropReverse = sec.Text("PropReverse", QStringLiteral("属性-反显块"));
    sMsgPictureFile = sec.Text("sMsgPictureFile", QStringLiteral("图片文件"));
    sMsgPictureFormat = sec.Text("sMsgPictureFormat", QStringLiteral("不支持该图片格式"));
}

// ---- selection by pixels ------------------------------------------------------------------

void TLabelDesign::SelectionChanged()
{
    // The marks are repainted first, then the rulers and the panel follow the new current item.
    RefreshOverlay();
    UpdateRuler();
    UpdateEditor();
}

void TLabelDesign::SelectObj(const QPointF &pt)
{
    if (!FLabelPrint)
        return;
    // The press point becomes label coordinates, so the document's selection works in Lengths from
    // the margin.
    FLabelPrint->SelectObj(PixelToX(pt.x()), PixelToY(pt.y()));
    SelectionChanged();
}

void TLabelDesign::SelectObj(const QRectF &r)
{
    if (!FLabelPrint)
        return;
    FLabelPrint->SelectObj(PixelRectToMm(r));
    SelectionChanged();
}

void TLabelDesign::SelectObj_ctrl(const QRectF &r)
{
    if (!FLabelPrint)
        return;
    FLabelPrint->SelectObj_ctrl(PixelRectToMm(r));
    SelectionChanged();
}

void TLabelDesign::SelectObj_shift(const QRectF &r)
{
    if (!FLabelPrint)
        return;
    const double k = PixelsPerMm();
    // Growing by k pixels widens the rectangle by 1 mm on each side; at k = 8 that is 8 pixels.
    FLabelPrint->SelectObj_shift(PixelRectToMm(r.normalized().adjusted(-k, -k, k, k)));
    SelectionChanged();
}

// ---- mouse ------------------------------------------------------------------------------------

bool TLabelDesign::Busy() const { return GSet() && GSet()->BusyEvent().IsSet(); }

// wheelMode 1 shows the arrow and 0 the four-way arrow; each middle-button press toggles it.
Qt::CursorShape TLabelDesign::WheelCursor() const { return wheelMode == 1 ? Qt::ArrowCursor : Qt::SizeAllCursor; }

void TLabelDesign::PostApplyZoom()
{
    // The queued call emits the signal only after the current mouse event has been handled in
    // full.
    QMetaObject::invokeMethod(this, kit::Guarded([this] { emit ApplyZoomRequested(); }), Qt::QueuedConnection);
}

void TLabelDesign::mousePressEvent(QMouseEvent *e)
{
    plat::Guard([&] { MouseDown(e->button(), e->modifiers(), e->position()); });
}

void TLabelDesign::mouseMoveEvent(QMouseEvent *e)
{
    plat::Guard([&] { MouseMove(e->buttons(), e->modifiers(), e->position()); });
}

void TLabelDesign::mouseReleaseEvent(QMouseEvent *e)
{
    plat::Guard([&] { MouseUp(e->button(), e->position()); });
}

void TLabelDesign::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The first press of a left double-click chose the current item; the
    // second opens its dialog and starts no gesture. Other buttons press again.
    plat::Guard([&] {
        if (e->button() == Qt::LeftButton)
            DblClick(e->modifiers());
        else
            MouseDown(e->button(), e->modifiers(), e->position());
    });
}

void TLabelDesign::GetOperatingType(const QPointF &pt, Qt::KeyboardModifiers mods)
{
    // The mode is chosen by priority: a held modifier (Ctrl over Shift when both are held), then a
    // sizing mark of the single selected item, then a selected item, then an unselected one, then
    // empty space.
    const Length X = PixelToX(pt.x()), Y = PixelToY(pt.y());
    if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
        OPeratingType = mods & Qt::ControlModifier ? MS_SELECT_CTRL : MS_SELECT_SHIFT;
        setCursor(WheelCursor());
        return;
    }
    // Sizing marks are tested only when exactly one item is selected.
    if (FLabelPrint->GetSelectCnt() == 1) {
        bool inMark = false;
        TSizingDirection dir = sdNull;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        FLabelPrint->IsInSmallRect(X, Y, inMark, dir, cursor);
        if (inMark) {
            OPeratingType = MS_SIZING;
            setCursor(cursor);
            return;
        }
        // Outside a mark, the cursor is set back only when the document reports the arrow; any
        // other cursor it reports leaves the current one in place.
        if (cursor == Qt::ArrowCursor)
            setCursor(WheelCursor());
    } else {
        setCursor(WheelCursor());
    }
    bool inSelected = false, inOther = false;
    FLabelPrint->IsInSelectedItem(X, Y, inSelected);
    if (inSelected) {
        OPeratingType = MS_MOVING;
        return;
    }
    FLabelPrint->IsInNotSelectedItem(X, Y, inOther);
    OPeratingType = inOther ? MS_SELECT_MOVING : SELECTING;
}

void TLabelDesign::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &pt)
{
    // The flag is set before any early return, so even a busy or middle-button press counts as a
    // held button for MouseMove.
    IsMouseDown = true;
    if (Busy())
        return;
    if (button == Qt::MiddleButton) {
        // The scroll viewport gets the same cursor as the surface.
        wheelMode = (wheelMode + 1) % 2;
        if (QWidget *p = parentWidget())
            p->setCursor(WheelCursor());
        setCursor(WheelCursor());
        return;
    }
    // During the settling time after a resize, the left and right buttons do nothing.
    if (FIsSizing)
        return;
    setFocus(Qt::MouseFocusReason);
    if (button != Qt::LeftButton || !FLabelPrint)
        return;
    // The mode is chosen again at the press, from its own point and modifiers, instead of trusting
    // the last hover.
    GetOperatingType(pt, mods);
    // Both ends start at the press point, so a band begins empty and a move begins with no offset.
    MovingStartPos = MovingLastPos = pt;
    FLeftGesture = true;
    switch (OPeratingType) {
    case SELECTING:
        // a click on empty space clears the selection and starts the band
        SelectObj(pt);
        FBandActive = true;
        RefreshOverlay();
        break;
    case MS_SIZING:
        MouseStartSizing(pt);
        break;
    case MS_SELECT_MOVING:
        // The item under the press is selected, then dragged in the same gesture.
        SelectObj(pt);
        OPeratingType = MS_MOVING;
        MouseStartMoving(pt);
        break;
    case MS_MOVING:
        MouseStartMoving(pt);
        break;
    case MS_SELECT_CTRL:
    case MS_SELECT_SHIFT:
        // Ctrl and Shift only draw the band here; the selection changes on release.
        FBandActive = true;
        RefreshOverlay();
        break;
    default:
        break;
    }
}

void TLabelDesign::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, const QPointF &pt)
{
    if (Busy() || FIsSizing || !FLabelPrint)
        return;
    // With the left button up, a move only updates the mode and the cursor.
    if (!(buttons & Qt::LeftButton)) {
        GetOperatingType(pt, mods);
        return;
    }
    // A left-button move counts only when the press that began it was handled here.
    if (!IsMouseDown || !FLeftGesture)
        return;
    switch (OPeratingType) {
    case MS_MOVING:
        // AutoScroll runs before MovingLastPos takes pt, because it compares the two to know which
        // way the drag goes. The label image is not drawn again while moving; only the outlines
        // are repainted.
        MouseDoingMoving(pt);
        AutoScroll(pt);
        MovingLastPos = pt;
        RefreshOverlay();
        UpdateRuler();
        UpdateEditor();
        break;
    case MS_SIZING:
        MouseDoingSizing(pt);
        break;
    case SELECTING:
    case MS_SELECT_CTRL:
    case MS_SELECT_SHIFT:
        // The band's far corner follows the mouse.
        MovingLastPos = pt;
        FBandActive = true;
        RefreshOverlay();
        break;
    default:
        break;
    }
}

void TLabelDesign::MouseUp(Qt::MouseButton button, const QPointF &pt)
{
    // The flag is cleared on every release, busy or not.
    IsMouseDown = false;
    if (Busy() || FIsSizing || !FLabelPrint)
        return;
    // Only the release of the button that began a gesture ends it.
    if (button != Qt::LeftButton || !FLeftGesture)
        return;
    FLeftGesture = false;
    // The document's own moving flag, not the operating type, decides whether a move is ended.
    if (FLabelPrint->IsMoving) {
        MouseStopMoving(pt);
        PostApplyZoom();
    }
    // The band is taken before FBandActive is cleared; SELECTING uses it only when a band was
    // drawn, while Ctrl and Shift always use it.
    const QRectF band = QRectF(MovingStartPos, MovingLastPos).normalized();
    const bool hadBand = FBandActive;
    FBandActive = false;
    switch (OPeratingType) {
    case SELECTING:
        if (hadBand)
            SelectObj(band);
        break;
    case MS_SIZING:
        MouseStopSizing();
        break;
    case MS_SELECT_CTRL:
        SelectObj_ctrl(band);
        break;
    case MS_SELECT_SHIFT:
        SelectObj_shift(band);
        break;
    default:
        // For a move, the outlines are removed by repainting where the overlays were.
        RefreshOverlay();
        break;
    }
    // The mode goes back to SELECTING, so the next hover or press chooses it afresh.
    OPeratingType = SELECTING;
}

void TLabelDesign::MouseStartMoving(const QPointF &pt)
{
    FLabelPrint->StartMoving(PixelToX(pt.x()), PixelToY(pt.y()));
}

void TLabelDesign::MouseDoingMoving(const QPointF &pt)
{
    FLabelPrint->DoingMoving(PixelToX(pt.x()), PixelToY(pt.y()));
}

void TLabelDesign::MouseStopMoving(const QPointF &pt)
{
    FLabelPrint->StopMoving(PixelToX(pt.x()), PixelToY(pt.y()));
    // Redraw draws the label again at the items' new places, with rulers and panel.
    Redraw();
}

void TLabelDesign::AutoScroll(const QPointF &pt)
{
    // The surface lies in a scroll area's viewport, so the area is the parent's parent; without
    // one, nothing scrolls.
    auto *area = parentWidget() ? qobject_cast<QAbstractScrollArea *>(parentWidget()->parentWidget()) : nullptr;
    if (!area)
        return;
    const TFloatRect r = FLabelPrint->SelectedRect();
    // A selection rectangle with no width and no height gives no reason to scroll.
    if (r.Left == r.Right && r.Top == r.Bottom)
        return;
    // The selection's place on the surface: its millimetres from the label's
    // origin, which lies at the page margins.
    const double k = PixelsPerMm();
    const double ml = LengthToMm(FLabelPrint->Left()), mt = LengthToMm(FLabelPrint->Top());
    QScrollBar *hb = area->horizontalScrollBar();
    QScrollBar *vb = area->verticalScrollBar();
    const QSize client = area->viewport()->size();
    // Each test compares an edge of the selection in surface pixels with an edge of the visible
    // part and needs the drag to head that way. Example: a bottom at 900 px, a viewport 600 high
    // and a scroll value of 250 gives 900 > 850, so the view scrolls down one step.
    if ((r.Bottom + mt) * k > client.height() + vb->value() && pt.y() > MovingLastPos.y())
        vb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if ((r.Top + mt) * k < vb->value() && pt.y() < MovingLastPos.y())
        vb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if ((r.Left + ml) * k < hb->value() && pt.x() < MovingLastPos.x())
        hb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if ((r.Right + ml) * k > client.width() + hb->value() && pt.x() > MovingLastPos.x())
        hb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TLabelDesign::MouseStartSizing(const QPointF &pt)
{
    // Only a current item that is selected can be sized; otherwise the gesture becomes a plain
    // selection.
    TLabelItem *item = CurrentItem();
    if (!item || !item->Selected()) {
        OPeratingType = SELECTING;
        return;
    }
    const Length X = PixelToX(pt.x()), Y = PixelToY(pt.y());
    // The item is told sizing starts before the corners are tested; when no corner is hit, its
    // IsSizing is cleared again below.
    item->StartSizing(X, Y);
    // A corner counts when the press lies within 2 mm of it on both axes.
    constexpr Length kNear = 2 * kLengthPerMm;
    auto near = [&](Length x, Length y) { return std::llabs(X - x) <= kNear && std::llabs(Y - y) <= kNear; };
    struct Corner {
        bool Hit;
        TLabelMouseState Direction;
        Qt::CursorShape Cursor;
    };
    // The first corner hit, in the order left-top, right-top, right-bottom, left-bottom, wins;
    // each corner is used only when the item allows sizing at that corner.
    const Corner corners[] = {
        {near(item->Left(), item->Top()) && item->CanSizingLeftTop, LEFTTOPSIZING, Qt::SizeFDiagCursor},
        {near(item->Right(), item->Top()) && item->CanSizingRightTop, RIGHTTOPSIZING, Qt::SizeBDiagCursor},
        {near(item->Right(), item->Bottom()) && item->CanSizingRightBottom, RIGHTBOTTOMSIZING, Qt::SizeFDiagCursor},
        {near(item->Left(), item->Bottom()) && item->CanSizingLeftBottom, LEFTBOTTOMSIZING, Qt::SizeBDiagCursor},
    };
    for (const Corner &c : corners)
        if (c.Hit) {
            SizingDerection = c.Direction;
            setCursor(c.Cursor);
            return;
        }
    item->IsSizing = false;
    setCursor(Qt::ArrowCursor);
    OPeratingType = SELECTING;
}

void TLabelDesign::MouseDoingSizing(const QPointF &pt)
{
    const Length X = PixelToX(pt.x()), Y = PixelToY(pt.y());
    // The direction was fixed when sizing started; any other value sizes nothing, though the
    // overlays, rulers and panel are still refreshed.
    switch (SizingDerection) {
    case LEFTTOPSIZING: FLabelPrint->SizingLeftTop(X, Y); break;
    case RIGHTTOPSIZING: FLabelPrint->SizingRightTop(X, Y); break;
    case RIGHTBOTTOMSIZING: FLabelPrint->SizingRightBottom(X, Y); break;
    case LEFTBOTTOMSIZING: FLabelPrint->SizingLeftBottom(X, Y); break;
    default: break;
    }
    // Only the overlays are repainted while sizing; the label is drawn again when sizing stops.
    RefreshOverlay();
    UpdateRuler();
    UpdateEditor();
}

void TLabelDesign::MouseStopSizing()
{
    FLabelPrint->StopSizing();
    // The label is drawn again at its new size, and the panel and the rulers then show the final
    // box.
    Invalidate();
    UpdateEditor();
    UpdateRuler();
}
