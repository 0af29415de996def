#pragma once
// Judging drawn barcodes: decode a QImage with zxing-cpp (or zbarimg), add a
// quiet zone, turn pictures by quarter turns and compare them.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include <ZXing/BarcodeFormat.h>

namespace testkit {

struct Decoded {
    QString Text;         // the decoded text (UTF-8 interpreted)
    QByteArray Bytes;     // the exact content bytes
    QString SymbologyId;  // "]C1", "]Q3", "]d2", ...
    QString Format;       // zxing's name of the symbology
    QString EcLevel;
    bool Mirrored = false;
};

struct DecodeOptions {
    ZXing::BarcodeFormats Formats = ZXing::BarcodeFormat::Any;
    bool Pure = false;         // one clean generated symbol
    bool TryHarder = true;
    bool Code39Extended = false;
    bool RequireEanAddOn = false;
    bool ReadEanAddOn = false;
};

// Every symbol zxing finds in the picture (converted to 8-bit grey first).
std::vector<Decoded> DecodeAll(const QImage &image, const DecodeOptions &options = {});
// The first symbol found, or an empty Decoded with an empty Format.
Decoded DecodeOne(const QImage &image, const DecodeOptions &options = {});

// zbarimg's reading of the picture: one "TYPE:text" per symbol found.
// args are passed on (e.g. "-Sean2.enable=1").
QStringList ZbarDecode(const QImage &image, const QStringList &args = {});

// The picture on a white margin of the given width in pixels.
QImage WithQuietZone(const QImage &image, int margin);
// The picture turned clockwise by quarter turns (0..3).
QImage TurnQuarters(const QImage &image, int quarters);
// Same size and every pixel of the same darkness (black or white after
// thresholding at the middle grey).
bool SameBlackWhite(const QImage &a, const QImage &b);

} // namespace testkit
