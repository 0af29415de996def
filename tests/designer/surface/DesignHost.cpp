/*
 * Builds a test window laid out like the designer's main window, plus a stage that pairs a
 * document with that window and a synthetic mouse. TDesignHost puts the two rulers, the scroll box
 * carrying the TLabelDesign surface and the check-result label in a grid, and docks a TPropHolder
 * on the right. It logs the surface's save and zoom requests by name in Messages and moves each
 * ruler's start as its scroll bar moves. TDesignStage sizes the document, shows the host and maps
 * model lengths to surface pixels. Its mouse methods send events straight to the surface and share
 * one file-level mask of held buttons, so each event carries the buttons still down.
 */
#include "designer/surface/DesignHost.h"

#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QApplication>
#include <cstdio>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace testkit {

TDesignHost::TDesignHost(QWidget *parent) : QMainWindow(parent)
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    RulerX = new TVecRuler(central);
    RulerX->setObjectName(QStringLiteral("vcrlr1"));
    RulerX->setFixedHeight(32);
    RulerY = new TVecRuler(central);
    RulerY->setObjectName(QStringLiteral("vcrlr2"));
    RulerY->SetOrientation(Qt::Vertical);
    RulerY->setFixedWidth(32);
    Box = new TVecScrollBox(central);
    Box->setObjectName(QStringLiteral("pnl3"));
    Box->setFrameShape(QFrame::NoFrame);
    // The viewport paints the surface's background colour wherever the surface does not reach.
    Box->viewport()->setAutoFillBackground(true);
    QPalette pal = Box->viewport()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(TLabelDesign::kBackColour));
    Box->viewport()->setPalette(pal);
    Designer = new TLabelDesign;
    Box->setWidget(Designer);
    CheckResult = new QLabel(central);
    CheckResult->setObjectName(QStringLiteral("Panel_CheckResult"));
    CheckResult->setFixedHeight(30);
    CheckResult->setStyleSheet(QStringLiteral("color: red"));
    // Cell (0,0) stays empty, so the horizontal ruler lines up over the box. The check line spans
    // both columns.
    grid->addWidget(RulerX, 0, 1);
    grid->addWidget(RulerY, 1, 0);
    grid->addWidget(Box, 1, 1);
    grid->addWidget(CheckResult, 2, 0, 1, 2);
    central->setLayout(grid);
    setCentralWidget(central);

    Holder = new TPropHolder(this);
    Holder->setMinimumWidth(240);
    addDockWidget(Qt::RightDockWidgetArea, Holder);

    Designer->SetRulers(RulerX, RulerY);
    Designer->SetCheckResultPanel(CheckResult);
    Designer->SetHolder(Holder);

    // Each request signal appends its own name, so tests read both which requests came and their
    // order from Messages.
    auto note = [this](const char *name) { return kit::Guarded([this, name] { Messages << QString::fromLatin1(name); }); };
    connect(Designer, &TLabelDesign::SaveRequested, this, note("Save"));
    connect(Designer, &TLabelDesign::ZoomInRequested, this, note("ZoomIn"));
    connect(Designer, &TLabelDesign::ZoomOutRequested, this, note("ZoomOut"));
    connect(Designer, &TLabelDesign::Zoom100Requested, this, note("Zoom100"));
    connect(Designer, &TLabelDesign::ZoomFitRequested, this, note("ZoomFit"));
    connect(Designer, &TLabelDesign::ApplyZoomRequested, this, note("ApplyZoom"));
    // The rulers follow the view: the millimetre at their offset.
    connect(Box, &TVecScrollBox::OnHScroll, this, kit::Guarded([this] {
                // The scroll value in pixels divided by pixels per millimetre gives the millimetre
                // at the view's edge. A non-positive scale skips the update, which would otherwise
                // divide by zero.
                const double k = Designer->PixelsPerMm();
                if (k > 0)
                    RulerX->SetStart(Box->horizontalScrollBar()->value() / k);
            }));
    connect(Box, &TVecScrollBox::OnVScroll, this, kit::Guarded([this] {
                const double k = Designer->PixelsPerMm();
                if (k > 0)
                    RulerY->SetStart(Box->verticalScrollBar()->value() / k);
            }));
    resize(1000, 700);
}

void TDesignHost::Show(TLabelPrint *doc, double zoom)
{
    Designer->SetLabelPrint(doc);
    // SetZoom sizes the surface and sets the rulers' scale before the ruler, editor and check
    // result are refreshed.
    SetZoom(zoom);
    Designer->UpdateRuler();
    Designer->UpdateEditor();
    Designer->UpdateCheckResult();
}

