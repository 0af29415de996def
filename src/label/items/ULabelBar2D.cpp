#include "label/items/ULabelBar2D.h"
#include "platform/PlatformImage.h"

#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodePDF417.h"
#include "barcode/bcBarcodeProperties.h"
#include "barcode/bcBarcodeQR.h"
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{

constexpr Length kNewLeft = 10 * kLengthPerMm;
constexpr Length kNewTop = 10 * kLengthPerMm;
constexpr Length kNewRight = 20 * kLengthPerMm;
constexpr Length kNewBottom = 20 * kLengthPerMm;
// An item without a document draws at the resolution of a new label.
constexpr int kDefaultDPI = 300;
// Above this many pixels a symbol picture is not made: only damaged module
// sizes get there.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
// Module sizes beyond this many engine units come only from damaged files;
// the engines get them held at it, so their sizes cannot overflow.
constexpr int kMaxModuleUnits = 1000;
const QChar kGroupSeparator(29);
std::atomic<int64_t> gSymbolDots{0};
const QString kFnc1Token = QStringLiteral("&1;");

// Whole millimetres of a size in millimetres, as a Length.
Length WholeMm(double mm)
{
    if (!std::isfinite(mm))
        return 0;
    return Length(RoundHalfEven(mm)) * kLengthPerMm;
}

int ModuleUnits(int v)
{
    return std::clamp(v, -kMaxModuleUnits, kMaxModuleUnits);
}


bool FitsInt(const TIntRect &r)
{
    constexpr int64_t lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    return r.Left >= lo && r.Right <= hi && r.Top >= lo && r.Bottom <= hi;
}

bool IsQRAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'$' || c == u'%' ||
           c == u'*' || c == u'+' || c == u'-' || c == u'.' || c == u'/' || c == u':';
}

template <class Pred> bool AllChars(const QString &s, Pred pred)
{
    return std::all_of(s.cbegin(), s.cend(), [&](QChar c) { return pred(char16_t(c.unicode())); });
}

} // namespace

TLabelBar2D::TLabelBar2D(TLabelPrint *_Owner)
    : TLabelItem(_Owner), ObjBarcode(std::make_unique<TbcBarcode2DView>())
{
    IsRegularRect = true;
    FIsGS1 = false;
    FLeft = kNewLeft;
    FTop = kNewTop;
    FRight = kNewRight;
    FBottom = kNewBottom;
    SetText(QStringLiteral("1234567890"));
    ObjBarcode->SetBarType(bcCodeQR);
    SetBarProp();
    ObjBarcode->SetText(FText);
    ObjBarcode->SetShowText(false);
    ObjBarcode->SetRotation(0);
}

TLabelBar2D::~TLabelBar2D() = default;

void TLabelBar2D::SetPDFAspectRatio(double v) { FPDFAspectRatio = TbcBarcodePDF417::SaneAspectRatio(v); }

// ---- the view -----------------------------------------------------------------------

void TLabelBar2D::SetBarProp()
{
    ObjBarcode->SetBarType(FBarcodeType);
    TbcBarcode2DProperties *prop = ObjBarcode->GetBarProperties();
    switch (ObjBarcode->GetBarType()) {
    case bcCodePDF417: {
        auto *p = static_cast<TbcPDF417Properties *>(prop);
        p->SetAspectRatio(FPDFAspectRatio);
        p->SetColumns(FPDFColumns);
        p->SetRows(FPDFRows);
        p->SetErrorCorrection(PDF417ErrorCorrection(FPDFErrorCorrection));
        p->SetCodePage(FPDFCodePage);
        p->SetCompactionMode(PDF417CompactionMode(FPDFCompactionMode));
        p->SetPixelWidth(ModuleUnits(FPDFPixelWidth));
        p->SetPixelHeight(ModuleUnits(FPDFPixelHeight));
        break;
    }
    case bcCodeDataMatrix: {
        auto *p = static_cast<TbcDataMatrixProperties *>(prop);
        p->SetCodePage(FDMCodePage);
        p->SetPixelSize(ModuleUnits(FDMPixelSize));
        p->SetSymbolSize(DatamatrixSymbolSize(FDMSymbolSize));
        p->SetEncoding(DatamatrixEncoding(FDMEncoding));
        break;
    }
    case bcCodeQR: {
        auto *p = static_cast<TbcQRProperties *>(prop);
        // Values outside the enumerations come from damaged files; the
        // encoder gets its default for them.
        const bool encodingOk = FQREncoding >= 0 && FQREncoding <= int(TQRCodeEncoding::qrGS1QR);
        const bool levelOk = FQRErrorLevels >= 0 && FQRErrorLevels <= int(TQRErrorLevels::ecH);
        p->SetEncoding(encodingOk ? TQRCodeEncoding(FQREncoding) : TQRCodeEncoding::qrAuto);
        p->SetQuietZone(FQRQuietZone);
        p->SetErrorLevels(levelOk ? TQRErrorLevels(FQRErrorLevels) : TQRErrorLevels::ecL);
        p->SetPixelSize(ModuleUnits(FQRPixelSize));
        break;
    }
    }
}

