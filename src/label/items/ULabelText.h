#pragma once
// The text item: lines of text in one font, in one of four directions,
// aligned in its box, optionally wrapped, sized to its content or shrunk to
// fit, drawn and printed through the text engine.

#include "label/items/ULabelItem.h"
#include "label/items/UShowText_app.h"

class TLabelText : public TLabelItem {
public:
    explicit TLabelText(TLabelPrint *_Owner);

    const char *ClassName() const override { return "TLabelText"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    void StartMoving(Length X, Length Y) override;
    bool IsMatch(Length X, Length Y) const override;
    void WidthChange() override;
    void StartSizing(Length X, Length Y) override;
    void StopSizing() override;
    void SizingRightFont_d(Length X, Length Y) override;
    void SizingBottomFont_d(Length X, Length Y) override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;
    // An undo point keeps the text as the item holds it, not as lines.
    void SaveState2Node(pugi::xml_node node, QString &kept) const override;
    void PutKeptInNode(pugi::xml_node node, const QString &kept) const override;
    // A size that follows the content is not set from the panels.
    bool AcceptsWidth() const override { return !FAutoWidth; }
    bool AcceptsHeight() const override { return !FAutoHeight; }
    void FontSizeChanged() override { ChangeSizeByFontSize(); }

    // Prints at a label rotation (0 to 3 quarter turns against the clock).
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle);
    // Fits the edges of each automatic size to the measured content.
    void ChangeSizeByFontSize();
    // Scales the font and spacings by how much the current gesture stretched the box.
    void ChangeFontSizeBySize();

    // What the item draws at a resolution: the lines, the box and the font
    // (after shrinking to fit), in dots. Drawing and printing use it; it is
    // public so that callers can see where the text goes.
    struct TLayout {
        TShowTextMeasure Measure;
        TShowTextFont Font;
        int Direction = 0;
    };
    TLayout LayoutInRect(const TIntRect &rect, double dotsPerMm, int direction) const;

    // Properties.
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &v) { FFontName = v; }
    Length FontHeight() const { return FFontHeight; }
    void SetFontHeight(Length v) { FFontHeight = v; }
    Length FontWidth() const { return FFontWidth; }
    void SetFontWidth(Length v) { FFontWidth = v; }
    int FontSizeIndex() const { return FFontSizeIndex; }
    void SetFontSizeIndex(int v) { FFontSizeIndex = v; }
    int FontWeight() const { return FFontWeight; }
    void SetFontWeight(int v) { FFontWeight = v; }
    int Escapement() const { return FEscapement; }
    void SetEscapement(int v) { FEscapement = v; }
    bool Italic() const { return FItalic; }
    void SetItalic(bool v) { FItalic = v; }
    bool UnderLine() const { return FUnderLine; }
    void SetUnderLine(bool v) { FUnderLine = v; }
    bool RightAlign() const { return FRightAlign; }
    void SetRightAlign(bool v) { FRightAlign = v; }
    int HAlign() const { return FHAlign; }
    void SetHAlign(int v) { FHAlign = v; }
    int VAlign() const { return FVAlign; }
    void SetVAlign(int v) { FVAlign = v; }
    Length CharSpace() const { return FCharSpace; }
    void SetCharSpace(Length v) { FCharSpace = v; }
    Length LineSpace() const { return FLineSpace; }
    void SetLineSpace(Length v) { FLineSpace = v; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool v) { FAutoWidth = v; }
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool v) { FAutoHeight = v; }
    bool AutoSmall() const { return FAutoSmall; }
    void SetAutoSmall(bool v) { FAutoSmall = v; }
    int CharFace() const { return FCharFace; }
    void SetCharFace(int v) { FCharFace = v; }

    Length startFontHeight = 0, startFontWidth = 0, startCharSpace = 0, startLineSpace = 0;

private:
    // The font and spacings in dots: truncated when drawing, rounded when sizing.
    TShowTextFont FontInDots(double dotsPerMm, bool rounded) const;
    void DrawInRect(QPainter *Canvas, const TIntRect &rect, double dotsPerMm, int direction);
    void StoreStartValues();

    QString FFontName;
    Length FFontHeight;
    Length FFontWidth = 0;
    int FFontWeight = 400;
    int FEscapement = 0;
    bool FItalic = false;
    bool FUnderLine = false;
    bool FRightAlign = false;
    int FHAlign = 0;
    int FVAlign = 0;
    Length FLineSpace = 0;
    bool FWordWrap = false;
    Length FCharSpace = 0;
    int FCharFace = 0;
    int FFontSizeIndex = 10;
    bool FAutoWidth = true;
    bool FAutoHeight = true;
    bool FAutoSmall = false;
};
