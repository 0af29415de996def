// The design surface: pixels and Lengths, the gestures, the key table, the
// panels, the rulers, drawing once per change, sizing and the busy event.
#include "designer/surface/DesignHost.h"

#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/items/ULabelItemFactory.h"
#include "label/items/ULabelText.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testkit::TDesignStage;

namespace {

// Exercises the design surface through a TDesignStage. Each test builds a document with boxes and
// texts placed in millimetres, sends the surface mouse, key, paint and timer events, and reads
// back the items' geometry and selection, the operating state, the render count, the rulers, the
// panels and the host's posted messages. RenderCount recurs across most tests: a gesture may
// repaint the widget many times, but the label itself is drawn only once per change. Every test,
// and every table row, makes its own stage, so no case shares a document with another. The
// constant mm turns millimetres into Lengths, and the expected values below imply 10000 Lengths
// per millimetre.
constexpr Length mm = kLengthPerMm;

// A box at (x, y) mm of w x h mm, selected alone and current.
TLabelItem *Box(TLabelPrint &doc, double x, double y, double w, double h)
{
    // AddBox sizes the box in millimetres. OffsetTo then places it in Lengths rounded
    // half-to-even, so 12.5 mm becomes exactly 125000.
    TLabelItem *b = testkit::AddBox(doc, w, h);
    b->OffsetTo(RoundHalfEven(x * mm), RoundHalfEven(y * mm));
    return b;
}

// A text of fixed size at (x, y) mm.
TLabelText *Text(TLabelPrint &doc, double x, double y, double w, double h)
{
    // Automatic width and height are turned off so the size set below is the size the tests read
    // back.
    auto t = std::make_unique<TLabelText>(&doc);
    t->SetAutoWidth(false);
    t->SetAutoHeight(false);
    // AddItem takes ownership and returns the stored item. The cast is sound because that item is
    // the TLabelText made just above.
    auto *p = static_cast<TLabelText *>(doc.AddItem(std::move(t)));
    p->OffsetTo(RoundHalfEven(x * mm), RoundHalfEven(y * mm));
    p->SetWidth(RoundHalfEven(w * mm));
    p->SetHeight(RoundHalfEven(h * mm));
    return p;
}

} // namespace

TEST(Design, PixelsBecomeLengthsFromThePageMargins)
{
    // Each row gives a dpi, zoom and page margin, a pixel point, and the Lengths that point must
    // become on each axis.
    struct Case {
        int dpi;
        double zoom, margin;
        QPointF px;
        Length X, Y;
    };
    // At 300 dpi and zoom 1 there are 300/25.4 = 11.811 px per mm, so 118 px is 9.9907 mm, or
    // 99907. A 5 mm margin subtracts 50000 on both axes, which turns 59 px (49953) into -47. At
    // 203 dpi and zoom 2, 100 px / 15.984 = 6.2562 mm.
    const Case cases[] = {
        {300, 1.0, 0, {118, 59}, 99907, 49953},
        {300, 1.0, 5, {118, 59}, 49907, -47},
        {203, 2.0, 0, {100, 37.5}, 62562, 23461},
        {300, 0.5, 2, {118, 59}, 179813, 79907},
    };
    for (const Case &c : cases) {
        TDesignStage stage(c.dpi, c.margin, c.zoom);
        EXPECT_EQ(stage.Surface().PixelToX(c.px.x()), c.X) << c.dpi << " " << c.zoom << " " << c.margin;
        EXPECT_EQ(stage.Surface().PixelToY(c.px.y()), c.Y) << c.dpi << " " << c.zoom << " " << c.margin;
    }
    // A rubber band: divided by k, then moved back by the margins.
    TDesignStage stage(300, 5);
    const double k = 300 / 25.4;
    // The corners are given backwards, (20, 30) to (10, 8) mm. The result is normalised to 10..20
    // by 8..30 and then shifted by the 5 mm margin.
    const TFloatRect r = stage.Surface().PixelRectToMm(QRectF(QPointF(20 * k, 30 * k), QPointF(10 * k, 8 * k)));
    EXPECT_NEAR(r.Left, 5, 1e-9);
    EXPECT_NEAR(r.Top, 3, 1e-9);
    EXPECT_NEAR(r.Right, 15, 1e-9);
    EXPECT_NEAR(r.Bottom, 25, 1e-9);
}

TEST(Design, CornerSizingStartsWithinTwoMillimetres)
{
    struct Case {
        Length dx, dy; // from the corner
        bool rightTop;
        TLabelMouseState expected, direction;
    };
    // 20000 is 2 mm. Each direction accepts exactly 2 mm off its corner, and 20001 falls back to
    // SELECTING. The right-top mark reaches up, so its dy is negative.
    const Case cases[] = {
        {20000, 0, true, MS_SIZING, RIGHTTOPSIZING},
        {20001, 0, true, SELECTING, RIGHTTOPSIZING},
        {0, -20000, true, MS_SIZING, RIGHTTOPSIZING},
        {20000, -20000, true, MS_SIZING, RIGHTTOPSIZING},
        {-20000, -20000, false, MS_SIZING, LEFTTOPSIZING},
        {20000, 20000, false, MS_SIZING, RIGHTBOTTOMSIZING},
        {-20000, 20001, false, SELECTING, LEFTBOTTOMSIZING},
    };
    for (const Case &c : cases) {
        TDesignStage stage;
        TLabelItem *b = Box(stage.Doc, 10, 10, 20, 10);
        // The case picks the corner. Right-hand directions measure from Right() and the rest from
        // Left(). Bottom directions measure from Bottom() and the rest from Top().
        const Length cx = c.rightTop || c.direction == RIGHTBOTTOMSIZING ? b->Right() : b->Left();
        const Length cy = c.direction == RIGHTBOTTOMSIZING || c.direction == LEFTBOTTOMSIZING ? b->Bottom() : b->Top();
        const QPointF at = stage.Px(cx + c.dx, cy + c.dy);
        stage.Press(at);
        EXPECT_EQ(stage.Surface().OperatingType(), c.expected) << c.dx << " " << c.dy;
        if (c.expected == MS_SIZING) {
            EXPECT_EQ(stage.Surface().SizingDirection(), c.direction) << c.dx << " " << c.dy;
        } else {
            EXPECT_FALSE(b->Selected()) << "a press beside the marks is a click on empty space";
        }
        stage.Release(at);
    }
    // Without CanSizingRightTop the mark does nothing.
    TDesignStage stage;
    TLabelItem *b = Box(stage.Doc, 10, 10, 20, 10);
    // With right-top sizing disabled, a press 1 mm right of that corner starts a plain selection
    // instead.
    b->CanSizingRightTop = false;
    stage.Press(stage.Px(b->Right() + 10000, b->Top()));
    EXPECT_EQ(stage.Surface().OperatingType(), SELECTING);
}

