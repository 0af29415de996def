#include "barcode/bcBarcodeProperties.h"

#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodePDF417.h"
#include "barcode/bcBarcodeQR.h"
#include "platform/PlatformErrors.h"

#include <algorithm>

void TbcBarcode2DProperties::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

template <class T> T *TbcBarcode2DProperties::Engine() const
{
    T *engine = dynamic_cast<T *>(FWhose);
    if (!engine)
        throw Exception(QStringLiteral("The settings are not attached to a barcode of their symbology."));
    return engine;
}

// ---------------------------------------------------------------------------- PDF417

void TbcPDF417Properties::Assign(const TbcBarcode2DProperties &Source)
{
    const auto *src = dynamic_cast<const TbcPDF417Properties *>(&Source);
    if (!src)
        return;
    SetAspectRatio(src->GetAspectRatio());
    SetColumns(src->GetColumns());
    SetRows(src->GetRows());
    SetErrorCorrection(src->GetErrorCorrection());
    SetCodePage(src->GetCodePage());
    SetCompactionMode(src->GetCompactionMode());
    SetPixelWidth(src->GetPixelWidth());
    SetPixelHeight(src->GetPixelHeight());
}

double TbcPDF417Properties::GetAspectRatio() const { return Engine<TbcBarcodePDF417>()->GetAspectRatio(); }
void TbcPDF417Properties::SetAspectRatio(double Value) { Write(&TbcBarcodePDF417::SetAspectRatio, Value); }
int TbcPDF417Properties::GetColumns() const { return Engine<TbcBarcodePDF417>()->GetColumns(); }
void TbcPDF417Properties::SetColumns(int Value) { Write(&TbcBarcodePDF417::SetColumns, Value); }
int TbcPDF417Properties::GetRows() const { return Engine<TbcBarcodePDF417>()->GetRows(); }
void TbcPDF417Properties::SetRows(int Value) { Write(&TbcBarcodePDF417::SetRows, Value); }
PDF417ErrorCorrection TbcPDF417Properties::GetErrorCorrection() const
{
    return Engine<TbcBarcodePDF417>()->GetErrorCorrection();
}
void TbcPDF417Properties::SetErrorCorrection(PDF417ErrorCorrection Value) { Write(&TbcBarcodePDF417::SetErrorCorrection, Value); }
int TbcPDF417Properties::GetCodePage() const { return Engine<TbcBarcodePDF417>()->GetCodePage(); }
void TbcPDF417Properties::SetCodePage(int Value) { Write(&TbcBarcodePDF417::SetCodePage, Value); }
PDF417CompactionMode TbcPDF417Properties::GetCompactionMode() const
{
    return Engine<TbcBarcodePDF417>()->GetCompactionMode();
}
void TbcPDF417Properties::SetCompactionMode(PDF417CompactionMode Value) { Write(&TbcBarcodePDF417::SetCompactionMode, Value); }
int TbcPDF417Properties::GetPixelWidth() const { return Engine<TbcBarcodePDF417>()->GetPixelWidth(); }
void TbcPDF417Properties::SetPixelWidth(int Value) { Write<TbcBarcodePDF417, int>(&TbcBarcodePDF417::SetPixelWidth, Value); }
int TbcPDF417Properties::GetPixelHeight() const { return Engine<TbcBarcodePDF417>()->GetPixelHeight(); }
void TbcPDF417Properties::SetPixelHeight(int Value) { Write<TbcBarcodePDF417, int>(&TbcBarcodePDF417::SetPixelHeight, Value); }

// ---------------------------------------------------------------------------- Data Matrix

void TbcDataMatrixProperties::Assign(const TbcBarcode2DProperties &Source)
{
    const auto *src = dynamic_cast<const TbcDataMatrixProperties *>(&Source);
    if (!src)
        return;
    SetCodePage(src->GetCodePage());
    SetPixelSize(src->GetPixelSize());
    SetSymbolSize(src->GetSymbolSize());
    SetEncoding(src->GetEncoding());
}

int TbcDataMatrixProperties::GetCodePage() const { return Engine<TbcBarcodeDataMatrix>()->GetCodePage(); }
void TbcDataMatrixProperties::SetCodePage(int Value) { Write(&TbcBarcodeDataMatrix::SetCodePage, Value); }
int TbcDataMatrixProperties::GetPixelSize() const { return Engine<TbcBarcodeDataMatrix>()->GetPixelSize(); }
void TbcDataMatrixProperties::SetPixelSize(int Value) { Write(&TbcBarcodeDataMatrix::SetPixelSize, std::max(Value, 2)); }
DatamatrixSymbolSize TbcDataMatrixProperties::GetSymbolSize() const
{
    return Engine<TbcBarcodeDataMatrix>()->GetSymbolSize();
}
void TbcDataMatrixProperties::SetSymbolSize(DatamatrixSymbolSize Value) { Write(&TbcBarcodeDataMatrix::SetSymbolSize, Value); }
DatamatrixEncoding TbcDataMatrixProperties::GetEncoding() const { return Engine<TbcBarcodeDataMatrix>()->GetEncoding(); }
void TbcDataMatrixProperties::SetEncoding(DatamatrixEncoding Value) { Write(&TbcBarcodeDataMatrix::SetEncoding, Value); }

// ---------------------------------------------------------------------------- QR Code

void TbcQRProperties::Assign(const TbcBarcode2DProperties &Source)
{
    const auto *src = dynamic_cast<const TbcQRProperties *>(&Source);
    if (!src)
        return;
    SetEncoding(src->GetEncoding());
    SetQuietZone(src->GetQuietZone());
    SetErrorLevels(src->GetErrorLevels());
}

TQRCodeEncoding TbcQRProperties::GetEncoding() const { return Engine<TbcBarcodeQR>()->GetEncoding(); }
void TbcQRProperties::SetEncoding(TQRCodeEncoding Value) { Write(&TbcBarcodeQR::SetEncoding, Value); }
TQRErrorLevels TbcQRProperties::GetErrorLevels() const { return Engine<TbcBarcodeQR>()->GetErrorLevels(); }
void TbcQRProperties::SetErrorLevels(TQRErrorLevels Value) { Write(&TbcBarcodeQR::SetErrorLevels, Value); }
int TbcQRProperties::GetQuietZone() const { return Engine<TbcBarcodeQR>()->GetModuleQuietZone(); }
void TbcQRProperties::SetQuietZone(int Value) { Write(&TbcBarcodeQR::SetModuleQuietZone, Value); }
int TbcQRProperties::GetPixelSize() const { return Engine<TbcBarcodeQR>()->GetPixelSize(); }
void TbcQRProperties::SetPixelSize(int Value) { Write(&TbcBarcodeQR::SetPixelSize, std::max(Value, 2)); }
