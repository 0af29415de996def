#include "barcode/bcBarcodeDataMatrix.h"

#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"

#include <algorithm>
#include <array>

namespace datamatrix {

// ISO/IEC 16022 Table 7 (ECC 200 symbol attributes): rows, columns, data
// region with its finder and timing modules, data codewords, data codewords
// per interleaved block, error codewords per block. The 144 x 144 symbol has
// eight blocks of 156 and two of 155 data codewords.
// (Checked: data and error codewords of each size fill its mapping matrix.)
const SymbolAttributes KSymbols[30] = {
    {10, 10, 10, 10, 3, 3, 5},          {12, 12, 12, 12, 5, 5, 7},
    {8, 18, 8, 18, 5, 5, 7},            {14, 14, 14, 14, 8, 8, 10},
    {8, 32, 8, 16, 10, 10, 11},         {16, 16, 16, 16, 12, 12, 12},
    {12, 26, 12, 26, 16, 16, 14},       {18, 18, 18, 18, 18, 18, 14},
    {20, 20, 20, 20, 22, 22, 18},       {12, 36, 12, 18, 22, 22, 18},
    {22, 22, 22, 22, 30, 30, 20},       {16, 36, 16, 18, 32, 32, 24},
    {24, 24, 24, 24, 36, 36, 24},       {26, 26, 26, 26, 44, 44, 28},
    {16, 48, 16, 24, 49, 49, 28},       {32, 32, 16, 16, 62, 62, 36},
    {36, 36, 18, 18, 86, 86, 42},       {40, 40, 20, 20, 114, 114, 48},
    {44, 44, 22, 22, 144, 144, 56},     {48, 48, 24, 24, 174, 174, 68},
    {52, 52, 26, 26, 204, 102, 42},     {64, 64, 16, 16, 280, 140, 56},
    {72, 72, 18, 18, 368, 92, 36},      {80, 80, 20, 20, 456, 114, 48},
    {88, 88, 22, 22, 576, 144, 56},     {96, 96, 24, 24, 696, 174, 68},
    {104, 104, 26, 26, 816, 136, 56},   {120, 120, 20, 20, 1050, 175, 68},
    {132, 132, 22, 22, 1304, 163, 62},  {144, 144, 24, 24, 1558, 156, 62},
};

namespace {

const QString KTooBig = QStringLiteral("The text is too big.");
const QString KTooBigForSize = QStringLiteral(" The text is too big.");

// Codewords, ISO/IEC 16022 Table 2 (ASCII encodation values).
constexpr uint8_t KLatchC40 = 230;
constexpr uint8_t KLatchBase256 = 231;
constexpr uint8_t KUpperShift = 235;
constexpr uint8_t KLatchX12 = 238;
constexpr uint8_t KLatchText = 239;
constexpr uint8_t KLatchEdifact = 240;
constexpr uint8_t KUnlatch = 254;
constexpr uint8_t KPad = 129;
constexpr int KEdifactUnlatch = 31;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// ASCII encodation of bytes[i], with digit pairs when pairs is set; returns
// the bytes taken.
int AsciiOne(const uint8_t *p, int i, int n, bool pairs, std::vector<uint8_t> &out)
{
    const uint8_t c = p[i];
    if (pairs && i + 1 < n && IsDigit(c) && IsDigit(p[i + 1])) {
        out.push_back(uint8_t(130 + (c - '0') * 10 + (p[i + 1] - '0')));
        return 2;
    }
    if (c >= 128) {
        out.push_back(KUpperShift);
        out.push_back(uint8_t(c - 127));
    } else {
        out.push_back(uint8_t(c + 1));
    }
    return 1;
}

// C40 and Text values of one byte, ISO/IEC 16022 Tables C.1 and C.2
// (C40 and Text encodation character sets): basic set, shift 1 (controls),
// shift 2 (punctuation), shift 3 and upper shift for bytes from 128.
int C40TextValues(uint8_t c, bool text, int *v)
{
    int n = 0;
    if (c >= 128) {
        v[n++] = 1;  // shift 2
        v[n++] = 30; // upper shift
        c = uint8_t(c - 128);
    }
    const uint8_t upper = text ? uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c) : c;
    if (upper == ' ') {
        v[n++] = 3;
    } else if (IsDigit(upper)) {
        v[n++] = upper - '0' + 4;
    } else if (upper >= 'A' && upper <= 'Z') {
        v[n++] = upper - 'A' + 14;
    } else if (upper < 32) {
        v[n++] = 0;
        v[n++] = upper;
    } else if (upper <= 47) { // ! " # $ % & ' ( ) * + , - . /
        v[n++] = 1;
        v[n++] = upper - 33;
    } else if (upper <= 64) { // : ; < = > ? @
        v[n++] = 1;
        v[n++] = upper - 58 + 15;
    } else if (upper <= 95) { // [ \ ] ^ _
        v[n++] = 1;
        v[n++] = upper - 91 + 22;
    } else { // ` a-z { | } ~ DEL (Text: ` A-Z ...)
        v[n++] = 2;
        v[n++] = upper - 96;
    }
    return n;
}

void PutTriple(int a, int b, int c, std::vector<uint8_t> &out)
{
    const int v = 1600 * a + 40 * b + c + 1;
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v & 0xFF));
}

