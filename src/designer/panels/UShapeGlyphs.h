#pragma once
// The pictures of the line and shape panels' lists, drawn by the same code
// that draws the items on the label, so each entry looks like what it gives.

#include <QIcon>
#include <QSize>

// Entry sizes of the lists.
inline constexpr QSize kPenGlyphSize(96, 14);
inline constexpr QSize kCapGlyphSize(40, 16);
inline constexpr QSize kShapeGlyphSize(40, 24);

// A line in pen style 0 (solid) to 4 (dash-dot-dot).
QIcon PenStyleGlyph(int penStyle);
// A thick line ending in cap code 0 to 8 at its start (atEnd false) or at
// its end.
QIcon LineCapGlyph(int capCode, bool atEnd);
// A dashed line whose dashes end in dash-cap code 0 to 2.
QIcon DashCapGlyph(int capCode);
// Shape 0 rectangle, 1 rounded rectangle, 2 ellipse.
QIcon RectShapeGlyph(int shape);

namespace kit {
class TCloseUpComboBox;
}
class QWidget;

// The pen-style list (cmbPenStyle): five glyph-only entries, values 0 to 4.
kit::TCloseUpComboBox *PenStyleList(QWidget *parent);
// The shape list (cmbShape): three glyph-only entries, values 0 to 2.
kit::TCloseUpComboBox *RectShapeList(QWidget *parent);
