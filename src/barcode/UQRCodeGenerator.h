#pragma once
// QR Code (ISO/IEC 18004, Model 2, versions 1 to 40): the encoder from text to
// the codeword stream, Reed-Solomon over GF(256), the module matrix with its
// function patterns and masking, and the generator object that holds data and
// settings and answers whether a module is dark.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Stored in label files by ordinal.
enum class TQRCodeEncoding {
    qrAuto = 0,
    qrNumeric = 1,
    qrAlphanumeric = 2,
    qrISO88591 = 3,
    qrUTF8NoBOM = 4,
    qrUTF8BOM = 5,
    qrShift_JIS = 6,
    qrGS1QR = 7,
};
enum class TQRErrorLevels { ecL = 0, ecM = 1, ecQ = 2, ecH = 3 };

// Failure texts of the encoder.
extern const char *const sQRTextTooBig;
extern const char *const sQRNotKanji;

class TErrorCorrectionLevel {
public:
    TErrorCorrectionLevel() = default;
    TErrorCorrectionLevel(int bits, int ordinal) : FBits(bits), FOrdinal(ordinal) {}
    static TErrorCorrectionLevel ForLevel(TQRErrorLevels level);
    void Assign(const TErrorCorrectionLevel &Source) { *this = Source; }
    int GetBits() const { return FBits; }
    int GetOrdinal() const { return FOrdinal; }

    int FBits = 1;     // format bits: L 1, M 0, Q 3, H 2
    int FOrdinal = 0;  // 0 L, 1 M, 2 Q, 3 H
};

// A growing array of bits; bit i is bit (i mod 32) of word i div 32.
class TBitArray {
public:
    TBitArray() = default;
    explicit TBitArray(int Size);
    bool Get(int I) const { return (Bits[size_t(I) >> 5] >> (I & 31)) & 1; }
    void SetBit(int Index) { Bits[size_t(Index) >> 5] |= 1u << (Index & 31); }
    void AppendBit(bool Bit);
    // The NumBits low bits of Value, most significant first.
    void AppendBits(uint32_t Value, int NumBits);
    void AppendBitArray(const TBitArray &NewBitArray);
    int GetSize() const { return Size; }
    int GetSizeInBytes() const { return (Size + 7) / 8; }
    // NumBytes bytes from BitOffset into Source[Offset...], first bit the
    // most significant of each byte.
    void ToBytes(int BitOffset, uint8_t *Source, int Offset, int NumBytes) const;
    void XorOperation(const TBitArray &Other);

    std::vector<uint32_t> Bits;
    int Size = 0;

private:
    void EnsureCapacity(int bits);
};

struct TECB {
    int Count = 0;          // blocks
    int DataCodewords = 0;  // data codewords per block
    int GetCount() const { return Count; }
    int GetDataCodewords() const { return DataCodewords; }
};

struct TECBlocks {
    int ECCodewordsPerBlock = 0;
    std::vector<TECB> ECBlocks;  // one or two groups
    int GetNumBlocks() const;
    int GetTotalECCodewords() const { return ECCodewordsPerBlock * GetNumBlocks(); }
    int GetECCodewordsPerBlock() const { return ECCodewordsPerBlock; }
    const std::vector<TECB> &GetECBlocks() const { return ECBlocks; }
};

class TVersion {
public:
    // The block structure and alignment centres of a version (1 to 40);
    // raises for another number.
    static const TVersion &GetVersionForNumber(int VersionNum);
    static int GetDimensionForVersion(int VersionNum) { return 17 + 4 * VersionNum; }
    const TECBlocks &GetECBlocksForLevel(const TErrorCorrectionLevel &ECLevel) const
    {
        return ECBlocks[size_t(ECLevel.FOrdinal)];
    }
    int GetTotalCodewords() const { return TotalCodewords; }
    int GetDimension() const { return GetDimensionForVersion(VersionNumber); }

    int VersionNumber = 0;
    std::vector<int> AlignmentPatternCenters;
    std::array<TECBlocks, 4> ECBlocks;  // L, M, Q, H
    int TotalCodewords = 0;
    int ECCodewords = 0;                 // at level L
};