void EncodeC40Text(const uint8_t *p, int n, bool text, std::vector<uint8_t> &out)
{
    std::vector<int> values;
    values.reserve(size_t(n) * 2);
    int cut = n;      // first byte left to ASCII
    int lastBoundary = 0;
    for (int i = 0; i < n; ++i) {
        if (values.size() % 3 == 0)
            lastBoundary = i;
        int v[4];
        const int k = C40TextValues(p[i], text, v);
        values.insert(values.end(), v, v + k);
    }
    if (values.size() % 3) {
        cut = lastBoundary;
        // Drop the values of the bytes from cut on.
        values.clear();
        for (int i = 0; i < cut; ++i) {
            int v[4];
            const int k = C40TextValues(p[i], text, v);
            values.insert(values.end(), v, v + k);
        }
    }
    out.push_back(text ? KLatchText : KLatchC40);
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        PutTriple(values[i], values[i + 1], values[i + 2], out);
    out.push_back(KUnlatch);
    for (int i = cut; i < n;)
        i += AsciiOne(p, i, n, true, out);
}

// X12 values, ISO/IEC 16022 Table C.3 (X12 encodation character set).
int X12Value(uint8_t c)
{
    if (c == '\r')
        return 0;
    if (c == '*')
        return 1;
    if (c == '>')
        return 2;
    if (c == ' ')
        return 3;
    if (IsDigit(c))
        return c - '0' + 4;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 14;
    return -1;
}

void EncodeX12(const uint8_t *p, int n, std::vector<uint8_t> &out)
{
    bool inX12 = false;
    auto leave = [&] {
        if (inX12)
            out.push_back(KUnlatch);
        inX12 = false;
    };
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && X12Value(p[j]) >= 0)
            ++j;
        const int run = j - i;
        if (run == 0) {
            leave();
            AsciiOne(p, i, n, false, out);
            ++i;
            continue;
        }
        const int keep = run < 6 ? 0 : run - run % 3;
        if (keep) {
            if (!inX12)
                out.push_back(KLatchX12);
            inX12 = true;
            for (int k = i; k < i + keep; k += 3)
                PutTriple(X12Value(p[k]), X12Value(p[k + 1]), X12Value(p[k + 2]), out);
        }
        for (int k = i + keep; k < j; ++k) {
            leave();
            AsciiOne(p, k, n, false, out);
        }
        i = j;
    }
    leave();
}

