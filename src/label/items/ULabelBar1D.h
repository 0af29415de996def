#pragma once
// The one-dimensional barcode item: one symbol of the 25 symbologies of the
// engine, optionally with its human-readable line under the bars, in one of
// four directions, trimmed to whole module widths on request.

#include "barcode/UbcBarcode.h"
#include "label/items/ULabelItem.h"
#include "label/items/UShowText_app.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TLabelBar1D : public TLabelItem
{
public:
    explicit TLabelBar1D(TLabelPrint *_Owner);
    ~TLabelBar1D() override;

    const char *ClassName() const override { return "TLabelBar1D"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    void SizingRightFont_d(Length X, Length Y) override;
    void SizingBottomFont_d(Length X, Length Y) override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;

    // Prints at a label rotation (0 to 3 quarter turns against the clock).
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle);
    // Draws the human-readable line of the last encoding under the bars.
    void Print_text_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle);

    // Whether every character of data (8-bit) belongs to the symbology tp.
    static bool CheckBarcodeStr(int tp, const QByteArray &data);
    // The resolved content in the system's code page passes the character
    // test; a character that code page cannot carry fails it.
    bool CheckContent() const;

    // The box edge that the module trim moves, for a symbol w modules long
    // drawn in direction d (dots; right and bottom exclusive). A symbol
    // without modules leaves the box as it is.
    static TIntRect TrimToModules(const TIntRect &rect, int64_t w, int d);

    // The rectangle of each digit group under EAN-8, EAN-13, UPC-A and UPC-E
    // in the text strip, with the group's characters (empty for other
    // symbologies).
    struct TDigitBand {
        QString Digits;
        TIntRect Band;
    };
    static QList<TDigitBand> DigitBands(int barcodeType, const QString &textReal, const TIntRect &strip,
                                        int c, int d);

    // Properties.
    int Rotation() const { return FRotation; }
    void SetRotation(int v) { FRotation = v; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool v) { FShowText = v; }
    int BarcodeType() const { return FBarcodeType; }
    // Stores the symbology; the item's content is GS1 data exactly for the
    // Code 128 and GS1-128 types.
    void SetBarcodeType(int Value);
    bool PrintBetter() const { return FPrintBetter; }
    void SetPrintBetter(bool v) { FPrintBetter = v; }
    bool IsCheckField() const { return FIsCheckField; }
    void SetIsCheckField(bool v) { FIsCheckField = v; }
    int HAlign() const { return FHAlign; }
    void SetHAlign(int v) { FHAlign = v; }
    int FontWeight() const { return FFontWeight; }
    void SetFontWeight(int v) { FFontWeight = v; }
    Length FontHeight() const { return FFontHeight; }
    void SetFontHeight(Length v) { FFontHeight = v; }
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &v) { FFontName = v; }
    Length FontWidth() const { return FFontWidth; }
    void SetFontWidth(Length v) { FFontWidth = v; }
    Length CharSpace() const { return FCharSpace; }
    void SetCharSpace(Length v) { FCharSpace = v; }
    int FontSizeIndex() const { return FFontSizeIndex; }
    void SetFontSizeIndex(int v) { FFontSizeIndex = v; }
    TbcBarcode &Barcode() const { return *ObjBarcode; }

    // The symbol's width in modules as the engine last reported it.
    int BarWidth = 0;
    // The width in modules of the present content (BarWidth made anew); 0
    // when the content fails its test or the engine refuses it.
    int ModuleCount();

private:
    // The item's rectangle in dots, turned within the paper for a label rotation.
    TIntRect PrintRect(Length xOff, Length yOff, double dx, double dy, int Angle) const;
    // Loads the engine with the resolved content, the symbology and a direction.
    void PrepareEngine(int direction);
    // Draws the bars in rect (trimmed when asked); false when the engine failed.
    bool DrawBars(QPainter *Canvas, TIntRect rect, int direction);

    int FRotation = 0;
    bool FShowText = true;
    int FBarcodeType = int(TbcBarcodeType::bcCode128);
    bool FPrintBetter = false;
    bool FIsCheckField = false;
    int FHAlign = 1;
    int FFontWeight = 400;
    Length FFontHeight;
    QString FFontName;
    Length FFontWidth = 0;
    Length FCharSpace = 0;
    int FFontSizeIndex = 13;
    std::unique_ptr<TbcBarcode> ObjBarcode;
};
