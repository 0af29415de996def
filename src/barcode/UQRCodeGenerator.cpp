// QR Code encoder: mode choice, data bits, version choice, padding,
// Reed-Solomon blocks and interleaving; and the generator object.

#include "barcode/UQRCodeGenerator.h"

#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"

#include <algorithm>

const char *const sQRTextTooBig = "The text is too big.";
const char *const sQRNotKanji = "The text holds characters that Kanji mode cannot encode.";

namespace {

// Mode codes of the encoder (their 4-bit indicators are those of
// ISO/IEC 18004 Table 2, except Kanji and GS1 below).
constexpr int kModeNumeric = 1;
constexpr int kModeAlphanumeric = 2;
constexpr int kModeByte = 4;
constexpr int kModeKanji = 6;
constexpr int kModeGS1 = 7;

// ISO/IEC 18004 Table 2, "Mode indicators for QR Code".
constexpr uint32_t kIndicatorNumeric = 0b0001;
constexpr uint32_t kIndicatorAlphanumeric = 0b0010;
constexpr uint32_t kIndicatorByte = 0b0100;
constexpr uint32_t kIndicatorKanji = 0b1000;
constexpr uint32_t kIndicatorFNC1First = 0b0101;

// ISO/IEC 18004 Table 5, "Encoding/decoding table for Alphanumeric mode":
// the value of each character of the 45-character set, -1 for the others.
constexpr int8_t kAlphanumeric[128] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x00
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x10
    36, -1, -1, -1, 37, 38, -1, -1, -1, -1, 39, 40, -1, 41, 42, 43,  // 0x20 SP $ % * + - . /
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  44, -1, -1, -1, -1, -1,  // 0x30 0-9 :
    -1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,  // 0x40 A-O
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, -1, -1, -1, -1, -1,  // 0x50 P-Z
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x60
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x70
};

int AlphanumericValue(char16_t c) { return c < 128 ? kAlphanumeric[c] : -1; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The data codewords (total minus error codewords) of a version at a level.
int DataCodewords(int version, const TErrorCorrectionLevel &level)
{
    const TVersion &v = TVersion::GetVersionForNumber(version);
    return v.GetTotalCodewords() - v.GetECBlocksForLevel(level).GetTotalECCodewords();
}

} // namespace

// ----------------------------------------------------------------------------
// Error-correction level

TErrorCorrectionLevel TErrorCorrectionLevel::ForLevel(TQRErrorLevels level)
{
    // ISO/IEC 18004 Table 12, "Error correction level indicators".
    static constexpr int kBits[4] = {1, 0, 3, 2};
    const int ordinal = std::clamp(int(level), 0, 3);
    return {kBits[ordinal], ordinal};
}

// ----------------------------------------------------------------------------
// Bit array

TBitArray::TBitArray(int Size) : Bits(size_t((Size + 31) / 32), 0), Size(Size) {}

void TBitArray::EnsureCapacity(int bits)
{
    const size_t words = size_t((bits + 31) / 32);
    if (Bits.size() < words)
        Bits.resize(std::max(words, Bits.size() * 2), 0);
}

void TBitArray::AppendBit(bool Bit)
{
    EnsureCapacity(Size + 1);
    if (Bit)
        Bits[size_t(Size) >> 5] |= 1u << (Size & 31);
    ++Size;
}

void TBitArray::AppendBits(uint32_t Value, int NumBits)
{
    EnsureCapacity(Size + NumBits);
    for (int i = NumBits - 1; i >= 0; --i) {
        if ((Value >> i) & 1)
            Bits[size_t(Size) >> 5] |= 1u << (Size & 31);
        ++Size;
    }
}

void TBitArray::AppendBitArray(const TBitArray &NewBitArray)
{
    EnsureCapacity(Size + NewBitArray.Size);
    for (int i = 0; i < NewBitArray.Size; ++i)
        AppendBit(NewBitArray.Get(i));
}

