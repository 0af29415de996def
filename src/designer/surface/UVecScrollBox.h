#pragma once
// The scroll box that carries the design surface (and the preview's page) and
// reports its scrolling, so the rulers can follow the view.

#include <QScrollArea>

class TVecScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TVecScrollBox(QWidget *parent = nullptr);

signals:
    // The view moved along that axis (not sent when a drag of the bar merely ends).
    void OnHScroll();
    void OnVScroll();

protected:
    virtual void DoHScroll() { emit OnHScroll(); }
    virtual void DoVScroll() { emit OnVScroll(); }
};