// Returns the position where the last EDIFACT run's closing group starts, or -1.
int EncodeEdifact(const uint8_t *p, int n, std::vector<uint8_t> &out)
{
    bool inEdifact = false;
    uint32_t acc = 0;
    int bits = 0;
    int groupStart = -1;
    int lastClose = -1;
    auto push = [&](int v) {
        if (bits == 0)
            groupStart = int(out.size());
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        while (bits >= 8) {
            out.push_back(uint8_t(acc >> (bits - 8)));
            bits -= 8;
        }
        if (bits == 0)
            groupStart = -1;
    };
    auto close = [&] {
        if (!inEdifact)
            return;
        // The closing group starts with the first value after the last full
        // group of four values.
        const int before = int(out.size());
        const int start = groupStart >= 0 ? groupStart : before;
        push(KEdifactUnlatch);
        if (bits > 0) {
            out.push_back(uint8_t(acc << (8 - bits)));
            bits = 0;
        }
        acc = 0;
        lastClose = start;
        inEdifact = false;
    };
    for (int i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c >= 32 && c <= 94) {
            if (!inEdifact) {
                out.push_back(KLatchEdifact);
                inEdifact = true;
                groupStart = -1;
            }
            push(c & 63);
        } else {
            close();
            AsciiOne(p, i, n, false, out);
        }
    }
    close();
    return lastClose;
}

uint8_t Randomise255(int value, int position)
{
    const int r = ((149 * position) % 255) + 1;
    return uint8_t((value + r) % 256);
}

// GF(256) with x^8 + x^5 + x^3 + x^2 + 1, the field of the ISO/IEC 16022
// Reed-Solomon error correction.
struct Gf256 {
    // Powers of 2, twice over; from KLogZero on all zero, so that a product
    // with a zero factor (logarithm KLogZero) needs no test.
    static constexpr int KLogZero = 512;
    std::array<uint8_t, 1024> exp{};
    std::array<int, 256> log{};
    Gf256()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = uint8_t(x);
            exp[size_t(i) + 255] = uint8_t(x);
            log[size_t(x)] = i;
            x <<= 1;
            if (x & 0x100)
                x ^= 0x12D;
        }
        log[0] = KLogZero;
    }
    uint8_t Mul(uint8_t a, uint8_t b) const
    {
        return a && b ? exp[size_t(log[a] + log[b])] : 0;
    }
};

const Gf256 &Field()
{
    static const Gf256 f;
    return f;
}

// Generator polynomial of n error codewords, the product of (x - 2^i) for
// i = 1 .. n: the polynomials of ISO/IEC 16022 Annex E (Reed-Solomon
// generator polynomials for 5 to 68 error codewords). Ascending powers, the
// leading 1 left out.
const std::vector<uint8_t> &Generator(int n)
{
    static std::array<std::vector<uint8_t>, 69> cache = [] {
        std::array<std::vector<uint8_t>, 69> t;
        const Gf256 &f = Field();
        for (int len : {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68}) {
            std::vector<uint8_t> g{1};
            for (int i = 1; i <= len; ++i) {
                std::vector<uint8_t> next(g.size() + 1, 0);
                for (size_t j = 0; j < g.size(); ++j) {
                    next[j + 1] ^= g[j];
                    next[j] ^= f.Mul(g[j], f.exp[size_t(i)]);
                }
                g = std::move(next);
            }
            g.pop_back();
            t[size_t(len)] = std::move(g);
        }
        return t;
    }();
    return cache[size_t(n)];
}

// The standard ECC 200 placement over nrow x ncol (ISO/IEC 16022 Annex F):
// entries 8 x codeword (from 1) + bit (0 the most significant), 1 a fixed dark
// module.
class Placement {
public:
    Placement(std::vector<int> &map, int nrow, int ncol) : a(map), nrow(nrow), ncol(ncol)
    {
        a.assign(size_t(nrow) * size_t(ncol), 0);
    }

