// Two-dimensional barcode items printed at 203, 300 and 600 dpi at every
// label rotation and item direction: zxing reads each symbology back, and
// the stretched symbol has no grey dots.
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"

#include <gtest/gtest.h>

#include "label/items/test_bar1d_kit.h"
#include "label/items/test_text_kit.h"

using namespace barkit;
using ZXing::BarcodeFormat;

TEST(Bar2DReadBack, EverySymbologyAtEveryResolutionAndRotation)
{
    struct Case {
        int Type;
        QString Content;
        BarcodeFormat Format;
        bool GS1;
        QByteArray Bytes;
        const char *SymbologyId;
        int DMSymbolSize = 0;
    } cases[] = {
        {bcCodeQR, "https://example.com/label?id=42", BarcodeFormat::QRCode, false,
         "https://example.com/label?id=42", nullptr},
        {bcCodeQR, "标签 label", BarcodeFormat::QRCode, false, "标签 label", nullptr},
        {bcCodeQR, "0104531200000111", BarcodeFormat::QRCode, true, "0104531200000111", "]Q3"},
        {bcCodeDataMatrix, "Data Matrix 0123456789", BarcodeFormat::DataMatrix, false,
         "Data Matrix 0123456789", nullptr},
        {bcCodeDataMatrix, "0104531200000111", BarcodeFormat::DataMatrix, true, "0104531200000111", "]d2", 6},
        {bcCodePDF417, "PDF417 label 0123456789", BarcodeFormat::PDF417, false, "PDF417 label 0123456789",
         nullptr},
    };
    int caseIndex = 0;
    for (const Case &c : cases) {
        const int rot = caseIndex++ % 4;
        for (int dpi : {203, 300, 600}) {
            for (int angle = 0; angle < 4; ++angle) {
                SCOPED_TRACE(testing::Message() << c.Type << " " << c.Content.toStdString() << " dpi " << dpi
                                                << " label " << angle << " item " << rot);
                TLabelPrint doc;
                doc.SetPaperWidth(90 * mm);
                doc.SetPaperHeight(90 * mm);
                auto *b = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
                b->SetBarcodeType(c.Type);
                b->SetIsGS1(c.GS1);
                if (c.GS1 && c.Type == bcCodeQR)
                    b->SetQREncoding(7);
                b->SetText(c.Content);
                b->SetRotation(rot);
                // Square modules: zxing reads a pure rectangular Data Matrix
                // only when its modules are square, and the box's whole
                // millimetres stretch them by a few per cent.
                b->SetDMSymbolSize(c.DMSymbolSize);
                SetBox(*b, 5 * mm, 5 * mm, 45 * mm, 30 * mm);
                // The box takes the symbol's proportions as in the designer.
                b->StopSizing();

                const QImage img = PrintLabel(doc, dpi, angle);
                const TIntRect box = BoxOnPaper(doc, *b, dpi, angle);
                const QImage cut = CutOut(img, box, 0, 0);
                EXPECT_EQ(GreyPixels(cut), 0);
                testkit::DecodeOptions o;
                o.Formats = c.Format;
                o.Pure = true;
                // Turned back upright: zxing reads a pure symbol only that way.
                const QImage upright = testkit::TurnQuarters(cut, AddQuarterTurns(angle, rot));
                const testkit::Decoded r = testkit::DecodeOne(testkit::WithQuietZone(upright, 40), o);
                EXPECT_EQ(r.Bytes, c.Bytes);
                if (c.SymbologyId) {
                    EXPECT_EQ(r.SymbologyId, c.SymbologyId);
                }
                // Nothing is drawn outside the box.
                const TIntRect ink = textkit::InkBox(img);
                EXPECT_GE(ink.Left, box.Left);
                EXPECT_GE(ink.Top, box.Top);
                EXPECT_LE(ink.Right, box.Right);
                EXPECT_LE(ink.Bottom, box.Bottom);
            }
        }
    }
}
