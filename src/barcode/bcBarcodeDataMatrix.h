#pragma once
// Data Matrix ECC 200 (ISO/IEC 16022): the text becomes bytes in a code page
// (a leading FNC1 for GS1), the bytes codewords in one of six encodation
// schemes (or the shortest of them), padded to one of the 30 symbol sizes,
// protected by interleaved Reed-Solomon blocks over GF(256) and placed with
// the standard diagonal placement inside finder and timing patterns.
// Failures become the engine's error text; the previous symbol stays.

#include "barcode/bcBarcode2DBase.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// Requested encodation; the ordinals are stored by the label item.
enum class DatamatrixEncoding { Auto, Ascii, C40, Txt, Base256, X12, Edifact };

// Requested size (rows x columns); the ordinals are stored by the label item.
enum class DatamatrixSymbolSize {
    AutoSize,
    Size10x10,
    Size12x12,
    Size8x18,
    Size14x14,
    Size8x32,
    Size16x16,
    Size12x26,
    Size18x18,
    Size20x20,
    Size12x36,
    Size22x22,
    Size16x36,
    Size24x24,
    Size26x26,
    Size16x48,
    Size32x32,
    Size36x36,
    Size40x40,
    Size44x44,
    Size48x48,
    Size52x52,
    Size64x64,
    Size72x72,
    Size80x80,
    Size88x88,
    Size96x96,
    Size104x104,
    Size120x120,
    Size132x132,
    Size144x144
};

namespace datamatrix {

// One ECC 200 symbol size: rows and columns of the whole symbol, rows and
// columns of one data region with its finder and timing modules, data
// codewords, data codewords per interleaved block, error codewords per block.
struct SymbolAttributes {
    int rows, columns, regionRows, regionColumns, dataCodewords, dataPerBlock, errorPerBlock;
};
// In the order of DatamatrixSymbolSize (index = ordinal - 1).
extern const SymbolAttributes KSymbols[30];

constexpr uint8_t KFnc1 = 232;

// The codewords of one encodation scheme. Needed is the capacity a symbol must
// have to hold them: more than their count where an EDIFACT run ends in its
// last three codewords, which a reader takes as ASCII at the end of a symbol.
struct SchemeResult {
    std::vector<uint8_t> Codewords;
    int Needed = 0;
};

// Encodes bytes with one scheme (not Auto) into at most room codewords;
// firstPosition is the 1-based position of its first codeword in the symbol
// (Base256 randomisation counts a leading FNC1). False when it does not fit.
bool EncodeScheme(DatamatrixEncoding scheme, const QByteArray &bytes, int room, int firstPosition,
                  SchemeResult &out);

// The error-correction codewords of one block.
std::vector<uint8_t> ErrorCorrection(const uint8_t *data, int count, int errorCodewords);

} // namespace datamatrix

class TbcBarcodeDataMatrix : public TbcBarcode2DBase {
public:
    TbcBarcodeDataMatrix();

    void SetText(const QString &Value) override;
    void Assign(const TbcBarcode2DBase &Source) override;

    int GetCodePage() const { return FCodePage; }
    void SetCodePage(int Value);
    DatamatrixEncoding GetEncoding() const { return FEncoding; }
    void SetEncoding(DatamatrixEncoding Value);
    DatamatrixSymbolSize GetSymbolSize() const { return FSymbolSize; }
    void SetSymbolSize(DatamatrixSymbolSize Value);
    int GetPixelSize() const { return FPixelWidth; }
    void SetPixelSize(int Value);

    // What the last successful encoding produced: the scheme used, the size
    // and the data codewords before padding.
    DatamatrixEncoding UsedEncoding() const { return FUsedEncoding; }
    DatamatrixSymbolSize UsedSize() const { return FUsedSize; }
    const std::vector<uint8_t> &DataCodewords() const { return FData; }

private:
    void Encode();
    void EncodeBytes(const QByteArray &bytes, bool fnc1);
    void Draw(const datamatrix::SymbolAttributes &s, const std::vector<uint8_t> &codewords);

    std::vector<int> FPlace;
    DatamatrixSymbolSize FSymbolSize = DatamatrixSymbolSize::AutoSize;
    DatamatrixEncoding FEncoding = DatamatrixEncoding::Auto;
    int FCodePage = 1251;

    DatamatrixEncoding FUsedEncoding = DatamatrixEncoding::Ascii;
    DatamatrixSymbolSize FUsedSize = DatamatrixSymbolSize::AutoSize;
    std::vector<uint8_t> FData;
};