    void Run()
    {
        int chr = 1, row = 4, col = 0;
        do {
            if (row == nrow && col == 0)
                Corner(0, chr++);
            if (row == nrow - 2 && col == 0 && ncol % 4)
                Corner(1, chr++);
            if (row == nrow - 2 && col == 0 && ncol % 8 == 4)
                Corner(2, chr++);
            if (row == nrow + 4 && col == 2 && ncol % 8 == 0)
                Corner(3, chr++);
            do {
                if (row < nrow && col >= 0 && !At(row, col))
                    Utah(row, col, chr++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol);
            row += 1;
            col += 3;
            do {
                if (row >= 0 && col < ncol && !At(row, col))
                    Utah(row, col, chr++);
                row += 2;
                col -= 2;
            } while (row < nrow && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow || col < ncol);
        // An unfilled lower-right corner: its two diagonal modules dark.
        if (!At(nrow - 1, ncol - 1)) {
            At(nrow - 1, ncol - 1) = 1;
            At(nrow - 2, ncol - 2) = 1;
        }
    }

private:
    int &At(int r, int c) { return a[size_t(r) * size_t(ncol) + size_t(c)]; }
    void Module(int row, int col, int chr, int bit)
    {
        if (row < 0) {
            row += nrow;
            col += 4 - ((nrow + 4) % 8);
        }
        if (col < 0) {
            col += ncol;
            row += 4 - ((ncol + 4) % 8);
        }
        At(row, col) = 8 * chr + bit;
    }
    // The eight modules of a codeword, bit 0 (most significant) first,
    // relative to the lower-right module of the shape.
    static constexpr int8_t KUtah[8][2] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}};
    // The four corner shapes; a negative row or column counts from the end.
    static constexpr int8_t KCorner[4][8][2] = {
        {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}},
        {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}},
        {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}},
        {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}},
    };
    void Utah(int row, int col, int chr)
    {
        for (int bit = 0; bit < 8; ++bit)
            Module(row + KUtah[bit][0], col + KUtah[bit][1], chr, bit);
    }
    void Corner(int which, int chr)
    {
        for (int bit = 0; bit < 8; ++bit) {
            const int r = KCorner[which][bit][0];
            const int c = KCorner[which][bit][1];
            Module(r < 0 ? nrow + r : r, c < 0 ? ncol + c : c, chr, bit);
        }
    }

    std::vector<int> &a;
    int nrow, ncol;
};

} // namespace

bool EncodeScheme(DatamatrixEncoding scheme, const QByteArray &bytes, int room, int firstPosition,
                  SchemeResult &out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int n = int(bytes.size());
    std::vector<uint8_t> &cw = out.Codewords;
    cw.clear();
    cw.reserve(size_t(n) + 8);
    int needed = 0;
    switch (scheme) {
    case DatamatrixEncoding::Auto:
    case DatamatrixEncoding::Ascii:
        for (int i = 0; i < n;)
            i += AsciiOne(p, i, n, true, cw);
        break;
    case DatamatrixEncoding::C40:
    case DatamatrixEncoding::Txt: EncodeC40Text(p, n, scheme == DatamatrixEncoding::Txt, cw); break;
    case DatamatrixEncoding::Base256:
        if (n == 0)
            break;
        cw.push_back(KLatchBase256);
        if (n < 250) {
            cw.push_back(uint8_t(n));
        } else {
            if (n / 250 + 249 > 255)
                return false;
            cw.push_back(uint8_t(n / 250 + 249));
            cw.push_back(uint8_t(n % 250));
        }
        cw.insert(cw.end(), p, p + n);
        for (size_t i = 1; i < cw.size(); ++i)
            cw[i] = Randomise255(cw[i], firstPosition + int(i));
        break;
    case DatamatrixEncoding::X12: EncodeX12(p, n, cw); break;
    case DatamatrixEncoding::Edifact: {
        const int close = EncodeEdifact(p, n, cw);
        if (close >= 0)
            needed = close + 3;
        break;
    }
    }
    out.Needed = std::max(needed, int(cw.size()));
    return out.Needed <= room;
}

std::vector<uint8_t> ErrorCorrection(const uint8_t *data, int count, int errorCodewords)
{
    const std::vector<uint8_t> &g = Generator(errorCodewords);
    const Gf256 &f = Field();
    const int k = errorCodewords;
    // Logarithms of the coefficients, highest order first.
    int logG[68];
    for (int j = 0; j < k; ++j)
        logG[j] = f.log[g[size_t(k - 1 - j)]];
    std::vector<uint8_t> e(size_t(k) + 1, 0); // e[0] the highest-order term
    for (int i = 0; i < count; ++i) {
        const int logT = f.log[data[i] ^ e[0]];
        for (int j = 0; j < k; ++j)
            e[size_t(j)] = e[size_t(j) + 1] ^ f.exp[size_t(logT + logG[j])];
    }
    e.pop_back();
    return e;
}

} // namespace datamatrix