TEST(Design, SizingByACornerDrawsTheLabelOnceAtTheEnd)
{
    TDesignStage stage;
    TLabelItem *b = Box(stage.Doc, 10, 10, 20, 10);
    stage.Paint();
    const int renders = stage.Surface().RenderCount();
    // The press lands 0.5 mm right of and below the bottom-right corner, which is inside the 2 mm
    // mark.
    const QPointF from = stage.Px(b->Right() + 5000, b->Bottom() + 5000);
    stage.Press(from);
    ASSERT_EQ(stage.Surface().SizingDirection(), RIGHTBOTTOMSIZING);
    for (int i = 1; i <= 5; ++i) {
        // Each step moves i*k pixels, that is i mm, so five moves widen the 20 mm box to 25 mm.
        // The 2-Length tolerance allows for rounding through pixels.
        stage.Move(from + QPointF(i * 5 * stage.Surface().PixelsPerMm() / 5, 0));
        stage.Paint();
    }
    EXPECT_EQ(stage.Surface().RenderCount(), renders) << "no mouse move draws the label";
    EXPECT_NEAR(double(b->Width()), 25.0 * mm, 2.0);
    EXPECT_NEAR(stage.Host.RulerX->LenBlack(), 25.0, 0.001) << "the ruler follows the gesture";
    stage.Release(from + QPointF(5 * stage.Surface().PixelsPerMm(), 0));
    stage.Paint();
    // Only the paint after the release draws the label, exactly once.
    EXPECT_EQ(stage.Surface().RenderCount(), renders + 1);
    EXPECT_EQ(stage.Surface().OperatingType(), SELECTING);
}

TEST(Design, MovingPaintsOutlinesOverTheImageAndDrawsOnceAtTheEnd)
{
    TDesignStage stage;
    TLabelItem *b = Box(stage.Doc, 10, 10, 20, 10);
    // Invalidate forces this paint to render, so the box is in the image before the drag.
    stage.Surface().Invalidate();
    QImage img = stage.Paint();
    const int renders = stage.Surface().RenderCount();
    const QPointF inside = stage.PxMm(15, 15);
    EXPECT_EQ(qGray(img.pixel(inside.toPoint())), 0) << "the box is drawn";

    // The press is inside the box, so the gesture is a move. The box at 10..30 by 10..20 mm ends
    // at 40..60 by 30..40 mm.
    const QPointF to = stage.PxMm(45, 35); // 30 mm right, 20 mm down
    stage.Press(inside);
    EXPECT_EQ(stage.Surface().OperatingType(), MS_MOVING);
    for (int i = 1; i <= 4; ++i) {
        stage.Move(inside + (to - inside) * (i / 4.0));
        img = stage.Paint();
    }
    EXPECT_EQ(stage.Surface().RenderCount(), renders) << "no mouse move draws the label";
    EXPECT_EQ(b->Left(), 40 * mm);
    EXPECT_EQ(b->Top(), 30 * mm);
    // The image still shows the box where the drag began; an outline shows where it is.
    EXPECT_EQ(qGray(img.pixel(inside.toPoint())), 0);
    // The new top edge runs along y = 30 mm. A seven-pixel window around x = 50 mm is checked for
    // any dark pixel, so the test does not depend on exact rounding.
    const QPoint outlineTop = stage.PxMm(50, 30).toPoint();
    bool outline = false;
    for (int x = outlineTop.x() - 3; x <= outlineTop.x() + 3; ++x)
        outline |= qGray(img.pixel(x, outlineTop.y())) < 64;
    EXPECT_TRUE(outline);
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(50, 35).toPoint())), 255) << "the inside of the new place is not drawn yet";

    stage.Release(to);
    EXPECT_FALSE(stage.Doc.IsMoving);
    // ApplyZoom reaches the host only through the event queue, so the list stays empty until
    // processEvents runs.
    EXPECT_TRUE(stage.Host.Messages.isEmpty()) << "the zoom message is posted";
    QApplication::processEvents();
    EXPECT_EQ(stage.Host.Messages, QStringList{QStringLiteral("ApplyZoom")});
    img = stage.Paint();
    EXPECT_EQ(stage.Surface().RenderCount(), renders + 1);
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(50, 35).toPoint())), 0);
    EXPECT_EQ(qGray(img.pixel(inside.toPoint())), 255);
}

