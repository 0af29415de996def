#pragma once
// TbcBarcode: the one-dimensional barcode engine. It turns an 8-bit text into
// the bar pattern of one of 25 symbologies and paints that pattern, at a
// quarter turn (or any angle), stretched over a rectangle of a painter.
//
// A pattern is a string with one character per element, left to right:
//   "0".."3"  space of width modules[0..3]
//   "5".."8"  full bar of width modules[0..3]
//   "A".."D"  half-height bar (standing on the bottom line) of width modules[0..3]
// Nothing else may occur in a pattern.
//
// The encoders live in UbcBarcodeEncoders.cpp (2 of 5, Code 39, Code 93, MSI,
// POSTNET, Codabar, EAN/UPC and add-ons) and UbcBarcode128.cpp (Code 128 and
// GS1-128); this unit holds the engine and the drawing.

#include "platform/PlatformFonts.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QPainter;

// The symbology. The ordinals are stored in label files: never reorder.
enum class TbcBarcodeType : int {
    bcCode_2_5_interleaved = 0,
    bcCode_2_5_industrial = 1,
    bcCode_2_5_matrix = 2,
    bcCode39 = 3,
    bcCode39Extended = 4,
    bcCode128 = 5,
    bcCode128A = 6,
    bcCode128B = 7,
    bcCode128C = 8,
    bcCode93 = 9,
    bcCode93Extended = 10,
    bcCodeMSI = 11,
    bcCodePostNet = 12,
    bcCodeCodabar = 13,
    bcCodeEAN8 = 14,
    bcCodeEAN13 = 15,
    bcCodeUPC_A = 16,
    bcCodeUPC_E0 = 17,
    bcCodeUPC_E1 = 18,
    bcCodeUPC_Supp2 = 19,
    bcCodeUPC_Supp5 = 20,
    bcCodeEAN128 = 21,
    bcCodeEAN128A = 22,
    bcCodeEAN128B = 23,
    bcCodeEAN128C = 24,
};
constexpr int kBarcodeTypeCount = 25;

// How the optional modulo-10 check digit is made.
enum class TbcCheckSumMethod : int { csmNone = 0, csmModulo10 = 1 };

// The kind of one element of a pattern.
enum class TbcBarLineType : int { white = 0, black = 1, black_half = 2 };

// What each symbology is, as data: the engine, the label item and the
// property panels read this one table.
struct TBCdata {
    const char *Name;  // the symbology's usual name
    bool Num;          // only digits are accepted (after trimming)
    bool GS1;          // FNC1 follows the start character (GS1-128)
    bool ModuleWidths; // elements are whole modules (1 to 4); the ratio does not apply
    bool GuardBars;    // EAN/UPC: the bars reach halfway into the caption band
    double RatioMin;   // ratio clamp; 0 when the symbology has none
    double RatioMax;
};
// One row per TbcBarcodeType, in ordinal order.
extern const std::array<TBCdata, kBarcodeTypeCount> BCdata;

// The capability row of a type; nullptr for an ordinal outside 0..24.
const TBCdata *BarcodeTypeData(TbcBarcodeType typ);

class TbcBarcode
{
public:
    TbcBarcode();
    TbcBarcode(const TbcBarcode &) = delete;
    TbcBarcode &operator=(const TbcBarcode &) = delete;

    // Copies height, text, origins, module, ratio, type, check-digit flag,
    // angle, colours and check-digit method; not the font nor TextReal.
    void Assign(const TbcBarcode &Source);

