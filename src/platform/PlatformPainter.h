#pragma once
// The painter's saved state held by a scope.

#include <QPainter>

namespace plat {

// Saves the painter's state and restores it when the scope ends, also when
// drawing fails with an exception, so the painter's save stack stays
// balanced whatever an item does.
class TPainterState {
public:
    explicit TPainterState(QPainter *p) : FPainter(p) { FPainter->save(); }
    ~TPainterState() { FPainter->restore(); }
    TPainterState(const TPainterState &) = delete;
    TPainterState &operator=(const TPainterState &) = delete;

private:
    QPainter *FPainter;
};

} // namespace plat
