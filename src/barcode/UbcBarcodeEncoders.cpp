// The encoders of the one-dimensional engine other than Code 128: 2 of 5
// (interleaved, industrial, matrix), Code 39, Code 93, MSI, POSTNET, Codabar,
// EAN-8, EAN-13, UPC-A, UPC-E and the two EAN/UPC add-ons.
//
// Narrow/wide tables are written as flags ("1" wide); the encoders turn them
// into the pattern alphabet: bars "5" narrow / "6" wide, spaces "0" / "1".

#include "barcode/UbcBarcode.h"

#include "barcode/UbcBarcodeInternal.h"
#include "platform/PlatformErrors.h"

#include <array>
#include <vector>

using bcinternal::IsDigit;
using bcinternal::kClassName;

namespace
{

// clang-format off
// ISO/IEC 16390 (Interleaved 2 of 5), character encodation table: for each
// digit the widths of its five elements, weights 1-2-4-7 and parity ("1" wide).
// Industrial and Matrix 2 of 5 use the same flags.
constexpr const char *kTwoOfFive[10] = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};

// ISO/IEC 16388 (Code 39), character set table: the 43 data characters and the
// start/stop character "*", each as nine elements bar, space, ... ("1" wide),
// with its check value. Row order as the engine searches it.
struct Code39Row {
    char Ch;
    const char *Wide;
    int Value;
};
constexpr Code39Row kCode39[44] = {
    {'0', "000110100", 0},  {'1', "100100001", 1},  {'2', "001100001", 2},  {'3', "101100000", 3},
    {'4', "000110001", 4},  {'5', "100110000", 5},  {'6', "001110000", 6},  {'7', "000100101", 7},
    {'8', "100100100", 8},  {'9', "001100100", 9},  {'A', "100001001", 10}, {'B', "001001001", 11},
    {'C', "101001000", 12}, {'D', "000011001", 13}, {'E', "100011000", 14}, {'F', "001011000", 15},
    {'G', "000001101", 16}, {'H', "100001100", 17}, {'I', "001001100", 18}, {'J', "000011100", 19},
    {'K', "100000011", 20}, {'L', "001000011", 21}, {'M', "101000010", 22}, {'N', "000010011", 23},
    {'O', "100010010", 24}, {'P', "001010010", 25}, {'Q', "000000111", 26}, {'R', "100000110", 27},
    {'S', "001000110", 28}, {'T', "000010110", 29}, {'U', "110000001", 30}, {'V', "011000001", 31},
    {'W', "111000000", 32}, {'X', "010010001", 33}, {'Y', "110010000", 34}, {'Z', "011010000", 35},
    {'-', "010000101", 36}, {'.', "110000100", 37}, {' ', "011000100", 38}, {'*', "010010100", 0},
    {'$', "010101000", 39}, {'/', "010100010", 40}, {'+', "010001010", 41}, {'%', "000101010", 42},
};
constexpr int kCode39Star = 39;

// ISO/IEC 16388 (Code 39), full ASCII table: the one or two Code 39
// characters that carry each ASCII code 0-127. AIM USS Code 93's full ASCII
// table is the same with its own shift characters in place of "$", "%", "/"
// and "+" (the engine writes them "[", "]", "{", "}").
constexpr const char *kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// AIM USS Code 93, character set table: 47 characters in value order (0-46),
// the four shift characters ($), (%), (/), (+) written "[", "]", "{", "}";
// each as the module widths of bar, space, bar, space, bar, space.
constexpr char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
constexpr const char *kCode93Widths[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};
constexpr int kCode93Data = 43; // values from here on are the shift characters

// USPS POSTNET (DMM 708.4), two of five: for each digit its five bars, "1" full
// height, "0" half height (weights 7-4-2-1-0).
constexpr const char *kPostNet[10] = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

