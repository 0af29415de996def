#include "barcode/bcBarcodePDF417.h"

#include "platform/PlatformErrors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pdf417 {
namespace {

const QString KTextNull = QStringLiteral("Text cannot be null.");
const QString KTextTooBig = QStringLiteral("The text is too big.");

// Mode codewords: ISO/IEC 15438, the table of mode latch and mode shift codewords.
constexpr int KLatchText = 900;
constexpr int KLatchByte = 901;
constexpr int KLatchNumeric = 902;
constexpr int KShiftByte = 913;
constexpr int KLatchByte6 = 924;
constexpr int KPad = 900;

// Start and stop patterns: ISO/IEC 15438, bar-space sequences of the start and
// stop characters.
constexpr int KStart = 81111113;  // 17 modules
constexpr int KStop = 711311121;  // 18 modules

// Text compaction sub-modes and their values: ISO/IEC 15438, the table of text
// compaction sub-modes and character values. -1: not in the sub-mode.
enum SubMode { Alpha, Lower, Mixed, Punct };
constexpr int KLatchLower = 27;          // Alpha, Mixed: latch Lower
constexpr int KLatchMixedOrAlpha = 28;   // Alpha, Lower: latch Mixed; Mixed: latch Alpha
constexpr int KShiftPunct = 29;             // Alpha, Lower, Mixed: shift Punct; Punct: latch Alpha
constexpr int KLatchPunctFromMixed = 25;    // Mixed: latch Punct
constexpr int KShiftAlphaFromLower = 27;    // Lower: shift Alpha

struct TextValues {
    std::array<int8_t, 128> mixed{};
    std::array<int8_t, 128> punct{};
};

const TextValues &Values()
{
    static const TextValues v = [] {
        TextValues t;
        t.mixed.fill(-1);
        t.punct.fill(-1);
        // Mixed: 0-9 then & CR HT , : # - . $ / + % * = ^ (values 10..24), blank 26.
        for (int d = 0; d < 10; ++d)
            t.mixed['0' + d] = int8_t(d);
        const char mixed[] = {'&', '\r', '\t', ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^'};
        for (int i = 0; i < 15; ++i)
            t.mixed[uint8_t(mixed[i])] = int8_t(10 + i);
        t.mixed[' '] = 26;
        // Punctuation: values 0..28.
        const char punct[] = {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',', ':',
                              '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''};
        for (int i = 0; i < 29; ++i)
            t.punct[uint8_t(punct[i])] = int8_t(i);
        return t;
    }();
    return v;
}

bool IsTextByte(uint8_t c) { return (c >= 32 && c <= 126) || c == '\r' || c == '\n' || c == '\t'; }
bool IsDigitByte(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsAlphaByte(uint8_t c) { return (c >= 'A' && c <= 'Z') || c == ' '; }
bool IsLowerByte(uint8_t c) { return (c >= 'a' && c <= 'z') || c == ' '; }
bool IsMixedByte(uint8_t c) { return c < 128 && Values().mixed[c] >= 0; }
bool IsPunctByte(uint8_t c) { return c < 128 && Values().punct[c] >= 0; }

// The value of c in a sub-mode it belongs to.
int ValueIn(SubMode m, uint8_t c)
{
    switch (m) {
    case Alpha: return c == ' ' ? 26 : c - 'A';
    case Lower: return c == ' ' ? 26 : c - 'a';
    case Mixed: return Values().mixed[c];
    case Punct: return Values().punct[c];
    }
    return 0;
}

bool InSubMode(SubMode m, uint8_t c)
{
    switch (m) {
    case Alpha: return IsAlphaByte(c);
    case Lower: return IsLowerByte(c);
    case Mixed: return IsMixedByte(c);
    case Punct: return IsPunctByte(c);
    }
    return false;
}

void CheckRoom(size_t cursor, size_t adding)
{
    if (cursor + adding > size_t(KMaxDataCodewords))
        throw Exception(KTextTooBig);
}

void CompactBytes(const uint8_t *p, int len, std::vector<int> &cws)
{
    CheckRoom(cws.size(), 1 + size_t(len / 6) * 5 + size_t(len % 6));
    cws.push_back(len % 6 == 0 ? KLatchByte6 : KLatchByte);
    int i = 0;
    for (; i + 6 <= len; i += 6) {
        uint64_t v = 0;
        for (int k = 0; k < 6; ++k)
            v = (v << 8) | p[i + k];
        int group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = int(v % 900);
            v /= 900;
        }
        cws.insert(cws.end(), group, group + 5);
    }
    for (; i < len; ++i)
        cws.push_back(p[i]);
}

void CompactNumeric(const uint8_t *p, int len, std::vector<int> &cws)
{
    const int rest = len % 44;
    CheckRoom(cws.size(), 1 + size_t(len / 44) * 15 + (rest ? size_t(rest / 3 + 1) : 0));
    cws.push_back(KLatchNumeric);
    for (int start = 0; start < len; start += 44) {
        const int g = std::min(44, len - start);
        // The decimal number "1" + digits, divided by 900 over and over.
        std::vector<uint8_t> digits(size_t(g) + 1);
        digits[0] = 1;
        for (int k = 0; k < g; ++k)
            digits[size_t(k) + 1] = uint8_t(p[start + k] - '0');
        int out[15];
        int n = 0;
        size_t first = 0;
        while (first < digits.size()) {
            int rem = 0;
            for (size_t k = first; k < digits.size(); ++k) {
                const int cur = rem * 10 + digits[k];
                digits[k] = uint8_t(cur / 900);
                rem = cur % 900;
            }
            out[n++] = rem;
            while (first < digits.size() && digits[first] == 0)
                ++first;
        }
        for (int k = n - 1; k >= 0; --k)
            cws.push_back(out[k]);
    }
}

// Text compaction of one segment into values 0..29 and byte shifts.
void CompactText(const uint8_t *p, int len, std::vector<int> &cws)
{
    std::vector<int> list;
    list.reserve(size_t(len) * 2);
    int shifts = 0;
    SubMode mode = Alpha;
    auto nextTwo = [&](int i, bool (*pred)(uint8_t)) { return i + 2 < len && pred(p[i + 1]) && pred(p[i + 2]); };
    for (int i = 0; i < len; ++i) {
        const uint8_t c = p[i];
        if (!IsTextByte(c)) {
            if (list.size() % 2) {
                list.push_back(KShiftPunct);
                if (mode == Punct)
                    mode = Alpha;
            }
            list.push_back(KShiftByte);
            list.push_back(c);
            ++shifts;
            continue;
        }
        if (InSubMode(mode, c)) {
            list.push_back(ValueIn(mode, c));
            continue;
        }
        // A punctuation byte: latch Punctuation (through Mixed) when the next
        // two bytes are punctuation too, else shift; true when latched.
        auto punctuation = [&](bool inMixed) {
            if (nextTwo(i, IsPunctByte)) {
                if (!inMixed)
                    list.push_back(KLatchMixedOrAlpha);
                list.push_back(KLatchPunctFromMixed);
                mode = Punct;
                return true;
            }
            list.push_back(KShiftPunct);
            list.push_back(ValueIn(Punct, c));
            return false;
        };
        switch (mode) {
        case Alpha:
        case Lower:
            if (IsLowerByte(c)) { // only from Alpha: a blank is in both
                list.push_back(KLatchLower);
                mode = Lower;
            } else if (IsAlphaByte(c)) { // only from Lower
                if (nextTwo(i, IsAlphaByte)) {
                    list.push_back(KLatchMixedOrAlpha);
                    list.push_back(KLatchMixedOrAlpha);
                    mode = Alpha;
                } else {
                    list.push_back(KShiftAlphaFromLower);
                    list.push_back(ValueIn(Alpha, c));
                    continue;
                }
            } else if (IsMixedByte(c)) {
                list.push_back(KLatchMixedOrAlpha);
                mode = Mixed;
            } else if (!punctuation(false)) {
                continue;
            }
            break;
        case Mixed:
            if (IsLowerByte(c)) {
                list.push_back(KLatchLower);
                mode = Lower;
            } else if (IsAlphaByte(c)) {
                list.push_back(KLatchMixedOrAlpha);
                mode = Alpha;
            } else if (!punctuation(true)) {
                continue;
            }
            break;
        case Punct:
            list.push_back(KShiftPunct);
            mode = Alpha;
            --i; // the byte is taken again in Alpha
            continue;
        }
        list.push_back(ValueIn(mode, c));
    }
    if (list.size() % 2)
        list.push_back(KShiftPunct);
    CheckRoom(cws.size(), list.size() / 2 + size_t(shifts));
    for (size_t i = 0; i < list.size(); i += 2) {
        if (list[i] == KShiftByte) {
            cws.push_back(KShiftByte);
            cws.push_back(list[i + 1]);
        } else {
            cws.push_back(30 * list[i] + list[i + 1]);
        }
    }
}

// Cuts [from, to) into text and byte segments.
void CutTextAndBytes(const QByteArray &bytes, int from, int to, TSegmentList &s)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (int i = from; i < to;) {
        const bool text = IsTextByte(p[i]);
        int j = i + 1;
        while (j < to && IsTextByte(p[j]) == text)
            ++j;
        s.Add(text ? 'T' : 'B', i, j);
        i = j;
    }
}

bool MergeOnce(TSegmentList &s)
{
    for (int i = 0; i < s.Size(); ++i) {
        Segment &cur = *s.Get(i);
        Segment *prev = s.Get(i - 1);
        Segment *next = s.Get(i + 1);
        const int len = cur.Length();
        if (cur._type == 'B' && len == 1 && prev && next && prev->_type == 'T' && next->_type == 'T' &&
            prev->Length() + next->Length() > 2) {
            prev->_end = next->_end;
            s.Remove(i + 1);
            s.Remove(i);
            return true;
        }
        auto absorbs = [&](const Segment *n) {
            if (!n)
                return false;
            if (cur._type == 'T' && len > 4)
                return n->_type == 'T' || (n->_type == 'B' && n->Length() == 1);
            if (cur._type == 'B')
                return n->_type == 'B' || (n->_type == 'T' && n->Length() < 5);
            return false;
        };
        if (absorbs(prev)) {
            cur._start = prev->_start;
            s.Remove(i - 1);
            return true;
        }
        if (absorbs(next)) {
            cur._end = next->_end;
            s.Remove(i + 1);
            return true;
        }
    }
    return false;
}

// Largest level n (8 down to 1) with 2^(n+1) codewords fitting the room, else 0.
int LargestLevel(int room)
{
    for (int n = 8; n >= 1; --n)
        if ((2 << n) <= room)
            return n;
    return 0;
}

// The 17-module (start: 17, stop: 18) patterns as bits, most significant first.
uint32_t PatternBits(int barSpace, int &modules)
{
    int widths[9];
    int n = 0;
    for (int v = barSpace; v; v /= 10)
        widths[n++] = v % 10;
    uint32_t bits = 0;
    modules = 0;
    for (int k = n - 1; k >= 0; --k) {
        const bool bar = (n - 1 - k) % 2 == 0;
        for (int w = 0; w < widths[k]; ++w)
            bits = (bits << 1) | (bar ? 1u : 0u);
        modules += widths[k];
    }
    return bits;
}

using ClusterPatterns = std::array<std::array<uint32_t, 929>, 3>;
const ClusterPatterns &Patterns()
{
    static const ClusterPatterns p = [] {
        ClusterPatterns t{};
        int modules = 0;
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 929; ++v)
                t[size_t(c)][size_t(v)] = PatternBits(KBarSpace[c][v], modules);
        return t;
    }();
    return p;
}

// Generator polynomial coefficients c_0 .. c_(k-1) of each level: the product
// of (x - 3^i) for i = 1 .. k over GF(929), which are the tables of
// Reed-Solomon error correction coefficients of ISO/IEC 15438 per level.
const std::vector<int> &Coefficients(int level)
{
    static const std::array<std::vector<int>, 9> table = [] {
        std::array<std::vector<int>, 9> t;
        for (int lv = 0; lv < 9; ++lv) {
            const int k = 2 << lv;
            std::vector<int> g{1}; // ascending powers
            int root = 1;
            for (int i = 1; i <= k; ++i) {
                root = root * 3 % 929;
                std::vector<int> next(g.size() + 1, 0);
                for (size_t j = 0; j < g.size(); ++j) {
                    next[j + 1] = (next[j + 1] + g[j]) % 929;
                    next[j] = (next[j] + 929 - g[j] * root % 929) % 929;
                }
                g = std::move(next);
            }
            g.pop_back(); // the leading 1
            t[size_t(lv)] = std::move(g);
        }
        return t;
    }();
    return table[size_t(level)];
}

} // namespace

