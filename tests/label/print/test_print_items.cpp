// Labels with barcodes, shapes and inverted blocks printed to the "PDF"
// printer and read back: barcodes with zxing label by label, at every label rotation.
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelLine.h"
#include "label/items/ULabelRect.h"
#include "label/document/ULabelPrint.h"
#include "support/BarcodeKit.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One millimetre as a Length; item positions and sizes below are whole multiples of it.
constexpr Length mm = kLengthPerMm;
// The one resolution for both the PDF printer and the read-back render, so a millimetre is 300 /
// 25.4 ≈ 11.81 pixels.
constexpr int kDpi = 300;

std::vector<QImage> RenderPages(const QString &file) { return testkit::PdfPages(file, kDpi); }
} // namespace

TEST(PrintEngineBarcodes, CountersReadBackInPlacementOrderAtEveryRotation)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    // The PDF printer's folder and resolution are global settings, so the last line of the test
    // puts them back to no folder and 300 dpi for later tests.
    TPrinter::SetPdfOptions(dir.path(), kDpi);
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(angle);
        TLabelPrint doc;
        // Labels of 40 x 30 mm, 3 across and 2 down; the 42 and 32 mm steps below place them 2 mm
        // apart, on a sheet of 2 + 3 × 42 = 128 by 2 + 2 × 32 = 66 mm.
        testkit::SetSheet(doc, 40, 30, 3, 2);
        doc.SetRotateAngle(angle);
        auto sn = std::make_unique<TLabelSN>("SN1");
        // A two-digit counter, so the values read back are "01" to "10".
        sn->SNLen = 2;
        doc.AddSN(std::move(sn));
        auto *qr = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
        // The counter's placeholder is filled per label, giving for example "QR01" here and "C01"
        // in the Code 128 symbol.
        qr->SetText("QR[#&SN1&#]");
        qr->OffsetTo(2 * mm, 2 * mm);
        qr->SetWidth(14 * mm);
        qr->SetHeight(14 * mm);
        qr->StopSizing();
        auto *bar = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
        bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
        bar->SetText("C[#&SN1&#]");
        bar->OffsetTo(18 * mm, 4 * mm);
        bar->SetWidth(20 * mm);
        bar->SetHeight(10 * mm);
        // The test expects ten labels, at six a sheet, on two pages; the second sheet's unprinted
        // cells decode nothing and are skipped.
        doc.Print(1, 10, false, 0, QDateTime::currentDateTime(), false);

        const auto pages = RenderPages(Printer().LastPdfFile());
        ASSERT_EQ(pages.size(), 2u);
        QStringList seen;
        // Pixels per millimetre at kDpi.
        const double d = kDpi / 25.4;
        for (size_t p = 0; p < pages.size(); ++p)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) {
                    const double x = 2 + 42.0 * c, y = 2 + 32.0 * r;
                    TFloatRect box{x * d, y * d, (x + 40) * d, (y + 30) * d};
                    // Maps the upright label's box onto the page as it comes out at this rotation,
                    // within the 128 x 66 mm sheet.
                    RotateRectFInLabel(box, angle, 128 * d, 66 * d);
                    // QRect's two-point form includes its corners, hence the minus one on right
                    // and bottom.
                    const QRect cut(QPoint(int(box.Left), int(box.Top)), QPoint(int(box.Right) - 1, int(box.Bottom) - 1));
                    const QImage label = pages[p].copy(cut);
                    testkit::DecodeOptions o;
                    o.Formats = ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Code128;
                    QStringList texts;
                    // The 30-pixel margin lets a symbol that touches the cut's edge still decode.
                    for (const auto &dec : testkit::DecodeAll(testkit::WithQuietZone(label, 30), o))
                        texts << dec.Text;
                    texts.sort();
                    if (texts.isEmpty())
                        continue;
                    ASSERT_EQ(texts.size(), 2) << texts.join(',').toStdString();
                    // Sorting puts "C01" before "QR01": dropping one and two characters leaves
                    // "01" in both.
                    EXPECT_EQ(texts[0].mid(1), texts[1].mid(2)) << "both symbols of one label carry one value";
                    // Filled page by page, row by row, column by column, so the check below also
                    // tests the order of placement.
                    seen << texts[0].mid(1);
                }
        EXPECT_EQ(seen, (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    }
    TPrinter::SetPdfOptions(QString(), 300);
}

