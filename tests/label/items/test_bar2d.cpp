// The two-dimensional barcode item: its settings, the GS1 group separator,
// characters a symbol cannot carry, size adjustment, the picture log, copy,
// the label file and the document's operations.
#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodeQR.h"
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformErrors.h"
#include "support/TestKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "label/items/test_bar1d_kit.h"

namespace
{
using namespace barkit;
using ZXing::BarcodeFormat;

// A document of 100 × 100 mm holding one two-dimensional item.
struct Doc2D {
    TLabelPrint doc;
    TLabelBar2D *bar = nullptr;
    // The item gets a 30 × 30 mm box at 10 mm from the top and left edges.
    explicit Doc2D(int type, const QString &text)
    {
        doc.SetPaperWidth(100 * mm);
        doc.SetPaperHeight(100 * mm);
        // The document owns the item; `bar` is only a view of it and is valid as long as `doc`
        // lives. AddItem hands back the base type, hence the cast.
        bar = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
        bar->SetBarcodeType(type);
        bar->SetText(text);
        SetBox(*bar, 10 * mm, 10 * mm, 40 * mm, 40 * mm);
    }
};

// One clean symbol: zxing 1.4 finds Data Matrix only when told so.
testkit::Decoded ReadSymbol(const QImage &img, BarcodeFormat format)
{
    testkit::DecodeOptions o;
    o.Formats = format;
    o.Pure = true;
    // A 40-pixel white margin lets the decoder find the symbol's edges. Pure tells it there is
    // exactly one symbol.
    return testkit::DecodeOne(testkit::WithQuietZone(img, 40), o);
}

// The item's symbol as printed at 300 dpi, cut out of the paper.
testkit::Decoded ReadPrinted(TLabelPrint &doc, const TLabelItem &item, BarcodeFormat format)
{
    // Prints the whole label at 300 dpi with no rotation and cuts out exactly the item's box, with
    // no growth and no margin; ReadSymbol then adds the margin. Any exception from printing passes
    // through to the caller, which some tests rely on.
    return ReadSymbol(CutOut(PrintLabel(doc, 300, 0), BoxOnPaper(doc, item, 300, 0), 0, 0), format);
}

// Whole millimetres, as the item rounds its sides.
Length WholeMmOf(double v)
{
    // v is in millimetres. For example, 20.4 becomes 20 and then 20 × kLengthPerMm.
    return Length(RoundHalfEven(v)) * kLengthPerMm;
}

} // namespace

TEST(Bar2DItem, NewItem)
{
    TLabelPrint doc;
    TLabelBar2D b(&doc);
    EXPECT_EQ(b.Text(), "1234567890");
    EXPECT_EQ(b.BarcodeType(), bcCodeQR);
    EXPECT_EQ(b.QREncoding(), 4);
    EXPECT_EQ(b.QRErrorLevels(), 0);
    EXPECT_EQ(b.QRPixelSize(), 4);
    EXPECT_EQ(b.QRQuietZone(), 0);
    EXPECT_EQ(b.DMPixelSize(), 4);
    EXPECT_EQ(b.DMCodePage(), 1251);
    // All five defaults are expected to be zero, and they are checked together as one sum.
    EXPECT_EQ(b.DMSymbolSize() + b.DMEncoding() + b.PDFErrorCorrection() + b.PDFColumns() + b.PDFRows(), 0);
    // An exact comparison works here because 0.5 is exactly representable as a double.
    EXPECT_EQ(b.PDFAspectRatio(), 0.5);
    EXPECT_EQ(b.PDFPixelWidth(), 2);
    EXPECT_EQ(b.PDFPixelHeight(), 8);
    EXPECT_EQ(b.PDFCodePage(), 437);
    EXPECT_EQ(b.PDFCompactionMode(), 0);
    EXPECT_FALSE(b.IsGS1() || b.IsCheckField());
    EXPECT_EQ(b.Left(), 10 * mm);
    EXPECT_EQ(b.Width(), 10 * mm);
    EXPECT_EQ(b.Height(), 10 * mm);
    EXPECT_TRUE(b.IsRegularRect);
    EXPECT_TRUE(b.IsSquareSymbol());
    EXPECT_EQ(b.View().GetBarType(), bcCodeQR);
    EXPECT_FALSE(b.View().GetShowText());
    EXPECT_EQ(b.View().GetText(), "1234567890");
    // Version 1 at 4 units per module, no quiet zone.
    EXPECT_EQ(b.SymbolBounds(), QRectF(0, 0, 84, 84));
}