TEST(Design, PressOnAnotherItemSelectsAndMovesIt)
{
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    TLabelItem *b = Box(stage.Doc, 40, 10, 10, 10);
    // SelectObj at 15, 15 mm hits a and selects it, so the press below starts on an unselected
    // item.
    stage.Doc.SelectObj(15 * mm, 15 * mm);
    ASSERT_TRUE(a->Selected());
    // Dragging b's centre 10 mm down moves only b, from top 10 to top 20 mm, and the Y ruler
    // follows it.
    stage.Drag(stage.PxMm(45, 15), stage.PxMm(45, 25));
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(a->Top(), 10 * mm);
    EXPECT_EQ(b->Top(), 20 * mm);
    EXPECT_EQ(stage.Host.RulerY->StartBlack(), 20.0);
}

TEST(Design, RubberBandsSelectPlainCtrlAndShift)
{
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    TLabelItem *b = Box(stage.Doc, 40, 10, 10, 10);
    // With nothing selected or current, the first press lands on empty space and starts a rubber
    // band.
    stage.Doc.SelectNo();
    stage.Doc.CurPrintItem = nullptr;

    // A plain band from empty space selects what it touches.
    stage.Press(stage.PxMm(5, 5));
    stage.Move(stage.PxMm(25, 25));
    EXPECT_FALSE(stage.Surface().RubberBand().isEmpty());
    stage.Release(stage.PxMm(25, 25));
    // After the release the band is cleared to a null rect, not just an empty one.
    EXPECT_TRUE(stage.Surface().RubberBand().isNull());
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());

    // Ctrl: a band even from inside the selected item, toggling what it touches.
    stage.Press(stage.PxMm(15, 15), Qt::ControlModifier);
    EXPECT_EQ(stage.Surface().OperatingType(), MS_SELECT_CTRL);
    stage.Move(stage.PxMm(45, 16), Qt::LeftButton, Qt::ControlModifier);
    stage.Release(stage.PxMm(45, 16));
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(a->Left(), 10 * mm) << "nothing moved";

    // Shift: the band reaches 1 mm further on every side.
    stage.Doc.SelectNo();
    // This band stops 0.5 mm short of b on both axes (b starts at 40, 10). Shift's extra 1 mm
    // reaches b. Its left edge, 24 mm, still misses a, which ends at 20.
    stage.Press(stage.PxMm(25, 2), Qt::ShiftModifier);
    EXPECT_EQ(stage.Surface().OperatingType(), MS_SELECT_SHIFT);
    stage.Move(stage.PxMm(39.5, 9.5), Qt::LeftButton, Qt::ShiftModifier);
    stage.Release(stage.PxMm(39.5, 9.5));
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
    // the same band without Shift touches nothing
    stage.Doc.SelectNo();
    stage.Drag(stage.PxMm(25, 2), stage.PxMm(39.5, 9.5));
    EXPECT_FALSE(b->Selected());
}

TEST(Design, OnlyTheLeftButtonEndsAGesture)
{
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    stage.Drag(stage.PxMm(5, 5), stage.PxMm(25, 25));
    ASSERT_TRUE(a->Selected());
    // A left click on empty space clears the selection that the band made.
    stage.Press(stage.PxMm(70, 50));
    stage.Release(stage.PxMm(70, 50));
    ASSERT_FALSE(a->Selected());
    // A right click leaves the selection as it is: it reuses no earlier band.
    stage.Press(stage.PxMm(15, 15), {}, Qt::RightButton);
    stage.Release(stage.PxMm(15, 15), Qt::RightButton);
    EXPECT_FALSE(a->Selected());
}