// An inverted block printed to a PDF goes through a picture of the label:
// over a black bar it comes out white, over the paper black.
TEST(PrintEngineRaster, InvertedBlockOverABar)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    // 254 dpi is 10 dots a millimetre, which the sampler below uses to turn millimetres into
    // pixels.
    TPrinter::SetPdfOptions(dir.path(), 254);
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(angle);
        TLabelPrint doc;
        doc.SetWidth(40 * mm);
        doc.SetHeight(20 * mm);
        doc.SetPaperWidth(40 * mm);
        doc.SetPaperHeight(20 * mm);
        doc.SetRotateAngle(angle);
        doc.SetIsDefPrinter(false);
        doc.SetPrinterName("PDF");
        // A filled square over the label's left half, 0 to 20 mm.
        auto *bar = static_cast<TLabelRect *>(doc.AddItem(std::make_unique<TLabelRect>(&doc)));
        bar->SetIsFill(true);
        bar->OffsetTo(0, 0);
        bar->SetWidth(20 * mm);
        bar->SetHeight(20 * mm);
        // The block spans 10 to 30 mm, half over the bar and half over bare paper.
        auto *block = doc.AddItem(std::make_unique<TLabelConvert>(&doc));
        block->OffsetTo(10 * mm, 5 * mm);
        block->SetWidth(20 * mm);
        block->SetHeight(10 * mm);
        doc.Print(1, 1, false, 0, QDateTime::currentDateTime(), false);
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(Printer().LastPdfFile()), QPdfDocument::Error::None);
        const QSizeF pt = pdf.pagePointSize(0);
        // Points to pixels: a width of 40 mm, about 113.4 pt, becomes 400 pixels.
        const QSize px(qRound(pt.width() / 72 * 254), qRound(pt.height() / 72 * 254));
        QImage page(px, QImage::Format_RGB32);
        // The render is drawn over white so that any transparent area reads as paper.
        page.fill(Qt::white);
        QPainter(&page).drawImage(0, 0, pdf.render(0, px));
        auto at = [&](double xmm, double ymm) {
            TFloatRect p{xmm * 10, ymm * 10, xmm * 10 + 1, ymm * 10 + 1};
            // The label is 400 x 200 dots at this resolution; every sample lies on the line at 10
            // mm.
            RotateRectFInLabel(p, angle, 400, 200);
            return qGray(page.pixel(int(p.Left), int(p.Top)));
        };
        EXPECT_LT(at(5, 10), 100);  // the bar alone
        EXPECT_GT(at(15, 10), 150); // the bar under the block: white
        EXPECT_LT(at(25, 10), 100); // the paper under the block: black
        EXPECT_GT(at(35, 10), 150); // the paper alone
    }
    TPrinter::SetPdfOptions(QString(), 300);
}

// A dashed line printed to a PDF keeps its dash pattern in pen widths.
TEST(PrintEngineShapes, DashedLineThroughPdf)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPrinter::SetPdfOptions(dir.path(), 254);
    TLabelPrint doc;
    doc.SetWidth(40 * mm);
    doc.SetHeight(10 * mm);
    doc.SetPaperWidth(40 * mm);
    doc.SetPaperHeight(10 * mm);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName("PDF");
    auto *line = static_cast<TLabelLine *>(doc.AddItem(std::make_unique<TLabelLine>(&doc)));
    line->SetLeft(2 * mm);
    line->SetTop(5 * mm);
    line->SetRight(38 * mm);
    line->SetBottom(5 * mm);
    line->SetLineWidth(5000); // 0.5 mm: 5 dots
    line->SetPenStyle(1);     // dash: 3 widths on, 1 off
    doc.Print(1, 1, false, 0, QDateTime::currentDateTime(), false);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(Printer().LastPdfFile()), QPdfDocument::Error::None);
    const QSizeF pt = pdf.pagePointSize(0);
    const QSize px(qRound(pt.width() / 72 * 254), qRound(pt.height() / 72 * 254));
    QImage page(px, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, pdf.render(0, px));
    std::vector<int> dark, light;
    int run = 0;
    bool inDark = false;
    // Scans row 50, the line's centre at 5 mm, from just before its start at 20 dots to just
    // before its end at 380, recording the length of each dark or light run.
    for (int x = 15; x < 385; ++x) {
        const bool d = qGray(page.pixel(x, 50)) < 128;
        // A run is stored only when the colour changes, so the last run is never stored.
        if (d != inDark && run > 0) {
            (inDark ? dark : light).push_back(run);
            run = 0;
        }
        inDark = d;
        ++run;
    }
    ASSERT_GE(dark.size(), 15u);
    // The first and last runs are cut by the scan window or the line's ends, so only the inner
    // ones are held to 15 dark dots (3 × 5) and 5 light.
    for (size_t i = 1; i + 1 < dark.size(); ++i)
        EXPECT_NEAR(dark[i], 15, 2) << i;
    for (size_t i = 1; i + 1 < light.size(); ++i)
        EXPECT_NEAR(light[i], 5, 2) << i;
    TPrinter::SetPdfOptions(QString(), 300);
}