TSegmentList Segmentation(const QByteArray &bytes, PDF417CompactionMode mode)
{
    TSegmentList s;
    const int n = int(bytes.size());
    switch (mode) {
    case PDF417CompactionMode::TextComp: s.Add('T', 0, n); return s;
    case PDF417CompactionMode::Binary: s.Add('B', 0, n); return s;
    case PDF417CompactionMode::Numeric:
    case PDF417CompactionMode::AutoCompaction: break;
    }
    // Numeric compaction only carries digits: forced numeric takes every digit
    // run, automatic compaction runs of 13 digits or more.
    const int minRun = mode == PDF417CompactionMode::Numeric ? 1 : 13;
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    int start = 0;
    for (int i = 0; i < n;) {
        if (!IsDigitByte(p[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && IsDigitByte(p[j]))
            ++j;
        if (j - i >= minRun) {
            CutTextAndBytes(bytes, start, i, s);
            s.Add('N', i, j);
            start = j;
        }
        i = j;
    }
    CutTextAndBytes(bytes, start, n, s);
    while (MergeOnce(s)) {
    }
    if (s.Size() == 1 && s.list[0]._type == 'T' && n >= 8 &&
        std::all_of(p, p + n, [](uint8_t c) { return IsDigitByte(c); }))
        s.list[0]._type = 'N';
    return s;
}

void Compact(const QByteArray &bytes, const TSegmentList &segments, std::vector<int> &cws)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (size_t i = 0; i < segments.list.size(); ++i) {
        const Segment &seg = segments.list[i];
        const uint8_t *at = p + seg._start;
        switch (seg._type) {
        case 'B': CompactBytes(at, seg.Length(), cws); break;
        case 'N': CompactNumeric(at, seg.Length(), cws); break;
        default:
            if (i > 0) {
                CheckRoom(cws.size(), 1);
                cws.push_back(KLatchText);
            }
            CompactText(at, seg.Length(), cws);
            break;
        }
    }
}

std::vector<int> ErrorCorrection(const std::vector<int> &data, int level)
{
    if (level < 0 || level > 8)
        level = 0;
    const std::vector<int> &c = Coefficients(level);
    const int k = int(c.size());
    // e[0] is the highest-order term. Each term is kept unreduced as a sum of
    // at most k non-negative steps 929^2 - c t (below 2^32 for k <= 512) and
    // reduced only where it leaves the register.
    constexpr uint32_t M = 929u * 929u;
    std::vector<uint32_t> reversed(c.rbegin(), c.rend());
    std::vector<uint32_t> e(size_t(k) + 1, 0);
    for (int d : data) {
        const uint32_t t = (uint32_t(d) + e[0]) % 929;
        for (int j = 0; j < k; ++j)
            e[size_t(j)] = e[size_t(j) + 1] + (M - reversed[size_t(j)] * t);
    }
    std::vector<int> out(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j)
        out[size_t(j)] = int((929 - e[size_t(j)] % 929) % 929);
    return out;
}

int Paint(const std::vector<int> &codewords, int columns, int rows, int level, QByteArray &image)
{
    const int width = 17 * columns + 69;
    const int bytesPerRow = (width - 1) / 8 + 1;
    image = QByteArray(qsizetype(rows) * bytesPerRow, '\0');
    int modules = 0;
    const uint32_t start = PatternBits(KStart, modules);
    const uint32_t stop = PatternBits(KStop, modules);
    const ClusterPatterns &patterns = Patterns();
    for (int r = 0; r < rows; ++r) {
        auto *row = reinterpret_cast<uint8_t *>(image.data()) + qsizetype(r) * bytesPerRow;
        int bitPtr = 0;
        auto put = [&](uint32_t bits, int n) {
            for (int k = n - 1; k >= 0; --k, ++bitPtr)
                if ((bits >> k) & 1)
                    row[bitPtr / 8] |= uint8_t(0x80u >> (bitPtr % 8));
        };
        const int cluster = r % 3;
        const auto &cl = patterns[size_t(cluster)];
        const int g = (r / 3) * 30;
        int left = 0;
        int right = 0;
        switch (cluster) {
        case 0:
            left = g + (rows - 1) / 3;
            right = g + columns - 1;
            break;
        case 1:
            left = g + level * 3 + (rows - 1) % 3;
            right = g + (rows - 1) / 3;
            break;
        default:
            left = g + columns - 1;
            right = g + level * 3 + (rows - 1) % 3;
            break;
        }
        put(start, 17);
        put(cl[size_t(left)], 17);
        for (int c = 0; c < columns; ++c)
            put(cl[size_t(codewords[size_t(r * columns + c)])], 17);
        put(cl[size_t(right)], 17);
        put(stop, 18);
    }
    return width;
}

} // namespace pdf417

