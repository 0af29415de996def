// Code 128 and GS1-128 (ISO/IEC 15417): the token syntax, the code-set
// optimiser of the automatic types and the symbol with its modulo-103 check.
//
// Tokens in the text: "&A;", "&B;", "&C;" switch the code set, "&S;" shifts
// one character into the other of sets A and B, "&1;" to "&4;" are FNC1 to
// FNC4 (letters of any case); "&FNC1;" (exact case) is FNC1 as well.

#include "barcode/UbcBarcode.h"

#include "barcode/UbcBarcodeInternal.h"
#include "platform/PlatformErrors.h"

#include <algorithm>
#include <string>

using bcinternal::IsDigit;

namespace
{

// clang-format off
// ISO/IEC 15417, Table 1 (symbol character set): the module widths of bar,
// space, bar, space, bar, space of values 0-105 (103-105 are Start A, B, C).
constexpr const char *kCode128Widths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
// clang-format on
constexpr const char *kCode128Stop = "2331112";

// ISO/IEC 15417, Table 1: values of the function and set characters.
enum : int {
    kFnc3 = 96,
    kFnc2 = 97,
    kShift = 98,
    kCodeC = 99,
    kCodeB = 100, // FNC4 in set B
    kCodeA = 101, // FNC4 in set A
    kFnc1 = 102,
    kStartA = 103,
    kStartB = 104,
    kStartC = 105,
};

enum class Set { None, A, B, C };

// Set A: ASCII 32-95 are values 0-63, ASCII 0-31 values 64-95. Set B: ASCII
// 32-127 are values 0-95. -1 when the set lacks the character.
int ValueInSet(char ch, Set set)
{
    const int c = static_cast<unsigned char>(ch);
    if (set == Set::A)
        return c < 32 ? c + 64 : (c < 96 ? c - 32 : -1);
    return c >= 32 && c < 128 ? c - 32 : -1;
}

// Length of the run of digit pairs and FNC1 tokens at p when it holds at
// least four digits, else 0.
size_t CRun(std::string_view t, size_t p)
{
    size_t q = p;
    int digits = 0;
    for (;;) {
        if (q + 1 < t.size() && IsDigit(t[q]) && IsDigit(t[q + 1])) {
            q += 2;
            digits += 2;
        } else if (bcinternal::Code128TokenAt(t, q) == '1') {
            q += 3;
        } else {
            break;
        }
    }
    return digits >= 4 ? q - p : 0;
}

enum class Class { A, B, Either };

Class ClassOf(char ch)
{
    const bool a = ValueInSet(ch, Set::A) >= 0, b = ValueInSet(ch, Set::B) >= 0;
    return a && b ? Class::Either : (b ? Class::B : Class::A);
}

// Cuts the text into runs of one code set each and writes the set tokens.
std::string Optimise(std::string_view text)
{
    std::string t;
    t.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char tok = bcinternal::Code128TokenAt(text, i);
        if (tok == 'A' || tok == 'B' || tok == 'C' || tok == 'S') {
            i += 2;
            continue;
        }
        t += text[i];
    }
    std::string out;
    out.reserve(t.size() + 16);
    Set cur = Set::None;
    size_t p = 0;
    while (p < t.size()) {
        if (const size_t len = CRun(t, p)) {
            if (cur != Set::C)
                out += "&C;";
            out.append(t, p, len);
            cur = Set::C;
            p += len;
            continue;
        }
        const size_t start = p;
        Class cls = ClassOf(t[p++]);
        while (p < t.size() && CRun(t, p) == 0) {
            const Class next = ClassOf(t[p]);
            if (cls == Class::Either)
                cls = next;
            else if (next != Class::Either && next != cls)
                break;
            ++p;
        }
        const Set set = cls == Class::A ? Set::A : Set::B;
        const size_t len = p - start;
        if (len == 1 && (cur == Set::A || cur == Set::B) && set != cur) {
            out += "&S;";
        } else if (set != cur) {
            out += set == Set::A ? "&A;" : "&B;";
            cur = set;
        }
        out.append(t, start, len);
    }
    return out;
}

[[noreturn]] void InvalidBarcode()
{
    throw Exception(QStringLiteral("Invalid Barcode"));
}

} // namespace