using namespace datamatrix;

TbcBarcodeDataMatrix::TbcBarcodeDataMatrix()
{
    FPixelWidth = 4;
    FPixelHeight = 4;
    Encode();
}

void TbcBarcodeDataMatrix::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    Encode();
}

void TbcBarcodeDataMatrix::Assign(const TbcBarcode2DBase &Source)
{
    TbcBarcode2DBase::Assign(Source);
    if (const auto *s = dynamic_cast<const TbcBarcodeDataMatrix *>(&Source)) {
        FSymbolSize = s->FSymbolSize;
        FEncoding = s->FEncoding;
        FCodePage = s->FCodePage;
    }
    // The symbol follows the copied text and settings.
    Encode();
}

void TbcBarcodeDataMatrix::SetCodePage(int Value)
{
    FCodePage = Value;
    Encode();
}

void TbcBarcodeDataMatrix::SetEncoding(DatamatrixEncoding Value)
{
    FEncoding = Value;
    Encode();
}

void TbcBarcodeDataMatrix::SetSymbolSize(DatamatrixSymbolSize Value)
{
    FSymbolSize = Value;
    Encode();
}

void TbcBarcodeDataMatrix::SetPixelSize(int Value)
{
    FPixelWidth = Value;
    FPixelHeight = Value;
}

void TbcBarcodeDataMatrix::Encode()
{
    const QChar gs(29);
    const QString fnc1Token = QStringLiteral("&1;");
    QString t = FText;
    bool fnc1 = false;
    if (t.startsWith(fnc1Token)) {
        t.remove(0, 3);
        fnc1 = true;
    } else if (t.startsWith(gs)) {
        t.remove(0, 1);
        fnc1 = true;
    }
    t.replace(fnc1Token, QString(gs));
    // The prepared text is kept; a leading group separator stands for the FNC1.
    FText = fnc1 ? gs + t : t;
    try {
        FErrorText.clear();
        EncodeBytes(plat::FromUnicode(t, FCodePage), fnc1);
    } catch (const Exception &e) {
        FErrorText = e.Message();
    } catch (const std::exception &e) {
        FErrorText = QString::fromUtf8(e.what());
    }
}

