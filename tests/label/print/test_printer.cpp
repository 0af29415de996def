/*
 * Drives the shared printer through its PDF queue. The options set the output folder and
 * resolution, a queue is chosen, a user paper size is set, and each BeginDoc/EndDoc pair writes
 * one PDF named after the title. A repeated title gets a numeric suffix. Each file is loaded with
 * QPdfDocument, and its page sizes and rendered pixels are checked against what was drawn on the
 * canvas in dots.
 */
#include "label/print/UHelperPrint.h"
#include "support/TestKit.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Printer, PdfPrinterWritesOneFilePerJob)
{
    QTemporaryDir dir;
    TPrinter::SetPdfOptions(dir.path(), 254); // 10 dots per millimetre
    TPrinter &p = Printer();
    ASSERT_TRUE(p.SelectPrinter("pdf"));
    EXPECT_EQ(GetCurPrinterName(), "PDF");
    EXPECT_TRUE(p.Printers().contains("PDF"));
    EXPECT_EQ(PrinterDpiX(), 254);
    // At 10 dots per millimetre, 2.5 mm gives 2.5 × 10 = 25 dots.
    EXPECT_DOUBLE_EQ(MmToPrinterX(2.5), 25.0);
    EXPECT_EQ(GetPrinterMaxCopies("PDF"), 1);
    EXPECT_EQ(GetPrinterMaxCopies("no such queue"), 1);

    // Sizes are in tenths of a millimetre, so 600 × 400 is 60 × 40 mm, which is 600 × 400 dots at
    // 254 dpi.
    SetPrinterUserPaper(600, 400, 1); // 60 x 40 mm portrait
    EXPECT_EQ(p.DevMode()->dmPaperSize, TDevMode::DMPAPER_USER);
    p.SetTitle("Task_1");
    for (int job = 0; job < 2; ++job) {
        p.BeginDoc();
        ASSERT_TRUE(p.Canvas());
        // The lock and unlock calls return the lock depth after the call: 1, then 0 again.
        EXPECT_EQ(p.LockCanvas(), 1);
        p.Canvas()->fillRect(QRect(0, 0, 100, 50), Qt::black); // 10 x 5 mm at the page's corner
        EXPECT_EQ(p.UnlockCanvas(), 0);
        p.NewPage();
        p.Canvas()->fillRect(QRect(500, 300, 100, 100), Qt::black);
        p.EndDoc();
    }
    // Both jobs share the title, so the second file takes the _1 suffix and LastPdfFile names that
    // newest file.
    const QString second = p.LastPdfFile();
    EXPECT_TRUE(second.endsWith("Task_1_1.pdf")) << second.toStdString();

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(second), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 2);
    const QSizeF pt = pdf.pagePointSize(0);
    // A 60 mm width is 60 / 25.4 × 72 ≈ 170.1 points, and a 40 mm height is ≈ 113.4 points.
    EXPECT_NEAR(pt.width(), 60 / 25.4 * 72, 0.5);
    EXPECT_NEAR(pt.height(), 40 / 25.4 * 72, 0.5);
    // pages render on a transparent ground: lay them on paper
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Rendering at 600 × 400 pixels gives one pixel per dot. Point (50, 25) falls inside the 100 ×
    // 50 black rectangle, and point (150, 25) falls to its right.
    QPainter(&page).drawImage(0, 0, pdf.render(0, QSize(600, 400)));
    EXPECT_EQ(page.pixelColor(50, 25), QColor(Qt::black)); // drawn from the paper's corner, no margins
    EXPECT_EQ(page.pixelColor(150, 25), QColor(Qt::white));

    // landscape swaps the page
    SetPrinterUserPaper(400, 600, 2);
    p.BeginDoc();
    p.EndDoc();
    QPdfDocument land;
    ASSERT_EQ(land.load(p.LastPdfFile()), QPdfDocument::Error::None);
    // With orientation 2, the 400 × 600 paper still yields a page 60 mm wide.
    EXPECT_NEAR(land.pagePointSize(0).width(), 60 / 25.4 * 72, 0.5);

    // an aborted job leaves no file
    p.SetTitle("Aborted");
    p.BeginDoc();
    p.Abort();
    EXPECT_TRUE(p.Aborted());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Aborted.pdf")));
    // Resets the options of the process-wide printer so later tests do not write into the deleted
    // folder.
    TPrinter::SetPdfOptions(QString(), 300);
}
