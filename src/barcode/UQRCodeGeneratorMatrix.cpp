// QR Code module matrix: function patterns, format and version information,
// data placement, the eight masks and their penalty scores.

#include "barcode/UQRCodeGenerator.h"

#include "platform/PlatformUnits.h"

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
                Matrix.SetInteger(x, y, inside ? kFinder[dy][dx] : 0);
            }
    };
    finder(0, 0);
    finder(size - 7, 0);
    finder(0, size - 7);
    // The dark module.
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

int TEncoder::ChooseMaskPattern(const TBitArray &Bits, const TErrorCorrectionLevel &ECLevel, int Version,
                                TByteMatrix &Matrix)
{
    // The function patterns and the unmasked data are placed once; each mask
    // then only flips the data cells and writes its format bits.
    TMatrixUtil util;
    const int n = Matrix.GetWidth();
    Matrix.Clear(kUnset);
    TMatrixUtil::EmbedBasicPatterns(Version, Matrix);
    util.EmbedTypeInfo(ECLevel, 0, Matrix);
    util.MaybeEmbedVersionInfo(Version, Matrix);
    std::vector<uint8_t> isData(Matrix.Bytes.size());
    for (size_t i = 0; i < isData.size(); ++i)
        isData[i] = Matrix.Bytes[i] == kUnset;
    util.EmbedDataBits(Bits, -1, Matrix);
    const std::vector<uint8_t> base = Matrix.Bytes;

    int best = -1;
    int bestScore = 0;
    std::vector<uint8_t> bestCells;
    for (int mask = 0; mask < 8; ++mask) {
        Matrix.Bytes = base;
        uint8_t *m = Matrix.Bytes.data();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const size_t i = size_t(y) * size_t(n) + size_t(x);
                if (isData[i] && MaskBit(mask, x, y))
                    m[i] ^= 1;
            }
        util.EmbedTypeInfo(ECLevel, mask, Matrix);
        const int score = Score(m, n);
        if (best < 0 || score < bestScore) {
            best = mask;
            bestScore = score;
            bestCells = Matrix.Bytes;
        }
    }
    Matrix.Bytes = std::move(bestCells);
    return best;
}
