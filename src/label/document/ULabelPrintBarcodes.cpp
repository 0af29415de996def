// The document's operations on its barcode items: the content test before
// printing, the symbol export of the data window, and the setters of the
// selected one- and two-dimensional barcode items.
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"

#include "barcode/UQRCodeGenerator.h"
#include "barcode/bcBarcode2DBase.h"

#include <iterator>

namespace
{

// Runs op on every selected, unlocked item of class T.
template <class T, class F> void ForSelected(TOwnList<TLabelItem> &items, F op)
{
    // Items pass only when selected, unlocked and of class T; the dynamic_cast lets a mixed
    // selection of texts and barcodes change just the T items.
    for (auto &p : items)
        if (p->Selected() && !p->IsLock())
            if (auto *item = dynamic_cast<T *>(p.get()))
                op(*item);
}

bool SameParity(int a, int b)
{
    // Only evenness is compared, so negatives work too: -1 % 2 is -1, not 0, and counts as odd.
    // SameParity(0, 2) is true and SameParity(0, 1) is false.
    return (a % 2 == 0) == (b % 2 == 0);
}

// The GS1 encoding as an int, so it can be compared with the plain int encodings the setters
// receive.
constexpr int kQRGS1 = int(TQRCodeEncoding::qrGS1QR);

} // namespace

bool TLabelPrint::CheckBarcodeErr() const
{
    // Only one-dimensional items are checked. The first failing content check returns false, and a
    // document with no such item passes.
    for (const auto &p : FItems)
        if (const auto *bar = dynamic_cast<const TLabelBar1D *>(p.get()); bar && !bar->CheckContent())
            return false;
    return true;
}

void TLabelPrint::Draw2D2Meta(const QString &sFile)
{
    // Only the first two-dimensional item in the list is looked at. The return after the type test
    // ends the loop, so a later DataMatrix or QR item is never written.
    for (auto &p : FItems) {
        auto *bar = dynamic_cast<TLabelBar2D *>(p.get());
        if (!bar)
            continue;
        if (bar->BarcodeType() == bcCodeDataMatrix || bar->BarcodeType() == bcCodeQR) {
            // The view is prepared with the item's own rotation before its 2D symbol object writes
            // sFile.
            bar->PrepareView(bar->Rotation());
            bar->View().Barcode2DBaseObj()->CreateMetaFile(sFile);
        }
        return;
    }
}

// ---- one-dimensional barcode items ------------------------------------------------------

void TLabelPrint::SetSelectedItemBarcodeType(int BarcodeType)
{
    // Only the barcode type is set here; unlike the 2D setter, nothing is refreshed afterwards.
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetBarcodeType(BarcodeType); });
}

void TLabelPrint::SetSelectedItemRotation(int Rotation)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) {
        // When the parity of the rotation changes, width and height are swapped so the box follows
        // the turn. For example, width 300 and height 100 going from 0 to 1 become 100 by 300,
        // while going from 0 to 2 keeps them.
        if (!SameParity(b.Rotation(), Rotation)) {
            const Length w = b.Width();
            b.SetWidth(b.Height());
            b.SetHeight(w);
        }
        // The rotation is stored after the swap, so the parity test above sees the old value.
        b.SetRotation(Rotation);
    });
}

void TLabelPrint::SetSelectedItemPrintBetter(bool PrintBetter)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetPrintBetter(PrintBetter); });
}

void TLabelPrint::SetSelectedItemShowText(bool ShowText)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetShowText(ShowText); });
}

void TLabelPrint::SetSelectedBar1DFontName(const QString &FontName)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetFontName(FontName); });
}

void TLabelPrint::SetSelectedBar1DFontSize(int FontSizeIndex)
{
    // An index outside kFontSizeTable is ignored, and no item changes.
    if (FontSizeIndex < 0 || FontSizeIndex >= int(std::size(kFontSizeTable)))
        return;
    // The table is in millimetres and is converted to Length units with halves rounded to even.
    // The same height is written to every selected bar.
    const Length h = RoundHalfEven(kFontSizeTable[FontSizeIndex] * double(kLengthPerMm));
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) {
        b.SetFontHeight(h);
        b.SetFontWidth(0);
        b.SetFontSizeIndex(FontSizeIndex);
    });
}

