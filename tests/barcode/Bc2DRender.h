#pragma once
// A plain renderer of a two-dimensional engine's module bitmap for the
// decoders: every module a block of pixels, black on white, with a margin.

#include "barcode/bcBarcode2DBase.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>

namespace testkit {

QImage RenderModules(const TbcBarcode2DBase &engine, int moduleWidth, int moduleHeight, int margin);

// A small deterministic generator of test texts.
class TextDice {
public:
    explicit TextDice(uint32_t seed) : FSeed(seed) {}
    // A number below n.
    uint32_t Next(uint32_t n);
    // 1 to maxLength bytes from the alphabet, often in runs of one byte (up to
    // maxRun long, one run in runOdds), digits of a run varying.
    QByteArray Text(const QByteArray &alphabet, int maxLength, int runOdds, int maxRun);

private:
    uint32_t FSeed;
};

} // namespace testkit