void TbcBarcode::Code_128()
{
    using T = TbcBarcodeType;
    const std::string_view text = bcinternal::View(FText);
    // The text shown: the data alone, without the tokens that switch code
    // sets, shift or insert function characters (none of them is a
    // character a reader gets).
    if (text.find('&') == std::string_view::npos) {
        FTextReal = FText;
    } else {
        FTextReal.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            if (bcinternal::Code128TokenAt(text, i)) {
                i += 2;
                continue;
            }
            if (text.compare(i, 6, "&FNC1;") == 0) {
                i += 5;
                continue;
            }
            FTextReal += text[i];
        }
    }

    std::string w;
    w.reserve(text.size() + 8);
    switch (FTyp) {
    case T::bcCode128A:
    case T::bcCodeEAN128A:
        w = "&A;";
        break;
    case T::bcCode128B:
    case T::bcCodeEAN128B:
        w = "&B;";
        break;
    case T::bcCode128C:
    case T::bcCodeEAN128C:
        w = "&C;";
        break;
    default:
        break;
    }
    w += text;
    for (size_t at = w.find("&FNC1;"); at != std::string::npos; at = w.find("&FNC1;", at + 3))
        w.replace(at, 6, "&1;");
    if (FTyp == T::bcCode128 || FTyp == T::bcCodeEAN128)
        w = Optimise(w);
    // GS1-128: FNC1 right after the start character; one written there in
    // the text already is that FNC1, not a second one.
    const TBCdata *d = BarcodeTypeData(FTyp);
    if (d && d->GS1 && bcinternal::Code128TokenAt(w, 3) != '1')
        w.insert(std::min<size_t>(3, w.size()), "&1;");

    std::string &out = FPattern;
    // Check: the start value plus every further value times its position,
    // modulo 103 (kept reduced as it goes: a long text would overflow it).
    int sum = 0;
    int64_t position = 1;
    auto put = [&](int value) {
        bcinternal::AppendWidths(out, kCode128Widths[value]);
        sum = int((sum + value * (position++ % 103)) % 103);
    };

    Set set = Set::None;
    switch (bcinternal::Code128TokenAt(w, 0)) {
    case 'A':
        set = Set::A, sum = kStartA;
        break;
    case 'B':
        set = Set::B, sum = kStartB;
        break;
    case 'C':
        set = Set::C, sum = kStartC;
        break;
    default:
        InvalidBarcode();
    }
    bcinternal::AppendWidths(out, kCode128Widths[sum]);
    size_t i = 3;
    while (i < w.size()) {
        const char tok = bcinternal::Code128TokenAt(w, i);
        if (tok) {
            i += 3;
            switch (tok) {
            case 'A':
            case 'B':
            case 'C': {
                // A switch to the set already in force writes nothing: its
                // value would be another symbol there (FNC4, or the pair 99).
                const Set to = tok == 'A' ? Set::A : (tok == 'B' ? Set::B : Set::C);
                if (to != set)
                    put(to == Set::A ? kCodeA : (to == Set::B ? kCodeB : kCodeC));
                set = to;
                break;
            }
            case 'S': {
                // SHIFT exists in sets A and B only, and takes one character.
                if (set == Set::C || i >= w.size() || bcinternal::Code128TokenAt(w, i))
                    InvalidBarcode();
                const int v = ValueInSet(w[i], set == Set::A ? Set::B : Set::A);
                if (v < 0)
                    InvalidBarcode();
                put(kShift);
                put(v);
                ++i;
                break;
            }
            case '1':
                put(kFnc1);
                break;
            // FNC2 to FNC4 exist in sets A and B only.
            case '2':
                if (set == Set::C)
                    InvalidBarcode();
                put(kFnc2);
                break;
            case '3':
                if (set == Set::C)
                    InvalidBarcode();
                put(kFnc3);
                break;
            default:
                if (set == Set::C)
                    InvalidBarcode();
                put(set == Set::A ? kCodeA : kCodeB);
                break;
            }
            continue;
        }
        if (set == Set::C) {
            if (i + 1 >= w.size() || !IsDigit(w[i]) || !IsDigit(w[i + 1]))
                InvalidBarcode();
            put((w[i] - '0') * 10 + (w[i + 1] - '0'));
            i += 2;
        } else {
            const int v = ValueInSet(w[i], set);
            if (v < 0)
                InvalidBarcode();
            put(v);
            ++i;
        }
    }
    bcinternal::AppendWidths(out, kCode128Widths[sum % 103]);
    bcinternal::AppendWidths(out, kCode128Stop);
}