struct TBlockPair {
    std::vector<uint8_t> FDataBytes;
    std::vector<uint8_t> FErrorCorrectionBytes;
    const std::vector<uint8_t> &GetDataBytes() const { return FDataBytes; }
    const std::vector<uint8_t> &GetErrorCorrectionBytes() const { return FErrorCorrectionBytes; }
};

// GF(256) with a primitive polynomial; the QR field is x^8 + x^4 + x^3 + x^2 + 1.
class TGenericGFPoly;
class TGenericGF {
public:
    TGenericGF(int Primitive, int Size, int GeneratorBase);
    static const TGenericGF &CreateQRCodeField256();

    int Exp(int A) const { return FExpTable[size_t(A)]; }
    int Log(int A) const;
    int Inverse(int A) const;
    int Multiply(int A, int B) const
    {
        return (A == 0 || B == 0) ? 0 : FExpTable[size_t((FLogTable[size_t(A)] + FLogTable[size_t(B)]) % (FSize - 1))];
    }
    static int AddOrSubtract(int A, int B) { return A ^ B; }
    TGenericGFPoly BuildMonomial(int Degree, int Coefficient) const;
    TGenericGFPoly GetZero() const;
    TGenericGFPoly GetOne() const;
    int GetSize() const { return FSize; }
    int GetGeneratorBase() const { return FGeneratorBase; }

private:
    std::vector<int> FExpTable;
    std::vector<int> FLogTable;
    int FSize;
    int FPrimitive;
    int FGeneratorBase;
};

// A polynomial over a field, highest degree first, without leading zeros.
class TGenericGFPoly {
public:
    TGenericGFPoly(const TGenericGF *Field, std::vector<int> Coefficients);
    int GetDegree() const { return int(FCoefficients.size()) - 1; }
    int GetCoefficient(int Degree) const { return FCoefficients[FCoefficients.size() - 1 - size_t(Degree)]; }
    const std::vector<int> &GetCoefficients() const { return FCoefficients; }
    bool IsZero() const { return FCoefficients[0] == 0; }
    TGenericGFPoly AddOrSubtract(const TGenericGFPoly &Other) const;
    TGenericGFPoly Multiply(const TGenericGFPoly &Other) const;
    TGenericGFPoly MultiplyByMonomial(int Degree, int Coefficient) const;
    // Quotient and remainder.
    std::pair<TGenericGFPoly, TGenericGFPoly> Divide(const TGenericGFPoly &Other) const;

private:
    void SameField(const TGenericGFPoly &Other) const;
    const TGenericGF *FField;
    std::vector<int> FCoefficients;
};

class TReedSolomonEncoder {
public:
    explicit TReedSolomonEncoder(const TGenericGF &Field);
    // Replaces the last ECBytes entries of ToEncode by the error codewords of
    // the entries before them.
    void Encode(std::vector<int> &ToEncode, int ECBytes);
    // The same on bytes: ec receives n error codewords of data[0..len).
    void EncodeBytes(const uint8_t *data, int len, uint8_t *ec, int n);

private:
    const TGenericGFPoly &BuildGenerator(int Degree);
    const TGenericGF &FField;
    std::vector<TGenericGFPoly> FCachedGenerators;
};

// Cells: 255 not yet set, 0 light, 1 dark. X is the column, Y the row.
class TByteMatrix {
public:
    TByteMatrix(int Width, int Height) : Bytes(size_t(Width) * size_t(Height), 0), FWidth(Width), FHeight(Height) {}
    int Get(int X, int Y) const
    {
        const uint8_t v = Bytes[size_t(Y) * size_t(FWidth) + size_t(X)];
        return v == 255 ? -1 : v;
    }
    void SetBoolean(int X, int Y, bool Value) { Bytes[size_t(Y) * size_t(FWidth) + size_t(X)] = Value ? 1 : 0; }
    void SetInteger(int X, int Y, int Value) { Bytes[size_t(Y) * size_t(FWidth) + size_t(X)] = uint8_t(Value); }
    void Clear(uint8_t Value) { std::fill(Bytes.begin(), Bytes.end(), Value); }
    const std::vector<uint8_t> &GetArray() const { return Bytes; }
    void Assign(const TByteMatrix &Source) { *this = Source; }
    QString Hash() const;
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }

    std::vector<uint8_t> Bytes;  // row after row
    int FWidth;
    int FHeight;
};