void TLabelPrint::SetSelectedBar1DFontHeight(Length FontHeight)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetFontHeight(FontHeight); });
}

void TLabelPrint::SetSelectedBar1DFontWidth(Length FontWidth)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetFontWidth(FontWidth); });
}

void TLabelPrint::SetSelectedBar1DCharSpace(Length CharSpace)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetCharSpace(CharSpace); });
}

void TLabelPrint::SetSelectedBar1DHAlign(int HAlign)
{
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetHAlign(HAlign); });
}

void TLabelPrint::SetSelectedBar1DFontWeight(bool FontWeight)
{
    // The bold flag maps to weight 800, and cleared to 400.
    ForSelected<TLabelBar1D>(FItems, [&](TLabelBar1D &b) { b.SetFontWeight(FontWeight ? 800 : 400); });
}

// ---- two-dimensional barcode items ----------------------------------------------------

void TLabelPrint::SetSelectedItemIsGS1(bool IsGS1)
{
    // For QR items the encoding follows the flag: set gives the GS1 encoding and cleared gives
    // auto, replacing any encoding chosen before. Other 2D types get only the flag.
    ForSelected<TLabelBar2D>(FItems, [&](TLabelBar2D &b) {
        b.SetIsGS1(IsGS1);
        if (b.BarcodeType() == bcCodeQR)
            b.SetQREncoding(IsGS1 ? kQRGS1 : int(TQRCodeEncoding::qrAuto));
        // The content resolves with the new flag.
        b.UpdateTextValue();
    });
}

void TLabelPrint::SetSelectedItemBarcodeType2D(int BarcodeType)
{
    ForSelected<TLabelBar2D>(FItems, [&](TLabelBar2D &b) {
        // The type is written to both the item and its view, and the view's text is switched off
        // before Refresh2D rebuilds the symbol.
        b.SetBarcodeType(BarcodeType);
        b.View().SetBarType(BarcodeType);
        b.View().SetShowText(false);
        b.Refresh2D();
    });
}

void TLabelPrint::SetSelectedItemRotation2D(int Rotation)
{
    // Unlike the 1D rotation, width and height are never swapped and no refresh is made.
    ForSelected<TLabelBar2D>(FItems, [&](TLabelBar2D &b) { b.SetRotation(Rotation); });
}

// The macro defines SetSelectedItem<Name>(int), which sets the property on each selected, unlocked
// 2D item and then calls Refresh2D. The parameter takes the property's own name.
#define LABEL_SETTER_2D(Name)                                                                                \
    void TLabelPrint::SetSelectedItem##Name(int Name)                                                        \
    {                                                                                                        \
        ForSelected<TLabelBar2D>(FItems, [&](TLabelBar2D &b) {                                               \
            b.Set##Name(Name);                                                                               \
            b.Refresh2D();                                                                                   \
        });                                                                                                  \
    }
// Seven setters follow, each built the same way.
LABEL_SETTER_2D(PDFErrorCorrection)
LABEL_SETTER_2D(PDFCodePage)
LABEL_SETTER_2D(PDFCompactionMode)
LABEL_SETTER_2D(DMCodePage)
LABEL_SETTER_2D(DMSymbolSize)
LABEL_SETTER_2D(DMEncoding)
LABEL_SETTER_2D(QRErrorLevels)
#undef LABEL_SETTER_2D

void TLabelPrint::SetSelectedItemQREncoding(int QREncoding)
{
    // The GS1 encoding belongs to the GS1 flag.
    if (QREncoding == kQRGS1)
        return;
    // Items whose GS1 flag is set keep their encoding as well. So the GS1 encoding is only ever
    // set or cleared through SetSelectedItemIsGS1.
    ForSelected<TLabelBar2D>(FItems, [&](TLabelBar2D &b) {
        if (b.IsGS1())
            return;
        b.SetQREncoding(QREncoding);
        b.Refresh2D();
    });
}