using namespace pdf417;

TbcBarcodePDF417::TbcBarcodePDF417()
{
    FPixelWidth = 2;
    FPixelHeight = 8;
    Encode();
}

void TbcBarcodePDF417::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    Encode();
}

void TbcBarcodePDF417::Assign(const TbcBarcode2DBase &Source)
{
    TbcBarcode2DBase::Assign(Source);
    if (const auto *s = dynamic_cast<const TbcBarcodePDF417 *>(&Source)) {
        FAspectRatio = s->FAspectRatio;
        FColumns = s->FColumns;
        FRows = s->FRows;
        FCodePage = s->FCodePage;
        FCompactionMode = s->FCompactionMode;
        FErrorCorrection = s->FErrorCorrection;
    }
    // The symbol follows the copied text and settings.
    Encode();
}

#define PDF417_SETTER(Name, Field, Type)                                                                     \
    void TbcBarcodePDF417::Set##Name(Type Value)                                                             \
    {                                                                                                        \
        if (Field == Value)                                                                                  \
            return;                                                                                          \
        Field = Value;                                                                                       \
        Encode();                                                                                            \
    }
PDF417_SETTER(AspectRatio, FAspectRatio, double)
PDF417_SETTER(Columns, FColumns, int)
PDF417_SETTER(Rows, FRows, int)
PDF417_SETTER(ErrorCorrection, FErrorCorrection, PDF417ErrorCorrection)
PDF417_SETTER(CodePage, FCodePage, int)
PDF417_SETTER(CompactionMode, FCompactionMode, PDF417CompactionMode)
#undef PDF417_SETTER