void TBitArray::ToBytes(int BitOffset, uint8_t *Source, int Offset, int NumBytes) const
{
    for (int i = 0; i < NumBytes; ++i) {
        int value = 0;
        for (int j = 0; j < 8; ++j) {
            if (BitOffset < Size && Get(BitOffset))
                value |= 1 << (7 - j);
            ++BitOffset;
        }
        Source[Offset + i] = uint8_t(value);
    }
}

void TBitArray::XorOperation(const TBitArray &Other)
{
    if (Bits.size() != Other.Bits.size())
        return;
    for (size_t i = 0; i < Bits.size(); ++i)
        Bits[i] ^= Other.Bits[i];
}

// ----------------------------------------------------------------------------
// Galois field and polynomials

TGenericGF::TGenericGF(int Primitive, int Size, int GeneratorBase)
    : FExpTable(size_t(Size), 0), FLogTable(size_t(Size), 0), FSize(Size), FPrimitive(Primitive),
      FGeneratorBase(GeneratorBase)
{
    int x = 1;
    for (int i = 0; i < Size; ++i) {
        FExpTable[size_t(i)] = x;
        x <<= 1;
        if (x >= Size)
            x = (x ^ FPrimitive) & (Size - 1);
    }
    for (int i = 0; i < Size - 1; ++i)
        FLogTable[size_t(FExpTable[size_t(i)])] = i;
}

const TGenericGF &TGenericGF::CreateQRCodeField256()
{
    // x^8 + x^4 + x^3 + x^2 + 1 (ISO/IEC 18004, 7.5.2).
    static const TGenericGF field(0x011D, 256, 0);
    return field;
}

int TGenericGF::Log(int A) const
{
    if (A == 0)
        throw Exception(QStringLiteral("The logarithm of 0 does not exist."));
    return FLogTable[size_t(A)];
}

int TGenericGF::Inverse(int A) const
{
    if (A == 0)
        throw Exception(QStringLiteral("0 has no inverse."));
    return FExpTable[size_t(FSize - FLogTable[size_t(A)] - 1)];
}

TGenericGFPoly TGenericGF::BuildMonomial(int Degree, int Coefficient) const
{
    if (Coefficient == 0)
        return GetZero();
    std::vector<int> c(size_t(Degree) + 1, 0);
    c[0] = Coefficient;
    return TGenericGFPoly(this, std::move(c));
}

TGenericGFPoly TGenericGF::GetZero() const { return TGenericGFPoly(this, {0}); }
TGenericGFPoly TGenericGF::GetOne() const { return TGenericGFPoly(this, {1}); }

TGenericGFPoly::TGenericGFPoly(const TGenericGF *Field, std::vector<int> Coefficients) : FField(Field)
{
    if (Coefficients.empty())
        Coefficients.push_back(0);
    size_t first = 0;
    while (first + 1 < Coefficients.size() && Coefficients[first] == 0)
        ++first;
    Coefficients.erase(Coefficients.begin(), Coefficients.begin() + std::ptrdiff_t(first));
    FCoefficients = std::move(Coefficients);
}

void TGenericGFPoly::SameField(const TGenericGFPoly &Other) const
{
    if (FField != Other.FField)
        throw Exception(QStringLiteral("The polynomials belong to different fields."));
}

