#pragma once
// A small window holding the design surface as the main window will: the
// two rulers around a scroll box that carries the surface, the check-result
// line under them and the property dock on the right. It sets the zoom the
// way the main window does and moves the rulers with the scrolling.

#include "designer/surface/ULabelDesign.h"
#include "designer/panels/UPropBase.h"
#include "designer/surface/UVecRuler.h"
#include "designer/surface/UVecScrollBox.h"

#include "label/settings/UGSet.h"
#include "label/document/ULabelPrint.h"

#include <QLabel>
#include <QMainWindow>
#include <QStringList>

namespace testkit {

class TDesignHost : public QMainWindow {
    Q_OBJECT
public:
    explicit TDesignHost(QWidget *parent = nullptr);

    // Points the surface to a document and fits the view to it.
    void Show(TLabelPrint *doc, double zoom = 1.0);
    // The surface's zoom, its size (at least the scroll box's) and the rulers.
    void SetZoom(double zoom);

    TLabelDesign *Designer;
    TVecRuler *RulerX;
    TVecRuler *RulerY;
    TVecScrollBox *Box;
    QLabel *CheckResult;
    TPropHolder *Holder;
    // The messages the surface sent, by name.
    QStringList Messages;
};

// A property panel for tests: records what it was asked to show.
class TTestPanel : public TFmPropBase {
    Q_OBJECT
public:
    explicit TTestPanel(const QString &name, QWidget *parent = nullptr);
    void UpdateShow() override;
    void UpdateMsg() override {}
    int Shows = 0;
    QLabel *Shown;
};

// A document of 100 x 60 mm shown in a host window, and the pointer.
struct TDesignStage {
    explicit TDesignStage(int dpi = 300, double marginMm = 0, double zoom = 1.0);
    ~TDesignStage();

    TLabelDesign &Surface() { return *Host.Designer; }
    // The surface pixel of a model point.
    QPointF Px(Length X, Length Y) const;
    QPointF PxMm(double xMm, double yMm) const;

    void Press(const QPointF &pt, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void Move(const QPointF &pt, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    void Release(const QPointF &pt, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(const QPointF &pt, Qt::KeyboardModifiers mods = {});
    // Press, move in steps and release.
    void Drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods = {}, int steps = 4);
    // Paints the surface as the screen would, and returns it.
    QImage Paint();

    TGVar Var;
    TLabelPrint Doc;
    TDesignHost Host;
};

} // namespace testkit