QString TLabelBar2D::PreparedText() const
{
    QString v = FTextValue;
    // GS1 Data Matrix begins with FNC1, written as one group separator; a
    // value that already begins with it (or with its token) gets no second.
    if (FIsGS1 && ObjBarcode->GetBarType() == bcCodeDataMatrix && !v.startsWith(kGroupSeparator) &&
        !v.startsWith(kFnc1Token))
        v.prepend(kGroupSeparator);
    // GS1 QR Code carries its leading FNC1 in the mode header and writes the
    // others as group separators; the FNC1 token would otherwise be read as
    // the three characters "&1;".
    if (ObjBarcode->GetBarType() == bcCodeQR && FQREncoding == int(TQRCodeEncoding::qrGS1QR)) {
        if (v.startsWith(kFnc1Token))
            v.remove(0, kFnc1Token.size());
        else if (v.startsWith(kGroupSeparator))
            v.remove(0, 1);
        v.replace(kFnc1Token, QString(kGroupSeparator));
    }
    return v;
}

void TLabelBar2D::PrepareView(int direction)
{
    ObjBarcode->SetBarType(FBarcodeType);
    SetBarProp();
    const QString text = PreparedText();
    // A character the symbol cannot carry would come out as another
    // character (a "?" of the code page, a byte cut to its low 8 bits, a
    // character left out): the content is refused instead.
    QString refused;
    switch (ObjBarcode->GetBarType()) {
    case bcCodePDF417:
        if (!AllChars(text, [](char16_t c) { return c <= 0xFF; }))
            throw Exception(QStringLiteral("The text holds characters that PDF417 cannot carry."));
        break;
    case bcCodeQR: {
        const auto enc = TQRCodeEncoding(FQREncoding);
        bool ok = true;
        if (enc == TQRCodeEncoding::qrNumeric)
            ok = AllChars(text, [](char16_t c) { return c >= u'0' && c <= u'9'; });
        else if (enc == TQRCodeEncoding::qrAlphanumeric)
            ok = AllChars(text, IsQRAlphanumeric);
        else if (enc == TQRCodeEncoding::qrISO88591 || enc == TQRCodeEncoding::qrGS1QR)
            ok = AllChars(text, [](char16_t c) { return c <= 0xFF; });
        if (!ok)
            throw Exception(
                QStringLiteral("The text holds characters that the QR Code encoding cannot carry."));
        break;
    }
    case bcCodeDataMatrix: {
        // The bytes as the engine makes them: without the leading FNC1, inner
        // FNC1 tokens as group separators.
        QString t = text;
        if (t.startsWith(kFnc1Token))
            t.remove(0, kFnc1Token.size());
        else if (t.startsWith(kGroupSeparator))
            t.remove(0, 1);
        t.replace(kFnc1Token, QString(kGroupSeparator));
        bool lossless = true;
        try {
            plat::FromUnicode(t, FDMCodePage, &lossless);
        } catch (const Exception &) {
            // An unknown code page: the engine reports it.
        }
        if (!lossless)
            refused =
                QStringLiteral("The text holds characters that code page %1 cannot carry.").arg(FDMCodePage);
        break;
    }
    }
    ObjBarcode->SetText(text);
    ObjBarcode->SetShowText(false);
    ObjBarcode->SetRotation(AddQuarterTurns(direction, 0) * 90);
    // Data Matrix shows its failures in the symbol's place.
    if (!refused.isEmpty())
        ObjBarcode->SetErrorText(refused);
}

QRectF TLabelBar2D::SymbolBounds() const
{
    return ObjBarcode->GetRealBounds();
}

QRectF TLabelBar2D::DesignBounds()
{
    try {
        PrepareView(FRotation);
    } catch (const std::exception &) {
        // The view keeps its last symbol.
    }
    return SymbolBounds();
}

