#include "label/ULabelPrint.h"

// Placeholder resolution. Until the resolver of "[#...#]" placeholders is in
// place a content resolves to itself.
QString TLabelPrint::GetTextValue(const QString &text, bool) { return text; }
