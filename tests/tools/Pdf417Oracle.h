#pragma once
// The PDF417 symbol characters as libzint paints them. libzint encodes random
// bytes of 128 and above, which leave it only byte compaction; each cell of
// its symbols is cut into its eight bar and space widths, and the codeword it
// carries is known without reading it: the row indicators from the row
// indicator rule, the data from our own byte compaction of the same bytes and
// the error correction from our own Reed-Solomon. Collecting (cluster, value)
// -> widths over enough symbols gives the whole table of bar-space sequences;
// a value seen with two sequences, or two values sharing one, is an error.
//
// Used by tools/gen_pdf417_patterns.cpp (which prints the table of the
// engine) and by the test that derives it again and compares.

#include "barcode/bcBarcodePDF417.h"

#include <zint.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pdf417oracle {

// By cluster index (0, 1, 2 for clusters 0, 3, 6) and codeword value; 0 where
// not seen yet.
using Table = std::array<std::array<int, 929>, 3>;

constexpr int KValues = 929;
constexpr int KPairs = 3 * KValues;
constexpr int KStartPattern = 81111113; // 17 modules
constexpr int KStopPattern = 711311121; // 18 modules

// Whether the module at row r, column c of a libzint symbol is dark.
inline bool ModuleIsSet(const zint_symbol &z, int r, int c)
{
    return (z.encoded_data[r][c >> 3] >> (c & 7)) & 1;
}

// The run widths of the n modules of row r from column c, written as decimal
// digits, the first run dark; -1 when the modules do not start dark, end
// light, or make the given number of runs of 1 to 9 modules.
inline int RunPattern(const zint_symbol &z, int r, int c, int n, int runs)
{
    if (!ModuleIsSet(z, r, c))
        return -1;
    int pattern = 0;
    int count = 0;
    int width = 0;
    for (int k = 0; k < n; ++k) {
        ++width;
        const bool last = k + 1 == n;
        if (last || ModuleIsSet(z, r, c + k) != ModuleIsSet(z, r, c + k + 1)) {
            if (width > 9)
                return -1;
            pattern = pattern * 10 + width;
            ++count;
            width = 0;
        }
    }
    return count == runs ? pattern : -1;
}

// A symbol character: eight runs in 17 modules, each of 1 to 6 modules, in
// the cluster its bar widths give: (b1 - b2 + b3 - b4 + 9) mod 9.
inline bool FitsCluster(int pattern, int cluster)
{
    int w[8];
    int sum = 0;
    for (int i = 7; i >= 0; --i, pattern /= 10) {
        w[i] = pattern % 10;
        if (w[i] < 1 || w[i] > 6)
            return false;
        sum += w[i];
    }
    return sum == 17 && (w[0] - w[2] + w[4] - w[6] + 9) % 9 == 3 * cluster;
}

// The row indicators of row r (left and right) of a symbol of the given rows,
// data columns and error-correction level.
inline int LeftIndicator(int r, int rows, int columns, int level)
{
    const int base = 30 * (r / 3);
    switch (r % 3) {
    case 0: return base + (rows - 1) / 3;
    case 1: return base + 3 * level + (rows - 1) % 3;
    default: return base + columns - 1;
    }
}

inline int RightIndicator(int r, int rows, int columns, int level)
{
    const int base = 30 * (r / 3);
    switch (r % 3) {
    case 0: return base + columns - 1;
    case 1: return base + (rows - 1) / 3;
    default: return base + 3 * level + (rows - 1) % 3;
    }
}

// Codewords of a symbol of bytes in byte compaction: length descriptor, latch
// and data, padding to columns x rows less the error correction, then the
// error correction of the level. Empty when the data does not fit.
inline std::vector<int> Codewords(const QByteArray &bytes, int columns, int rows, int level)
{
    pdf417::TSegmentList segments;
    segments.Add('B', 0, int(bytes.size()));
    std::vector<int> cws{0};
    pdf417::Compact(bytes, segments, cws);
    const int dataRoom = columns * rows - (2 << level);
    if (int(cws.size()) > dataRoom)
        return {};
    cws.resize(size_t(dataRoom), 900);
    cws[0] = dataRoom;
    const std::vector<int> ec = pdf417::ErrorCorrection(cws, level);
    cws.insert(cws.end(), ec.begin(), ec.end());
    return cws;
}

// The value of every cell of a libzint symbol, row by row: left indicator,
// the columns of codewords, right indicator; with its bar-space sequence.
struct Cell {
    int Row = 0;
    int Value = 0;
    int Pattern = 0;
};

struct Symbol {
    int Rows = 0;
    int Columns = 0;
    std::vector<Cell> Cells;
};