TEST(Bar2DItem, GS1DataMatrixGetsOneGroupSeparator)
{
    // Character 29, the group separator the GS1 cases expect in front of the data.
    const QString gs(QChar(29));
    // A value without a separator gets one in front, one already there is not doubled, and a value
    // starting with the &1; token is kept as typed.
    struct Case {
        QString Value;
        QString Prepared;
    } cases[] = {
        {"01034531200000111719112510ABCD", gs + "01034531200000111719112510ABCD"},
        {gs + "01034531200000111719112510ABCD", gs + "01034531200000111719112510ABCD"},
        {"&1;01034531200000111719112510ABCD", "&1;01034531200000111719112510ABCD"},
    };
    for (const Case &c : cases) {
        Doc2D d(bcCodeDataMatrix, c.Value);
        d.bar->SetIsGS1(true);
        // The text is set again after the GS1 flag, so it passes through the item with GS1 on.
        d.bar->SetText(c.Value);
        // PreparedText is what the encoder receives once PrepareView has built the view.
        d.bar->PrepareView(0);
        EXPECT_EQ(d.bar->PreparedText(), c.Prepared);
        const auto r = ReadPrinted(d.doc, *d.bar, BarcodeFormat::DataMatrix);
        // In all three cases the reader returns the same data, with no separator at the front.
        EXPECT_EQ(r.SymbologyId, "]d2") << "FNC1 first";
        EXPECT_EQ(r.Bytes, "01034531200000111719112510ABCD") << "no second separator";
    }
    // QR Code gets nothing in front; its FNC1 tokens become group separators.
    Doc2D q(bcCodeQR, "");
    // GS1 is turned on through the document's setter for selected items, not on the item itself.
    q.doc.SelectAll();
    q.doc.SetSelectedItemIsGS1(true);
    // The bracketed token is stored as &1; in TextValue.
    q.bar->SetText("&1;0104531200000111[#<FUC1>#]10ABC");
    EXPECT_EQ(q.bar->TextValue(), "&1;0104531200000111&1;10ABC");
    q.bar->PrepareView(0);
    // The leading token is dropped and the inner one becomes a group separator.
    EXPECT_EQ(q.bar->PreparedText(), "0104531200000111" + gs + "10ABC");
    const auto r = ReadPrinted(q.doc, *q.bar, BarcodeFormat::QRCode);
    EXPECT_EQ(r.SymbologyId, "]Q3");
    EXPECT_EQ(r.Bytes, "0104531200000111\x1D"
                       "10ABC");
}

