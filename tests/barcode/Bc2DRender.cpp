#include "Bc2DRender.h"

namespace testkit {

QImage RenderModules(const TbcBarcode2DBase &engine, int moduleWidth, int moduleHeight, int margin)
{
    const int w = engine.ModuleColumns() * moduleWidth + 2 * margin;
    const int h = engine.ModuleRows() * moduleHeight + 2 * margin;
    QImage image(qMax(w, 1), qMax(h, 1), QImage::Format_Grayscale8);
    image.fill(255);
    for (int r = 0; r < engine.ModuleRows(); ++r) {
        for (int c = 0; c < engine.ModuleColumns(); ++c) {
            if (!engine.IsDark(r, c))
                continue;
            for (int y = 0; y < moduleHeight; ++y) {
                uchar *line = image.scanLine(margin + r * moduleHeight + y);
                for (int x = 0; x < moduleWidth; ++x)
                    line[margin + c * moduleWidth + x] = 0;
            }
        }
    }
    return image;
}

uint32_t TextDice::Next(uint32_t n)
{
    FSeed = FSeed * 1103515245u + 12345u;
    return (FSeed >> 8) % n;
}

QByteArray TextDice::Text(const QByteArray &alphabet, int maxLength, int runOdds, int maxRun)
{
    QByteArray bytes;
    const int length = 1 + int(Next(uint32_t(maxLength)));
    while (bytes.size() < length) {
        const char c = alphabet[int(Next(uint32_t(alphabet.size())))];
        const int run = Next(uint32_t(runOdds)) == 0 ? 1 + int(Next(uint32_t(maxRun))) : 1;
        for (int k = 0; k < run && bytes.size() < length; ++k)
            bytes.append(c >= '0' && c <= '9' ? char('0' + Next(10)) : c);
    }
    return bytes;
}

} // namespace testkit