void TDesignHost::SetZoom(double zoom)
{
    TLabelPrint *doc = Designer->LabelPrint();
    Designer->SetZoom(zoom);
    // The zoom is passed to the surface even without a document, but sizing needs one.
    if (!doc)
        return;
    // k is pixels per millimetre. At 300 dpi and zoom 1, k is about 11.811. A 100 mm wide document
    // at left 0 gets 150 mm including the 50 mm slack, so w = RoundHalfEvenInt(150 × 11.811) =
    // 1772.
    const double k = doc->DPI() / 25.4 * zoom;
    const int w = RoundHalfEvenInt(LengthToMm(doc->Left() + doc->Width() + 50 * kLengthPerMm) * k);
    const int h = RoundHalfEvenInt(LengthToMm(doc->Top() + doc->Height() + 50 * kLengthPerMm) * k);
    // The surface is never smaller than the viewport, so it fills the box when the document is
    // small.
    Designer->resize(std::max(w, Box->viewport()->width()), std::max(h, Box->viewport()->height()));
    for (TVecRuler *r : {RulerX, RulerY}) {
        r->SetDPI(doc->DPI());
        r->SetScale(zoom);
    }
    Designer->UpdateRulerPos();
}

TTestPanel::TTestPanel(const QString &name, QWidget *parent) : TFmPropBase(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    Shown = new QLabel(this);
    layout->addWidget(Shown);
    layout->addStretch();
}

void TTestPanel::UpdateShow()
{
    // Shows counts refreshes so tests can tell whether the panel was asked to show.
    ++Shows;
    // The label shows the item's name, "page" for a document alone, or nothing.
    Shown->setText(objectName() + QStringLiteral(": ") +
                   (OwnerItem() ? OwnerItem()->Name() : OwnerDocument() ? QStringLiteral("page") : QString()));
}

namespace {
// The previous handler is kept so every other message still reaches it.
QtMessageHandler gPreviousHandler = nullptr;
// The offscreen platform warns about every fixed-size widget of a shown window.
void QuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
    else
        fprintf(stderr, "%s\n", qPrintable(text));
}
} // namespace

TDesignStage::TDesignStage(int dpi, double marginMm, double zoom)
{
    // The static runs once per process, so building further stages never installs the handler over
    // itself, which would make it call itself.
    static const bool quiet = [] {
        gPreviousHandler = qInstallMessageHandler(QuietHandler);
        return true;
    }();
    (void)quiet;
    Doc.SetDPI(dpi);
    Doc.SetWidth(100 * kLengthPerMm);
    Doc.SetHeight(60 * kLengthPerMm);
    // The margin is rounded half-even to whole length units and used for both left and top.
    Doc.SetLeft(RoundHalfEven(marginMm * kLengthPerMm));
    Doc.SetTop(RoundHalfEven(marginMm * kLengthPerMm));
    // The window is shown before Show, so SetZoom reads the viewport size of a laid-out window.
    Host.show();
    Host.Show(&Doc, zoom);
    QApplication::processEvents();
}

// The body runs before any member is destroyed, so the surface drops its document pointer while
// both still exist.
TDesignStage::~TDesignStage() { Host.Designer->SetLabelPrint(nullptr); }

QPointF TDesignStage::Px(Length X, Length Y) const
{
    const double k = Host.Designer->PixelsPerMm();
    // Model points are relative to the document origin, so its left and top are added before
    // scaling.
    return {LengthToMm(X + Doc.Left()) * k, LengthToMm(Y + Doc.Top()) * k};
}

QPointF TDesignStage::PxMm(double xMm, double yMm) const
{
    return Px(RoundHalfEven(xMm * kLengthPerMm), RoundHalfEven(yMm * kLengthPerMm));
}

// One mask is shared by every stage and records the buttons held between events.
static Qt::MouseButtons gHeld;

static void SendMouse(QWidget *w, QEvent::Type type, const QPointF &pt, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, pt, w->mapToGlobal(pt), button, gHeld, mods);
    QApplication::sendEvent(w, &e);
}

void TDesignStage::Press(const QPointF &pt, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    // The button is added before sending, so the press event already lists it as held.
    gHeld |= button;
    SendMouse(Host.Designer, QEvent::MouseButtonPress, pt, button, mods);
}

void TDesignStage::Move(const QPointF &pt, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // A move replaces the mask with the given buttons and names no single button.
    gHeld = buttons;
    SendMouse(Host.Designer, QEvent::MouseMove, pt, Qt::NoButton, mods);
}

void TDesignStage::Release(const QPointF &pt, Qt::MouseButton button)
{
    // The button is removed before sending, so the release event no longer lists it.
    gHeld &= ~Qt::MouseButtons(button);
    SendMouse(Host.Designer, QEvent::MouseButtonRelease, pt, button, {});
}

void TDesignStage::DoubleClick(const QPointF &pt, Qt::KeyboardModifiers mods)
{
    // This follows Qt's order for a double click: press, release, double-click, release. The mask
    // is set again because the double-click event is a press.
    Press(pt, mods);
    Release(pt);
    gHeld |= Qt::LeftButton;
    SendMouse(Host.Designer, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, mods);
    Release(pt);
}

void TDesignStage::Drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods, int steps)
{
    Press(from, mods);
    // The moves end exactly at the target because i/steps reaches 1. With 4 steps they fall at 25,
    // 50, 75 and 100 percent, and 0 steps goes straight to the release.
    for (int i = 1; i <= steps; ++i)
        Move(from + (to - from) * (double(i) / steps), Qt::LeftButton, mods);
    Release(to);
}

// The grab is converted to one fixed pixel format so tests can compare pixels directly.
QImage TDesignStage::Paint() { return Host.Designer->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace testkit
