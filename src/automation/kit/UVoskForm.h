#pragma once
// The base of the program's dialogs and tool windows: maximised, a window
// takes the screen's whole width and the height of its work area, so the
// task bar stays visible. Each form builds its controls in its constructor,
// keeps the object names of its controls, and has an UpdateMsg that the
// language switch calls (kit::TrackLanguage).

#include <QDialog>

class TVoskForm : public QDialog {
    Q_OBJECT
public:
    explicit TVoskForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The rectangle a maximised window of the screen takes: (0, 0), the full
    // screen width and the height of its available area.
    static QRect MaximisedGeometry(const QWidget *w);
    // Maximises the window to MaximisedGeometry.
    void ShowMaximised();

protected:
    void changeEvent(QEvent *e) override;
};