// AIM USS Codabar, character set table: 20 characters, each as seven elements
// bar, space, ... ("1" wide).
constexpr char kCodabarChars[] = "0123456789-$:/.+ABCD";
constexpr const char *kCodabar[20] = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000", "1001000",
    "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001", "0001011", "0001110",
};

// ISO/IEC 15420 (EAN/UPC), number set A: for each digit the module widths of
// space, bar, space, bar. Set C has the same widths beginning with a bar; set
// B is set C reversed, beginning with a space.
constexpr const char *kEanSetA[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};

// clang-format on

enum EanSet { SetA, SetB, SetC };

void AppendEan(std::string &out, EanSet set, char digit)
{
    const char *w = kEanSetA[digit - '0'];
    for (int i = 0; i < 4; ++i) {
        const char m = set == SetB ? w[3 - i] : w[i];
        const bool bar = (set == SetC) == (i % 2 == 0);
        out += char(m - '1' + (bar ? '5' : '0'));
    }
}

// ISO/IEC 15420, Table 3 (leading digit of EAN-13): number set of digits 2-7.
constexpr const char *kEan13Parity[10] = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// ISO/IEC 15420, UPC-E number system 0 table: for each check digit the number
// set of the six digits, "E" set B (even), "o" set A (odd). Number system 1
// swaps them; the add-on five uses the rows without their first letter.
constexpr const char *kUpcEParity[10] = {
    "EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo", "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE",
};

// ISO/IEC 15420, add-on two: number sets by value mod 4.
constexpr const char *kSupp2Parity[4] = {"oo", "oE", "Eo", "EE"};

// Character -> row index tables, -1 where the table has no row.
template <size_t N> struct Index {
    std::array<signed char, 256> Row{};
    constexpr explicit Index(const char (&chars)[N])
    {
        Row.fill(-1);
        for (size_t i = N - 1; i-- > 0;) // first row wins
            Row[static_cast<unsigned char>(chars[i])] = static_cast<signed char>(i);
    }
    int operator[](char c) const { return Row[static_cast<unsigned char>(c)]; }
};

constexpr auto kCode39Index = [] {
    std::array<signed char, 256> row{};
    row.fill(-1);
    for (int i = 43; i >= 0; --i)
        row[static_cast<unsigned char>(kCode39[i].Ch)] = static_cast<signed char>(i);
    return row;
}();
constexpr Index kCode93Index(kCode93Chars);
constexpr Index kCodabarIndex(kCodabarChars);

// Appends narrow/wide flags as alternating bar, space, ... elements.
void AppendFlags(std::string &out, const char *wide)
{
    for (int i = 0; wide[i]; ++i) {
        const bool w = wide[i] == '1';
        out += (i & 1) ? (w ? '1' : '0') : (w ? '6' : '5');
    }
}

int Digit(char c)
{
    return c - '0';
}

} // namespace

void TbcBarcode::Code_2_5_interleaved()
{
    if (FCheckSum && FText.size() % 2 == 1)
        FText = DoCheckSumming(FText);
    // Digits go in pairs; an odd count left (no check digit wanted) gets a
    // leading zero, so that the symbol carries every digit shown.
    if (FText.size() % 2 == 1)
        FText.prepend('0');
    FTextReal = FText;
    std::string &out = FPattern;
    out += "5050";
    for (qsizetype i = 0; i + 1 < FText.size(); i += 2) {
        const char *a = kTwoOfFive[Digit(FText[i])];
        const char *b = kTwoOfFive[Digit(FText[i + 1])];
        for (int k = 0; k < 5; ++k) {
            out += a[k] == '1' ? '6' : '5';
            out += b[k] == '1' ? '1' : '0';
        }
    }
    out += "605";
}

void TbcBarcode::Code_2_5_industrial()
{
    std::string &out = FPattern;
    out += "55055050";
    for (char c : FText) {
        const char *f = kTwoOfFive[Digit(c)];
        for (int k = 0; k < 5; ++k)
            out += f[k] == '1' ? "60" : "50";
    }
    out += "55050550";
    FTextReal = FText;
}

