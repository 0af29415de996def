// Drawing of the two-dimensional base and the view: bounds, rotation
// snapping, turns, small scales, caption, error text and the SVG export.

#include "Draw2D.h"
#include "barcode/bcBarcode2D.h"
#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodeProperties.h"
#include "barcode/bcBarcodeQR.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformUnits.h"
#include "support/BarcodeKit.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A view as the label item prepares it: QR Code, no caption.
std::unique_ptr<TbcBarcode2DView> QRView(const QString &text, int rotation = 0, int pixel = 4)
{
    auto view = std::make_unique<TbcBarcode2DView>();
    view->SetBarType(bcCodeQR);
    auto *p = static_cast<TbcQRProperties *>(view->GetBarProperties());
    p->SetPixelSize(pixel);
    view->SetText(text);
    view->SetShowText(false);
    view->SetRotation(rotation);
    return view;
}

QImage DrawView(TbcBarcode2DView &view, double scale = 1)
{
    const QRectF b = view.GetRealBounds();
    QImage image(RoundHalfEvenInt(b.width() * scale) + 20, RoundHalfEvenInt(b.height() * scale) + 20,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    view.Draw(p, scale, scale, 0, 0);
    return image;
}

// Every pixel (x, y) of a is the pixel (x * f, y * f) of b.
bool SampledEqual(const QImage &a, const QImage &b, int f)
{
    if (a.width() * f != b.width() || a.height() * f != b.height())
        return false;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x)
            if ((ga.pixelColor(x, y).value() < 128) != (gb.pixelColor(x * f, y * f).value() < 128))
                return false;
    return true;
}

} // namespace

TEST(Barcode2DView, BoundsAreComputedAtEveryTurn)
{
    for (int r : {0, 90, 180, 270}) {
        auto view = QRView("12345678", r);
        const QRectF b = view->GetRealBounds();
        EXPECT_EQ(b, QRectF(0, 0, 84, 84)) << r;
        // The drawn symbol covers exactly the bounds.
        EXPECT_EQ(testkit::DarkBounds(DrawView(*view)), QRect(0, 0, 84, 84)) << r;
    }
    // A non-square symbol (PDF417, modules 2 x 8) swaps width and height at
    // a quarter turn; zoom scales both.
    TbcBarcode2DView view;
    view.SetShowText(false);
    view.SetText("PDF417 at a quarter turn");
    const QRectF upright = view.GetRealBounds();
    view.SetRotation(90);
    EXPECT_EQ(view.GetRealBounds().size(), upright.size().transposed());
    EXPECT_EQ(testkit::DarkBounds(DrawView(view)).size(), upright.size().transposed().toSize());
    view.SetZoom(1.5);
    EXPECT_EQ(view.GetRealBounds().size(), upright.size().transposed() * 1.5);
    // With the caption and unscaled font, the caption band does not zoom.
    view.SetRotation(0);
    view.SetShowText(true);
    view.SetFontScaled(false);
    const int footer = view.Barcode2DBaseObj()->GetFooterHeight();
    EXPECT_EQ(footer, 15);  // 9 pt Arial: 12 pixels + 3
    EXPECT_DOUBLE_EQ(view.GetRealBounds().height(), footer + 1.5 * upright.height());
}

TEST(Barcode2DView, RotationSnapsToQuarterTurns)
{
    const std::pair<int, int> cases[] = {{0, 0},     {44, 0},    {45, 90},  {100, 90}, {135, 90}, {136, 180},
                                         {224, 180}, {225, 270}, {315, 270}, {316, 0}, {350, 0},  {-10, 0}};
    for (auto [in, out] : cases) {
        auto view = QRView("snap", in);
        view->GetRealBounds();
        EXPECT_EQ(view->GetRotation(), out) << in;
    }
}