TEST(Bar2DItem, CharactersTheSymbolCannotCarryAreRefused)
{
    // Data Matrix: its code page lacks the character; the failure shows in
    // the symbol's place and no symbol reads as "?".
    Doc2D dm(bcCodeDataMatrix, "AB中");
    // Encoding failures land in the view's error text rather than in an exception here.
    dm.bar->PrepareView(0);
    EXPECT_FALSE(dm.bar->View().GetErrorText().isEmpty());
    // and the print fails with it: no label goes out without its symbol
    try {
        // Printing is expected to throw an Exception carrying that same error text.
        ReadPrinted(dm.doc, *dm.bar, BarcodeFormat::DataMatrix);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), dm.bar->View().GetErrorText());
    }
    // A code page that has it encodes it.
    dm.bar->SetDMCodePage(936);
    // After the code page changes, PrepareView must run again to clear the error.
    dm.bar->PrepareView(0);
    EXPECT_TRUE(dm.bar->View().GetErrorText().isEmpty());
    // The reader returns the raw bytes in that code page, not Unicode text.
    EXPECT_EQ(ReadPrinted(dm.doc, *dm.bar, BarcodeFormat::DataMatrix).Bytes, QByteArray("AB\xD6\xD0"));

    // PDF417 takes one byte per character: a character above it is refused.
    Doc2D pdf(bcCodePDF417, "AB中");
    // Unlike Data Matrix, PDF417 throws straight from PrepareView.
    EXPECT_THROW(pdf.bar->PrepareView(0), Exception);
    QImage img = PaperImage(pdf.doc, 10, 0);
    QPainter p(&img);
    EXPECT_THROW(pdf.bar->PrintSelf(&p, 0, 0, 10, 10), Exception) << "the print stops";
    // The painter is ended before the item gets new text.
    p.end();
    // A character that fits in one byte is accepted.
    pdf.bar->SetText("AB\u00e9");
    EXPECT_NO_THROW(pdf.bar->PrepareView(0));

    // QR Code encodings that would leave characters out.
    Doc2D qr(bcCodeQR, "12A");
    qr.bar->SetQREncoding(1);
    EXPECT_THROW(qr.bar->PrepareView(0), Exception);
    qr.bar->SetQREncoding(2);
    EXPECT_NO_THROW(qr.bar->PrepareView(0));
    qr.bar->SetText("12a");
    EXPECT_THROW(qr.bar->PrepareView(0), Exception);
    qr.bar->SetQREncoding(3);
    EXPECT_NO_THROW(qr.bar->PrepareView(0));
    qr.bar->SetText("中");
    EXPECT_THROW(qr.bar->PrepareView(0), Exception);
    qr.bar->SetQREncoding(4);
    EXPECT_NO_THROW(qr.bar->PrepareView(0));
}

