#pragma once
// What the picture and the PDF item share: the display-only flag, the path
// template, quarter turns of the content, black and white, and the two
// bitmaps, the design bitmap `bits` at the label's resolution and the print
// bitmap `bitsP` at the printer's.
//
// Each bitmap remembers what it was made from (the content, the turn, the
// resolution, the size, black and white) and whether it was cleared for a
// missing file, so the design view and printing never show a bitmap made for
// another file, turn or size, and a file that loads for one data row and is
// missing for the next is never printed in its place.

#include "label/items/ULabelItem.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

// A bitmap of the item with what it was made from. Only the part of the item
// the label shows is made: Part is the share of the item's box (turned as the
// bitmap is, left to right and top to bottom from 0 to 1) the image covers.
struct TPicBits {
    QImage Image;
    QRectF Part{0, 0, 1, 1};
    bool Cleared = false; // cleared for a path without a readable file
    quint64 Content = 0;  // the content serial it shows, 0 for none
    int Turn = 0;
    double DotsPerMm = 0;
    Length Width = 0, Height = 0;
    bool Black = false;
};

class TLabelPicItem : public TLabelItem
{
public:
    // A new item covers 10 mm to 20 mm both ways and is a regular rectangle.
    explicit TLabelPicItem(TLabelPrint *_Owner);
    ~TLabelPicItem() override;

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void StopSizing() override;

    // Makes theBits from the content at dx dots per millimetre, turned by
    // theAngle quarter turns, for the part of the item's box given (shares of
    // the turned box); no image when the part is empty, nor for an item
    // without content whose white is transparent (it shows nothing).
    void GenBits(double dx, int theAngle, TPicBits &theBits, const QRectF &part = QRectF(0, 0, 1, 1));
    // The share of a box of dots that lies on a rectangle of dots shown
    // (both taken with their corners in order); empty when none does.
    static QRectF ShownPart(const TIntRect &box, const TIntRect &shown);
    // The dots of all bitmaps GenBits has made since the program started.
    static int64_t BitmapDotsMade();
    // theBits shows nothing (white, transparent), its size unchanged.
    static void ClearBits(TPicBits &theBits);
    // The most dots one bitmap of this item may have: its share of what the
    // label's picture and PDF items may take together.
    int64_t BitmapPixelCap() const;
    // A quarter turn clockwise (Rotate) or counter-clockwise (Rotate2): the
    // angle changes, width and height are exchanged and `bits` is made again.
    void Rotate();
    void Rotate2();
    // Width or height to the content's aspect ratio (nothing without content).
    void SyncWidth();
    void SyncHeight();
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle);

    // `bits` at the label's resolution for the item's own angle.
    void UpdateBits();
    // `bitsP` at the printer's resolution for the item's angle plus the label's rotation.
    void UpdateBitsP(int labelRotation);
    const TPicBits &bits() const { return FBits; }
    const TPicBits &bitsP() const { return FBitsP; }

    bool IsJustShow() const { return FIsJustShow; }
    void SetIsJustShow(bool v) { FIsJustShow = v; }
    const QString &PathPara() const { return FPathPara; }
    // Stores the template only.
    void SetPathPara(const QString &v) { FPathPara = v; }
    const QString &PathParaValue() const { return FPathParaValue; }
    // The content is no longer taken for that file's: a template that
    // resolves to it loads the file again.
    void SetPathParaValue(const QString &v)
    {
        FPathParaValue = v;
        FPathSerial = 0;
    }
    int Angle() const { return FAngle; }
    // Quarter turns; any value is taken modulo 4.
    void SetAngle(int v) { FAngle = NormalAngle(v); }
    bool IsBlack() const { return FIsBlack; }
    void SetIsBlack(bool v) { FIsBlack = v; }

    // The content's width to height ratio rounded to four decimals; 0 without content.
    double AspectRatio() const;
    static int NormalAngle(int v) { return ((v % 4) + 4) % 4; }

protected:
    virtual bool HasContent() const = 0;
    // The content's own size (pixels, drawing units or points).
    virtual QSizeF ContentSize() const = 0;
    // Paints the unturned content over the whole of a white bitmap.
    virtual void PaintContent(QPainter &painter, const QRect &area) = 0;
    // Whether white parts of the bitmaps let what lies below show through.
    virtual bool WhiteIsTransparent() const { return false; }
    // Loads the file a template resolved to; false, with the reason, when it
    // cannot be read (the content is then unchanged).
    virtual bool LoadPathFile(const QString &path, QString &why) = 0;

    // Call whenever the content changes.
    void ContentChanged() { ++FContentSerial; }
    // The content is now the file of a resolved path.
    void ContentIsPath(const QString &path);
    // The content came from a label file whose "PathParaValue" says where it was loaded from.
    void ContentIsStored() { FPathSerial = FContentSerial; }
    // Copies the flags, template and angle to a copy of the item.
    void CopyPicFieldsTo(TLabelPicItem &copy) const;
    // The shared elements before and after the content element.
    void SaveHead(pugi::xml_node node) const;
    void SaveTail(pugi::xml_node node) const;
    void LoadFields(const pugi::xml_node &node);

    double LabelDotsPerMm() const;
    // The resolution of the design bitmap: the label's, lowered as the design
    // view lowers it for a label too large for its resolution.
    double DesignDotsPerMm() const;

    bool FIsJustShow = false;
    QString FPathPara;
    QString FPathParaValue;
    int FAngle = 0;
    bool FIsBlack = false;
    TPicBits FBits;  // bits
    TPicBits FBitsP; // bitsP

private:
    // Adds quarters to the angle and exchanges width and height.
    void Turn(int quarters);
    bool BitsMatch(const TPicBits &b, double dx, int turn, bool sizeToo, const QRectF &part) const;
    // Brings theBits to the template's file (or the embedded content) for the
    // turn, resolution and part shown; logs a missing file when logMissing is set.
    void FollowPath(TPicBits &theBits, double dx, int turn, bool sizeToo, bool logMissing, const QRectF &part);
    // The part of the design bitmap the label shows, and of the print bitmap
    // the paper shows for the label placed at xOff, yOff turned by Angle.
    QRectF DesignPart() const;
    // The part of a box of dots that lands on the painter's surface.
    static QRectF CanvasPart(const QPainter *Canvas, const TIntRect &box);
    QRectF PrintPart(Length xOff, Length yOff, double dx, int Angle) const;

    quint64 FContentSerial = 1;
    quint64 FPathSerial = 0; // the content serial at which the content was FPathParaValue's file
};
