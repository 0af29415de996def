// QR Code module matrix: function patterns, format and version information,
// data placement, the eight masks and their penalty scores.

#include "barcode/UQRCodeGenerator.h"

#include "platform/PlatformUnits.h"

#include <bitset>
#include <cstdlib>

namespace {

// ISO/IEC 18004 6.3.3, Figure 11: the 7 x 7 finder pattern.
constexpr uint8_t kFinder[7][7] = {
    {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 1},
    {1, 0, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1},
};
// ISO/IEC 18004 6.3.6, Figure 12: the 5 x 5 alignment pattern.
constexpr uint8_t kAlignmentPattern[5][5] = {
    {1, 1, 1, 1, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 0, 0, 0, 1}, {1, 1, 1, 1, 1},
};
// ISO/IEC 18004 7.9.1: positions (column, row) of format bits 0 to 14 next
// to the top-left finder pattern.
constexpr int kTypeInfoCoordinates[15][2] = {
    {8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
    {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8},
};
// ISO/IEC 18004 7.9.1 and Annex C: BCH(15,5) generator and the mask.
constexpr int kTypeInfoPoly = 0x537;        // 101 0011 0111
constexpr int kTypeInfoMaskPattern = 0x5412; // 101 0100 0001 0010
// ISO/IEC 18004 7.10 and Annex D: BCH(18,6) generator.
constexpr int kVersionInfoPoly = 0x1F25;    // 1 1111 0010 0101

constexpr uint8_t kUnset = 255;

int FindMSBSet(int value)
{
    int n = 0;
    while (value) {
        value >>= 1;
        ++n;
    }
    return n;
}

// The remainder of value * x^(degree of poly) divided by poly, over GF(2).
int CalculateBCHCode(int value, int poly)
{
    const int msbPoly = FindMSBSet(poly);
    value <<= msbPoly - 1;
    while (FindMSBSet(value) >= msbPoly)
        value ^= poly << (FindMSBSet(value) - msbPoly);
    return value;
}

bool MaskBit(int mask, int x, int y)
{
    // ISO/IEC 18004 Table 10, "Data mask pattern generation conditions";
    // i is the row (y), j the column (x).
    switch (mask) {
    case 0: return ((y + x) & 1) == 0;
    case 1: return (y & 1) == 0;
    case 2: return x % 3 == 0;
    case 3: return (y + x) % 3 == 0;
    case 4: return ((y / 2 + x / 3) & 1) == 0;
    case 5: return (y * x) % 2 + (y * x) % 3 == 0;
    case 6: return (((y * x) % 2 + (y * x) % 3) & 1) == 0;
    case 7: return (((y + x) % 2 + (y * x) % 3) & 1) == 0;
    default: return true;
    }
}

// Rules 1 (runs) and 3 (finder-like patterns) along the lines of an n x n
// matrix: line l holds the cells m[l * lineStep + k * cellStep], k = 0..n-1.
int ScoreLines(const uint8_t *m, int n, int lineStep, int cellStep, bool runs = true, bool finders = true)
{
    int penalty = 0;
    for (int l = 0; l < n; ++l) {
        const uint8_t *line = m + size_t(l) * size_t(lineStep);
        const auto at = [&](int k) { return line[size_t(k) * size_t(cellStep)]; };
        // Light cells from a to b (exclusive), cells outside the matrix light.
        const auto light = [&](int a, int b) {
            for (int k = std::max(a, 0); k < std::min(b, n); ++k)
                if (at(k))
                    return false;
            return true;
        };
        int run = 0;
        uint8_t prev = 2;
        unsigned window = 0;
        for (int k = 0; k < n; ++k) {
            const uint8_t c = at(k);
            if (c == prev) {
                ++run;
            } else {
                if (run >= 5 && runs)
                    penalty += run - 2;
                run = 1;
                prev = c;
            }
            window = ((window << 1) | c) & 0x7F;
            // Dark, light, dark, dark, dark, light, dark ending at k.
            if (finders && k >= 6 && window == 0x5D) {
                const int x = k - 6;
                if (light(x + 7, x + 11) || light(x - 4, x))
                    penalty += 40;
            }
        }
        if (run >= 5 && runs)
            penalty += run - 2;
    }
    return penalty;
}

int ScoreBlocks(const uint8_t *m, int n)
{
    int penalty = 0;
    for (int y = 0; y + 1 < n; ++y) {
        const uint8_t *a = m + size_t(y) * size_t(n);
        const uint8_t *b = a + n;
        for (int x = 0; x + 1 < n; ++x) {
            const uint8_t v = a[x];
            if (v == a[x + 1] && v == b[x] && v == b[x + 1])
                penalty += 3;
        }
    }
    return penalty;
}

int ScoreBalance(const uint8_t *m, int n)
{
    int dark = 0;
    const size_t total = size_t(n) * size_t(n);
    for (size_t i = 0; i < total; ++i)
        dark += m[i];
    const double p = 100.0 * dark / double(total);
    return int(RoundHalfEven(std::abs(p - 50.0) / 50.0));
}

int Score(const uint8_t *m, int n)
{
    return ScoreLines(m, n, n, 1) + ScoreLines(m, n, 1, n) + ScoreBlocks(m, n) + ScoreBalance(m, n);
}

} // namespace

// ----------------------------------------------------------------------------

QString TByteMatrix::Hash() const
{
    QString s;
    for (int y = 0; y < FHeight; ++y) {
        int sum = 0;
        for (int x = 0; x < FWidth; ++x)
            sum += Bytes[size_t(y) * size_t(FWidth) + size_t(x)];
        s += QChar(u'A' + sum % 26);
    }
    return s;
}

bool TMaskUtil::GetDataMaskBit(int MaskPattern, int X, int Y) { return MaskBit(MaskPattern, X, Y); }

int TMaskUtil::ApplyMaskPenaltyRule1(const TByteMatrix &Matrix)
{
    const uint8_t *m = Matrix.Bytes.data();
    const int n = Matrix.GetWidth();
    return ScoreLines(m, n, n, 1, true, false) + ScoreLines(m, n, 1, n, true, false);
}

int TMaskUtil::ApplyMaskPenaltyRule2(const TByteMatrix &Matrix) { return ScoreBlocks(Matrix.Bytes.data(), Matrix.GetWidth()); }

int TMaskUtil::ApplyMaskPenaltyRule3(const TByteMatrix &Matrix)
{
    const uint8_t *m = Matrix.Bytes.data();
    const int n = Matrix.GetWidth();
    return ScoreLines(m, n, n, 1, false, true) + ScoreLines(m, n, 1, n, false, true);
}

int TMaskUtil::ApplyMaskPenaltyRule4(const TByteMatrix &Matrix) { return ScoreBalance(Matrix.Bytes.data(), Matrix.GetWidth()); }

int TMaskUtil::CalculateMaskPenalty(const TByteMatrix &Matrix) { return Score(Matrix.Bytes.data(), Matrix.GetWidth()); }

// ----------------------------------------------------------------------------

int TMatrixUtil::TypeInfoBits(const TErrorCorrectionLevel &ECLevel, int MaskPattern)
{
    const int typeInfo = (ECLevel.GetBits() << 3) | MaskPattern;
    return ((typeInfo << 10) | CalculateBCHCode(typeInfo, kTypeInfoPoly)) ^ kTypeInfoMaskPattern;
}

int TMatrixUtil::VersionInfoBits(int Version) { return (Version << 12) | CalculateBCHCode(Version, kVersionInfoPoly); }

void TMatrixUtil::EmbedBasicPatterns(int Version, TByteMatrix &Matrix)
{
    const int size = Matrix.GetWidth();
    // Finder patterns with their light separators.
    const auto finder = [&](int x0, int y0) {
        for (int dy = -1; dy <= 7; ++dy)
            for (int dx = -1; dx <= 7; ++dx) {
                const int x = x0 + dx, y = y0 + dy;
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                const bool inside = dx >= 0 && dy >= 0 && dx < 7 && dy < 7;
                if (Matrix.Get(x, y) != -1)
                    FMatrixUtilError = true;
                Matrix.SetInteger(x, y, inside ? kFinder[dy][dx] : 0);
            }
    };
    finder(0, 0);
    finder(size - 7, 0);
    finder(0, size - 7);
    // The dark module.
    if (Matrix.Get(8, size - 8) != -1)
        FMatrixUtilError = true;
    Matrix.SetInteger(8, size - 8, 1);
    // Alignment patterns on every pair of centres whose centre is still free.
    if (Version >= 2) {
        const std::vector<int> &centres = TVersion::GetVersionForNumber(Version).AlignmentPatternCenters;
        for (int cy : centres)
            for (int cx : centres) {
                if (Matrix.Get(cx, cy) != -1)
                    continue;
                for (int dy = 0; dy < 5; ++dy)
                    for (int dx = 0; dx < 5; ++dx)
                        Matrix.SetInteger(cx - 2 + dx, cy - 2 + dy, kAlignmentPattern[dy][dx]);
            }
    }
    // Timing patterns: dark on even positions.
    for (int i = 8; i < size - 8; ++i) {
        if (Matrix.Get(i, 6) == -1)
            Matrix.SetInteger(i, 6, (i + 1) % 2);
        if (Matrix.Get(6, i) == -1)
            Matrix.SetInteger(6, i, (i + 1) % 2);
    }
}

void TMatrixUtil::EmbedTypeInfo(const TErrorCorrectionLevel &ECLevel, int MaskPattern, TByteMatrix &Matrix)
{
    const int bits = TypeInfoBits(ECLevel, MaskPattern);
    const int size = Matrix.GetWidth();
    for (int i = 0; i < 15; ++i) {
        const int bit = (bits >> i) & 1;
        Matrix.SetInteger(kTypeInfoCoordinates[i][0], kTypeInfoCoordinates[i][1], bit);
        if (i < 8)
            Matrix.SetInteger(size - 1 - i, 8, bit);
        else
            Matrix.SetInteger(8, size - 15 + i, bit);
    }
}

void TMatrixUtil::MaybeEmbedVersionInfo(int Version, TByteMatrix &Matrix)
{
    if (Version < 7)
        return;
    const int bits = VersionInfoBits(Version);
    const int size = Matrix.GetWidth();
    // The least significant bit first, down the columns of the lower-left
    // block and along the rows of the upper-right one.
    int bitIndex = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j, ++bitIndex) {
            const int bit = (bits >> bitIndex) & 1;
            Matrix.SetInteger(i, size - 11 + j, bit);
            Matrix.SetInteger(size - 11 + j, i, bit);
        }
}