TEST(Barcode2DView, TurnsAreModuleExact)
{
    // Unequal scales too: a quarter turn puts the rows along x and the
    // columns along y, each with its own axis's scale.
    for (auto [sx, sy] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{1.0, 3.0}}) {
        TbcBarcodeQR qr;
        qr.SetShowText(false);
        qr.SetText("Turn me round");
        qr.SetPixelSize(2);
        for (int r : {90, 180, 270}) {
            qr.SetRotation(0);
            const bool turned = r != 180;
            const QImage upright = testkit::DrawEngine(qr, turned ? sy : sx, turned ? sx : sy);
            qr.SetRotation(r);
            const QImage drawn = testkit::DrawEngine(qr, sx, sy);
            // Our turns are counter-clockwise; the kit turns clockwise.
            EXPECT_TRUE(testkit::SameBlackWhite(drawn, testkit::TurnQuarters(upright, (4 - r / 90) % 4)))
                << r << " at " << sx << " x " << sy;
            EXPECT_EQ(testkit::DarkBounds(drawn).size(), drawn.size());
            const testkit::Decoded d = testkit::DecodeOne(testkit::WithQuietZone(drawn, 20));
            if (sx == sy) {
                EXPECT_EQ(d.Text, "Turn me round") << r;
            }
        }
    }
}

TEST(Barcode2DView, SmallScalesLoseNoModule)
{
    TbcBarcodeQR qr;
    qr.SetShowText(false);
    qr.SetText("Small scale, every module");
    qr.SetPixelSize(4);
    qr.SetQuietZone(4);
    for (int r : {0, 90, 180, 270}) {
        qr.SetRotation(r);
        const QImage full = testkit::DrawEngine(qr, 1, 1);
        EXPECT_TRUE(SampledEqual(testkit::DrawEngine(qr, 0.5, 0.5), full, 2)) << r;
        // One pixel a module: the picture is the module matrix itself, turned.
        const QImage tiny = testkit::DrawEngine(qr, 0.25, 0.25);
        EXPECT_TRUE(SampledEqual(tiny, full, 4)) << r;
        EXPECT_EQ(testkit::DarkBounds(tiny).size(), QSize(qr.ModuleColumns(), qr.ModuleRows())) << r;
    }
    // One axis reduced, the other enlarged: still the turned upright picture.
    qr.SetRotation(0);
    const QImage upright = testkit::DrawEngine(qr, 0.5, 2);
    qr.SetRotation(90);
    EXPECT_TRUE(testkit::SameBlackWhite(testkit::DrawEngine(qr, 2, 0.5), testkit::TurnQuarters(upright, 3)));
    // Below one pixel a module, every dark module still leaves a dark pixel.
    qr.SetRotation(90);
    const QImage below = testkit::DrawEngine(qr, 0.2, 0.2);
    EXPECT_EQ(testkit::DarkBounds(below).size(), QSize(RoundHalfEvenInt(qr.ModuleRows() * 0.8),
                                                       RoundHalfEvenInt(qr.ModuleColumns() * 0.8)));
}

TEST(Barcode2DView, CaptionIsCentredUnderTheSymbol)
{
    TbcBarcodeQR qr;
    qr.SetShowText(true);
    qr.SetText("12");
    QImage image(qr.GetWidth(), qr.GetHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        qr.Draw2DBarcode(p, 1, 1, 0, 0);
    }
    const QRect band = testkit::DarkBounds(image.copy(0, 84, 84, qr.GetFooterHeight()));
    ASSERT_FALSE(band.isEmpty());
    EXPECT_NEAR(band.center().x(), 42, 3);

    qr.SetText("A caption far wider than the symbol itself");
    QImage wide(qr.GetWidth(), qr.GetHeight(), QImage::Format_RGB32);
    wide.fill(Qt::white);
    {
        QPainter p(&wide);
        qr.Draw2DBarcode(p, 1, 1, 0, 0);
    }
    const QRect left = testkit::DarkBounds(wide.copy(0, qr.ModuleRows() * 4, wide.width(), qr.GetFooterHeight()));
    EXPECT_LE(left.left(), 2);
    EXPECT_EQ(left.right(), wide.width() - 1) << "clipped to the symbol's width";
}