TEST(Design, MiddleClickSwitchesTheWheelModeAndCursor)
{
    TDesignStage stage;
    // Wheel mode starts at 1 with the arrow cursor.
    EXPECT_EQ(stage.Surface().WheelMode(), 1);
    EXPECT_EQ(stage.Surface().cursor().shape(), Qt::ArrowCursor);
    stage.Press(stage.PxMm(50, 30), {}, Qt::MiddleButton);
    stage.Release(stage.PxMm(50, 30), Qt::MiddleButton);
    EXPECT_EQ(stage.Surface().WheelMode(), 0);
    EXPECT_EQ(stage.Surface().cursor().shape(), Qt::SizeAllCursor);
    // The cursor is set on both the surface and the scroll box's viewport.
    EXPECT_EQ(stage.Host.Box->viewport()->cursor().shape(), Qt::SizeAllCursor);
    // a quick second click arrives as a double-click and switches back
    QMouseEvent twice(QEvent::MouseButtonDblClick, stage.PxMm(50, 30), QPointF(), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&stage.Surface(), &twice);
    EXPECT_EQ(stage.Surface().WheelMode(), 1);
    EXPECT_EQ(stage.Surface().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(stage.Host.Box->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(Design, KeyTableRowByRow)
{
    struct Row {
        const char *name;
        int dpi;
        int key;
        Qt::KeyboardModifiers mods;
        // the box's left, top, width and height change; the text's font height change
        Length dLeft, dTop, dWidth, dHeight, dFont;
        // A null or empty message both mean that no message is expected.
        const char *message;
    };
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    // Alt steps one printer dot: 25.4/203 = 0.12512 mm is 1251, 25.4/300 is 847, and 25.4/600 is
    // 423. Shift adds nothing to an arrow key. With Ctrl and Alt together, Ctrl resizes.
    const Row rows[] = {
        {"Left", 300, Qt::Key_Left, none, -10000, 0, 0, 0, 0, nullptr},
        {"Right", 300, Qt::Key_Right, none, 10000, 0, 0, 0, 0, nullptr},
        {"Up", 300, Qt::Key_Up, none, 0, -10000, 0, 0, 0, nullptr},
        {"Down", 300, Qt::Key_Down, none, 0, 10000, 0, 0, 0, nullptr},
        {"Shift+Right", 300, Qt::Key_Right, shift, 10000, 0, 0, 0, 0, nullptr},
        {"Alt+Right at 203 dpi", 203, Qt::Key_Right, alt, 1251, 0, 0, 0, 0, nullptr},
        {"Alt+Left at 203 dpi", 203, Qt::Key_Left, alt, -1251, 0, 0, 0, 0, nullptr},
        {"Alt+Down at 300 dpi", 300, Qt::Key_Down, alt, 0, 847, 0, 0, 0, nullptr},
        {"Alt+Up at 600 dpi", 600, Qt::Key_Up, alt, 0, -423, 0, 0, 0, nullptr},
        {"Ctrl+Left", 300, Qt::Key_Left, ctrl, 0, 0, -2500, 0, 0, nullptr},
        {"Ctrl+Right", 300, Qt::Key_Right, ctrl, 0, 0, 2500, 0, 0, nullptr},
        {"Ctrl+Up", 300, Qt::Key_Up, ctrl, 0, 0, 0, -2500, 0, nullptr},
        {"Ctrl+Down", 300, Qt::Key_Down, ctrl, 0, 0, 0, 2500, 0, nullptr},
        {"Ctrl+Alt+Right: Ctrl first", 300, Qt::Key_Right, ctrl | alt, 0, 0, 2500, 0, 0, nullptr},
        {"=", 300, Qt::Key_Equal, none, 0, 0, 0, 0, 5000, nullptr},
        {"-", 300, Qt::Key_Minus, none, 0, 0, 0, 0, -5000, nullptr},
        {"Ctrl+0", 300, Qt::Key_0, ctrl, 0, 0, 0, 0, 0, "Zoom100"},
        {"Ctrl+9", 300, Qt::Key_9, ctrl, 0, 0, 0, 0, 0, "ZoomFit"},
        {"Ctrl+S", 300, Qt::Key_S, ctrl, 0, 0, 0, 0, 0, "Save"},
        {"Ctrl+=", 300, Qt::Key_Equal, ctrl, 0, 0, 0, 0, 0, "ZoomIn"},
        {"Ctrl++", 300, Qt::Key_Plus, ctrl | shift, 0, 0, 0, 0, 0, "ZoomIn"},
        {"Ctrl+-", 300, Qt::Key_Minus, ctrl, 0, 0, 0, 0, 0, "ZoomOut"},
        {"Ctrl+keypad 0 is no zoom key", 300, Qt::Key_0, ctrl | Qt::KeypadModifier, 0, 0, 0, 0, 0, ""},
        {"Alt+M is no key of the table", 300, Qt::Key_M, alt, 0, 0, 0, 0, 0, ""},
    };
    for (const Row &r : rows) {
        TDesignStage stage(r.dpi);
        // The text is added first and the box last. The text is then selected as well, and the
        // rows read the box's geometry and the text's font height.
        TLabelText *t = Text(stage.Doc, 50, 40, 20, 5);
        TLabelItem *b = Box(stage.Doc, 10, 10, 20, 10);
        t->SetSelected(true);
        stage.Paint();
        const int renders = stage.Surface().RenderCount();
        const Length l = b->Left(), tp = b->Top(), w = b->Width(), h = b->Height(), f = t->FontHeight();
        QTest::keyClick(&stage.Surface(), Qt::Key(r.key), r.mods);
        EXPECT_EQ(b->Left() - l, r.dLeft) << r.name;
        EXPECT_EQ(b->Top() - tp, r.dTop) << r.name;
        EXPECT_EQ(b->Width() - w, r.dWidth) << r.name;
        EXPECT_EQ(b->Height() - h, r.dHeight) << r.name;
        EXPECT_EQ(t->FontHeight() - f, r.dFont) << r.name;
        EXPECT_EQ(stage.Host.Messages, r.message && *r.message ? QStringList{QString::fromLatin1(r.message)} : QStringList())
            << r.name;
        stage.Paint();
        const bool changed = r.dLeft || r.dTop || r.dWidth || r.dHeight || r.dFont;
        // A key that changes something draws the label once on the next paint. A key that only
        // posts a message, or does nothing, draws nothing.
        EXPECT_EQ(stage.Surface().RenderCount(), renders + (changed ? 1 : 0)) << r.name;
        if (r.dLeft || r.dTop) {
            // Only the X ruler is compared. For a Top-only row this shows that the X start still
            // matches the unchanged left edge.
            EXPECT_DOUBLE_EQ(stage.Host.RulerX->StartBlack(), LengthToMm(b->Left())) << r.name << ": rulers follow";
        }
    }
}

TEST(Design, KeyTableSelectsDeletesAndUndoes)
{
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    TLabelItem *b = Box(stage.Doc, 40, 10, 10, 10);
    TLabelItem *c = Box(stage.Doc, 70, 10, 10, 10);
    auto key = [&](int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(&stage.Surface(), Qt::Key(k), m); };

    // c was added last. N goes on past it to the first item, a, and M goes back from a to c.
    key(Qt::Key_N);
    EXPECT_EQ(stage.Doc.CurPrintItem, a) << "N: the next item, round to the first";
    key(Qt::Key_M);
    EXPECT_EQ(stage.Doc.CurPrintItem, c) << "M: the one before";
    EXPECT_DOUBLE_EQ(stage.Host.RulerX->StartBlack(), 70.0);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(stage.Doc.GetSelectCnt(), 3);

    // Ctrl+Z takes the last added item off, Ctrl+R puts it back.
    ASSERT_EQ(stage.Doc.Items().size(), 3u);
    // Ctrl+Z takes off the last added item, c, and Ctrl+R restores it to the list.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stage.Doc.IndexOf(c), -1);
    EXPECT_EQ(stage.Doc.Items().size(), 2u);
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(stage.Doc.Items().size(), 3u);
    EXPECT_NE(stage.Doc.IndexOf(c), -1);

    // Delete takes the selection off.
    stage.Doc.SelectNo();
    b->SetSelected(true);
    stage.Doc.CurPrintItem = b;
    // Deleting the current item leaves the surface in SELECTING with the ruler marks hidden.
    key(Qt::Key_Delete);
    EXPECT_EQ(stage.Doc.IndexOf(b), -1);
    EXPECT_EQ(stage.Doc.Items().size(), 2u);
    EXPECT_EQ(stage.Surface().OperatingType(), SELECTING);
    EXPECT_FALSE(stage.Host.RulerX->IsShowBlack());
}

TEST(Design, AutoScrollCountsThePageMargins)
{
    // The same setup runs twice, once dragging down and once dragging up.
    for (bool down : {true, false}) {
        TDesignStage stage;
        const int viewH = stage.Host.Box->viewport()->height();
        const double k = stage.Surface().PixelsPerMm();
        // The margin puts the item's top 40 pixels above the viewport's bottom;
        // without the margin it would lie far inside the view.
        const double margin = (viewH - 40) / k;
        stage.Doc.SetTop(RoundHalfEven(margin * mm));
        stage.Host.Show(&stage.Doc);
        stage.Surface().UpdateSize();
        // Ending the sizing period by hand lets the mouse act, since presses are ignored while
        // sizing.
        stage.Surface().SizingTimerDone();
        QApplication::processEvents();
        Box(stage.Doc, 10, 0, 10, 10);
        QScrollBar *vb = stage.Host.Box->verticalScrollBar();
        ASSERT_EQ(vb->value(), 0);
        ASSERT_GT(vb->maximum(), 0);
        // The press is 2 mm into the box, and the move drags it 3 px.
        const QPointF at = stage.PxMm(15, 2);
        stage.Press(at);
        stage.Move(at + QPointF(0, down ? 3 : -3));
        if (down) {
            EXPECT_GT(vb->value(), 0) << "dragged down past the view's bottom";
        } else {
            EXPECT_EQ(vb->value(), 0) << "dragged up: no scrolling down";
        }
        stage.Release(at);
    }
}

TEST(Design, UpdateSizeSizesTheSurfaceNotItsScrollBox)
{
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    // The expected width of 290 mm is the 40 mm left margin, the 200 mm label width and 50 mm
    // more.
    stage.Doc.SetLeft(40 * mm);
    stage.Doc.SetWidth(200 * mm);
    const QSize box = stage.Host.Box->size();
    const QSize viewport = stage.Host.Box->viewport()->size();
    stage.Surface().UpdateSize();
    const double k = stage.Surface().PixelsPerMm();
    EXPECT_EQ(stage.Surface().width(), RoundHalfEvenInt(290 * k));
    // The surface is never shorter than the viewport.
    EXPECT_EQ(stage.Surface().height(), std::max(RoundHalfEvenInt(110 * k), viewport.height()));
    // The scroll box keeps its size and still holds the surface, which is the only widget resized.
    EXPECT_EQ(stage.Host.Box->size(), box);
    EXPECT_EQ(stage.Host.Box->widget(), &stage.Surface());

    // While the sizes settle the mouse does nothing.
    EXPECT_TRUE(stage.Surface().IsSizing());
    // The sizing period runs on the child timer named timer1, one second long.
    auto *timer = stage.Surface().findChild<QTimer *>(QStringLiteral("timer1"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    stage.Doc.SelectNo();
    // This click lands on a while it is unselected. It changes nothing until SizingTimerDone ends
    // the period and stops the timer.
    stage.Press(stage.PxMm(15, 15));
    stage.Release(stage.PxMm(15, 15));
    EXPECT_FALSE(a->Selected());
    stage.Surface().SizingTimerDone();
    EXPECT_FALSE(stage.Surface().IsSizing());
    EXPECT_FALSE(timer->isActive());
    stage.Press(stage.PxMm(15, 15));
    stage.Release(stage.PxMm(15, 15));
    EXPECT_TRUE(a->Selected());
}

namespace {
// An item that grows by a millimetre each time it is drawn, so a label sized
// by its items never settles.
class TGrowingBox : public testkit::TBoxItem {
public:
    using TBoxItem::TBoxItem;
    // Counts every draw and, when Grow is set, widens the box by 1 mm before drawing it.
    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool sel) override
    {
        ++Draws;
        if (Grow)
            SetWidth(Width() + mm);
        TBoxItem::DrawSelf(Canvas, xOff, yOff, zoom, sel);
    }
    // Number of DrawSelf calls so far.
    int Draws = 0;
    // When false the box keeps its width, and the label settles after one redraw.
    bool Grow = true;
};
} // namespace

TEST(Design, RedrawOfAnUnsettledAutomaticSizeIsBounded)
{
    for (bool grow : {true, false}) {
        TDesignStage stage;
        auto item = std::make_unique<TGrowingBox>(&stage.Doc);
        item->Grow = grow;
        item->SetWidth(20 * mm);
        item->SetHeight(10 * mm);
        auto *g = static_cast<TGrowingBox *>(stage.Doc.AddItem(std::move(item)));
        // With automatic width on, the label takes its width from its items, so drawing a growing
        // item changes the label again.
        stage.Doc.SetAutoWidth(true);
        stage.Surface().Invalidate();
        stage.Paint();
        if (grow) {
            // Every round widens the item and unsettles the label, so the redraws stop only at the
            // kMaxRedrawRounds cap.
            EXPECT_EQ(g->Draws, TLabelDesign::kMaxRedrawRounds);
        } else {
            EXPECT_EQ(g->Draws, 2) << "drawn again once, after the label took the items' width";
        }
        // After either path the label's width is the item's right edge plus 5 mm.
        EXPECT_EQ(stage.Doc.Width(), g->Right() + 5 * mm);
        // a plain repaint draws nothing again
        const int draws = g->Draws;
        // update() only repaints from the drawn image, so the item is not drawn again.
        stage.Surface().update();
        stage.Paint();
        EXPECT_EQ(g->Draws, draws);
    }
}

TEST(Design, ZoomRescalesWithoutDrawingTheLabel)
{
    TDesignStage stage;
    Box(stage.Doc, 10, 10, 20, 10);
    stage.Surface().Invalidate();
    stage.Paint();
    const int renders = stage.Surface().RenderCount();
    for (double z : {2.0, 0.8, 4.0}) {
        stage.Host.SetZoom(z);
        const QImage img = stage.Paint();
        // Within the box (10..30 mm) the pixel is black, and 5 mm past its right edge it is white,
        // at every zoom, even though the label is not drawn again.
        EXPECT_EQ(qGray(img.pixel(stage.PxMm(20, 15).toPoint())), 0) << z;
        EXPECT_EQ(qGray(img.pixel(stage.PxMm(35, 15).toPoint())), 255) << z;
    }
    EXPECT_EQ(stage.Surface().RenderCount(), renders);
    stage.Surface().SetZoom(0);
    stage.Surface().SetZoom(-1);
    // Zero and negative values leave the last zoom, 4, in place.
    EXPECT_EQ(stage.Surface().Zoom(), 4.0) << "a zoom that is no positive number is refused";
}

TEST(Design, AHugeLabelIsDrawnAtALowerResolution)
{
    // 350 x 250 mm with the space around it at 2400 dpi would be 780 million pixels.
    TDesignStage stage(2400, 0, 0.05);
    stage.Doc.SetWidth(300 * mm);
    stage.Doc.SetHeight(200 * mm);
    Box(stage.Doc, 100, 100, 50, 20);
    stage.Host.Show(&stage.Doc, 0.05);
    stage.Surface().Invalidate();
    const QImage img = stage.Paint();
    EXPECT_EQ(stage.Surface().RenderCount(), 2);
    // The box spans 100..150 by 100..120 mm. One point inside it must be black and one on either
    // side white.
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(125, 110).toPoint())), 0);
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(90, 110).toPoint())), 255);
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(160, 110).toPoint())), 255);
    // A size no resolution can hold draws nothing and fails nothing.
    stage.Doc.SetWidth(Length(1) << 50);
    stage.Surface().Invalidate();
    const QImage none = stage.Paint();
    EXPECT_EQ(none.pixel(5, 5), QColor::fromRgb(TLabelDesign::kBackColour).rgb());
}