void TMatrixUtil::EmbedDataBits(const TBitArray &DataBits, int MaskPattern, TByteMatrix &Matrix)
{
    const int size = Matrix.GetWidth();
    int bitIndex = 0;
    int direction = -1;
    int x = size - 1;
    int y = size - 1;
    while (x > 0) {
        if (x == 6)  // skip the vertical timing pattern
            --x;
        while (y >= 0 && y < size) {
            for (int i = 0; i < 2; ++i) {
                const int xx = x - i;
                if (Matrix.Get(xx, y) != -1)
                    continue;
                bool bit = false;
                if (bitIndex < DataBits.GetSize())
                    bit = DataBits.Get(bitIndex++);
                if (MaskPattern >= 0 && MaskBit(MaskPattern, xx, y))
                    bit = !bit;
                Matrix.SetBoolean(xx, y, bit);
            }
            y += direction;
        }
        direction = -direction;
        y += direction;
        x -= 2;
    }
    if (bitIndex != DataBits.GetSize())
        FMatrixUtilError = true;
}

void TMatrixUtil::BuildMatrix(const TBitArray &DataBits, const TErrorCorrectionLevel &ECLevel, int Version,
                              int MaskPattern, TByteMatrix &Matrix)
{
    Matrix.Clear(kUnset);
    EmbedBasicPatterns(Version, Matrix);
    EmbedTypeInfo(ECLevel, MaskPattern, Matrix);
    MaybeEmbedVersionInfo(Version, Matrix);
    EmbedDataBits(DataBits, MaskPattern, Matrix);
}

