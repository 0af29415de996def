#include "barcode/bcBarcodeQR.h"

#include "platform/PlatformErrors.h"

TbcBarcodeQR::TbcBarcodeQR()
{
    FPixelWidth = 4;
    FPixelHeight = 4;
    FQRCodeGenerator.SetQuietZone(0);
    FQRCodeGenerator.SetData(FText);
    CopyMatrix();
}

void TbcBarcodeQR::SetText(const QString &Value)
{
    if (Value == FText && FQRCodeGenerator.PendingError().isEmpty())
        return;
    FQRCodeGenerator.SetData(Value);
    FText = Value;
    CopyMatrix();
}

void TbcBarcodeQR::Assign(const TbcBarcode2DBase &Source)
{
    // One encoding for text, encoding and level together; a failure leaves
    // this engine untouched.
    try {
        if (const auto *qr = dynamic_cast<const TbcBarcodeQR *>(&Source)) {
            FQRCodeGenerator.SetAll(qr->FText, qr->GetEncoding(), qr->GetErrorLevels());
            FQRCodeGenerator.SetQuietZone(qr->GetModuleQuietZone());
        } else {
            FQRCodeGenerator.SetData(Source.GetText());
        }
    } catch (const Exception &) {
        CopyMatrix();  // settings taken before the failure show as pending
        throw;
    }
    const QString errorText = FErrorText;
    TbcBarcode2DBase::Assign(Source);
    FErrorText = errorText;
    CopyMatrix();
}

void TbcBarcodeQR::SetEncoding(TQRCodeEncoding Value)
{
    FQRCodeGenerator.SetEncoding(Value);
    CopyMatrix();
}

void TbcBarcodeQR::SetErrorLevels(TQRErrorLevels Value)
{
    FQRCodeGenerator.SetErrorLevels(Value);
    CopyMatrix();
}

void TbcBarcodeQR::SetModuleQuietZone(int Value)
{
    FQRCodeGenerator.SetQuietZone(Value);
    CopyMatrix();
}

void TbcBarcodeQR::SetPixelSize(int Value)
{
    FPixelWidth = Value;
    FPixelHeight = Value;
}

void TbcBarcodeQR::CopyMatrix()
{
    const TQRCodeGenerator &g = FQRCodeGenerator;
    // Settings that the text does not suit show as the error text.
    FErrorText = g.PendingError();
    ResizeImage(g.GetColumns(), g.GetRows());
    const int q = g.GetQuietZone();
    const int n = g.MatrixSize();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (g.GetIsBlack(r + q, c + q))
                SetDark(r + q, c + q);
}