TEST(Barcode2DView, EngineSwitchingByType)
{
    TbcBarcode2DView view;
    EXPECT_EQ(view.GetBarType(), bcCodePDF417);
    EXPECT_NE(dynamic_cast<TbcPDF417Properties *>(view.GetBarProperties()), nullptr);
    view.SetBarType(bcCodeDataMatrix);
    TbcBarcode2DBase *engine = view.Barcode2DBaseObj();
    TbcBarcode2DProperties *prop = view.GetBarProperties();
    EXPECT_NE(dynamic_cast<TbcDataMatrixProperties *>(prop), nullptr);
    EXPECT_EQ(prop->GetWhose(), engine);
    view.SetBarType(bcCodeDataMatrix);
    EXPECT_EQ(view.Barcode2DBaseObj(), engine) << "the same type keeps engine and settings";
    EXPECT_EQ(view.GetBarProperties(), prop);
    view.SetBarType(3);
    EXPECT_EQ(view.GetBarType(), bcCodeDataMatrix);
    EXPECT_EQ(view.Barcode2DBaseObj(), engine);
    view.SetBarType(bcCodeQR);
    EXPECT_NE(dynamic_cast<TbcBarcodeQR *>(view.Barcode2DBaseObj()), nullptr);
    EXPECT_EQ(view.GetBarProperties()->GetWhose(), view.Barcode2DBaseObj());

    // The designer's constructor selects the type.
    TbcBarcode2DView designed(bcCodeQR);
    EXPECT_EQ(designed.GetBarType(), bcCodeQR);

    // Preparing the view again with the same values encodes nothing.
    auto qrView = QRView("prepared");
    auto *qr = static_cast<TbcBarcodeQR *>(qrView->Barcode2DBaseObj());
    const int encodings = qr->Generator().GetEncodeCount();
    for (int i = 0; i < 3; ++i) {
        qrView->SetBarType(bcCodeQR);
        auto *p = static_cast<TbcQRProperties *>(qrView->GetBarProperties());
        p->SetEncoding(TQRCodeEncoding::qrAuto);
        p->SetQuietZone(0);
        p->SetErrorLevels(TQRErrorLevels::ecL);
        p->SetPixelSize(4);
        qrView->SetText("prepared");
        DrawView(*qrView);
    }
    EXPECT_EQ(qr->Generator().GetEncodeCount(), encodings);
}

TEST(Barcode2DView, ErrorTextIsDrawnInRedInsteadOfTheSymbol)
{
    auto view = QRView("12345678");
    view->SetErrorText("The text is too big.");
    const QImage image = DrawView(*view);
    int red = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(black, 0);
}

TEST(Barcode2DView, MetafileExportIsAnSvgOfOneEllipsePerDarkModule)
{
    TbcBarcodeQR qr;
    qr.SetText("SVG export");
    QTemporaryDir dir;
    const QString file = dir.filePath("row1.svg");
    qr.CreateMetaFile(file);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // The dots' centres are the dark modules, nothing else.
    QSet<std::pair<int, int>> dots, dark;
    const QRegularExpression dot(QStringLiteral(R"re(<(?:circle|ellipse) cx="([\d.]+)" cy="([\d.]+)" r="25")re"));
    for (auto it = dot.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        dots.insert({int(m.captured(1).toDouble() - 25) / 50, int(m.captured(2).toDouble() - 25) / 50});
    }
    for (int i = 0; i < qr.ModuleRows(); ++i)
        for (int j = 0; j < qr.ModuleColumns(); ++j)
            if (qr.IsDark(i, j))
                dark.insert({j, i});
    EXPECT_EQ(dots, dark);
    EXPECT_TRUE(xml.contains("#0000ff")) << "blue dots";

    QSvgRenderer svg(file);
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, qr.ModuleColumns() * 50, qr.ModuleRows() * 50));

    EXPECT_THROW(qr.CreateMetaFile(dir.filePath("missing/dir/row.svg")), Exception);
}