    // Properties.
    double Angle() const { return FAngle; }
    void SetAngle(double v) { FAngle = v; }
    // Colours are Windows colour references (0x00BBGGRR).
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }
    uint32_t ColorBar() const { return FColorBar; }
    void SetColorBar(uint32_t v) { FColorBar = v; }
    bool Checksum() const { return FCheckSum; }
    void SetChecksum(bool v) { FCheckSum = v; }
    TbcCheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TbcCheckSumMethod v) { FCheckSumMethod = v; }
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    int Modul() const { return FModul; }
    void SetModul(int v) { FModul = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    const QByteArray &Text() const { return FText; }
    void SetText(const QByteArray &v) { FText = v; }
    TbcBarcodeType Typ() const { return FTyp; }
    void SetTyp(TbcBarcodeType v) { FTyp = v; }
    const TLogFont &Font() const { return FFont; }
    void SetFont(const TLogFont &v) { FFont = v; }
    const QByteArray &TextReal() const { return FTextReal; }
    // The origins of the drawing inside the bitmap, set by DrawBarcode.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    // The four element widths of the last encoding.
    const std::array<int, 4> &Modules() const { return modules; }

    // The pattern of Text for Typ. Sets TextReal; some symbologies store a
    // normalised text back into Text. Raises Exception on bad input.
    QByteArray MakeData();
    // Width: encodes the text and returns the symbol's width in pixels (the
    // sum of the element widths); 0 for an empty pattern.
    int GetWidth();
    int Width() { return GetWidth(); }
    // Encodes the text once and paints the symbol stretched over ARect of the
    // painter, in whole device pixels. With ShowText a band for a caption is
    // left free on the reading-bottom side (no caption is written).
    void DrawBarcode(QPainter &Canvas, const QRect &ARect, bool ShowText);

    // The width and kind of one pattern character.
    void OneBarProps(char code, int &Width, TbcBarLineType &lt) const;
    // Paints a pattern into the bitmap at Angle, bars Height long, from the
    // origins Left/Top. The bitmap must already have its final size.
    void DoLines(const QByteArray &data, QImage &bitmap) const;
    // data with its modulo-10 digit appended (csmModulo10) or unchanged (csmNone).
    QByteArray DoCheckSumming(const QByteArray &data) const;
    // Text left-padded with "0" to pI characters (a longer text unchanged).
    QByteArray SetLen(int pI) const;
    // Sum of the element widths of a pattern.
    int PatternWidth(std::string_view data) const;

private:
    void MakeModules();
    // MakeData without handing out the pattern: it stays in FPattern.
    void Encode();
    void PaintLines(std::string_view data, QImage &bitmap) const;
    // The first n digits of p followed by their check digit under
    // CheckSumMethod (none under csmNone).
    QByteArray WithCheckDigit(const char *p, qsizetype n) const;

    // Encoders: each writes the pattern of Text into FPattern and sets
    // TextReal (UbcBarcodeEncoders.cpp).
    void Code_2_5_interleaved();
    void Code_2_5_industrial();
    void Code_2_5_matrix();
    void Code_39();
    void Code_39Extended();
    void Code_93();
    void Code_93Extended();
    void Code_MSI();
    void Code_PostNet();
    void Code_Codabar();
    void Code_EAN8();
    void Code_EAN13();
    void Code_UPC_A();
    void Code_UPC_E0();
    void Code_UPC_E1();
    void Code_Supp2();
    void Code_Supp5();
    // Code 128 and GS1-128, all eight types (UbcBarcode128.cpp).
    void Code_128();

    void Code39Of(std::string_view text);
    void Code93Of(std::string_view text, bool shifts);
    void UpcE(bool numberSystem1);
    void EanAddOn(const char *digits, int count, const char *parity);

    double FAngle = 0;
    uint32_t FColor = 0xFFFFFF;
    uint32_t FColorBar = 0;
    bool FCheckSum = false;
    TbcCheckSumMethod FCheckSumMethod = TbcCheckSumMethod::csmModulo10;
    int FHeight = 0;
    int FLeft = 0;
    int FModul = 1;
    double FRatio = 2.0;
    QByteArray FText;
    int FTop = 0;
    TbcBarcodeType FTyp = TbcBarcodeType::bcCodeEAN13;
    TLogFont FFont;
    std::array<int, 4> modules{1, 2, 3, 4};
    QByteArray FTextReal;
    std::string FPattern; // the pattern of the last encoding
};