TEST(Bar2DItem, SizeAdjustment)
{
    TLabelPrint doc;
    TLabelBar2D b(&doc); // a square symbol
    // StartSizing followed by StopSizing with no movement squares the box on the shorter side. In
    // the 20.4 × 30 mm case the width stays at 204000 while the height becomes a whole 20 mm; in
    // the 10 × 35 mm case both sides become 10 mm.
    struct Case {
        Length W, H;
        Length OutW, OutH;
    } cases[] = {
        {30 * mm, 20 * mm, 20 * mm, 20 * mm},
        {204000, 30 * mm, 204000, 20 * mm}, // 20.4 mm rounded to whole millimetres
        {20 * mm, 20 * mm, 20 * mm, 20 * mm},
        {10 * mm, 35 * mm, 10 * mm, 10 * mm},
    };
    for (const Case &c : cases) {
        b.SetWidth(c.W);
        b.SetHeight(c.H);
        b.StartSizing(0, 0);
        b.StopSizing();
        EXPECT_EQ(b.Width(), c.OutW);
        EXPECT_EQ(b.Height(), c.OutH);
        // The sizing flag is clear again after StopSizing.
        EXPECT_FALSE(b.IsSizing);
    }
    b.SetWidth(10 * mm);
    b.SetHeight(10 * mm);
    // A 2.3 mm drag makes the width 12.3 mm exactly, and the height follows as 12 mm, a whole
    // millimetre. Then a 2.6 mm drag makes the height 14.6 mm, and the width follows as 15 mm.
    b.SizingRight_d(23000, 0);
    EXPECT_EQ(b.Width(), 123000);
    EXPECT_EQ(b.Height(), 12 * mm);
    b.SizingBottom_d(0, 26000);
    EXPECT_EQ(b.Height(), 146000);
    EXPECT_EQ(b.Width(), 15 * mm);
    // A drag far past the left edge stops both sides at 1 mm.
    b.SizingRight_d(-100 * mm, 0);
    EXPECT_EQ(b.Width(), 1 * mm) << "the 1 mm minimum";
    EXPECT_EQ(b.Height(), 1 * mm);

    // The panels' width and height, and equal sizes.
    doc.AddItem(b.Copy());
    auto *item = static_cast<TLabelBar2D *>(doc.Items().back().get());
    doc.SelectNo();
    item->SetSelected(true);
    doc.SetSelectedItemWidth(25 * mm);
    EXPECT_EQ(item->Height(), 25 * mm);
    doc.SetSelectedItemHeight(16 * mm);
    EXPECT_EQ(item->Width(), 16 * mm);
    // With the copy as CurPrintItem, SameWidth sets its width to its own, and the square rule
    // keeps the height equal.
    doc.CurPrintItem = item;
    doc.SameWidth();
    EXPECT_EQ(item->Height(), item->Width());

    // A PDF417 symbol twice as wide as high keeps its proportion.
    item->SetBarcodeType(bcCodePDF417);
    item->SetPDFColumns(2);
    item->SetPDFRows(10);
    // Refresh2D rebuilds the symbol so SymbolBounds reflects the new columns and rows.
    item->Refresh2D();
    const QRectF s = item->SymbolBounds();
    // The width follows the height times the symbol's aspect, in whole millimetres. A symbol twice
    // as wide as high at 16 mm tall would give 32 mm.
    EXPECT_EQ(item->Width(), WholeMmOf(s.width() * LengthToMm(item->Height()) / s.height()));

    // A symbol without a size gives no proportion: nothing changes, nothing divides by zero.
    item->SetPDFPixelWidth(0);
    item->Refresh2D();
    item->SetWidth(30 * mm);
    item->SetHeight(20 * mm);
    item->StopSizing();
    item->SizingRight_d(1 * mm, 0);
    item->SizeSetByPanel(true);
    EXPECT_EQ(item->Width(), 31 * mm);
    EXPECT_EQ(item->Height(), 20 * mm);
    QImage img = PaperImage(doc, 10, 0);
    QPainter p(&img);
    // such a symbol cannot be printed: the print fails, saying so
    try {
        // Printing throws the common content-error message.
        item->PrintSelf(&p, 0, 0, 10, 10);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), CommonMsg(&TGLang::sMsgBarcodeContentError));
    }
    // Drawing on screen does not throw for the same symbol.
    EXPECT_NO_THROW(item->DrawSelf(&p, 0, 0, 1, false));
}

TEST(Bar2DItem, PictureLogKeepsEveryPrintedSymbol)
{
    testkit::ScopedDataFolder folder;
    // A fixed clock makes every print fall in the same millisecond, so the log names would
    // collide.
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589)));
    TLog log(folder.Path());
    Doc2D d(bcCodeQR, "label");
    const double k = 300 / 25.4;
    for (int i = 0; i < 100; ++i) {
        d.bar->SetText(QStringLiteral("label %1").arg(i));
        QImage img = PaperImage(d.doc, k, 0);
        QPainter p(&img);
        // Each pass prints on a fresh picture with its own painter. The log must keep 100 distinct
        // files, so clashes get a numeric suffix, as the bare name and the -42 and -99 names show.
        d.bar->PrintSelf(&p, 0, 0, k, k); // all in the same millisecond
    }
    // Pictures go into a folder per month under LogPath.
    QDir month(log.LogPath() + "2026-03");
    const QStringList files = month.entryList({"BMP-*.bmp"}, QDir::Files);
    ASSERT_EQ(files.size(), 100);
    EXPECT_TRUE(files.contains("BMP-2026-03-14-092653589.bmp"));
    EXPECT_TRUE(files.contains("BMP-2026-03-14-092653589-99.bmp"));
    // Each is the symbol at one pixel per unit, and reads back.
    const QImage first(month.filePath("BMP-2026-03-14-092653589.bmp"));
    // The logged picture has the symbol-bounds size of a new QR item, not the size of the printed
    // dots.
    EXPECT_EQ(first.size(), QSize(84, 84));
    EXPECT_EQ(
        ReadSymbol(QImage(month.filePath("BMP-2026-03-14-092653589-42.bmp")), BarcodeFormat::QRCode).Text,
        "label 42");
}

