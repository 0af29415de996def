#pragma once
// The millimetre ruler above and left of the design surface: a tick for each
// millimetre (longer at 5 and 10), the centimetre numbers, and a black mark
// along the extent of the current item.

#include <QWidget>

enum TVecRulerUnits { ruCM, ruInches, ruPixels, ruChars };

class TVecRuler : public QWidget {
    Q_OBJECT
public:
    explicit TVecRuler(QWidget *parent = nullptr);

    // Horizontal (above the surface) or vertical (left of it).
    Qt::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(Qt::Orientation v);

    // Where millimetre 0 of the label lies along the ruler, in pixels.
    int Offset() const { return FOffset; }
    void SetOffset(int v);
    // The zoom factor.
    double Scale() const { return FScale; }
    void SetScale(double v);
    // The millimetre shown at Offset when the view is scrolled.
    double Start() const { return FStart; }
    void SetStart(double v);
    // Kept for the callers; the scale is always millimetres numbered in centimetres.
    TVecRulerUnits Units() const { return FUnits; }
    void SetUnits(TVecRulerUnits v);
    double Position() const { return FPosition; }
    void SetPosition(double v);
    // When not 0, the length of the drawn scale measured from Offset, in pixels.
    int Size() const { return FSize; }
    void SetSize(int v);
    int DPI() const { return FDPI; }
    void SetDPI(int v);

    // The marked extent in millimetres (a negative length runs back from the start).
    void SetBlackArea(double StartBlack, double LenBlack, bool IsShowBlack);
    double StartBlack() const { return FStartBlack; }
    double LenBlack() const { return FLenBlack; }
    bool IsShowBlack() const { return FIsShowBlack; }

    // Pixels per millimetre: DPI / 25.4 x Scale.
    double PixelsPerMm() const { return FDPI / 25.4 * FScale; }
    // Where millimetre v is drawn, from Offset.
    int Pos(double v) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // A rectangle from a range along the ruler and a range across it
    // (both with exclusive ends).
    QRect Band(int along0, int along1, int across0, int across1) const;

    int FOffset = 0;
    double FScale = 1.0;
    double FStart = 0;
    TVecRulerUnits FUnits = ruCM;
    double FPosition = 0;
    int FSize = 0;
    double FStartBlack = 0, FLenBlack = 0;
    bool FIsShowBlack = false;
    int FDPI = 300;
    Qt::Orientation FOrientation = Qt::Horizontal;
};