TEST(Design, PanelOfTheCurrentItemComesToTheFront)
{
    TDesignStage stage;
    const char *names[] = {"FmBar", "FmBar2D", "FmLine", "FmRect", "FmText", "FmPic", "FmPdf", "FmConvert", "FmGrid", "FmPaper"};
    std::vector<testkit::TTestPanel *> panels;
    // The panels are children of the holder and are named after the slots they fill.
    for (const char *n : names)
        panels.push_back(new testkit::TTestPanel(QString::fromLatin1(n), stage.Host.Holder));
    auto slotsOf = [&] {
        TDesignPanels p;
        // The slots are listed in the same order as names, so panels[i] fills the slot of its own
        // name.
        TFmPropBase **fields[] = {&p.FmBar, &p.FmBar2D, &p.FmLine, &p.FmRect, &p.FmText,
                                  &p.FmPic, &p.FmPdf, &p.FmConvert, &p.FmGrid, &p.FmPaper};
        for (size_t i = 0; i < panels.size(); ++i)
            *fields[i] = panels[i];
        return p;
    };
    stage.Surface().SetPanels(slotsOf());
    TLabelDesign &d = stage.Surface();
    struct Row {
        const char *cls;
        const char *panel;
        const QString &caption;
    };
    // Each item class maps to the panel that must come to the front and to the caption the
    // holder's title must show.
    const Row rows[] = {
        {"TLabelLine", "FmLine", d.sMsgPropLine},     {"TLabelRect", "FmRect", d.sMsgPropShape},
        {"TLabelText", "FmText", d.sMsgPropText},     {"TLabelBar1D", "FmBar", d.sMsgPropBarcode},
        {"TLabelBar2D", "FmBar2D", d.sMsgProp2D},     {"TLabelPic", "FmPic", d.sMsgPropImage},
        {"TLabelPdf", "FmPdf", d.sMsgPropPdf},        {"TLabelConvert", "FmConvert", d.sMsgPropReverse},
        {"TLabelGrid", "FmGrid", d.sMsgPropGrid},
    };
    for (const Row &r : rows) {
        std::unique_ptr<TLabelItem> made = CreateLabelItem(r.cls, &stage.Doc);
        ASSERT_TRUE(made) << r.cls;
        TLabelItem *item = stage.Doc.AddItem(std::move(made));
        // The item just added is the one whose panel UpdateEditor must show, with the item, the
        // document and a label reading the panel name followed by the item's name.
        d.UpdateEditor();
        auto *shown = qobject_cast<testkit::TTestPanel *>(stage.Host.Holder->CurrentPanel());
        ASSERT_TRUE(shown) << r.cls;
        EXPECT_EQ(shown->objectName(), QString::fromLatin1(r.panel)) << r.cls;
        EXPECT_EQ(shown->OwnerItem(), item) << r.cls;
        EXPECT_EQ(shown->OwnerDocument(), &stage.Doc) << r.cls;
        EXPECT_EQ(shown->Shown->text(), QString::fromLatin1(r.panel) + ": " + item->Name()) << r.cls;
        EXPECT_EQ(stage.Host.Holder->windowTitle(), r.caption) << r.cls;
    }
    // No current item: the page panel with the document.
    stage.Doc.SelectNo();
    stage.Doc.CurPrintItem = nullptr;
    d.UpdateEditor();
    auto *page = qobject_cast<testkit::TTestPanel *>(stage.Host.Holder->CurrentPanel());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QStringLiteral("FmPaper"));
    EXPECT_EQ(page->OwnerItem(), nullptr);
    EXPECT_EQ(page->OwnerDocument(), &stage.Doc);
    EXPECT_EQ(stage.Host.Holder->windowTitle(), QStringLiteral("属性-纸张标签"));

    // An empty slot shows no panel but names it.
    TDesignPanels withoutLine = slotsOf();
    // Emptying the line slot leaves the holder with no current panel, but its title still names
    // the line panel.
    withoutLine.FmLine = nullptr;
    d.SetPanels(withoutLine);
    stage.Doc.AddItem(CreateLabelItem("TLabelLine", &stage.Doc));
    d.UpdateEditor();
    EXPECT_EQ(stage.Host.Holder->CurrentPanel(), nullptr);
    EXPECT_EQ(stage.Host.Holder->windowTitle(), QStringLiteral("属性-直线"));

    // A new document: no panel keeps an item of the old one.
    d.SetLabelPrint(nullptr);
    // The FmLine panel is skipped because the last SetPanels call no longer gives the surface that
    // panel.
    for (auto *p : panels) {
        if (p->objectName() != QLatin1String("FmLine")) {
            EXPECT_EQ(p->OwnerItem(), nullptr) << p->objectName().toStdString();
        }
    }
    d.UpdateEditor();
    // After UpdateEditor, the page panel no longer holds the old document either.
    EXPECT_EQ(page->OwnerDocument(), nullptr);
}

