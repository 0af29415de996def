#pragma once
// A plain renderer of a two-dimensional engine's module bitmap for the
// decoders: every module a block of pixels, black on white, with a margin.

#include "barcode/bcBarcode2DBase.h"

#include <QImage>

namespace testkit {

QImage RenderModules(const TbcBarcode2DBase &engine, int moduleWidth, int moduleHeight, int margin);

} // namespace testkit