void TbcBarcodeDataMatrix::EncodeBytes(const QByteArray &bytes, bool fnc1)
{
    const int prefix = fnc1 ? 1 : 0;
    const SymbolAttributes &largest = KSymbols[29];
    SchemeResult best;
    // An ordinal outside the enumerations (a damaged label file) means Auto.
    const DatamatrixEncoding requested =
        int(FEncoding) > 0 && int(FEncoding) <= int(DatamatrixEncoding::Edifact) ? FEncoding : DatamatrixEncoding::Auto;
    const bool fixedSize = int(FSymbolSize) >= 1 && int(FSymbolSize) <= 30;
    DatamatrixEncoding scheme = requested;
    if (requested == DatamatrixEncoding::Auto) {
        bool found = false;
        for (DatamatrixEncoding e : {DatamatrixEncoding::Ascii, DatamatrixEncoding::Txt, DatamatrixEncoding::C40,
                                     DatamatrixEncoding::Base256, DatamatrixEncoding::X12,
                                     DatamatrixEncoding::Edifact}) {
            SchemeResult r;
            if (EncodeScheme(e, bytes, largest.dataCodewords - prefix, prefix + 1, r) &&
                (!found || r.Needed < best.Needed)) {
                best = std::move(r);
                scheme = e;
                found = true;
            }
        }
        if (!found)
            throw Exception(KTooBig);
    } else if (!EncodeScheme(requested, bytes, largest.dataCodewords - prefix, prefix + 1, best)) {
        throw Exception(KTooBig);
    }

    const SymbolAttributes *size = nullptr;
    if (fixedSize) {
        const int index = int(FSymbolSize) - 1;
        size = &KSymbols[index];
        if (!EncodeScheme(scheme, bytes, size->dataCodewords - prefix, prefix + 1, best))
            throw Exception(KTooBigForSize);
        FUsedSize = DatamatrixSymbolSize(index + 1);
    } else {
        for (int i = 0; i < 30; ++i) {
            if (KSymbols[i].dataCodewords >= best.Needed + prefix) {
                size = &KSymbols[i];
                FUsedSize = DatamatrixSymbolSize(i + 1);
                break;
            }
        }
    }

    std::vector<uint8_t> cw;
    cw.reserve(size_t(size->dataCodewords) + size_t(size->dataCodewords) / 2 + 70);
    if (fnc1)
        cw.push_back(KFnc1);
    cw.insert(cw.end(), best.Codewords.begin(), best.Codewords.end());
    FData = cw;
    FUsedEncoding = scheme;
    // Padding: the ISO/IEC 16022 pad character with its 253-state randomising.
    if (int(cw.size()) < size->dataCodewords)
        cw.push_back(KPad);
    while (int(cw.size()) < size->dataCodewords) {
        const int position = int(cw.size()) + 1;
        int v = KPad + ((149 * position) % 253) + 1;
        if (v > 254)
            v -= 254;
        cw.push_back(uint8_t(v));
    }
    // Interleaved error correction: block k takes codewords k, k + b, ...
    const int data = size->dataCodewords;
    const int blocks = (data + 2) / size->dataPerBlock;
    const int perBlock = size->errorPerBlock;
    cw.resize(size_t(data + blocks * perBlock), 0);
    std::vector<uint8_t> block;
    for (int k = 0; k < blocks; ++k) {
        block.clear();
        for (int i = k; i < data; i += blocks)
            block.push_back(cw[size_t(i)]);
        const std::vector<uint8_t> ec = ErrorCorrection(block.data(), int(block.size()), perBlock);
        // The 144 x 144 symbol places the error codewords of its two short
        // blocks first in each round, as readers expect of it.
        const int slot = blocks == 10 ? (k + 2) % blocks : k;
        for (int j = 0; j < perBlock; ++j)
            cw[size_t(data + slot + j * blocks)] = ec[size_t(j)];
    }
    Draw(*size, cw);
}

void TbcBarcodeDataMatrix::Draw(const SymbolAttributes &s, const std::vector<uint8_t> &codewords)
{
    const int bandsV = s.rows / s.regionRows;
    const int bandsH = s.columns / s.regionColumns;
    const int innerRows = s.regionRows - 2;
    const int innerCols = s.regionColumns - 2;
    const int R = bandsV * innerRows;
    const int C = bandsH * innerCols;
    Placement(FPlace, R, C).Run();

    ResizeImage(s.columns, s.rows);
    auto *image = reinterpret_cast<uint8_t *>(FImage.data());
    const int bytesPerRow = BytesPerRow();
    auto SetDark = [image, bytesPerRow](int row, int column) {
        image[row * bytesPerRow + column / 8] |= uint8_t(0x80u >> (column % 8));
    };
    for (int by = 0; by < bandsV; ++by) {
        for (int bx = 0; bx < bandsH; ++bx) {
            const int top = by * s.regionRows;
            const int left = bx * s.regionColumns;
            const int bottom = top + s.regionRows - 1;
            const int right = left + s.regionColumns - 1;
            for (int x = left; x <= right; ++x) {
                if (x % 2 == 0)
                    SetDark(top, x);
                SetDark(bottom, x);
            }
            for (int y = top; y <= bottom; ++y) {
                SetDark(y, left);
                if (y % 2 == 1)
                    SetDark(y, right);
            }
            for (int y = 0; y < innerRows; ++y) {
                for (int x = 0; x < innerCols; ++x) {
                    const int e = FPlace[size_t(by * innerRows + y) * size_t(C) + size_t(bx * innerCols + x)];
                    const bool dark =
                        e == 1 || (e > 1 && (codewords[size_t(e / 8 - 1)] >> (7 - e % 8)) & 1);
                    if (dark)
                        SetDark(top + 1 + y, left + 1 + x);
                }
            }
        }
    }
}