TEST(Design, RulersMarkTheCurrentItem)
{
    TDesignStage stage;
    TLabelItem *b = Box(stage.Doc, 12.5, 7, 20, 10);
    stage.Surface().UpdateRuler();
    EXPECT_TRUE(stage.Host.RulerX->IsShowBlack());
    EXPECT_DOUBLE_EQ(stage.Host.RulerX->StartBlack(), 12.5);
    EXPECT_DOUBLE_EQ(stage.Host.RulerX->LenBlack(), 20.0);
    EXPECT_DOUBLE_EQ(stage.Host.RulerY->StartBlack(), 7.0);
    EXPECT_DOUBLE_EQ(stage.Host.RulerY->LenBlack(), 10.0);
    (void)b;
    // Without a current item both rulers hide their marks and the length drops to 0.
    stage.Doc.CurPrintItem = nullptr;
    stage.Surface().UpdateRuler();
    EXPECT_FALSE(stage.Host.RulerX->IsShowBlack());
    EXPECT_FALSE(stage.Host.RulerY->IsShowBlack());
    EXPECT_EQ(stage.Host.RulerX->LenBlack(), 0.0);

    // A turned text: its box turned about the anchor (30 x 5 mm).
    struct Case {
        int escapement;
        bool rightAlign;
        Length h, v;
    };
    // The text is 30 x 5 mm with its anchor at 20, 30 mm. At 0° h is 30 mm and v is 5 mm; at 90° h
    // is 5 mm and v is -30 mm. Angles repeat every 360°, so -45 matches 315, -90 matches 270 and
    // 405 matches 45. Right alignment reverses the direction of the text's length.
    const Case cases[] = {
        {0, false, 300000, 50000},       {90, false, 50000, -300000},    {180, false, -300000, -50000},
        {270, false, -50000, 300000},    {45, false, 247487, -212132},   {315, false, 212132, 247487},
        {-45, false, 212132, 247487},    {-90, false, -50000, 300000},   {405, false, 247487, -212132},
        {0, true, -300000, 50000},       {90, true, 50000, 300000},      {180, true, 300000, -50000},
        {315, true, -212132, -247487},
    };
    for (const Case &c : cases) {
        TLabelText *t = Text(stage.Doc, 20, 30, 30, 5);
        t->SetEscapement(c.escapement);
        t->SetRightAlign(c.rightAlign);
        stage.Surface().UpdateRuler();
        // The marks always start at the anchor, and only their signed lengths change.
        EXPECT_DOUBLE_EQ(stage.Host.RulerX->StartBlack(), 20.0);
        EXPECT_DOUBLE_EQ(stage.Host.RulerY->StartBlack(), 30.0);
        EXPECT_DOUBLE_EQ(stage.Host.RulerX->LenBlack(), LengthToMm(c.h)) << c.escapement << " " << c.rightAlign;
        EXPECT_DOUBLE_EQ(stage.Host.RulerY->LenBlack(), LengthToMm(c.v)) << c.escapement << " " << c.rightAlign;
    }
    // The rulers' offsets follow the margins at the zoom.
    stage.Doc.SetLeft(5 * mm);
    stage.Doc.SetTop(2 * mm);
    stage.Surface().SetZoom(2);
    stage.Surface().UpdateRulerPos();
    // The offsets are the margins in pixels at 300 dpi and zoom 2: 5 mm is 118.11, which rounds to
    // 118 px, and 2 mm is 47.24, which rounds to 47 px.
    EXPECT_EQ(stage.Host.RulerX->Offset(), RoundHalfEvenInt(2 * 5 * 300 / 25.4));
    EXPECT_EQ(stage.Host.RulerY->Offset(), RoundHalfEvenInt(2 * 2 * 300 / 25.4));
}