void TbcBarcodePDF417::Encode()
{
    try {
        // One byte per UTF-16 code unit: its low 8 bits (the code page is
        // kept for the settings only).
        bytes.resize(FText.size());
        for (qsizetype i = 0; i < FText.size(); ++i)
            bytes[i] = char(FText[i].unicode() & 0xFF);
        if (bytes.isEmpty())
            throw Exception(KTextNull);
        if (bytes.size() >= 5421)
            throw Exception(KTextTooBig);

        std::vector<int> cws{0};
        Compact(bytes, Segmentation(bytes, FCompactionMode), cws);
        const int L = int(cws.size());

        int level = 0;
        if (FErrorCorrection == PDF417ErrorCorrection::AutoCorr) {
            const int data = L;
            level = data <= 40 ? 2 : data <= 160 ? 3 : data <= 320 ? 4 : 5;
        } else {
            // An ordinal outside the enumeration (a damaged label file) is
            // taken as the nearest level.
            level = std::clamp(int(FErrorCorrection), 1, 9) - 1;
        }
        level = std::min(level, LargestLevel(928 - L));

        int columns = std::clamp(FColumns, 1, 30);
        int rows = std::clamp(FRows, 3, 90);
        const int E = 2 << level;
        int T = 0;
        if (FColumns == 0 || FRows == 0) {
            FAspectRatio = SaneAspectRatio(FAspectRatio);
            const double ratio = FAspectRatio;
            const double y = FPixelWidth > 0 && FPixelHeight > 0 ? double(FPixelHeight) / FPixelWidth : 3.0;
            const double b = 73 * ratio - 4;
            const double c = (std::sqrt(b * b + 68 * ratio * (E + L) * y) - b) / (34 * ratio) + 0.5;
            columns = int(std::clamp(c, 1.0, 30.0));
            T = L + E;
            rows = (T - 1) / columns + 1;
            if (rows < 3) {
                rows = 3;
            } else if (rows > 90) {
                rows = 90;
                columns = (T - 1) / 90 + 1;
            }
            T = rows * columns;
        } else {
            T = columns * rows;
            if (T < L + E) {
                T = L + E;
                columns = (T - 1) / rows + 1;
                if (columns > 30) {
                    columns = 30;
                    rows = (T - 1) / 30 + 1;
                }
                T = rows * columns;
            }
        }
        if (T > 928) {
            if (columns < 22) {
                columns = 16;
                rows = 58;
            } else {
                columns = 29;
                rows = 32;
            }
            T = 928;
        }
        level = LargestLevel(T - L);
        const int k = 2 << level;
        cws.resize(size_t(T - k), KPad);
        cws[0] = int(cws.size());
        const std::vector<int> ec = ErrorCorrection(cws, level);
        cws.insert(cws.end(), ec.begin(), ec.end());

        QByteArray image;
        const int width = Paint(cws, columns, rows, level, image);
        codewords = std::move(cws);
        lenCodewords = T;
        codeColumns = columns;
        errorLevel = level;
        FImage = std::move(image);
        FWidth = width;
        FHeight = rows;
        FEncodeError.clear();
    } catch (const Exception &e) {
        // No symbol until the next successful encoding.
        ResizeImage(0, 0);
        codewords.clear();
        lenCodewords = 0;
        FEncodeError = e.Message();
        throw;
    } catch (...) {
        ResizeImage(0, 0);
        codewords.clear();
        lenCodewords = 0;
        FEncodeError = QStringLiteral("The symbol cannot be encoded.");
        throw;
    }
}

void TbcBarcodePDF417::PaintCodewords(const std::vector<int> &data, int columns, int rows, int level)
{
    const int k = 2 << level;
    if (columns < 1 || columns > 30 || rows < 3 || rows > 90 || int(data.size()) + k > columns * rows ||
        columns * rows > 928 ||
        std::any_of(data.begin(), data.end(), [](int v) { return v < 0 || v > 928; }))
        throw Exception(KTextTooBig);
    std::vector<int> cws = data;
    cws.resize(size_t(columns * rows - k), KPad);
    const std::vector<int> ec = ErrorCorrection(cws, level);
    cws.insert(cws.end(), ec.begin(), ec.end());
    QByteArray image;
    FWidth = Paint(cws, columns, rows, level, image);
    FImage = std::move(image);
    FHeight = rows;
    codewords = std::move(cws);
    lenCodewords = columns * rows;
    codeColumns = columns;
    errorLevel = level;
}