TEST(Bar2DItem, APictureLogThatCannotBeWrittenDoesNotStopThePrint)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    TLog log(folder.Path());
    // A file where the month folder should be.
    QFile blocker(log.LogPath() + "2026-04");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Doc2D d(bcCodeQR, "still printed");
    testkit::Decoded r;
    // The print still succeeds and the symbol still reads.
    EXPECT_NO_THROW(r = ReadPrinted(d.doc, *d.bar, BarcodeFormat::QRCode));
    EXPECT_EQ(r.Text, "still printed");
    // The failure is noted in the text log instead of stopping the print.
    QFile hour(log.GetFileName());
    ASSERT_TRUE(hour.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(hour.readAll()).contains("BMP log: cannot write"));
}

TEST(Bar2DItem, Copy)
{
    TLabelPrint doc;
    TLabelBar2D b(&doc);
    b.SetName("bar2");
    b.SetOrder(4);
    b.SetRotation(2);
    b.SetBarcodeType(bcCodeDataMatrix);
    b.SetText("copy me");
    b.SetIsGS1(true);
    b.SetIsCheckField(true);
    b.SetIsLock(true);
    b.SetSelected(true);
    b.SetQREncoding(2);
    b.SetQRQuietZone(3);
    b.SetQRErrorLevels(3);
    b.SetQRPixelSize(5);
    b.SetDMPixelSize(6);
    b.SetDMSymbolSize(9);
    b.SetDMEncoding(2);
    b.SetDMCodePage(936);
    b.SetPDFErrorCorrection(4);
    b.SetPDFColumns(3);
    b.SetPDFAspectRatio(0.25);
    b.SetPDFPixelHeight(6);
    b.SetPDFCodePage(1252);
    b.SetPDFPixelWidth(3);
    b.SetPDFCompactionMode(3);
    b.SetPDFRows(12);
    const auto c = b.Copy();
    auto *cb = dynamic_cast<TLabelBar2D *>(c.get());
    ASSERT_NE(cb, nullptr);
    // The copy is shifted by 5 mm, keeps its name, and loses the GS1, check-field, lock and
    // selection flags.
    EXPECT_EQ(cb->Left(), b.Left() + 5 * mm);
    EXPECT_EQ(cb->Name(), "bar2");
    EXPECT_FALSE(cb->IsGS1() || cb->IsCheckField() || cb->IsLock() || cb->Selected());
    // Everything else is the same: the saved copy differs only in its box and flags.
    b.SetIsGS1(false);
    b.SetIsCheckField(false);
    b.SetIsLock(false);
    b.SetSelected(false);
    b.Offset(5 * mm, 5 * mm);
    EXPECT_EQ(SaveItem(*cb), SaveItem(b));
}

