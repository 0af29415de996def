// PDF417 and Data Matrix through the 2D view, driven the way the label item
// drives it: settings through the settings object, text, no caption, a
// quarter turn; the drawing is read back by zxing, and a Data Matrix failure
// is drawn as red text until the next success.

#include "barcode/bcBarcode2D.h"
#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodePDF417.h"
#include "barcode/bcBarcodeProperties.h"
#include "platform/PlatformErrors.h"
#include "support/BarcodeKit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace testkit;

namespace {

QImage DrawView(TbcBarcode2DView &view)
{
    const QRectF b = view.GetRealBounds();
    QImage image(std::max(1, int(std::lround(b.width()))), std::max(1, int(std::lround(b.height()))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    view.Draw(p, 1, 1, 0, 0);
    p.end();
    return image;
}

Decoded ReadView(TbcBarcode2DView &view) { return DecodeOne(WithQuietZone(DrawView(view), 24)); }

bool HasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

} // namespace

TEST(Pdf417DataMatrixView, DrawnSymbolsReadAtEveryQuarterTurn)
{
    const struct {
        int type;
        QString text;
        const char *format;
    } cases[] = {
        {bcCodePDF417, "PDF417 through the view 0123456789", "PDF417"},
        {bcCodeDataMatrix, "Data Matrix through the view", "DataMatrix"},
    };
    TbcBarcode2DView view;
    for (const auto &c : cases) {
        view.SetBarType(c.type);
        if (c.type == bcCodePDF417) {
            auto *p = dynamic_cast<TbcPDF417Properties *>(view.GetBarProperties());
            ASSERT_NE(p, nullptr);
            p->SetPixelWidth(2);
            p->SetPixelHeight(6);
            p->SetErrorCorrection(PDF417ErrorCorrection::Level3);
        } else {
            auto *p = dynamic_cast<TbcDataMatrixProperties *>(view.GetBarProperties());
            ASSERT_NE(p, nullptr);
            p->SetPixelSize(4);
            p->SetEncoding(DatamatrixEncoding::C40);
        }
        view.SetText(c.text);
        view.SetShowText(false);
        for (int quarter = 0; quarter < 4; ++quarter) {
            view.SetRotation(quarter * 90);
            const Decoded d = ReadView(view);
            EXPECT_EQ(d.Format, c.format) << quarter;
            EXPECT_EQ(d.Text, c.text) << c.format << " at " << quarter * 90;
        }
    }
}

TEST(Pdf417DataMatrixView, DataMatrixFailureIsDrawnInRedUntilNextSuccess)
{
    TbcBarcode2DView view;
    view.SetBarType(bcCodeDataMatrix);
    view.SetShowText(false);
    auto *p = dynamic_cast<TbcDataMatrixProperties *>(view.GetBarProperties());
    ASSERT_NE(p, nullptr);
    p->SetSymbolSize(DatamatrixSymbolSize::Size10x10);
    view.SetText("123456");
    EXPECT_EQ(ReadView(view).Text, "123456");

    view.SetText("12345678");
    EXPECT_EQ(view.GetErrorText(), " The text is too big.");
    const QImage failed = DrawView(view);
    EXPECT_TRUE(HasRed(failed));
    EXPECT_EQ(view.Barcode2DBaseObj()->ModuleRows(), 10) << "the previous symbol stays";

    view.SetText("654321");
    EXPECT_TRUE(view.GetErrorText().isEmpty());
    const QImage ok = DrawView(view);
    EXPECT_FALSE(HasRed(ok));
    EXPECT_EQ(DecodeOne(WithQuietZone(ok, 24)).Text, "654321");
}

TEST(Pdf417DataMatrixView, Pdf417FailureReachesTheCaller)
{
    TbcBarcode2DView view;
    view.SetBarType(bcCodePDF417);
    EXPECT_THROW(view.SetText(""), Exception);
    view.SetText("again");
    EXPECT_EQ(ReadView(view).Text, "again");
}