class TQRCode {
public:
    TQRCode() = default;
    void SetECLevel(const TErrorCorrectionLevel &Value) { FECLevel = Value; }
    void SetAll(int NumTotalBytes, int NumDataBytes, int NumECBytes, int NumRSBlocks);
    void SetMatrix(TByteMatrix Value) { FMatrix = std::move(Value); FHasMatrix = true; }
    int At(int X, int Y);
    bool IsValid() const;
    static bool IsValidMaskPattern(int MaskPattern) { return MaskPattern >= 0 && MaskPattern < 8; }
    bool HasMatrix() const { return FHasMatrix; }
    const TByteMatrix &Matrix() const { return FMatrix; }

    int FMode = 0;
    TErrorCorrectionLevel FECLevel;
    int FVersion = -1;
    int FMatrixWidth = -1;
    int FMaskPattern = -1;
    int FNumTotalBytes = -1;
    int FNumDataBytes = -1;
    int FNumECBytes = -1;
    int FNumRSBlocks = -1;
    TByteMatrix FMatrix{0, 0};
    bool FQRCodeError = false;

private:
    bool FHasMatrix = false;
};

class TMaskUtil {
public:
    // ISO/IEC 18004 mask conditions, X the column, Y the row.
    static bool GetDataMaskBit(int MaskPattern, int X, int Y);
    // Runs of five or more equal cells in rows and columns: n - 2 each.
    static int ApplyMaskPenaltyRule1(const TByteMatrix &Matrix);
    // 2 x 2 blocks of equal cells: 3 each.
    static int ApplyMaskPenaltyRule2(const TByteMatrix &Matrix);
    // 1:1:3:1:1 finder-like patterns with four light cells on one side: 40 each.
    static int ApplyMaskPenaltyRule3(const TByteMatrix &Matrix);
    // Balance of dark and light: round(|p - 50| / 50), p the dark percentage.
    static int ApplyMaskPenaltyRule4(const TByteMatrix &Matrix);
    static int CalculateMaskPenalty(const TByteMatrix &Matrix);
};

class TMatrixUtil {
public:
    // Builds the whole symbol of Version with the codeword bits and mask.
    void BuildMatrix(const TBitArray &DataBits, const TErrorCorrectionLevel &ECLevel, int Version, int MaskPattern,
                     TByteMatrix &Matrix);
    void EmbedBasicPatterns(int Version, TByteMatrix &Matrix);
    void EmbedTypeInfo(const TErrorCorrectionLevel &ECLevel, int MaskPattern, TByteMatrix &Matrix);
    void MaybeEmbedVersionInfo(int Version, TByteMatrix &Matrix);
    void EmbedDataBits(const TBitArray &DataBits, int MaskPattern, TByteMatrix &Matrix);
    // The 15 format bits (BCH-coded and masked) and the 18 version bits.
    static int TypeInfoBits(const TErrorCorrectionLevel &ECLevel, int MaskPattern);
    static int VersionInfoBits(int Version);

    // A function pattern met a set cell, or data bits were left over.
    bool FMatrixUtilError = false;
};

class TEncoder {
public:
    // Encodes Content into QRCode (level, mode, version, mask and matrix).
    // Raises sQRTextTooBig when no version holds the data and sQRNotKanji for
    // a Kanji-mode text with a character outside the Shift_JIS double-byte ranges.
    void Encode(const QString &Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel &ECLevel,
                TQRCode &QRCode);

