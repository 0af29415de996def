/*
 * A dialog base whose maximised size keeps the task bar visible. MaximisedGeometry takes the
 * screen's full width and the available area's height, and ShowMaximised applies that rectangle
 * before it sets the maximised state. changeEvent shrinks the window back to that rectangle when a
 * maximise made it taller.
 */
#include "automation/kit/UVoskForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>

TVoskForm::TVoskForm(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QRect TVoskForm::MaximisedGeometry(const QWidget *w)
{
    QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    const QRect full = screen->geometry();
    const QRect work = screen->availableGeometry();
    // Example: a 1920x1080 screen with a 40-pixel task bar at the bottom gives 1920x1040 at the
    // screen's corner.
    return QRect(full.left(), full.top(), full.width(), work.height());
}

void TVoskForm::ShowMaximised()
{
    setGeometry(MaximisedGeometry(this));
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

void TVoskForm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // A window manager that maximises over the task bar is corrected to the
    // work area's height.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
        const QRect r = MaximisedGeometry(this);
        // An invalid rectangle, which comes back when there is no screen, leaves the window as the
        // window manager set it.
        if (r.isValid() && geometry().height() > r.height())
            setGeometry(r);
    }
}