// ----------------------------------------------------------------------------

// Mask choice on bit rows: each row and each column of the matrix is a bit
// set (bit x of row y is the cell at column x), so that the penalty rules
// run on whole words. Symbols up to 64 modules wide use one word.

namespace {

// Bits set, without relying on a population-count instruction.
inline int Count(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((v * 0x0101010101010101ull) >> 56);
}
inline int Count(const std::bitset<192> &v) { return int(v.count()); }
inline void SetBit(uint64_t &v, int i) { v |= uint64_t(1) << i; }
inline void SetBit(std::bitset<192> &v, int i) { v.set(size_t(i)); }

template <class Row> Row Ones(int n)
{
    Row r{};
    for (int i = 0; i < n; ++i)
        SetBit(r, i);
    return r;
}

// Rules 1 and 3 on one line of n cells.
template <class Row> int ScoreLine(const Row &dark, const Row &pairs)
{
    // Rule 1: eq[x] when cells x and x + 1 are equal; w5[x] when cells x to
    // x + 4 are. A run of n >= 5 has n - 4 such x and scores n - 2.
    const Row eq = ~(dark ^ (dark >> 1)) & pairs;
    const Row w5 = eq & (eq >> 1) & (eq >> 2) & (eq >> 3);
    const Row starts = w5 & ~(eq << 1);
    int penalty = Count(w5) + 2 * Count(starts);
    // Rule 3: dark, light, dark, dark, dark, light, dark starting at x, with
    // no dark cell among the four after it or the four before it (cells
    // outside the matrix are light).
    const Row light = ~dark;
    const Row pattern = dark & (light >> 1) & (dark >> 2) & (dark >> 3) & (dark >> 4) & (light >> 5) & (dark >> 6);
    if (Count(pattern)) {
        const Row after = ~((dark >> 7) | (dark >> 8) | (dark >> 9) | (dark >> 10));
        const Row before = ~((dark << 1) | (dark << 2) | (dark << 3) | (dark << 4));
        penalty += 40 * Count(pattern & (after | before));
    }
    return penalty;
}

template <class Row> int ScoreBits(const std::vector<Row> &rows, const std::vector<Row> &cols, int n)
{
    const Row pairs = Ones<Row>(n - 1);
    int penalty = 0;
    int dark = 0;
    for (int i = 0; i < n; ++i) {
        penalty += ScoreLine(rows[size_t(i)], pairs) + ScoreLine(cols[size_t(i)], pairs);
        dark += Count(rows[size_t(i)]);
    }
    // Rule 2: 2 x 2 blocks of equal cells.
    int blocks = 0;
    for (int y = 0; y + 1 < n; ++y) {
        const Row &a = rows[size_t(y)], &b = rows[size_t(y) + 1];
        blocks += Count(~(a ^ (a >> 1)) & ~(b ^ (b >> 1)) & ~(a ^ b) & pairs);
    }
    penalty += 3 * blocks;
    // Rule 4.
    const double p = 100.0 * dark / (double(n) * n);
    return penalty + int(RoundHalfEven(std::abs(p - 50.0) / 50.0));
}

// Mask conditions as bit rows: Pattern(m, r) has bit x set when the
// condition holds at column x of a row y with y mod 12 = r; the conditions
// repeat every 12 rows and columns, and swapping the roles of x and y gives
// the column patterns.
template <class Row> struct TMaskRows {
    Row RowPattern[8][12];
    Row ColPattern[8][12];
    TMaskRows()
    {
        for (int m = 0; m < 8; ++m)
            for (int r = 0; r < 12; ++r) {
                RowPattern[m][r] = Row{};
                ColPattern[m][r] = Row{};
                for (int i = 0; i < int(sizeof(Row) * 8) && i < 192; ++i) {
                    if (MaskBit(m, i, r))
                        SetBit(RowPattern[m][r], i);
                    if (MaskBit(m, r, i))
                        SetBit(ColPattern[m][r], i);
                }
            }
    }
    static const TMaskRows &Get()
    {
        static const TMaskRows tables;
        return tables;
    }
};

template <class Row>
int ChooseMask(const std::vector<uint8_t> &base, const std::vector<uint8_t> &isData, int n, int *scores,
               const std::vector<std::pair<int, int>> &typeCells, const int typeBits[8])
{
    const size_t lines = static_cast<size_t>(n);
    std::vector<Row> baseRows(lines), baseCols(lines), dataRows(lines), dataCols(lines);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t i = size_t(y) * size_t(n) + size_t(x);
            if (base[i] == 1) {
                SetBit(baseRows[size_t(y)], x);
                SetBit(baseCols[size_t(x)], y);
            }
            if (isData[i]) {
                SetBit(dataRows[size_t(y)], x);
                SetBit(dataCols[size_t(x)], y);
            }
        }
    const TMaskRows<Row> &masks = TMaskRows<Row>::Get();
    std::vector<Row> rows(lines), cols(lines);
    int best = -1, bestScore = 0;
    for (int m = 0; m < 8; ++m) {
        for (int i = 0; i < n; ++i) {
            rows[size_t(i)] = baseRows[size_t(i)] ^ (masks.RowPattern[m][i % 12] & dataRows[size_t(i)]);
            cols[size_t(i)] = baseCols[size_t(i)] ^ (masks.ColPattern[m][i % 12] & dataCols[size_t(i)]);
        }
        // The format cells are light in the base; set the mask's dark ones.
        for (size_t k = 0; k < typeCells.size(); ++k)
            if ((typeBits[m] >> (k % 15)) & 1) {
                const auto [x, y] = typeCells[k];
                SetBit(rows[size_t(y)], x);
                SetBit(cols[size_t(x)], y);
            }
        const int score = ScoreBits(rows, cols, n);
        if (scores)
            scores[m] = score;
        if (best < 0 || score < bestScore) {
            best = m;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

int TEncoder::ChooseMaskPattern(const TBitArray &Bits, const TErrorCorrectionLevel &ECLevel, int Version,
                                TByteMatrix &Matrix, int *scores)
{
    // The function patterns and the unmasked data are placed once; each mask
    // then only flips the data cells and writes its format bits.
    TMatrixUtil util;
    const int n = Matrix.GetWidth();
    Matrix.Clear(kUnset);
    util.EmbedBasicPatterns(Version, Matrix);
    // The format cells: bit k of the format information goes to
    // typeCells[k] and typeCells[15 + k].
    std::vector<std::pair<int, int>> typeCells(30);
    for (int i = 0; i < 15; ++i) {
        typeCells[size_t(i)] = {kTypeInfoCoordinates[i][0], kTypeInfoCoordinates[i][1]};
        typeCells[size_t(15 + i)] = i < 8 ? std::pair{n - 1 - i, 8} : std::pair{8, n - 15 + i};
    }
    for (const auto &[x, y] : typeCells)
        Matrix.SetInteger(x, y, 0);
    util.MaybeEmbedVersionInfo(Version, Matrix);
    std::vector<uint8_t> isData(Matrix.Bytes.size());
    for (size_t i = 0; i < isData.size(); ++i)
        isData[i] = Matrix.Bytes[i] == kUnset;
    util.EmbedDataBits(Bits, -1, Matrix);

    int typeBits[8];
    for (int m = 0; m < 8; ++m)
        typeBits[m] = TMatrixUtil::TypeInfoBits(ECLevel, m);
    const int best = n <= 64 ? ChooseMask<uint64_t>(Matrix.Bytes, isData, n, scores, typeCells, typeBits)
                             : ChooseMask<std::bitset<192>>(Matrix.Bytes, isData, n, scores, typeCells, typeBits);

    uint8_t *m = Matrix.Bytes.data();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t i = size_t(y) * size_t(n) + size_t(x);
            if (isData[i] && MaskBit(best, x, y))
                m[i] ^= 1;
        }
    util.EmbedTypeInfo(ECLevel, best, Matrix);
    return best;
}
