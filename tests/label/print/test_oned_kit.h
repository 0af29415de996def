#pragma once
// The one-dimensional symbologies of the print tests, one content each, and
// how each is judged when read back from a printed picture: zxing reads most,
// zbar the EAN/UPC add-ons, and libzint's pattern judges those no decoder
// reads (bar widths, or POSTNET's bar heights).

#include "barcode/UbcBarcode.h"
#include "support/BarcodeKit.h"
#include "support/ZintKit.h"

#include <QImage>
#include <algorithm>
#include <zint.h>

namespace onedkit
{
using T = TbcBarcodeType;

// How a symbology is judged.
enum class TJudge { Zxing, Zbar, ZintWidths, ZintHeights };

struct TOneDCase {
    T Typ;
    QString Content;
    TJudge Judge;
    ZXing::BarcodeFormat Format = ZXing::BarcodeFormat::None; // zxing
    QByteArray Bytes = {};                                    // what zxing or zbar reads
    bool Extended = false;                                    // Code 39 full ASCII
    int ZintSymbology = 0;                                    // libzint's pattern
    QByteArray ZintText = {};
    int ZintOption = 0;
};

using F = ZXing::BarcodeFormat;

// A symbology zxing reads, one zbar reads, and one judged by libzint's pattern.
inline TOneDCase Zx(T typ, const char *content, F format, const QByteArray &bytes, bool extended = false)
{
    TOneDCase c{typ, QString::fromLatin1(content), TJudge::Zxing};
    c.Format = format;
    c.Bytes = bytes;
    c.Extended = extended;
    return c;
}

inline TOneDCase Zb(T typ, const char *content, const char *read)
{
    TOneDCase c{typ, QString::fromLatin1(content), TJudge::Zbar};
    c.Bytes = read;
    return c;
}

inline TOneDCase Zi(T typ, const char *content, TJudge judge, int symbology, int option = 0)
{
    TOneDCase c{typ, QString::fromLatin1(content), judge};
    c.ZintSymbology = symbology;
    c.ZintText = content;
    c.ZintOption = option;
    return c;
}

// clang-format off
inline const TOneDCase kOneD[] = {
    Zx(T::bcCode_2_5_interleaved, "12345", F::ITF, "123457"),
    Zi(T::bcCode_2_5_industrial, "123456", TJudge::ZintWidths, BARCODE_C25IND),
    Zi(T::bcCode_2_5_matrix, "123456", TJudge::ZintWidths, BARCODE_C25STANDARD),
    Zx(T::bcCode39, "CODE39", F::Code39, "CODE39W"),
    Zx(T::bcCode39Extended, "Hello", F::Code39, "Hello3", true),
    Zx(T::bcCode128, "Label 1234", F::Code128, "Label 1234"),
    Zx(T::bcCode128A, "LABEL-12", F::Code128, "LABEL-12"),
    Zx(T::bcCode128B, "label-12", F::Code128, "label-12"),
    Zx(T::bcCode128C, "123456", F::Code128, "123456"),
    Zx(T::bcCode93, "CODE 93", F::Code93, "CODE 93"),
    Zx(T::bcCode93Extended, "Code 93", F::Code93, "Code 93"),
    // MSI with the standard check digit (modulo 10) of an odd count of digits
    Zi(T::bcCodeMSI, "1234567890123", TJudge::ZintWidths, BARCODE_MSI_PLESSEY, 1),
    Zi(T::bcCodePostNet, "12345", TJudge::ZintHeights, BARCODE_POSTNET),
    Zx(T::bcCodeCodabar, "40156", F::Codabar, "40156"),
    Zx(T::bcCodeEAN8, "1234567", F::EAN8, "12345670"),
    Zx(T::bcCodeEAN13, "590123412345", F::EAN13, "5901234123457"),
    Zx(T::bcCodeUPC_A, "03600029145", F::UPCA, "003600029143"),
    Zx(T::bcCodeUPC_E0, "4252610", F::UPCE, "04252614"),
    Zx(T::bcCodeUPC_E1, "4252610", F::UPCE, "14252611"),
    Zb(T::bcCodeUPC_Supp2, "12", "EAN-2:12"),
    Zb(T::bcCodeUPC_Supp5, "52495", "EAN-5:52495"),
    Zx(T::bcCodeEAN128, "0112345678901231", F::Code128, "0112345678901231"),
    Zx(T::bcCodeEAN128A, "10ABC", F::Code128, "10ABC"),
    Zx(T::bcCodeEAN128B, "10abc", F::Code128, "10abc"),
    Zx(T::bcCodeEAN128C, "0112345678901231&1;10123456", F::Code128, "0112345678901231\x1D" "10123456"),
};
// clang-format on

// Runs as a scanner sees them, narrow or wide: the threshold settles midway
// between the mean narrow and the mean wide run (from one and a half times
// the narrowest on).
inline QByteArray ScannedNarrowWide(const std::vector<int> &runs)
{
    if (runs.empty())
        return {};
    double t = 1.5 * *std::min_element(runs.begin(), runs.end());
    for (int k = 0; k < 20; ++k) {
        double narrow = 0, wide = 0;
        int nn = 0, nw = 0;
        for (int r : runs)
            (r < t ? (narrow += r, ++nn) : (wide += r, ++nw));
        if (nn == 0 || nw == 0)
            break;
        t = (narrow / nn + wide / nw) / 2;
    }
    QByteArray out;
    for (int r : runs)
        out += r < t ? 'N' : 'W';
    return out;
}

// Full ('F') and half ('h') bars of an upright POSTNET drawing, by where they
// start against the tallest.
inline QByteArray BarHeights(const QImage &upright)
{
    const std::vector<testkit::DrawnBar> bars = testkit::DrawnBars(upright);
    int top = upright.height(), bottom = 0;
    for (const auto &b : bars)
        top = std::min(top, b.Top), bottom = std::max(bottom, b.Bottom);
    QByteArray out;
    for (const auto &b : bars)
        out += 2 * (b.Top - top) < bottom - top ? 'F' : 'h';
    return out;
}

// What libzint draws for a case: its run widths as narrow/wide, or for
// POSTNET its bar heights without the check digit libzint always adds.
inline QByteArray ZintPattern(const TOneDCase &c)
{
    const testkit::ZintSymbol z = testkit::ZintEncode(c.ZintSymbology, c.ZintText, c.ZintOption);
    if (z.Error >= ZINT_ERROR || z.Rows.empty())
        return "libzint: " + z.ErrorText.toUtf8();
    if (c.Judge == TJudge::ZintWidths)
        return testkit::NarrowWide(testkit::RunWidths(z.Rows[0]));
    QByteArray heights;
    for (size_t x = 0; x < z.Rows.back().size(); ++x)
        if (z.Rows.back()[x])
            heights += z.Rows[0][x] ? 'F' : 'h';
    heights.remove(heights.size() - 6, 5);
    return heights;
}

// One symbol read back from the captured label.
struct TReadBack {
    bool Read = false;
    QString Got; // what was read, or why not
};

// Reads an upright symbol (its human-readable line below barDepth), or
// compares its bars along `row` (or their heights) with libzint's.
inline TReadBack Judge(const TOneDCase &c, const QImage &upright, int quiet, int barDepth, int row)
{
    TReadBack r;
    const QImage padded = testkit::WithQuietZone(upright, quiet);
    switch (c.Judge) {
    case TJudge::Zxing: {
        testkit::DecodeOptions o;
        o.Formats = c.Format;
        o.Code39Extended = c.Extended;
        o.Pure = true;
        testkit::Decoded d = testkit::DecodeOne(padded, o);
        if (d.Format.isEmpty()) {
            o.Pure = false;
            d = testkit::DecodeOne(padded, o);
        }
        r.Read = !d.Format.isEmpty() && d.Bytes == c.Bytes;
        r.Got = d.Format.isEmpty() ? QStringLiteral("nothing")
                                   : QString::fromLatin1(d.Bytes.toPercentEncoding(" "));
        break;
    }
    case TJudge::Zbar: {
        const QString enable = c.Typ == T::bcCodeUPC_Supp2 ? QStringLiteral("-Sean2.enable=1")
                                                           : QStringLiteral("-Sean5.enable=1");
        const QStringList read = testkit::ZbarDecode(padded, {enable});
        r.Read = read == QStringList{QString::fromLatin1(c.Bytes)};
        r.Got = read.isEmpty() ? QStringLiteral("nothing") : read.join(' ');
        break;
    }
    case TJudge::ZintWidths:
    case TJudge::ZintHeights: {
        // the bars alone, above the human-readable line
        const QImage bars = upright.copy(0, 0, upright.width(), std::max(1, barDepth));
        const QByteArray ours = c.Judge == TJudge::ZintWidths
                                    ? ScannedNarrowWide(testkit::DrawnRunWidths(bars, row))
                                    : BarHeights(bars);
        r.Read = ours == ZintPattern(c);
        r.Got = QString::fromLatin1(ours);
        break;
    }
    }
    return r;
}

} // namespace onedkit