TGenericGFPoly TGenericGFPoly::AddOrSubtract(const TGenericGFPoly &Other) const
{
    SameField(Other);
    if (IsZero())
        return Other;
    if (Other.IsZero())
        return *this;
    const std::vector<int> &a = FCoefficients.size() >= Other.FCoefficients.size() ? FCoefficients : Other.FCoefficients;
    const std::vector<int> &b = &a == &FCoefficients ? Other.FCoefficients : FCoefficients;
    std::vector<int> sum = a;
    const size_t diff = a.size() - b.size();
    for (size_t i = 0; i < b.size(); ++i)
        sum[diff + i] ^= b[i];
    return TGenericGFPoly(FField, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::Multiply(const TGenericGFPoly &Other) const
{
    SameField(Other);
    if (IsZero() || Other.IsZero())
        return FField->GetZero();
    std::vector<int> product(FCoefficients.size() + Other.FCoefficients.size() - 1, 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i)
        for (size_t j = 0; j < Other.FCoefficients.size(); ++j)
            product[i + j] ^= FField->Multiply(FCoefficients[i], Other.FCoefficients[j]);
    return TGenericGFPoly(FField, std::move(product));
}

TGenericGFPoly TGenericGFPoly::MultiplyByMonomial(int Degree, int Coefficient) const
{
    if (Coefficient == 0)
        return FField->GetZero();
    std::vector<int> product(FCoefficients.size() + size_t(Degree), 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i)
        product[i] = FField->Multiply(FCoefficients[i], Coefficient);
    return TGenericGFPoly(FField, std::move(product));
}

std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::Divide(const TGenericGFPoly &Other) const
{
    SameField(Other);
    if (Other.IsZero())
        throw Exception(QStringLiteral("Division by the zero polynomial."));
    TGenericGFPoly quotient = FField->GetZero();
    TGenericGFPoly remainder = *this;
    const int inverseLead = FField->Inverse(Other.GetCoefficient(Other.GetDegree()));
    while (remainder.GetDegree() >= Other.GetDegree() && !remainder.IsZero()) {
        const int degreeDifference = remainder.GetDegree() - Other.GetDegree();
        const int scale = FField->Multiply(remainder.GetCoefficient(remainder.GetDegree()), inverseLead);
        quotient = quotient.AddOrSubtract(FField->BuildMonomial(degreeDifference, scale));
        remainder = remainder.AddOrSubtract(Other.MultiplyByMonomial(degreeDifference, scale));
    }
    return {quotient, remainder};
}

// ----------------------------------------------------------------------------
// Reed-Solomon

namespace {

// Generator polynomials (x - a^0)(x - a^1)...(x - a^(n-1)) over the QR field
// as logarithms of their coefficients after the leading 1, for n = 0..68,
// and the field's antilogarithms doubled so that sums of two logarithms need
// no reduction.
struct TFastRS {
    std::array<std::vector<uint8_t>, 69> GeneratorLogs;
    std::array<uint8_t, 512> Exp{};
    std::array<int, 256> Log{};

    TFastRS()
    {
        const TGenericGF &f = TGenericGF::CreateQRCodeField256();
        for (int i = 0; i < 512; ++i)
            Exp[size_t(i)] = uint8_t(f.Exp(i % 255));
        for (int i = 1; i < 256; ++i)
            Log[size_t(i)] = f.Log(i);
        TGenericGFPoly g = f.GetOne();
        for (int n = 0; n <= 68; ++n) {
            auto &logs = GeneratorLogs[size_t(n)];
            for (size_t i = 1; i < g.GetCoefficients().size(); ++i)
                logs.push_back(uint8_t(Log[size_t(g.GetCoefficients()[i])]));
            g = g.Multiply(TGenericGFPoly(&f, {1, f.Exp(n + f.GetGeneratorBase())}));
        }
    }
    static const TFastRS &Get()
    {
        static const TFastRS rs;
        return rs;
    }
};

} // namespace

TReedSolomonEncoder::TReedSolomonEncoder(const TGenericGF &Field) : FField(Field)
{
    FCachedGenerators.push_back(Field.GetOne());
}

const TGenericGFPoly &TReedSolomonEncoder::BuildGenerator(int Degree)
{
    while (int(FCachedGenerators.size()) <= Degree) {
        const int d = int(FCachedGenerators.size()) - 1;
        const TGenericGFPoly next = FCachedGenerators.back().Multiply(
            TGenericGFPoly(&FField, {1, FField.Exp(d + FField.GetGeneratorBase())}));
        FCachedGenerators.push_back(next);
    }
    return FCachedGenerators[size_t(Degree)];
}

void TReedSolomonEncoder::Encode(std::vector<int> &ToEncode, int ECBytes)
{
    if (ECBytes <= 0 || ECBytes >= int(ToEncode.size()))
        throw Exception(QStringLiteral("No data bytes to protect."));
    const int dataBytes = int(ToEncode.size()) - ECBytes;
    const TGenericGFPoly &generator = BuildGenerator(ECBytes);
    TGenericGFPoly info(&FField, std::vector<int>(ToEncode.begin(), ToEncode.begin() + dataBytes));
    info = info.MultiplyByMonomial(ECBytes, 1);
    const TGenericGFPoly rest = info.Divide(generator).second;
    const std::vector<int> &remainder = rest.GetCoefficients();
    const int zeros = ECBytes - int(remainder.size());
    for (int i = 0; i < zeros; ++i)
        ToEncode[size_t(dataBytes + i)] = 0;
    std::copy(remainder.begin(), remainder.end(), ToEncode.begin() + dataBytes + zeros);
}

void TReedSolomonEncoder::EncodeBytes(const uint8_t *data, int len, uint8_t *ec, int n)
{
    const TFastRS &rs = TFastRS::Get();
    const uint8_t *g = rs.GeneratorLogs[size_t(n)].data();
    std::fill(ec, ec + n, uint8_t(0));
    for (int i = 0; i < len; ++i) {
        const uint8_t factor = data[i] ^ ec[0];
        std::copy(ec + 1, ec + n, ec);
        ec[n - 1] = 0;
        if (factor) {
            const int lf = rs.Log[factor];
            for (int j = 0; j < n; ++j)
                ec[j] ^= rs.Exp[size_t(lf + g[j])];
        }
    }
}

// ----------------------------------------------------------------------------
// QR code result

void TQRCode::SetAll(int NumTotalBytes, int NumDataBytes, int NumECBytes, int NumRSBlocks)
{
    FNumTotalBytes = NumTotalBytes;
    FNumDataBytes = NumDataBytes;
    FNumECBytes = NumECBytes;
    FNumRSBlocks = NumRSBlocks;
}

int TQRCode::At(int X, int Y)
{
    const int v = FMatrix.Get(X, Y);
    if (v != 0 && v != 1)
        FQRCodeError = true;
    return v;
}

bool TQRCode::IsValid() const
{
    return FVersion >= 1 && FMatrixWidth == TVersion::GetDimensionForVersion(FVersion) &&
           IsValidMaskPattern(FMaskPattern) && FHasMatrix && FMatrix.GetWidth() == FMatrixWidth;
}

// ----------------------------------------------------------------------------
// Encoder

int TEncoder::CountBits(int mode, int version)
{
    // ISO/IEC 18004 Table 3, "Number of bits in character count indicator
    // for QR Code", by version class 1-9, 10-26, 27-40.
    const int cls = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
    static constexpr int kNumeric[3] = {10, 12, 14};
    static constexpr int kAlphanumeric[3] = {9, 11, 13};
    static constexpr int kByte[3] = {8, 16, 16};
    static constexpr int kKanji[3] = {8, 10, 12};
    switch (mode) {
    case kModeNumeric: return kNumeric[cls];
    case kModeAlphanumeric: return kAlphanumeric[cls];
    case kModeKanji: return kKanji[cls];
    default: return kByte[cls];
    }
}

int TEncoder::ChooseMode(const QString &Content, TQRCodeEncoding Encoding, QString &filtered, bool &utf8)
{
    utf8 = true;
    filtered.clear();
    int mode = kModeByte;
    switch (Encoding) {
    case TQRCodeEncoding::qrNumeric: mode = kModeNumeric; break;
    case TQRCodeEncoding::qrAlphanumeric: mode = kModeAlphanumeric; break;
    case TQRCodeEncoding::qrShift_JIS: mode = kModeKanji; break;
    case TQRCodeEncoding::qrGS1QR: mode = kModeGS1; break;
    case TQRCodeEncoding::qrISO88591: utf8 = false; break;
    case TQRCodeEncoding::qrUTF8NoBOM:
    case TQRCodeEncoding::qrUTF8BOM: break;
    case TQRCodeEncoding::qrAuto:
    default: {
        const auto all = [&](auto pred) {
            return !Content.isEmpty() && std::all_of(Content.cbegin(), Content.cend(), [&](QChar c) {
                return pred(char16_t(c.unicode()));
            });
        };
        if (all(IsDigit))
            mode = kModeNumeric;
        else if (all([](char16_t c) { return AlphanumericValue(c) >= 0; }))
            mode = kModeAlphanumeric;
        else
            utf8 = Content.isEmpty() || !all([](char16_t c) { return c < 256; });
        break;
    }
    }
    // Keep what the mode carries.
    switch (mode) {
    case kModeNumeric:
        for (QChar c : Content)
            if (IsDigit(c.unicode()))
                filtered += c;
        break;
    case kModeAlphanumeric:
        for (QChar c : Content)
            if (AlphanumericValue(c.unicode()) >= 0)
                filtered += c;
        break;
    case kModeByte:
        if (utf8)
            filtered = Content;
        else
            for (QChar c : Content)
                if (c.unicode() < 256)
                    filtered += c;
        break;
    default: filtered = Content; break;
    }
    return mode;
}

void TEncoder::AppendDataBits(const QString &Content, TQRCodeEncoding Encoding, TBitArray &dataBits, int &mode,
                              int &count)
{
    QString text;
    bool utf8 = true;
    mode = ChooseMode(Content, Encoding, text, utf8);
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const int n = int(text.size());
    switch (mode) {
    case kModeNumeric: {
        // Three digits in 10 bits, a final pair in 7, a final digit in 4.
        int i = 0;
        for (; i + 2 < n; i += 3)
            dataBits.AppendBits(uint32_t((s[i] - u'0') * 100 + (s[i + 1] - u'0') * 10 + (s[i + 2] - u'0')), 10);
        if (n - i == 2)
            dataBits.AppendBits(uint32_t((s[i] - u'0') * 10 + (s[i + 1] - u'0')), 7);
        else if (n - i == 1)
            dataBits.AppendBits(uint32_t(s[i] - u'0'), 4);
        count = n;
        break;
    }
    case kModeAlphanumeric: {
        int i = 0;
        for (; i + 1 < n; i += 2)
            dataBits.AppendBits(uint32_t(45 * AlphanumericValue(s[i]) + AlphanumericValue(s[i + 1])), 11);
        if (i < n)
            dataBits.AppendBits(uint32_t(AlphanumericValue(s[i])), 6);
        count = n;
        break;
    }
    case kModeKanji: {
        // Shift_JIS double-byte characters 8140-9FFC and E040-EBBF in 13 bits
        // (ISO/IEC 18004, 7.4.6). Anything else cannot be carried.
        bool lossless = true;
        const QByteArray sjis = plat::FromUnicode(text, 932, &lossless);
        if (!lossless || sjis.size() % 2)
            throw Exception(QString::fromLatin1(sQRNotKanji));
        for (qsizetype i = 0; i < sjis.size(); i += 2) {
            const int v = (uint8_t(sjis[i]) << 8) | uint8_t(sjis[i + 1]);
            int sub;
            if (v >= 0x8140 && v <= 0x9FFC)
                sub = v - 0x8140;
            else if (v >= 0xE040 && v <= 0xEBBF)
                sub = v - 0xC140;
            else
                throw Exception(QString::fromLatin1(sQRNotKanji));
            dataBits.AppendBits(uint32_t((sub >> 8) * 0xC0 + (sub & 0xFF)), 13);
        }
        count = int(sjis.size() / 2);
        break;
    }
    case kModeGS1: {
        // The low 8 bits of each character, unfiltered.
        for (int i = 0; i < n; ++i)
            dataBits.AppendBits(uint32_t(s[i] & 0xFF), 8);
        count = n;
        break;
    }
    default: {
        QByteArray bytes;
        if (!utf8) {
            bytes.resize(n);
            for (int i = 0; i < n; ++i)
                bytes[i] = char(s[i] & 0xFF);
        } else {
            if (Encoding == TQRCodeEncoding::qrUTF8BOM)
                bytes = QByteArray("\xEF\xBB\xBF", 3);
            bytes += text.toUtf8();
        }
        for (char b : bytes)
            dataBits.AppendBits(uint8_t(b), 8);
        count = int(bytes.size());
        break;
    }
    }
}

void TEncoder::TerminateBits(int NumDataBytes, TBitArray &Bits, bool &error)
{
    const int capacity = NumDataBytes * 8;
    if (Bits.GetSize() > capacity) {
        error = true;
        return;
    }
    // Terminator of up to four 0 bits, then 0 bits to the byte boundary.
    for (int i = 0; i < 4 && Bits.GetSize() < capacity; ++i)
        Bits.AppendBit(false);
    while (Bits.GetSize() % 8)
        Bits.AppendBit(false);
    // Pad codewords 11101100 and 00010001 alternately (ISO/IEC 18004, 7.4.10).
    for (int i = 0; Bits.GetSizeInBytes() < NumDataBytes; ++i)
        Bits.AppendBits(i % 2 ? 0x11 : 0xEC, 8);
}

TBitArray TEncoder::InterleaveWithECBytes(const TBitArray &Bits, int NumTotalBytes, int NumDataBytes,
                                          int NumRSBlocks)
{
    if (Bits.GetSizeInBytes() != NumDataBytes)
        FEncoderError = true;
    std::vector<uint8_t> data(static_cast<size_t>(NumDataBytes));
    Bits.ToBytes(0, data.data(), 0, NumDataBytes);

    // Block k has D div B data codewords, one more for the last D mod B.
    const int shortData = NumDataBytes / NumRSBlocks;
    const int longBlocks = NumDataBytes % NumRSBlocks;
    const int ecPerBlock = NumTotalBytes / NumRSBlocks - shortData;
    const int firstLong = NumRSBlocks - longBlocks;
    std::vector<uint8_t> ec(size_t(NumRSBlocks) * size_t(ecPerBlock));
    TReedSolomonEncoder rs(TGenericGF::CreateQRCodeField256());
    std::vector<int> offsets(static_cast<size_t>(NumRSBlocks));
    int offset = 0;
    for (int k = 0; k < NumRSBlocks; ++k) {
        const int len = shortData + (k >= firstLong ? 1 : 0);
        offsets[size_t(k)] = offset;
        rs.EncodeBytes(data.data() + offset, len, ec.data() + size_t(k) * size_t(ecPerBlock), ecPerBlock);
        offset += len;
    }

    FFinal.clear();
    FFinal.reserve(size_t(NumTotalBytes));
    for (int i = 0; i <= shortData; ++i)
        for (int k = 0; k < NumRSBlocks; ++k)
            if (i < shortData || k >= firstLong)
                FFinal.push_back(data[size_t(offsets[size_t(k)] + i)]);
    for (int i = 0; i < ecPerBlock; ++i)
        for (int k = 0; k < NumRSBlocks; ++k)
            FFinal.push_back(ec[size_t(k) * size_t(ecPerBlock) + size_t(i)]);
    if (int(FFinal.size()) != NumTotalBytes)
        FEncoderError = true;

    TBitArray result;
    for (uint8_t b : FFinal)
        result.AppendBits(b, 8);
    return result;
}

void TEncoder::Encode(const QString &Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel &ECLevel,
                      TQRCode &QRCode)
{
    FEncoderError = false;
    TBitArray dataBits;
    int mode = 0;
    int count = 0;
    AppendDataBits(Content, Encoding, dataBits, mode, count);

    TBitArray header;
    if (mode == kModeGS1) {
        header.AppendBits(kIndicatorFNC1First, 4);
        header.AppendBits(kIndicatorByte, 4);
    } else {
        header.AppendBits(mode == kModeNumeric        ? kIndicatorNumeric
                          : mode == kModeAlphanumeric ? kIndicatorAlphanumeric
                          : mode == kModeKanji        ? kIndicatorKanji
                                                      : kIndicatorByte,
                          4);
    }

    // The smallest version whose data codewords hold header, count (in that
    // version's width) and data.
    int version = 0;
    for (int v = 1; v <= 40 && !version; ++v) {
        const int bits = header.GetSize() + CountBits(mode, v) + dataBits.GetSize();
        if ((bits + 7) / 8 <= DataCodewords(v, ECLevel) && count < (1 << CountBits(mode, v)))
            version = v;
    }
    if (!version)
        throw Exception(QString::fromLatin1(sQRTextTooBig));

    const TVersion &ver = TVersion::GetVersionForNumber(version);
    const TECBlocks &blocks = ver.GetECBlocksForLevel(ECLevel);
    const int numDataBytes = ver.GetTotalCodewords() - blocks.GetTotalECCodewords();

    TBitArray bits = header;
    bits.AppendBits(uint32_t(count), CountBits(mode, version));
    bits.AppendBitArray(dataBits);
    FHeaderBits = header.GetSize();
    FCountBits = CountBits(mode, version);
    FDataBits = dataBits.GetSize();
    FCount = count;
    bool error = false;
    TerminateBits(numDataBytes, bits, error);
    if (error)
        throw Exception(QString::fromLatin1(sQRTextTooBig));

    const TBitArray finalBits =
        InterleaveWithECBytes(bits, ver.GetTotalCodewords(), numDataBytes, blocks.GetNumBlocks());

    QRCode.SetECLevel(ECLevel);
    QRCode.FMode = mode;
    QRCode.FVersion = version;
    QRCode.FMatrixWidth = ver.GetDimension();
    QRCode.SetAll(ver.GetTotalCodewords(), numDataBytes, blocks.GetTotalECCodewords(), blocks.GetNumBlocks());
    TByteMatrix matrix(QRCode.FMatrixWidth, QRCode.FMatrixWidth);
    QRCode.FMaskPattern = ChooseMaskPattern(finalBits, ECLevel, version, matrix);
    QRCode.SetMatrix(std::move(matrix));
}

TQRMatrix GenerateQRCode(const QString &Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel &ECLevel)
{
    TEncoder encoder;
    TQRCode code;
    encoder.Encode(Content, Encoding, ECLevel, code);
    TQRMatrix m;
    if (!code.HasMatrix())
        return m;
    m.Size = code.Matrix().GetWidth();
    m.Dark = code.Matrix().GetArray();
    return m;
}

// ----------------------------------------------------------------------------
// Generator

TQRCodeGenerator::TQRCodeGenerator() : FLevel(TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecL)) {}


QString TQRCodeGenerator::Update(const QString &Data)
{
    FLevel = TErrorCorrectionLevel::ForLevel(FErrorLevels);
    ++FEncodeCount;
    try {
        FElements = GenerateQRCode(Data, FEncoding, FLevel);
    } catch (const Exception &e) {
        return e.Message();
    }
    FData = Data;
    FRows = FColumns = FElements.Size + 2 * FQuietZone;
    return {};
}

void TQRCodeGenerator::SetData(const QString &Value)
{
    if (Value == FData && FPendingError.isEmpty())
        return;
    const QString error = Update(Value);
    if (!error.isEmpty())
        throw Exception(error);
    FPendingError.clear();
}

void TQRCodeGenerator::SetEncoding(TQRCodeEncoding Value)
{
    if (Value == FEncoding)
        return;
    FEncoding = Value;
    FPendingError = Update(FData);
}

void TQRCodeGenerator::SetErrorLevels(TQRErrorLevels Value)
{
    if (Value == FErrorLevels)
        return;
    FErrorLevels = Value;
    FPendingError = Update(FData);
}

void TQRCodeGenerator::SetAll(const QString &Data, TQRCodeEncoding Encoding, TQRErrorLevels Level)
{
    const bool settings = Encoding != FEncoding || Level != FErrorLevels;
    FEncoding = Encoding;
    FErrorLevels = Level;
    if (!settings && Data == FData && FPendingError.isEmpty())
        return;
    const QString error = Update(Data);
    if (!error.isEmpty()) {
        if (settings)
            FPendingError = error;
        throw Exception(error);
    }
    FPendingError.clear();
}

void TQRCodeGenerator::SetQuietZone(int Value)
{
    // The quiet zone only frames the matrix: no new encoding.
    if (Value == FQuietZone || Value < 0 || Value > 100)
        return;
    FQuietZone = Value;
    FRows = FColumns = FElements.Size + 2 * FQuietZone;
}

bool TQRCodeGenerator::GetIsBlack(int Row, int Column) const
{
    if (Row < FQuietZone || Column < FQuietZone || Row >= FRows - FQuietZone || Column >= FColumns - FQuietZone)
        return false;
    return FElements.Get(Row - FQuietZone, Column - FQuietZone);
}
