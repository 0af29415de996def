#include "support/ZintKit.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace testkit
{

ZintSymbol ZintEncode(int symbology, const QByteArray &data, int option2)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbology;
    s->option_2 = option2;
    ZintSymbol out;
    out.Error =
        ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    out.ErrorText = QString::fromUtf8(s->errtxt);
    out.Text = QByteArray(reinterpret_cast<const char *>(s->text));
    if (out.Error >= ZINT_ERROR)
        return out;
    for (int r = 0; r < s->rows; ++r) {
        std::vector<bool> row(size_t(s->width));
        for (int c = 0; c < s->width; ++c)
            row[size_t(c)] = (s->encoded_data[r][c >> 3] >> (c & 7)) & 1;
        out.Rows.push_back(std::move(row));
    }
    return out;
}

std::vector<int> RunWidths(const std::vector<bool> &row)
{
    std::vector<int> runs;
    size_t i = 0;
    while (i < row.size() && !row[i])
        ++i;
    size_t end = row.size();
    while (end > i && !row[end - 1])
        --end;
    while (i < end) {
        size_t j = i;
        while (j < end && row[j] == row[i])
            ++j;
        runs.push_back(int(j - i));
        i = j;
    }
    return runs;
}

namespace
{
bool Dark(const QImage &grey, int x, int y)
{
    return grey.constScanLine(y)[x] < 128;
}
} // namespace

std::vector<DrawnBar> DrawnBars(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<DrawnBar> bars;
    auto columnDark = [&](int x, int &top, int &bottom) {
        top = -1;
        for (int y = 0; y < grey.height(); ++y)
            if (Dark(grey, x, y)) {
                if (top < 0)
                    top = y;
                bottom = y + 1;
            }
        return top >= 0;
    };
    int x = 0;
    while (x < grey.width()) {
        int top, bottom;
        if (!columnDark(x, top, bottom)) {
            ++x;
            continue;
        }
        DrawnBar bar{x, x + 1, top, bottom};
        while (++x < grey.width() && columnDark(x, top, bottom)) {
            bar.Right = x + 1;
            bar.Top = std::min(bar.Top, top);
            bar.Bottom = std::max(bar.Bottom, bottom);
        }
        bars.push_back(bar);
    }
    return bars;
}

std::vector<int> DrawnRunWidths(const QImage &image, int row)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> line(size_t(grey.width()));
    for (int x = 0; x < grey.width(); ++x)
        line[size_t(x)] = Dark(grey, x, row);
    return RunWidths(line);
}

QByteArray NarrowWide(const std::vector<int> &runs)
{
    QByteArray out;
    if (runs.empty())
        return out;
    const int narrow = *std::min_element(runs.begin(), runs.end());
    for (int r : runs)
        out += r == narrow ? 'N' : 'W';
    return out;
}

} // namespace testkit
