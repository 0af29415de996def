#pragma once
// PDF417 (ISO/IEC 15438): the text is cut into text, numeric and byte
// segments, compacted into codewords, sized by an aspect ratio or fixed rows
// and columns, protected by Reed-Solomon error correction over GF(929) and
// painted as rows of 17-module symbol characters of the three clusters.

#include "barcode/bcBarcode2DBase.h"

#include <QByteArray>
#include <vector>

// Requested error-correction level; the ordinals are stored in label files.
enum class PDF417ErrorCorrection { AutoCorr, Level0, Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8 };
// Requested compaction; the ordinals are stored in label files.
enum class PDF417CompactionMode { AutoCompaction, TextComp, Numeric, Binary };

namespace pdf417 {

// Bar-space sequences of the symbol characters, by cluster index (0, 1, 2 for
// clusters 0, 3, 6) and codeword value.
extern const int KBarSpace[3][929];

// A run of the data to be compacted in one mode: "T" text, "N" numeric,
// "B" byte; positions are byte offsets, end exclusive.
struct Segment {
    char _type = 'T';
    int _start = 0;
    int _end = 0;
    int Length() const { return _end - _start; }
};

class TSegmentList {
public:
    void Add(char type, int start, int end) { list.push_back(Segment{type, start, end}); }
    // The segment at idx, or nullptr outside the list.
    Segment *Get(int idx) { return idx >= 0 && idx < Size() ? &list[size_t(idx)] : nullptr; }
    // Ignored outside the list.
    void Remove(int idx)
    {
        if (idx >= 0 && idx < Size())
            list.erase(list.begin() + idx);
    }
    int Size() const { return int(list.size()); }

    std::vector<Segment> list;
};

// Cuts the data into segments for the compaction mode (merging included).
TSegmentList Segmentation(const QByteArray &bytes, PDF417CompactionMode mode);

// The most codewords a symbol carries before its error correction: the
// length descriptor and the data together leave room for at least two error
// correction codewords within the 928 of the largest symbol.
constexpr int KMaxDataCodewords = 926;

// Appends the codewords of the segments to cws (which already holds the
// length descriptor slot). Raises "The text is too big." when the data would
// pass KMaxDataCodewords.
void Compact(const QByteArray &bytes, const TSegmentList &segments, std::vector<int> &cws);

// The k = 2^(level+1) error-correction codewords of the data codewords.
std::vector<int> ErrorCorrection(const std::vector<int> &data, int level);

// The module rows of a symbol of the given codewords (data with padding, then
// error correction; columns x rows in all), packed as the 2D base holds them.
// Returns the module width of a row.
int Paint(const std::vector<int> &codewords, int columns, int rows, int level, QByteArray &image);

} // namespace pdf417

class TbcBarcodePDF417 : public TbcBarcode2DBase {
public:
    TbcBarcodePDF417();

    void SetText(const QString &Value) override;
    void Assign(const TbcBarcode2DBase &Source) override;

    double GetAspectRatio() const { return FAspectRatio; }
    // The aspect ratio the symbol is laid out with: 0.001 to 1000, the
    // lower end for what is no number.
    static double SaneAspectRatio(double v) { return !(v >= 0.001) ? 0.001 : (v > 1000 ? 1000 : v); }
    void SetAspectRatio(double Value);
    int GetColumns() const { return FColumns; }
    void SetColumns(int Value);
    int GetRows() const { return FRows; }
    void SetRows(int Value);
    PDF417ErrorCorrection GetErrorCorrection() const { return FErrorCorrection; }
    void SetErrorCorrection(PDF417ErrorCorrection Value);
    int GetCodePage() const { return FCodePage; }
    void SetCodePage(int Value);
    PDF417CompactionMode GetCompactionMode() const { return FCompactionMode; }
    void SetCompactionMode(PDF417CompactionMode Value);

    // What the last successful encoding produced.
    int CodeColumns() const { return codeColumns; }
    int CodeRows() const { return FHeight; }
    int ErrorLevel() const { return errorLevel; }
    // Codewords of the last encoding: length descriptor, data, padding and
    // error correction.
    const std::vector<int> &Codewords() const { return codewords; }
    // Why the last encoding failed (the symbol is then empty); empty after
    // one that succeeded. Setting the same text again does not encode again.
    const QString &EncodeError() const { return FEncodeError; }

    // Paints chosen codewords (length descriptor first, without error
    // correction) into a symbol of the given size and level: for tests that
    // need every codeword value in every cluster.
    void PaintCodewords(const std::vector<int> &data, int columns, int rows, int level);

private:
    void Encode();

    int codeColumns = 0;
    int FRows = 0;
    int FColumns = 0;
    std::vector<int> codewords;
    int lenCodewords = 0;
    QString FEncodeError;
    int errorLevel = 0;
    PDF417ErrorCorrection FErrorCorrection = PDF417ErrorCorrection::AutoCorr;
    PDF417CompactionMode FCompactionMode = PDF417CompactionMode::AutoCompaction;
    QByteArray bytes;
    double FAspectRatio = 0.5;
    int FCodePage = 437;
};