    // The steps, for tests.
    // Mode code (1, 2, 4, 6 or 7 for GS1) and the text filtered for it.
    static int ChooseMode(const QString &Content, TQRCodeEncoding Encoding, QString &filtered, bool &utf8);
    // Appends the data bits of the content (without header and count) to
    // dataBits; returns the mode code in mode and the character count in count.
    void AppendDataBits(const QString &Content, TQRCodeEncoding Encoding, TBitArray &dataBits, int &mode,
                        int &count);
    static int CountBits(int mode, int version);
    // The interleaved data and error codewords of a finished data stream.
    TBitArray InterleaveWithECBytes(const TBitArray &Bits, int NumTotalBytes, int NumDataBytes, int NumRSBlocks);
    // Terminator, byte alignment and pad codewords up to NumDataBytes; error
    // when the bits are already longer.
    static void TerminateBits(int NumDataBytes, TBitArray &Bits, bool &error);
    // The final codewords of the last Encode.
    const std::vector<uint8_t> &FinalCodewords() const { return FFinal; }
    // Bits of the last Encode: header, count, data.
    int HeaderBits() const { return FHeaderBits; }
    int CountFieldBits() const { return FCountBits; }
    int DataBitCount() const { return FDataBits; }
    int CharacterCount() const { return FCount; }

    // Builds Matrix with the mask of the lowest penalty (the lower pattern on
    // equal scores) and returns that pattern; scores, when given, receives
    // the penalty of each of the eight masks.
    static int ChooseMaskPattern(const TBitArray &Bits, const TErrorCorrectionLevel &ECLevel, int Version,
                                 TByteMatrix &Matrix, int *scores = nullptr);

    bool FEncoderError = false;

private:
    std::vector<uint8_t> FFinal;
    int FHeaderBits = 0;
    int FCountBits = 0;
    int FDataBits = 0;
    int FCount = 0;
};

// The encoding entry: the n x n matrix of Content, dark = true, row after
// row. Raises on failure.
struct TQRMatrix {
    int Size = 0;
    std::vector<uint8_t> Dark;  // row after row
    bool Get(int Row, int Column) const { return Dark[size_t(Row) * size_t(Size) + size_t(Column)] != 0; }
};
TQRMatrix GenerateQRCode(const QString &Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel &ECLevel);

// Holds the data and settings of one symbol and encodes at once on every
// change. A new text that cannot be encoded is refused: the setter raises and
// text and symbol stay as they were. A new setting is always taken (a label
// sets its settings before its text, so the text it has may not suit them for
// a moment); when the text cannot be encoded with it the previous symbol stays,
// PendingError() tells why, and the next text setter, even with the same text,
// encodes again and raises if it still fails.
class TQRCodeGenerator {
public:
    TQRCodeGenerator();

    const QString &GetData() const { return FData; }
    void SetData(const QString &Value);
    TQRCodeEncoding GetEncoding() const { return FEncoding; }
    void SetEncoding(TQRCodeEncoding Value);
    TQRErrorLevels GetErrorLevels() const { return FErrorLevels; }
    void SetErrorLevels(TQRErrorLevels Value);
    int GetQuietZone() const { return FQuietZone; }
    void SetQuietZone(int Value);
    // Encoding and level taken as settings, then Data as by SetData: one
    // encoding when anything changed.
    void SetAll(const QString &Data, TQRCodeEncoding Encoding, TQRErrorLevels Level);

    int GetRows() const { return FRows; }
    int GetColumns() const { return FColumns; }
    // False in the quiet zone; else the matrix module.
    bool GetIsBlack(int Row, int Column) const;
    int MatrixSize() const { return FElements.Size; }
    // Why the current settings and text give no symbol (empty when they do).
    const QString &PendingError() const { return FPendingError; }
    // Encodings run so far (successful or not).
    int GetEncodeCount() const { return FEncodeCount; }

private:
    // Encodes Data with the current settings; on success takes the matrix
    // and Data, on failure keeps both and returns the failure's text.
    QString Update(const QString &Data);

    QString FData;
    int FRows = 0;
    int FColumns = 0;
    TQRCodeEncoding FEncoding = TQRCodeEncoding::qrAuto;
    int FQuietZone = 4;
    TQRMatrix FElements;
    TQRErrorLevels FErrorLevels = TQRErrorLevels::ecL;
    TErrorCorrectionLevel FLevel;
    QString FPendingError;
    int FEncodeCount = 0;
};