// Encodes bytes with libzint at the given data columns and level and reads
// the cells back; returns an error text, empty on success.
inline std::string Observe(const QByteArray &bytes, int columns, int level, Symbol &out)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> z(ZBarcode_Create(), ZBarcode_Delete);
    z->symbology = BARCODE_PDF417;
    z->input_mode = DATA_MODE;
    z->option_1 = level;
    z->option_2 = columns;
    const int rc = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    if (rc != 0)
        return "libzint: " + std::to_string(rc) + " " + z->errtxt;
    const int rows = z->rows;
    if (z->width != 17 * columns + 69 || rows < 3 || rows > 90)
        return "unexpected size " + std::to_string(z->width) + " x " + std::to_string(rows);
    const std::vector<int> cws = Codewords(bytes, columns, rows, level);
    if (cws.size() != size_t(columns * rows))
        return "data does not fit " + std::to_string(columns) + " x " + std::to_string(rows);
    out.Rows = rows;
    out.Columns = columns;
    out.Cells.clear();
    const int stopAt = 17 * (columns + 3);
    for (int r = 0; r < rows; ++r) {
        if (RunPattern(*z, r, 0, 17, 8) != KStartPattern || RunPattern(*z, r, stopAt, 18, 9) != KStopPattern)
            return "no start or stop pattern in row " + std::to_string(r);
        for (int c = 0; c < columns + 2; ++c) {
            Cell cell;
            cell.Row = r;
            cell.Value = c == 0 ? LeftIndicator(r, rows, columns, level)
                : c == columns + 1 ? RightIndicator(r, rows, columns, level)
                                   : cws[size_t(r * columns + c - 1)];
            cell.Pattern = RunPattern(*z, r, 17 * (c + 1), 17, 8);
            if (!FitsCluster(cell.Pattern, r % 3))
                return "row " + std::to_string(r) + " cell " + std::to_string(c) + ": not a symbol character of its cluster";
            out.Cells.push_back(cell);
        }
    }
    return {};
}

// Collects the sequences of observed symbols into a table.
class Collector {
public:
    // Records every cell; returns an error text, empty when the symbol agrees
    // with everything seen so far.
    std::string Add(const Symbol &s)
    {
        for (const Cell &cell : s.Cells) {
            const int cluster = cell.Row % 3;
            int &known = table[size_t(cluster)][size_t(cell.Value)];
            if (known == 0) {
                auto [it, fresh] = values[size_t(cluster)].emplace(cell.Pattern, cell.Value);
                if (!fresh)
                    return "cluster " + std::to_string(3 * cluster) + ": values " + std::to_string(it->second) +
                        " and " + std::to_string(cell.Value) + " share " + std::to_string(cell.Pattern);
                known = cell.Pattern;
                ++seen;
            } else if (known != cell.Pattern) {
                return "cluster " + std::to_string(3 * cluster) + " value " + std::to_string(cell.Value) + ": " +
                    std::to_string(known) + " and " + std::to_string(cell.Pattern);
            }
        }
        return {};
    }
    bool Complete() const { return seen == KPairs; }
    int Seen() const { return seen; }
    const Table &Result() const { return table; }

private:
    Table table{};
    std::array<std::map<int, int>, 3> values;
    int seen = 0;
};

// Codewords of n bytes in byte compaction, latch included.
constexpr int ByteCodewords(int n)
{
    return 1 + 5 * (n / 6) + n % 6;
}

// The most bytes (at least 2) that fit a symbol of the data columns and level
// within 90 rows and 928 codewords, length descriptor and error correction
// included; 0 when none do.
inline int MostBytes(int columns, int level)
{
    const int k = 2 << level;
    for (int n = 6 * 928 / 5; n >= 2; --n) {
        const int total = 1 + ByteCodewords(n) + k;
        const int rows = std::max(3, (total + columns - 1) / columns);
        if (rows <= 90 && rows * columns <= 928)
            return n;
    }
    return 0;
}

// Random bytes of 128 and above, deterministic for a seed. Symbols take at
// least two: a single byte is shifted (913) rather than latched.
inline QByteArray HighBytes(std::mt19937 &rng, int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(128 + rng() % 128);
    return b;
}

struct Derivation {
    Table Patterns{};
    int Symbols = 0;
    int Cells = 0;
    std::string Error; // empty on success
};

// Derives the whole table from libzint symbols of random sizes, levels and
// data drawn from the seed, then checks it on short data of every remainder
// (latch 901 or 924) in narrow symbols at the low levels. Gives up after
// maxSymbols symbols.
inline Derivation Derive(uint32_t seed, int maxSymbols = 500)
{
    Derivation d;
    Collector collector;
    std::mt19937 rng(seed);
    auto observe = [&](const QByteArray &bytes, int columns, int level) {
        Symbol s;
        std::string error = Observe(bytes, columns, level, s);
        if (error.empty())
            error = collector.Add(s);
        ++d.Symbols;
        d.Cells += int(s.Cells.size());
        if (!error.empty())
            d.Error = "symbol " + std::to_string(d.Symbols) + " (" + std::to_string(bytes.size()) + " bytes, " +
                std::to_string(columns) + " columns, level " + std::to_string(level) + "): " + error;
        return d.Error.empty();
    };
    while (!collector.Complete()) {
        if (d.Symbols >= maxSymbols) {
            d.Error = "only " + std::to_string(collector.Seen()) + " of " + std::to_string(KPairs) + " after " +
                std::to_string(d.Symbols) + " symbols";
            return d;
        }
        const int columns = 1 + int(rng() % 30);
        const int level = int(rng() % 9);
        const int most = MostBytes(columns, level);
        if (most < 2)
            continue;
        // Mostly full symbols (many codewords each), now and then a short one.
        const int n = rng() % 4 == 0 ? 2 + int(rng() % uint32_t(most - 1)) : most - int(rng() % uint32_t(most / 8 + 1));
        if (!observe(HighBytes(rng, std::max(2, n)), columns, level))
            return d;
    }
    for (int n = 2; n <= 14; ++n)
        for (int columns = 1; columns <= 4; ++columns)
            if (!observe(HighBytes(rng, n), columns, n % 3))
                return d;
    d.Patterns = collector.Result();
    return d;
}

} // namespace pdf417oracle