TEST(Bar2DItem, SaveAndLoadEverySetting)
{
    TLabelPrint doc;
    TLabelBar2D b(&doc);
    b.SetName("Bar2D1");
    SetBox(b, 11111, 22222, 333333, 244444);
    b.SetText("line 1\r\nline 2");
    b.SetRotation(3);
    b.SetBarcodeType(bcCodePDF417);
    b.SetIsCheckField(true);
    b.SetIsGS1(true);
    b.SetQREncoding(5);
    b.SetQRQuietZone(2);
    b.SetQRErrorLevels(2);
    b.SetQRPixelSize(7);
    b.SetDMCodePage(1252);
    b.SetDMPixelSize(5);
    b.SetDMSymbolSize(12);
    b.SetDMEncoding(4);
    b.SetPDFAspectRatio(0.333);
    b.SetPDFColumns(4);
    b.SetPDFRows(9);
    b.SetPDFErrorCorrection(6);
    b.SetPDFCodePage(850);
    b.SetPDFCompactionMode(1);
    b.SetPDFPixelWidth(3);
    b.SetPDFPixelHeight(9);
    const QByteArray xml = SaveItem(b);
    const QString s = QString::fromUtf8(xml);
    int last = -1;
    for (const char *e : {"<Name>",
                          "<IsGS1>",
                          "<Text>",
                          "<Rotation>",
                          "<BarcodeType>",
                          "<IsCheckField>",
                          "<QREncoding>",
                          "<QRQuietZone>",
                          "<QRErrorLevels>",
                          "<QRPixelSize>",
                          "<DMCodePage>",
                          "<DMPixelSize>",
                          "<DMSymbolSize>",
                          "<DMEncoding>",
                          "<PDFAspectRatio>0.333<",
                          "<PDFColumns>",
                          "<PDFRows>",
                          "<PDFErrorCorrection>",
                          "<PDFCodePage>",
                          "<PDFCompactionMode>",
                          "<PDFPixelWidth>",
                          "<PDFPixelHeight>"}) {
        // indexOf returns -1 for a missing element, which fails the greater-than check the same
        // way a wrong order does.
        const int at = int(s.indexOf(QLatin1String(e)));
        EXPECT_GT(at, last) << e;
        last = at;
    }
    TLabelBar2D r(&doc);
    ASSERT_TRUE(LoadItem(r, xml));
    // A byte-equal second save shows that loading restored every element.
    EXPECT_EQ(SaveItem(r), xml);
    EXPECT_EQ(r.Text(), "line 1\r\nline 2");
    EXPECT_EQ(r.PDFAspectRatio(), 0.333);
    {
        // With a comma as the decimal separator the ratio is written with a comma and still reads
        // back as 0.333.
        testkit::ScopedDecimalSeparator comma(',');
        EXPECT_TRUE(SaveItem(r).contains("<PDFAspectRatio>0,333</PDFAspectRatio>"));
        TLabelBar2D again(&doc);
        ASSERT_TRUE(LoadItem(again, SaveItem(r)));
        EXPECT_EQ(again.PDFAspectRatio(), 0.333);
    }
}

TEST(Bar2DItem, LoadDefaultsDrawAsPDF417)
{
    Doc2D d(bcCodeQR, "");
    // The XML has no BarcodeType, so the loaded item becomes PDF417. The unreadable "x" leaves
    // QRPixelSize at its default of 4, and every field not listed keeps its default.
    ASSERT_TRUE(LoadItem(*d.bar,
                         "<TLabelBar2D><Left>10</Left><Top>10</Top><Width>60</Width><Height>20</Height>"
                         "<Text>PDF default</Text><QRPixelSize>x</QRPixelSize></TLabelBar2D>"));
    EXPECT_EQ(d.bar->BarcodeType(), bcCodePDF417);
    EXPECT_EQ(d.bar->PDFAspectRatio(), 0.5);
    EXPECT_EQ(d.bar->PDFPixelWidth(), 2);
    EXPECT_EQ(d.bar->PDFPixelHeight(), 8);
    EXPECT_EQ(d.bar->PDFCodePage(), 437);
    EXPECT_EQ(d.bar->QRPixelSize(), 4);
    EXPECT_EQ(d.bar->QREncoding(), 4);
    EXPECT_EQ(d.bar->DMCodePage(), 1251);
    // The view keeps the old type until printing prepares it again.
    EXPECT_EQ(d.bar->View().GetBarType(), bcCodeQR) << "reading leaves the view alone";
    const testkit::Decoded r = ReadPrinted(d.doc, *d.bar, BarcodeFormat::PDF417);
    EXPECT_EQ(d.bar->View().GetBarType(), bcCodePDF417);
    EXPECT_EQ(r.Text, "PDF default");
}

