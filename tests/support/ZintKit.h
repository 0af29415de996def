#pragma once
// libzint as a bar-width oracle for the symbologies no decoder reads, and the
// bar widths and heights of a drawn symbol to compare with it.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace testkit
{

// One symbol as libzint encodes it: rows of modules, dark = true.
struct ZintSymbol {
    int Error = 0; // libzint's return code (0 = fine, below 5 a warning)
    QString ErrorText;
    QByteArray Text; // its human-readable text
    std::vector<std::vector<bool>> Rows;
};

// libzint's encoding of data in a symbology (BARCODE_...), with option_2.
ZintSymbol ZintEncode(int symbology, const QByteArray &data, int option2 = 0);

// Widths of the runs of equal modules of a row, the first run dark.
std::vector<int> RunWidths(const std::vector<bool> &row);

// One bar of a drawn symbol: where it starts and ends along the symbol and
// how far it reaches down from the top.
struct DrawnBar {
    int Left = 0, Right = 0; // columns, right exclusive
    int Top = 0, Bottom = 0; // rows, bottom exclusive
};
// The bars of an upright drawing (dark pixels below the middle grey), left to
// right; a bar is a run of columns that hold dark pixels.
std::vector<DrawnBar> DrawnBars(const QImage &image);
// Widths of the alternating bar and space runs between the first and last
// bar of an upright drawing, in pixels along the given row.
std::vector<int> DrawnRunWidths(const QImage &image, int row);

// A run-width list as a string of "N" (narrowest) and "W" (wider), for
// comparing symbols whose wide-to-narrow ratio differs.
QByteArray NarrowWide(const std::vector<int> &runs);

} // namespace testkit