void TbcBarcode::Code_2_5_matrix()
{
    std::string &out = FPattern;
    out += "705050";
    for (char c : FText) {
        AppendFlags(out, kTwoOfFive[Digit(c)]);
        out += '0';
    }
    out += "70505";
    FTextReal = FText;
}

void TbcBarcode::Code39Of(std::string_view text)
{
    std::string &out = FPattern;
    AppendFlags(out, kCode39[kCode39Star].Wide);
    out += '0';
    int sum = 0;
    for (char c : text) {
        const int row = kCode39Index[static_cast<unsigned char>(c)];
        // "*" is the start/stop character, never data: like every character
        // Code 39 cannot carry, it is left out.
        if (row < 0 || row == kCode39Star)
            continue;
        AppendFlags(out, kCode39[row].Wide);
        out += '0';
        sum = (sum + kCode39[row].Value) % 43;
    }
    if (FCheckSum) {
        const int value = sum % 43;
        for (const Code39Row &r : kCode39)
            if (r.Value == value) {
                AppendFlags(out, r.Wide);
                out += '0';
                break;
            }
    }
    AppendFlags(out, kCode39[kCode39Star].Wide);
}

void TbcBarcode::Code_39()
{
    FTextReal = FText;
    Code39Of(bcinternal::View(FText));
}

void TbcBarcode::Code_39Extended()
{
    std::string escaped;
    escaped.reserve(size_t(FText.size()) * 2);
    for (char c : FText)
        if (static_cast<unsigned char>(c) < 128)
            escaped += kFullAscii[int(c)];
    FTextReal = FText;
    Code39Of(escaped);
}

void TbcBarcode::Code93Of(std::string_view text, bool shifts)
{
    // Check C: weights 1..20 from the rightmost data character; check K:
    // weights 1..15 from the rightmost, C included.
    int c = 0, k = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const int v = kCode93Index[text[n - 1 - i]];
        // The shift characters are Code 93's own: a "[" or "{" written in the
        // text of plain Code 93 is no data character.
        if (v < 0 || (!shifts && v >= kCode93Data))
            throw Exception(QStringLiteral("%1:Code93 bad Data <%2>")
                                .arg(QLatin1String(kClassName), bcinternal::MessageText(FText)));
        // kept reduced: a long text would overflow the sums
        c = (c + v * int(i % 20 + 1)) % 47;
        k = (k + v * int((i + 1) % 15 + 1)) % 47;
    }
    c %= 47;
    k = (k + c) % 47;

    std::string &out = FPattern;
    bcinternal::AppendWidths(out, "111141");
    for (char ch : text)
        bcinternal::AppendWidths(out, kCode93Widths[kCode93Index[ch]]);
    bcinternal::AppendWidths(out, kCode93Widths[c]);
    bcinternal::AppendWidths(out, kCode93Widths[k]);
    bcinternal::AppendWidths(out, "1111411");
}

void TbcBarcode::Code_93()
{
    Code93Of(bcinternal::View(FText), false);
    FTextReal = FText;
}

void TbcBarcode::Code_93Extended()
{
    std::string escaped;
    escaped.reserve(size_t(FText.size()) * 2);
    for (char c : FText) {
        if (static_cast<unsigned char>(c) >= 128)
            continue;
        const char *pair = kFullAscii[int(c)];
        if (pair[1]) {
            // Code 93's own shift characters in place of Code 39's.
            switch (pair[0]) {
            case '$':
                escaped += '[';
                break;
            case '%':
                escaped += ']';
                break;
            case '/':
                escaped += '{';
                break;
            default:
                escaped += '}';
                break;
            }
            escaped += pair[1];
        } else {
            escaped += pair[0];
        }
    }
    Code93Of(escaped, true);
    FTextReal = FText;
}