QImage TLabelBar2D::RenderSymbol(const QPainter *Canvas, const TIntRect &box, QRectF &target)
{
    target = QRectF();
    const QRectF b = SymbolBounds();
    const int64_t w = RoundHalfEven(b.width()), h = RoundHalfEven(b.height());
    const TIntRect r = box.Ordered();
    if (w <= 0 || h <= 0 || r.Width() <= 0 || r.Height() <= 0 || !FitsInt(r))
        return QImage();
    const QRectF whole(double(r.Left), double(r.Top), double(r.Width()), double(r.Height()));
    // The box as the canvas's device shows it: the picture has no more
    // pixels across than the device has dots there, and covers only the
    // part of the box on the device.
    QRectF onDevice(0, 0, whole.width(), whole.height());
    QRectF shown(0, 0, 1, 1);
    if (const QPaintDevice *device = Canvas ? Canvas->device() : nullptr) {
        onDevice = Canvas->worldTransform().mapRect(whole);
        // (a device without a size of its own, a picture being recorded,
        // shows the whole box)
        const bool sized = device->width() > 0 && device->height() > 0;
        const QRectF visible = sized ? onDevice & QRectF(0, 0, device->width(), device->height()) : onDevice;
        if (visible.isEmpty() || onDevice.isEmpty())
            return QImage();
        shown = QRectF((visible.left() - onDevice.left()) / onDevice.width(),
                       (visible.top() - onDevice.top()) / onDevice.height(),
                       visible.width() / onDevice.width(), visible.height() / onDevice.height());
    }
    // Pixels across the whole box: one per engine unit, or one per device
    // dot where the device has fewer (a module larger than the box is then
    // the rectangles it covers, not a picture larger than the label), fewer
    // still where the part shown would pass the cap.
    double pw = std::min(double(w), std::max(1.0, std::ceil(onDevice.width())));
    double ph = std::min(double(h), std::max(1.0, std::ceil(onDevice.height())));
    const double shownPixels = pw * shown.width() * ph * shown.height();
    if (shownPixels > double(kMaxPixels)) {
        const double k = std::sqrt(double(kMaxPixels) / shownPixels);
        pw = std::max(1.0, std::floor(pw * k));
        ph = std::max(1.0, std::floor(ph * k));
    }
    const auto pxw = int64_t(pw), pxh = int64_t(ph);
    int64_t x0 = int64_t(std::floor(shown.left() * pw)), x1 = int64_t(std::ceil(shown.right() * pw));
    int64_t y0 = int64_t(std::floor(shown.top() * ph)), y1 = int64_t(std::ceil(shown.bottom() * ph));
    x0 = std::clamp<int64_t>(x0, 0, pxw - 1);
    y0 = std::clamp<int64_t>(y0, 0, pxh - 1);
    x1 = std::clamp<int64_t>(x1, x0 + 1, pxw);
    y1 = std::clamp<int64_t>(y1, y0 + 1, pxh);
    const double kx = whole.width() / pw, ky = whole.height() / ph;
    target = QRectF(whole.left() + double(x0) * kx, whole.top() + double(y0) * ky, double(x1 - x0) * kx,
                    double(y1 - y0) * ky);
    if ((x1 - x0) * (y1 - y0) > 2 * kMaxPixels)
        return QImage();
    QImage img(int(x1 - x0), int(y1 - y0), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    gSymbolDots.fetch_add((x1 - x0) * (y1 - y0), std::memory_order_relaxed);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(double(-x0), double(-y0));
        if (pxw != w || pxh != h)
            p.scale(pw / double(w), ph / double(h));
        ObjBarcode->Draw(p, 1, 1, 0, 0);
    }
    return img;
}

int64_t TLabelBar2D::SymbolDotsMade() { return gSymbolDots.load(std::memory_order_relaxed); }

void TLabelBar2D::DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double, bool)
{
    if (!Canvas)
        return;
    const double k = (FOwner && FOwner->DPI() > 0 ? FOwner->DPI() : kDefaultDPI) / 25.4;
    const TIntRect rect{LengthToDots(FLeft + xOff, k), LengthToDots(FTop + yOff, k),
                        LengthToDots(FRight + xOff, k), LengthToDots(FBottom + yOff, k)};
    PrepareView(FRotation);
    QRectF target;
    const QImage symbol = RenderSymbol(Canvas, rect, target);
    if (!symbol.isNull())
        plat::DrawCrispImage(Canvas, target, symbol);
}

