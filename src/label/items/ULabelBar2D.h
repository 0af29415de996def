#pragma once
// The two-dimensional barcode item: a PDF417, Data Matrix or QR Code symbol
// with the settings of all three symbologies, rendered at one pixel per
// engine unit and stretched over the item's box, kept in the symbol's
// proportions when sized; every printed symbol also goes to the picture log.

#include "barcode/bcBarcode2D.h"
#include "label/items/ULabelItem.h"

#include <QImage>
#include <QRectF>
#include <memory>

class TLabelBar2D : public TLabelItem
{
public:
    explicit TLabelBar2D(TLabelPrint *_Owner);
    ~TLabelBar2D() override;

    const char *ClassName() const override { return "TLabelBar2D"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    void StopSizing() override;
    void SizingRight_d(Length X, Length Y) override;
    void SizingBottom_d(Length X, Length Y) override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;

    bool IsSquareSymbol() const override { return true; }
    void SizeSetByPanel(bool width) override;

    // Writes the item's settings of the symbology the view holds.
    void SetBarProp();
    // The side that follows the other, to the symbol's proportions, in whole millimetres.
    void AdjustWidth();
    void AdjustHeight();
    // Keeps the smaller scale and shrinks the other side to the symbol's proportions.
    void AdjustWH();
    // Re-applies the settings and content to the view (design direction) and
    // adjusts the width: what follows a change of a symbology setting.
    void Refresh2D();
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle);
    // Loads the view with symbology, settings, content and a direction (0 to 3).
    // Raises when the content cannot be encoded.
    void PrepareView(int direction);
    // The content as the view gets it: GS1 Data Matrix begins with one group
    // separator.
    QString PreparedText() const;
    // The symbol on white for a box of dots on the canvas: at one pixel per
    // engine unit, or at the canvas device's dots where the box has fewer
    // there, and only the part of the box on the device. Target is where the
    // picture goes (canvas units), empty when nothing of the box is on the
    // device. A null picture then, when the symbol has no size, or when no
    // picture could be made (target not empty).
    QImage RenderSymbol(const QPainter *Canvas, const TIntRect &box, QRectF &target);
    // The pixels of all symbol pictures made since the program started.
    static int64_t SymbolDotsMade();

    // Symbol width and height in engine units from the view's current state.
    QRectF SymbolBounds() const;

    // Properties.
    int Rotation() const { return FRotation; }
    void SetRotation(int v) { FRotation = v; }
    int BarcodeType() const { return FBarcodeType; }
    void SetBarcodeType(int v) { FBarcodeType = v; }
    bool IsCheckField() const { return FIsCheckField; }
    void SetIsCheckField(bool v) { FIsCheckField = v; }
    int QREncoding() const { return FQREncoding; }
    void SetQREncoding(int v) { FQREncoding = v; }
    int QRQuietZone() const { return FQRQuietZone; }
    void SetQRQuietZone(int v) { FQRQuietZone = v; }
    int QRErrorLevels() const { return FQRErrorLevels; }
    void SetQRErrorLevels(int v) { FQRErrorLevels = v; }
    int QRPixelSize() const { return FQRPixelSize; }
    void SetQRPixelSize(int v) { FQRPixelSize = v; }
    int DMPixelSize() const { return FDMPixelSize; }
    void SetDMPixelSize(int v) { FDMPixelSize = v; }
    int DMSymbolSize() const { return FDMSymbolSize; }
    void SetDMSymbolSize(int v) { FDMSymbolSize = v; }
    int DMEncoding() const { return FDMEncoding; }
    void SetDMEncoding(int v) { FDMEncoding = v; }
    int DMCodePage() const { return FDMCodePage; }
    void SetDMCodePage(int v) { FDMCodePage = v; }
    int PDFErrorCorrection() const { return FPDFErrorCorrection; }
    void SetPDFErrorCorrection(int v) { FPDFErrorCorrection = v; }
    int PDFColumns() const { return FPDFColumns; }
    void SetPDFColumns(int v) { FPDFColumns = v; }
    double PDFAspectRatio() const { return FPDFAspectRatio; }
    // Held within what the PDF417 engine takes (0.001 to 1000).
    void SetPDFAspectRatio(double v);
    int PDFPixelHeight() const { return FPDFPixelHeight; }
    void SetPDFPixelHeight(int v) { FPDFPixelHeight = v; }
    int PDFCodePage() const { return FPDFCodePage; }
    void SetPDFCodePage(int v) { FPDFCodePage = v; }
    int PDFPixelWidth() const { return FPDFPixelWidth; }
    void SetPDFPixelWidth(int v) { FPDFPixelWidth = v; }
    int PDFCompactionMode() const { return FPDFCompactionMode; }
    void SetPDFCompactionMode(int v) { FPDFCompactionMode = v; }
    int PDFRows() const { return FPDFRows; }
    void SetPDFRows(int v) { FPDFRows = v; }
    TbcBarcode2DView &View() const { return *ObjBarcode; }

private:
    // Symbol bounds after loading the view for the design direction; a
    // content that cannot be encoded keeps the view's last symbol.
    QRectF DesignBounds();
    // Writes a printed symbol to the picture log; a failure is logged.
    static void WritePictureLog(const QImage &symbol);

    int FRotation = 0;
    int FBarcodeType = bcCodeQR;
    bool FIsCheckField = false;
    int FQREncoding = 4;
    int FQRQuietZone = 0;
    int FQRErrorLevels = 0;
    int FQRPixelSize = 4;
    int FDMPixelSize = 4;
    int FDMSymbolSize = 0;
    int FDMEncoding = 0;
    int FDMCodePage = 1251;
    int FPDFErrorCorrection = 0;
    int FPDFColumns = 0;
    double FPDFAspectRatio = 0.5;
    int FPDFPixelHeight = 8;
    int FPDFCodePage = 437;
    int FPDFPixelWidth = 2;
    int FPDFCompactionMode = 0;
    int FPDFRows = 0;
    std::unique_ptr<TbcBarcode2DView> ObjBarcode;
};
