#pragma once
// What the two barcode panels list and compute, as data: the entries of their
// drop-down lists (index = the ordinal the item stores), the list texts of
// each interface language, which two-dimensional symbologies take the GS1
// flag, and the module-width line of the one-dimensional panel.

#include "platform/PlatformUnits.h"

#include <QString>
#include <QStringList>

// Which texts a list shows: the form's own (before any language file was
// applied), those of the Chinese interface, or those of every other language.
enum class TListTexts { Form, Chinese, Other };
// The texts for the setting "Language" ("TRADITIONAL" counts as other).
TListTexts ListTextsOf(const QString &language);
// The texts of the interface language now (Chinese before the settings exist).
TListTexts InterfaceListTexts();

// ---- one-dimensional panel -----------------------------------------------

// The 25 symbologies in their stored order (TbcBarcodeType).
QStringList Bar1DTypeItems();
// "0", "90", "180", "270": quarter turns 0 to 3.
QStringList RotationItems();
// The 18 font sizes: a Chinese type-size name, blanks and the size in points
// ("一英寸 72" ... "八号   4.5"); with Other the points alone ("72" ...
// "4.5", the text from the first blank on, trimmed).
QStringList FontSizeItems(TListTexts texts = TListTexts::Form);

// The module width of a symbol barWidth modules wide drawn over width (Length)
// at dpi dots per inch, as "X: %.3fmm %.1fmil", in single precision; with
// print optimisation the module is a whole number of dots (at least one).
// A symbol without modules (or a resolution below one dot) has no width: the
// text is empty.
QString ModuleWidthLine(int barWidth, Length width, int dpi, bool printBetter);

// ---- two-dimensional panel -----------------------------------------------

// What each symbology of TbcBarcode2DType offers the panel: the list entry,
// and whether the GS1 flag applies (Data Matrix and QR Code).
struct TBar2DSymbology {
    const char *Name;
    bool GS1;
};
inline constexpr TBar2DSymbology kBar2DSymbologies[] = {
    {"PDF417", false},
    {"DataMatrix", true},
    {"QRCode", true},
};
// The symbology list ("PDF417", "DataMatrix", "QRCode").
QStringList Bar2DTypeItems();
// Whether the GS1 flag applies to a symbology (false outside the list).
bool Bar2DTakesGS1(int barcodeType);

QStringList PdfErrorCorrectionItems(TListTexts texts);
QStringList PdfCompactionItems(TListTexts texts);
QStringList DMSymbolSizeItems(TListTexts texts);
QStringList DMEncodingItems(TListTexts texts);
QStringList QREncodingItems(TListTexts texts);
QStringList QRErrorLevelItems();