void TLabelBar2D::Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle)
{
    if (!Canvas || !(dx > 0))
        return;
    TIntRect rect{LengthToDots(FLeft + xOff, dx), LengthToDots(FTop + yOff, dx),
                  LengthToDots(FRight + xOff, dx), LengthToDots(FBottom + yOff, dx)};
    const Length paperW = FOwner ? FOwner->PaperWidth() : 0;
    const Length paperH = FOwner ? FOwner->PaperHeight() : 0;
    RotateRectInLabel(rect, LengthToDots(paperW, dx), LengthToDots(paperH, dy), Angle);
    PrepareView(AddQuarterTurns(Angle, FRotation));
    // a symbol that cannot be drawn fails the print: a label is never
    // reported printed with its symbol missing or a message in its place
    QString failure = ObjBarcode->GetErrorText();
    if (const auto *pdf = dynamic_cast<const TbcBarcodePDF417 *>(ObjBarcode->Barcode2DBaseObj());
        pdf && failure.isEmpty())
        failure = pdf->EncodeError();
    if (!failure.isEmpty())
        throw Exception(failure);
    const QRectF b = SymbolBounds();
    if (!(RoundHalfEven(b.width()) > 0 && RoundHalfEven(b.height()) > 0))
        throw Exception(CommonMsg(&TGLang::sMsgBarcodeContentError));
    QRectF target;
    const QImage symbol = RenderSymbol(Canvas, rect, target);
    if (symbol.isNull()) {
        if (!target.isEmpty()) // shown, but no picture could be made
            throw Exception(CommonMsg(&TGLang::sMsgBarcodeContentError));
        return; // nothing of the box is on the paper
    }
    WritePictureLog(symbol);
    plat::DrawCrispImage(Canvas, target, symbol);
}

void TLabelBar2D::WritePictureLog(const QImage &symbol)
{
    TLog *log = GLog();
    if (!log)
        return;
    const QString name = log->GetBmpFileName();
    // The picture log keeps a copy of what was printed; a picture that cannot
    // be written is noted in the log and the label prints all the same.
    if (!symbol.save(name, "BMP"))
        log->WriteString(QStringLiteral("BMP log: cannot write %1").arg(name));
}

void TLabelBar2D::PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 0);
}

void TLabelBar2D::PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 1);
}

void TLabelBar2D::PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 2);
}

void TLabelBar2D::PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy)
{
    Print_com(Canvas, xOff, yOff, dx, dy, 3);
}

// ---- size adjustment ------------------------------------------------------------------
// A symbol without width or height gives no proportion: the box stays.

void TLabelBar2D::AdjustWidth()
{
    const QRectF b = SymbolBounds();
    if (!(b.width() > 0 && b.height() > 0))
        return;
    SetWidth(WholeMm(b.width() * (LengthToMm(Height()) / b.height())));
}

void TLabelBar2D::AdjustHeight()
{
    const QRectF b = SymbolBounds();
    if (!(b.width() > 0 && b.height() > 0))
        return;
    SetHeight(WholeMm(b.height() * (LengthToMm(Width()) / b.width())));
}

void TLabelBar2D::AdjustWH()
{
    const QRectF b = DesignBounds();
    if (!(b.width() > 0 && b.height() > 0))
        return;
    const double zx = LengthToMm(Width()) / b.width();
    const double zy = LengthToMm(Height()) / b.height();
    if (zy > zx)
        SetHeight(WholeMm(b.height() * zx));
    else if (zy < zx)
        SetWidth(WholeMm(b.width() * zy));
}

void TLabelBar2D::Refresh2D()
{
    PrepareView(FRotation);
    AdjustWidth();
}

void TLabelBar2D::StopSizing()
{
    AdjustWH();
    IsSizing = false;
}

void TLabelBar2D::SizingRight_d(Length X, Length)
{
    FRight += X;
    if (IsRegularRect)
        MinRuleRight();
    const QRectF b = DesignBounds();
    if (!(b.width() > 0 && b.height() > 0))
        return;
    const double a = b.width() / b.height();
    SetHeight(WholeMm(LengthToMm(Width()) / a));
}

void TLabelBar2D::SizingBottom_d(Length, Length Y)
{
    FBottom += Y;
    MinRuleBottom();
    const QRectF b = DesignBounds();
    if (!(b.width() > 0 && b.height() > 0))
        return;
    const double a = b.width() / b.height();
    SetWidth(WholeMm(LengthToMm(Height()) * a));
}

void TLabelBar2D::SizeSetByPanel(bool width)
{
    DesignBounds();
    if (width)
        AdjustHeight();
    else
        AdjustWidth();
}

// ---- copy and label file -----------------------------------------------------------------