void TbcBarcode::Code_MSI()
{
    // Check digit (MSI modulo 10): counted from the right, the 1st, 3rd, ...
    // digit adds the digit sum of its double, the others their value. The
    // count runs from the right so that a scanner checking the symbol agrees
    // for odd lengths as well.
    int total = 0;
    const qsizetype n = FText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = Digit(FText[i]);
        const bool doubled = (n - i) % 2 == 1;
        total += doubled ? (d >= 5 ? 2 * d - 9 : 2 * d) : d;
    }
    const char check = char('0' + (10 - total % 10) % 10);
    std::string &out = FPattern;
    out += "60";
    auto bits = [&out](char c) {
        const int d = Digit(c);
        for (int b = 3; b >= 0; --b)
            out += (d >> b) & 1 ? "60" : "51";
    };
    for (char c : FText)
        bits(c);
    bits(check);
    out += "515";
    FTextReal = FText + check;
}

void TbcBarcode::Code_PostNet()
{
    std::string &out = FPattern;
    out += "51";
    for (char c : FText) {
        const char *f = kPostNet[Digit(c)];
        for (int k = 0; k < 5; ++k)
            out += f[k] == '1' ? "51" : "A1";
    }
    out += '5';
    FTextReal = FText;
}

void TbcBarcode::Code_Codabar()
{
    // Start A and stop B, unless the text is written with its own start and
    // stop characters (A to D at both ends). Inside the data A to D would
    // end the symbol: they are refused like characters Codabar lacks.
    auto isStartStop = [](char c) { return c >= 'A' && c <= 'D'; };
    char start = 'A', stop = 'B';
    std::string_view body = bcinternal::View(FText);
    if (body.size() >= 2 && isStartStop(body.front()) && isStartStop(body.back())) {
        start = body.front();
        stop = body.back();
        body = body.substr(1, body.size() - 2);
    }
    std::string &out = FPattern;
    AppendFlags(out, kCodabar[kCodabarIndex[start]]);
    out += '0';
    for (char c : body) {
        const int row = kCodabarIndex[c];
        if (row < 0 || isStartStop(c))
            throw Exception(QStringLiteral("%1:Codabar bad Data <%2>")
                                .arg(QLatin1String(kClassName), bcinternal::MessageText(FText)));
        AppendFlags(out, kCodabar[row]);
        out += '0';
    }
    AppendFlags(out, kCodabar[kCodabarIndex[stop]]);
    FTextReal = FText;
}

void TbcBarcode::Code_EAN8()
{
    QByteArray d;
    if (FCheckSum) {
        QByteArray seven = FText.right(7);
        if (seven.size() < 7)
            seven.prepend(QByteArray(7 - seven.size(), '0'));
        d = WithCheckDigit(seven.constData(), 7);
    } else {
        d = SetLen(8);
    }
    if (d.size() != 8)
        throw Exception(QStringLiteral("Invalid Text len (EAN8)"));
    std::string &out = FPattern;
    out += "505";
    for (int i = 0; i < 4; ++i)
        AppendEan(out, SetA, d[i]);
    out += "05050";
    for (int i = 4; i < 8; ++i)
        AppendEan(out, SetC, d[i]);
    out += "505";
    FTextReal = d;
}

void TbcBarcode::Code_EAN13()
{
    if (FText.size() == 13) {
        // A complete number: its check digit is made right, or readers
        // would refuse the symbol.
        if (FCheckSum && FCheckSumMethod == TbcCheckSumMethod::csmModulo10) {
            const QByteArray d = WithCheckDigit(FText.constData(), 12);
            if (d != FText)
                FText = d;
        }
    } else {
        FText = SetLen(13);
        if (FCheckSum)
            FText = WithCheckDigit(FText.constData() + 1, 12);
    }
    const QByteArray &d = FText;
    if (d.size() != 13)
        throw Exception(QStringLiteral("Invalid Text len (EAN13)"));
    const char *parity = kEan13Parity[Digit(d[0])];
    std::string &out = FPattern;
    out += "505";
    for (int i = 1; i <= 6; ++i)
        AppendEan(out, parity[i - 1] == 'A' ? SetA : SetB, d[i]);
    out += "05050";
    for (int i = 7; i <= 12; ++i)
        AppendEan(out, SetC, d[i]);
    out += "505";
    FTextReal = d;
}