TEST(Design, TextsSizedToTheirContentAreMeasuredAgain)
{
    TDesignStage stage;
    auto t = std::make_unique<TLabelText>(&stage.Doc);
    t->SetText(QStringLiteral("ABC"));
    auto *text = static_cast<TLabelText *>(stage.Doc.AddItem(std::move(t)));
    text->ChangeSizeByFontSize();
    const Length fitted = text->Width();
    // Tripling the width by hand makes it differ from the content. UpdateTextSize must measure the
    // text again and bring back the fitted width.
    text->SetWidth(fitted * 3);
    stage.Surface().UpdateTextSize();
    EXPECT_EQ(text->Width(), fitted);
}

TEST(Design, CheckResultAndLanguageTexts)
{
    TDesignStage stage;
    stage.Surface().UpdateCheckResult();
    // With no checks the result text is empty.
    EXPECT_EQ(stage.Host.CheckResult->text(), QString());
    auto check = std::make_unique<TLabelCheck>();
    check->Name = QStringLiteral("Digits");
    check->CheckAction = QStringLiteral("Check_IsDigit");
    // "12a" is not all digits, so the check named Digits reports "Digits Fail".
    check->ParaA_Value = QStringLiteral("12a");
    stage.Doc.CheckItems().push_back(std::move(check));
    stage.Surface().UpdateCheckResult();
    EXPECT_EQ(stage.Host.CheckResult->text(), QStringLiteral("Digits Fail"));

    Text(stage.Doc, 10, 10, 20, 5);
    stage.Surface().UpdateEditor();
    EXPECT_EQ(stage.Host.Holder->windowTitle(), QStringLiteral("属性-文本"));
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The file gives only PropText, so only the text caption changes.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language><PropertyHolder>"
               "<PropText>Properties - Text</PropText></PropertyHolder></Language>");
    file.close();
    TGLang lang;
    ASSERT_TRUE(lang.LoadFile(file.fileName()));
    // UpdateAllForms applies the loaded language to the holder that is already shown.
    kit::UpdateAllForms();
    EXPECT_EQ(stage.Host.Holder->windowTitle(), QStringLiteral("Properties - Text"));
    EXPECT_EQ(stage.Surface().sMsgPropLine, QStringLiteral("属性-直线")) << "a missing key keeps its built-in text";
}