std::unique_ptr<TLabelItem> TLabelBar2D::Copy() const
{
    auto c = std::make_unique<TLabelBar2D>(FOwner);
    CopyBaseTo(*c);
    c->FIsGS1 = false;
    c->FRotation = FRotation;
    c->FBarcodeType = FBarcodeType;
    c->SetText(FText);
    c->FQREncoding = FQREncoding;
    c->FQRQuietZone = FQRQuietZone;
    c->FQRErrorLevels = FQRErrorLevels;
    c->FQRPixelSize = FQRPixelSize;
    c->FDMPixelSize = FDMPixelSize;
    c->FDMSymbolSize = FDMSymbolSize;
    c->FDMEncoding = FDMEncoding;
    c->FDMCodePage = FDMCodePage;
    c->FPDFErrorCorrection = FPDFErrorCorrection;
    c->FPDFColumns = FPDFColumns;
    c->FPDFAspectRatio = FPDFAspectRatio;
    c->FPDFPixelHeight = FPDFPixelHeight;
    c->FPDFCodePage = FPDFCodePage;
    c->FPDFPixelWidth = FPDFPixelWidth;
    c->FPDFCompactionMode = FPDFCompactionMode;
    c->FPDFRows = FPDFRows;
    return c;
}

void TLabelBar2D::Save2Node(pugi::xml_node node) const
{
    TLabelItem::Save2Node(node);
    vecSetSonValue(node, "Text", FText);
    vecSetSonInt(node, "Rotation", FRotation);
    vecSetSonInt(node, "BarcodeType", FBarcodeType);
    vecSetSonBool(node, "IsCheckField", FIsCheckField);
    vecSetSonInt(node, "QREncoding", FQREncoding);
    vecSetSonInt(node, "QRQuietZone", FQRQuietZone);
    vecSetSonInt(node, "QRErrorLevels", FQRErrorLevels);
    vecSetSonInt(node, "QRPixelSize", FQRPixelSize);
    vecSetSonInt(node, "DMCodePage", FDMCodePage);
    vecSetSonInt(node, "DMPixelSize", FDMPixelSize);
    vecSetSonInt(node, "DMSymbolSize", FDMSymbolSize);
    vecSetSonInt(node, "DMEncoding", FDMEncoding);
    vecSetSonValue(node, "PDFAspectRatio", FloatToStrExact(FPDFAspectRatio));
    vecSetSonInt(node, "PDFColumns", FPDFColumns);
    vecSetSonInt(node, "PDFRows", FPDFRows);
    vecSetSonInt(node, "PDFErrorCorrection", FPDFErrorCorrection);
    vecSetSonInt(node, "PDFCodePage", FPDFCodePage);
    vecSetSonInt(node, "PDFCompactionMode", FPDFCompactionMode);
    vecSetSonInt(node, "PDFPixelWidth", FPDFPixelWidth);
    vecSetSonInt(node, "PDFPixelHeight", FPDFPixelHeight);
}

void TLabelBar2D::Load4Node(const pugi::xml_node &node)
{
    TLabelItem::Load4Node(node);
    FRotation = vecGetSonInt(node, "Rotation", 0, 0);
    FBarcodeType = vecGetSonInt(node, "BarcodeType", bcCodePDF417, bcCodePDF417);
    FIsCheckField = vecGetSonBool(node, "IsCheckField", "0");
    FQREncoding = vecGetSonInt(node, "QREncoding", 4, 4);
    FQRQuietZone = vecGetSonInt(node, "QRQuietZone", 0, 0);
    FQRErrorLevels = vecGetSonInt(node, "QRErrorLevels", 0, 0);
    FQRPixelSize = vecGetSonInt(node, "QRPixelSize", 4, 4);
    FDMCodePage = vecGetSonInt(node, "DMCodePage", 1251, 1251);
    FDMPixelSize = vecGetSonInt(node, "DMPixelSize", 4, 4);
    FDMSymbolSize = vecGetSonInt(node, "DMSymbolSize", 0, 0);
    FDMEncoding = vecGetSonInt(node, "DMEncoding", 0, 0);
    SetPDFAspectRatio(StrToFloatDef(vecGetSonValue(node, "PDFAspectRatio", QString()), 0.5));
    FPDFColumns = vecGetSonInt(node, "PDFColumns", 0, 0);
    FPDFRows = vecGetSonInt(node, "PDFRows", 0, 0);
    FPDFErrorCorrection = vecGetSonInt(node, "PDFErrorCorrection", 0, 0);
    FPDFCodePage = vecGetSonInt(node, "PDFCodePage", 437, 437);
    FPDFCompactionMode = vecGetSonInt(node, "PDFCompactionMode", 0, 0);
    FPDFPixelWidth = vecGetSonInt(node, "PDFPixelWidth", 2, 2);
    FPDFPixelHeight = vecGetSonInt(node, "PDFPixelHeight", 8, 8);
    SetText(vecGetSonValue(node, "Text", QString()));
}