TEST(Bar2DItem, LabelFileKeepsTheItem)
{
    Doc2D d(bcCodeDataMatrix, "in the file");
    const QByteArray file = d.doc.SaveToBytes();
    TLabelPrint again;
    again.LoadFromStream(file);
    ASSERT_EQ(again.Items().size(), 1u);
    auto *r = dynamic_cast<TLabelBar2D *>(again.Items()[0].get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BarcodeType(), bcCodeDataMatrix);
    // A second save of the loaded document matches the first byte for byte.
    EXPECT_EQ(again.SaveToBytes(), file);
}

TEST(Bar2DItem, DocumentSetters)
{
    Doc2D d(bcCodeQR, "SETTERS");
    TLabelPrint &doc = d.doc;
    TLabelBar2D *b = d.bar;
    doc.SelectAll();
    // Encoding 7 is refused through the setter while the item is not GS1; turning GS1 on sets it,
    // and turning GS1 off resets it to 0.
    doc.SetSelectedItemQREncoding(7);
    EXPECT_EQ(b->QREncoding(), 4) << "GS1 QR belongs to the GS1 flag";
    doc.SetSelectedItemQREncoding(2);
    EXPECT_EQ(b->QREncoding(), 2);
    doc.SetSelectedItemIsGS1(true);
    EXPECT_TRUE(b->IsGS1());
    EXPECT_EQ(b->QREncoding(), 7);
    doc.SetSelectedItemQREncoding(1);
    EXPECT_EQ(b->QREncoding(), 7) << "refused for a GS1 item";
    doc.SetSelectedItemIsGS1(false);
    EXPECT_EQ(b->QREncoding(), 0) << "automatic, not the previous encoding";
    doc.SetSelectedItemQRErrorLevels(3);
    EXPECT_EQ(b->QRErrorLevels(), 3);
    EXPECT_EQ(b->View().GetBarType(), bcCodeQR);

    // A symbology switch refreshes the view and keeps the height.
    SetBox(*b, 10 * mm, 10 * mm, 40 * mm, 30 * mm);
    // The box is now 30 × 20 mm. Switching to PDF417 keeps the 20 mm height and derives the width
    // from the symbol's proportion.
    doc.SetSelectedItemBarcodeType2D(bcCodePDF417);
    EXPECT_EQ(b->BarcodeType(), bcCodePDF417);
    EXPECT_EQ(b->View().GetBarType(), bcCodePDF417);
    EXPECT_FALSE(b->View().GetShowText());
    EXPECT_EQ(b->Height(), 20 * mm);
    const QRectF s = b->SymbolBounds();
    EXPECT_EQ(b->Width(), WholeMmOf(s.width() * 20 / s.height()));
    doc.SetSelectedItemPDFErrorCorrection(3);
    doc.SetSelectedItemPDFCodePage(1252);
    doc.SetSelectedItemPDFCompactionMode(1);
    // Error correction 3 plus compaction mode 1.
    EXPECT_EQ(b->PDFErrorCorrection() + b->PDFCompactionMode(), 4);
    EXPECT_EQ(b->PDFCodePage(), 1252);
    doc.SetSelectedItemBarcodeType2D(bcCodeDataMatrix);
    doc.SetSelectedItemDMCodePage(1252);
    doc.SetSelectedItemDMSymbolSize(5);
    // Symbol size 5 gives a symbol four times as wide as high, so the 20 mm height yields an 80 mm
    // width.
    doc.SetSelectedItemDMEncoding(1);
    EXPECT_EQ(b->DMCodePage(), 1252);
    EXPECT_EQ(b->DMSymbolSize(), 5);
    EXPECT_EQ(b->DMEncoding(), 1);
    // 8 × 32 modules of 4 units: four times as wide as high.
    EXPECT_EQ(b->Width(), 80 * mm);
    doc.SetSelectedItemRotation2D(1);
    EXPECT_EQ(b->Rotation(), 1);
    // Rotation changes neither side of the box.
    EXPECT_EQ(b->Width(), 80 * mm) << "no swap";
    b->SetIsLock(true);
    // A locked item refuses the rotation.
    doc.SetSelectedItemRotation2D(2);
    EXPECT_EQ(b->Rotation(), 1);
}