TEST(Design, BusyEventIgnoresTheMouseUntilTheLastRoadEnds)
{
    testkit::ScopedDataFolder folder;
    // The settings object made here provides the busy event that the surface checks.
    TGSET set(folder.Path() + QStringLiteral("Setting.ini"));
    TDesignStage stage;
    TLabelItem *a = Box(stage.Doc, 10, 10, 10, 10);
    stage.Doc.SelectNo();

    // While the event is set, the press, move and release neither select nor move a.
    TThreadBusy::Begin();
    stage.Press(stage.PxMm(15, 15));
    stage.Move(stage.PxMm(25, 25));
    stage.Release(stage.PxMm(25, 25));
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(a->Left(), 10 * mm);

    // A second road begun before the first one's clearing keeps the event set.
    // Timers fire in the order they fall due: once a later one has fired, the
    // first road's clearing has run.
    TThreadBusy::Start(20);
    TThreadBusy::Begin();
    bool later = false;
    QTimer::singleShot(40, [&] { later = true; });
    // The 40 ms timer fires after the first 20 ms clearing, so by now that clearing has run, and
    // the event must still be set by the second Begin.
    ASSERT_EVENTUALLY(later);
    EXPECT_TRUE(set.BusyEvent().IsSet());
    TThreadBusy::Start(20);
    // Only the clearing for the last Begin lets the event drop, and then clicks select again.
    EXPECT_EVENTUALLY(!set.BusyEvent().IsSet());
    stage.Press(stage.PxMm(15, 15));
    stage.Release(stage.PxMm(15, 15));
    EXPECT_TRUE(a->Selected());
}

TEST(Design, HostShowsRulersLabelAndMarks)
{
    // Under xvfb-run with BARLABEL_DESIGN_SHOT=<file.png> the host is saved
    // as a person sees it: rulers, label, selection marks and a rubber band.
    TDesignStage stage(300, 5, 0.5);
    Box(stage.Doc, 10, 10, 20, 10);
    Box(stage.Doc, 70, 35, 15, 15);
    TLabelItem *bar = stage.Doc.AddItem(CreateLabelItem("TLabelBar1D", &stage.Doc));
    bar->OffsetTo(10 * mm, 30 * mm);
    TLabelText *t = Text(stage.Doc, 40, 20, 30, 6);
    t->SetText(QStringLiteral("Label 标签"));
    stage.Host.Show(&stage.Doc, 0.5);
    // a Ctrl band over the label keeps the text selected
    stage.Press(stage.PxMm(55, 5), Qt::ControlModifier);
    stage.Move(stage.PxMm(95, 55), Qt::LeftButton, Qt::ControlModifier);
    QApplication::processEvents();
    const QImage img = stage.Paint();
    // Pixel (2, 2) lies in the 5 mm margin, so it shows the surrounding colour, while 1 mm into
    // the label the page is white.
    EXPECT_EQ(img.pixel(2, 2), QColor::fromRgb(TLabelDesign::kBackColour).rgb()) << "the margin shows the colour around";
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(1, 1).toPoint())), 255) << "the label is white";
    EXPECT_EQ(qGray(img.pixel(stage.PxMm(20, 15).toPoint())), 0) << "the box";
    // The band started at y = 5 mm, so its top edge is dark at x = 75 mm.
    EXPECT_LT(qGray(img.pixel(stage.PxMm(75, 5).toPoint())), 128) << "the band's top edge";
    EXPECT_TRUE(stage.Host.RulerX->IsShowBlack());
    const QString shot = qEnvironmentVariable("BARLABEL_DESIGN_SHOT");
    if (!shot.isEmpty())
        stage.Host.grab().save(shot);
    // The release ends the open band, so no gesture is left running.
    stage.Release(stage.PxMm(95, 55));
}
