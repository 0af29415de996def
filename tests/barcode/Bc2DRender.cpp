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

} // namespace testkit