void TbcBarcode::Code_UPC_A()
{
    FText = SetLen(12);
    if (FCheckSum)
        FText = WithCheckDigit(FText.constData(), 11);
    // Only without a check-digit method can fewer than 12 digits be left.
    if (FText.size() < 12)
        throw Exception(QStringLiteral("Invalid Text len (UPC-A)"));
    std::string &out = FPattern;
    out += "505";
    for (int i = 0; i < 6; ++i)
        AppendEan(out, SetA, FText[i]);
    out += "05050";
    for (int i = 6; i < 12; ++i)
        AppendEan(out, SetC, FText[i]);
    out += "505";
    FTextReal = FText.left(12);
}

void TbcBarcode::UpcE(bool numberSystem1)
{
    FText = SetLen(7);
    const char *six = FText.constData();
    // The check digit is that of the UPC-A number the six digits stand for
    // (ISO/IEC 15420, UPC-E zero suppression), number system included.
    char a[11];
    a[0] = numberSystem1 ? '1' : '0';
    const char last = six[5];
    const char *expansion = last <= '2'   ? "ab60000cde"
                            : last == '3' ? "abc00000de"
                            : last == '4' ? "abcd00000e"
                                          : "abcde00006";
    for (int i = 0; i < 10; ++i) {
        const char e = expansion[i];
        a[i + 1] = e >= 'a' ? six[e - 'a'] : (e == '6' ? last : e);
    }
    int sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += Digit(a[i]) * (i % 2 == 0 ? 3 : 1);
    const int c = (10 - sum % 10) % 10;

    std::string &out = FPattern;
    out += "505";
    const char *parity = kUpcEParity[c];
    for (int i = 0; i < 6; ++i) {
        const bool setB = (parity[i] == 'E') != numberSystem1;
        AppendEan(out, setB ? SetB : SetA, six[i]);
    }
    out += "050505";
    if (FCheckSum && FCheckSumMethod == TbcCheckSumMethod::csmModulo10 && FText[6] != char('0' + c)) {
        FText.truncate(6);
        FText += char('0' + c);
    }
    FTextReal = FText.left(7);
}

void TbcBarcode::Code_UPC_E0()
{
    UpcE(false);
}

void TbcBarcode::Code_UPC_E1()
{
    UpcE(true);
}

void TbcBarcode::EanAddOn(const char *digits, int count, const char *parity)
{
    std::string &out = FPattern;
    out += "506";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += "05";
        AppendEan(out, parity[i] == 'E' ? SetB : SetA, digits[i]);
    }
}

void TbcBarcode::Code_Supp5()
{
    FText = SetLen(5);
    const QByteArray d = FText.left(5);
    const int c = (3 * (Digit(d[0]) + Digit(d[2]) + Digit(d[4])) + 9 * (Digit(d[1]) + Digit(d[3]))) % 10;
    if (FCheckSum)
        FText = d + char('0' + c);
    FTextReal = FCheckSum ? FText : d;
    EanAddOn(d.constData(), 5, kUpcEParity[c] + 1);
}

void TbcBarcode::Code_Supp2()
{
    FText = SetLen(2);
    const QByteArray d = FText.left(2);
    if (FCheckSum)
        FText = d + char('0' + (9 * Digit(d[0]) + 3 * Digit(d[1])) % 10);
    FTextReal = FCheckSum ? FText : d;
    EanAddOn(d.constData(), 2, kSupp2Parity[(Digit(d[0]) * 10 + Digit(d[1])) % 4]);
}