TEST(Barcode2DView, DrawMapsScaleAndOffsetToTheDevice)
{
    auto view = QRView("Offset and scale", 0, 2);
    const QRectF b = view->GetRealBounds();
    QImage image(int(b.width() * 2) + 40, int(b.height() * 2) + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        view->Draw(p, 2, 2, 15, 7);
    }
    EXPECT_EQ(testkit::DarkBounds(image), QRect(15, 7, int(b.width()) * 2, int(b.height()) * 2));
    EXPECT_EQ(testkit::DecodeOne(image).Text, "Offset and scale");

    // A background colour goes behind the symbol.
    view->Color = 0x0000FF;  // red
    image.fill(Qt::white);
    {
        QPainter p(&image);
        view->Draw(p, 1, 1, 0, 0);
    }
    // Light modules are painted white over it: the separator beside the
    // top-left finder (module column 7, 2 pixels a module).
    EXPECT_EQ(image.pixelColor(15, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
}

TEST(Barcode2DView, DataBindingSetsTheText)
{
    auto view = QRView("unbound");
    view->GetData();
    EXPECT_EQ(view->GetText(), "unbound") << "nothing bound";
    view->SetExpression("[Serial]");
    view->Evaluate = [](const QString &e) { return e == "[Serial]" ? QStringLiteral("SN-0001") : QString(); };
    view->GetData();
    EXPECT_EQ(view->GetText(), "SN-0001");
    view->DataFieldValue = [] { return QVariant(QStringLiteral("from the field")); };
    view->GetData();
    EXPECT_EQ(view->GetText(), "from the field");
}

TEST(Barcode2DView, DataMatrixMetafileAndModuleSize)
{
    TbcBarcode2DView view;
    view.SetBarType(bcCodeDataMatrix);
    auto *p = static_cast<TbcDataMatrixProperties *>(view.GetBarProperties());
    for (int v : {0, 1}) {
        p->SetPixelSize(v);
        EXPECT_EQ(p->GetPixelSize(), 2) << v;
    }
    view.SetText("123456");
    TbcBarcode2DBase *dm = view.Barcode2DBaseObj();
    ASSERT_EQ(dm->ModuleColumns(), 10);
    QTemporaryDir dir;
    const QString file = dir.filePath("dm.svg");
    dm->CreateMetaFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("viewBox=\"0 0 500 500\""));
    int dark = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            dark += dm->IsDark(i, j);
    EXPECT_EQ(xml.count("<circle") + xml.count("<ellipse"), dark);
}

TEST(Barcode2DView, CaptionFollowsTheTurn)
{
    TbcBarcodeQR qr;
    qr.SetShowText(true);
    qr.SetText("CAPTION");
    const int side = qr.ModuleColumns() * qr.GetPixelSize();
    const int band = qr.GetFooterHeight();
    struct Case {
        int rotation;
        QRect caption, modules;
    };
    const Case cases[] = {
        {0, QRect(0, side, side, band), QRect(0, 0, side, side)},
        {90, QRect(side, 0, band, side), QRect(0, 0, side, side)},
        {180, QRect(0, 0, side, band), QRect(0, band, side, side)},
        {270, QRect(0, 0, band, side), QRect(band, 0, side, side)},
    };
    for (const Case &c : cases) {
        qr.SetRotation(c.rotation);
        const QImage image = testkit::DrawEngine(qr);
        EXPECT_FALSE(testkit::DarkBounds(image.copy(c.caption)).isEmpty()) << c.rotation;
        EXPECT_EQ(testkit::DarkBounds(image.copy(c.modules)), QRect(0, 0, side, side)) << c.rotation;
        EXPECT_EQ(testkit::DecodeOne(testkit::WithQuietZone(image.copy(c.modules), 16)).Text, "CAPTION") << c.rotation;
    }
}
