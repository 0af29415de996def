#pragma once
// The QR Code engine: a generator that holds data and settings, whose matrix
// (quiet zone included) is copied into the module bitmap after every change.

#include "barcode/UQRCodeGenerator.h"
#include "barcode/bcBarcode2DBase.h"

class TbcBarcodeQR : public TbcBarcode2DBase {
public:
    TbcBarcodeQR();

    // Encodes Value; on failure raises and keeps the previous text and
    // symbol. A setting that the text does not suit keeps the previous symbol
    // and shows why as the error text until a text setter succeeds.
    void SetText(const QString &Value) override;
    void Assign(const TbcBarcode2DBase &Source) override;

    TQRCodeEncoding GetEncoding() const { return FQRCodeGenerator.GetEncoding(); }
    void SetEncoding(TQRCodeEncoding Value);
    TQRErrorLevels GetErrorLevels() const { return FQRCodeGenerator.GetErrorLevels(); }
    void SetErrorLevels(TQRErrorLevels Value);
    // Light modules around the matrix, 0 to 100 (others are ignored).
    int GetModuleQuietZone() const { return FQRCodeGenerator.GetQuietZone(); }
    void SetModuleQuietZone(int Value);
    // Module width and height in pixels.
    int GetPixelSize() const { return FPixelWidth; }
    void SetPixelSize(int Value);

    const TQRCodeGenerator &Generator() const { return FQRCodeGenerator; }

private:
    void CopyMatrix();

    TQRCodeGenerator FQRCodeGenerator;
};
