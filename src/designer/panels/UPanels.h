#pragma once
// The ten property panels of the main window's dock: made once at start-up,
// owned by the main window, given the design surface and docked.

#include "designer/surface/ULabelDesign.h"

class QWidget;
class TPropHolder;

// Makes every property panel, in the order page, one-dimensional barcode,
// two-dimensional barcode, text, picture, PDF, table, line, shape, inverted
// block, with owner as their parent; the page panel's printer list holds the
// default printer and the installed ones.
TDesignPanels CreatePanels(QWidget *owner);

// Gives every panel the surface and docks it in the holder, in the order
// above; then the surface brings the panels to the front.
void DockPanels(const TDesignPanels &panels, TLabelDesign *designer, TPropHolder *holder);