TEST(Bar2DItem, SymbolExport)
{
    QTemporaryDir dir;
    TLabelPrint doc;
    auto *pdf = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
    auto *qr = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
    pdf->SetBarcodeType(bcCodePDF417);
    qr->SetText("export");
    const QString file = dir.filePath("symbol.svg");
    // Draw2D2Meta looks only at the first 2D item and writes nothing while that item is PDF417.
    doc.Draw2D2Meta(file);
    EXPECT_FALSE(QFile::exists(file)) << "the first 2D item is PDF417";
    pdf->SetBarcodeType(bcCodeDataMatrix);
    pdf->SetText("first");
    // Once the first item is Data Matrix, the file is written as SVG.
    doc.Draw2D2Meta(file);
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    TLabelPrint none;
    // A document without items writes no file.
    none.Draw2D2Meta(dir.filePath("none.svg"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.svg")));
}

TEST(Bar2DItem, DamagedValuesDoNotBreakDrawing)
{
    // Out-of-range symbology types are tried along with the three valid-looking ones, all with the
    // same damaged settings.
    for (int type : {-1, 0, 1, 2, 7}) {
        Doc2D d(bcCodeQR, "damaged");
        ASSERT_TRUE(LoadItem(
            *d.bar,
            QStringLiteral(
                "<TLabelBar2D><Left>10</Left><Top>10</Top><Width>20</Width><Height>20</Height><Text>damaged</"
                "Text>"
                "<Rotation>-7</Rotation><BarcodeType>%1</BarcodeType><QREncoding>99</QREncoding>"
                "<QRQuietZone>-4</QRQuietZone><QRErrorLevels>12</QRErrorLevels><QRPixelSize>2000000000</"
                "QRPixelSize>"
                "<DMCodePage>12345</DMCodePage><DMPixelSize>-3</DMPixelSize><DMSymbolSize>77</DMSymbolSize>"
                "<DMEncoding>-2</DMEncoding><PDFAspectRatio>NAN</PDFAspectRatio><PDFColumns>1000</PDFColumns>"
                "<PDFRows>-5</PDFRows><PDFErrorCorrection>40</PDFErrorCorrection><PDFCompactionMode>9</"
                "PDFCompactionMode>"
                "<PDFPixelWidth>2000000000</PDFPixelWidth><PDFPixelHeight>-8</PDFPixelHeight></TLabelBar2D>")
                .arg(type)
                .toUtf8()));
        QImage img = PaperImage(d.doc, 10, 0);
        QPainter p(&img);
        // a symbol the values still make is printed; one they cannot make
        // fails the print with a message, never anything worse
        for (int angle = 0; angle < 4; ++angle) {
            try {
                // Print_com runs once for each of the four rotations.
                d.bar->Print_com(&p, 0, 0, 10, 10, angle);
            } catch (const Exception &e) {
                EXPECT_FALSE(e.Message().isEmpty()) << type;
            }
        }
        EXPECT_NO_THROW(d.bar->DrawSelf(&p, 0, 0, 1, false));
        d.bar->StopSizing();
        // Even with damaged values, a 1 mm drag leaves a positive width.
        d.bar->SizingRight_d(1 * mm, 0);
        EXPECT_GT(d.bar->Width(), 0);
    }
}
