#pragma once
// Drawing a two-dimensional engine through its own Draw2DBarcode onto a
// white picture of exactly the drawn size.

#include "barcode/bcBarcode2DBase.h"

#include <QImage>

namespace testkit {

// The engine drawn at the scales with its top-left corner at (0, 0); the
// picture is as large as the modules (and quiet zone) need at that rotation.
QImage DrawEngine(TbcBarcode2DBase &engine, double scalex = 1, double scaley = 1);
// The bounding box of the picture's dark pixels (empty when none).
QRect DarkBounds(const QImage &image);

} // namespace testkit
