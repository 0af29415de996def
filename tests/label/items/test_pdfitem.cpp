// The PDF item: loading, the embedded document, the page drawn and printed at
// every turn, white letting the label show through, and fitting to the page.
#include "label/items/test_pic_kit.h"

#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"

#include "platform/PlatformErrors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pickit;

namespace
{

// Draws the item at scale 1 onto a 300 x 300 canvas of the given fill and returns one pixel, at
// ten pixels to the millimetre. So At(d, 15, 15) reads pixel (150, 150), the centre of the default
// 10 to 20 mm box. A fill other than white shows whether the item painted that spot at all.
QRgb At(TLabelPdf &item, double xMm, double yMm, QRgb fill = kWhite)
{
    QImage canvas = Canvas(300, 300, fill);
    QPainter painter(&canvas);
    item.DrawSelf(&painter, 0, 0, 1, false);
    painter.end();
    return canvas.pixel(int(xMm * 10), int(yMm * 10));
}

} // namespace

TEST(LabelPdfItem, NewItem)
{
    TLabelPdf d(nullptr);
    // A new item spans 10 to 20 mm on both axes, even with no document.
    EXPECT_EQ(d.ItemRect(), (TFloatRect{10, 10, 20, 20}));
    EXPECT_TRUE(d.IsRegularRect);
    EXPECT_FALSE(d.HasPage());
    EXPECT_TRUE(d.bts().isEmpty());
    EXPECT_STREQ(d.ClassName(), "TLabelPdf");
    // The hit test leaves out the box's left edge: 10 mm is outside, while the centre at 15 mm is
    // inside.
    EXPECT_FALSE(d.IsMatch(10 * mm, 15 * mm));
    EXPECT_TRUE(d.IsMatch(15 * mm, 15 * mm));
    Length w = 0, h = 0;
    // With no page loaded, PageSize reports failure, and ResetSizeToPage and SyncHeight leave the
    // rectangle as it was.
    EXPECT_FALSE(d.PageSize(w, h));
    d.ResetSizeToPage();
    d.SyncHeight();
    EXPECT_EQ(d.ItemRect(), (TFloatRect{10, 10, 20, 20}));
}

TEST(LabelPdfItem, SaveLoadRoundTrip)
{
    PicDoc t;
    const QByteArray pdf = CornerPdf();
    TLabelPdf d(&t.doc);
    d.LoadImageFromFile(t.Put("c.pdf", pdf));
    // LoadImageFromFile keeps the file's bytes unchanged, and bts() returns them.
    EXPECT_EQ(d.bts(), pdf);
    d.SetName("7");
    d.SetIsJustShow(true);
    d.SetPathPara("[#(file)#].pdf");
    d.SetPathParaValue("/tmp/x.pdf");
    d.SetAngle(3);
    d.SetIsBlack(true);
    d.SetIsConvert(true);
    const QByteArray xml = SaveItem(d);

    TLabelPdf back(&t.doc);
    LoadItem(back, xml);
    // Saving what was loaded must reproduce the XML byte for byte, so every field written is also
    // read back.
    EXPECT_EQ(SaveItem(back), xml);
    EXPECT_EQ(back.bts(), pdf);
    EXPECT_TRUE(back.HasPage());
    EXPECT_EQ(back.Angle(), 3);
    EXPECT_FALSE(back.bits().Image.isNull()) << "loading makes the design bitmap";

    pugi::xml_document doc;
    ASSERT_TRUE(ParseXml(doc, xml));
    QStringList names;
    for (auto c : doc.document_element().children())
        names << QString::fromUtf8(c.name());
    // The children must come in exactly this order, with Data between PathParaValue and Angle.
    EXPECT_EQ(names, QStringList({"Name", "Left", "Top", "Width", "Height", "Order", "Selected", "IsLock",
                                  "IsConvert", "IsGS1", "IsJustShow", "PathPara", "PathParaValue", "Data",
                                  "Angle", "IsBlack"}));
    // the file's bytes as Base64 lines of 76 characters, no compression
    const QString data = vecGetSonValue(doc.document_element(), "Data", QString());
    const QStringList lines = data.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    // Only the first line is checked for 76 characters, because the last line may be shorter.
    EXPECT_EQ(lines.front().size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(QString(data).remove(QStringLiteral("\r\n")).toLatin1()), pdf);

    // an item without a document writes empty data and reads it back
    TLabelPdf empty(&t.doc);
    const QByteArray emptyXml = SaveItem(empty);
    TLabelPdf emptyBack(&t.doc);
    LoadItem(emptyBack, emptyXml);
    EXPECT_EQ(SaveItem(emptyBack), emptyXml);
}

TEST(LabelPdfItem, Copy)
{
    PicDoc t;
    TLabelPdf d(&t.doc);
    d.LoadImageFromFile(t.Put("c.pdf", CornerPdf()));
    d.SetName("3");
    d.SetIsJustShow(true);
    d.SetPathPara("p");
    d.Rotate2();
    d.SetIsBlack(true);
    auto c = d.Copy();
    ASSERT_STREQ(c->ClassName(), "TLabelPdf");
    auto &copy = static_cast<TLabelPdf &>(*c);
    // Copy places the duplicate 5 mm right and down, from 10..20 to 15..25 mm. Rotate2 on the
    // square box does not change its extent.
    EXPECT_EQ(copy.ItemRect(), (TFloatRect{15, 15, 25, 25}));
    EXPECT_TRUE(copy.HasPage());
    EXPECT_EQ(copy.bts(), d.bts());
    // Once the copy is moved back onto the original, the saved XML must match, so the copy carries
    // the name, flags, path, turn and black setting.
    copy.OffsetTo(d.Left(), d.Top());
    EXPECT_EQ(SaveItem(copy), SaveItem(d));
}

TEST(LabelPdfItem, DamagedDataAndFiles)
{
    PicDoc t;
    struct Case {
        const char *data;
        bool keptBytes;
    } cases[] = {
        {"%%% no Base64", false},
        {"aGVsbG8gd29ybGQ=", true},         // "hello world": kept, shows nothing
        {"JVBERi0xLjQKZ2FyYmFnZQ==", true}, // a PDF header and garbage
        {"", false},
    };
    for (const Case &cs : cases) {
        TLabelPdf d(&t.doc);
        LoadItem(
            d,
            QStringLiteral("<TLabelPdf><Angle>6</Angle><Data>%1</Data></TLabelPdf>").arg(cs.data).toUtf8());
        // Angle 6 reads as 2 in every case, that is modulo 4, whether or not the data is usable.
        EXPECT_FALSE(d.HasPage()) << cs.data;
        EXPECT_EQ(d.Angle(), 2) << cs.data;
        EXPECT_EQ(At(d, 15, 15, kGreen), kGreen) << cs.data << ": nothing drawn";
        // Data that is not Base64, and empty data, leave no bytes. Base64 that decodes to
        // something other than a valid PDF keeps its bytes but yields no page.
        EXPECT_EQ(!d.bts().isEmpty(), cs.keptBytes) << cs.data;
        if (cs.keptBytes) {
            pugi::xml_document doc;
            ParseXml(doc, SaveItem(d));
            // Kept bytes are written back as the same Base64 text that was read.
            EXPECT_EQ(vecGetSonValue(doc.document_element(), "Data", QString()),
                      QString::fromLatin1(cs.data));
        }
    }

    // a file that cannot be loaded raises a clear error and leaves the item as it was
    TLabelPdf d(&t.doc);
    d.LoadImageFromFile(t.Put("good.pdf", CornerPdf()));
    const QByteArray before = SaveItem(d);
    // The bad inputs are a text file, a zero-byte file, a PDF cut after 200 bytes and a path that
    // does not exist.
    const QString bad[] = {t.Put("junk.pdf", "not a pdf at all"), t.Put("empty.pdf", QByteArray()),
                           t.Put("cut.pdf", CornerPdf().left(200)), t.dir.filePath("missing.pdf")};
    for (const QString &path : bad) {
        try {
            d.LoadImageFromFile(path);
            ADD_FAILURE() << path.toStdString() << " loaded";
        } catch (const Exception &e) {
            // Each failure must throw, with the path in the message, and leave the saved XML and
            // the page from good.pdf untouched.
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
        EXPECT_EQ(SaveItem(d), before) << path.toStdString();
        EXPECT_TRUE(d.HasPage());
    }
}

TEST(LabelPdfItem, EmbeddedPageDrawnAndPrintedAtEveryTurn)
{
    PicDoc t;
    QByteArray xml;
    {
        TLabelPdf d(&t.doc);
        const QString file = t.Put("c.pdf", CornerPdf());
        d.LoadImageFromFile(file);
        xml = SaveItem(d);
        // Deleting the source file makes every draw and print below depend only on the bytes
        // embedded in the XML.
        QFile::remove(file);
    }
    // dx is the number of printer dots per millimetre. It sizes the printed page and locates the
    // item on it.
    const double dx = MmToPrinterX(1);
    for (int angle = 0; angle < 4; ++angle) {
        TLabelPdf d(&t.doc);
        LoadItem(d, xml);
        d.SetAngle(angle);
        d.SetLeft(2 * mm);
        d.SetTop(3 * mm);
        // Odd angles swap the box to 4 x 8 mm, so the turned 40 x 20 mm page keeps its
        // proportions.
        d.SetWidth((angle % 2 ? 4 : 8) * mm);
        d.SetHeight((angle % 2 ? 8 : 4) * mm);

        QImage design = Canvas(200, 200);
        {
            QPainter painter(&design);
            d.DrawSelf(&painter, 0, 0, 1, false);
        }
        // At ten pixels per millimetre, the box at 2, 3 mm covers x 20..99 and y 30..69 when it is
        // 8 x 4 mm, and x 20..59 and y 30..109 when it is 4 x 8 mm.
        const QRect dr(QPoint(20, 30), QPoint(angle % 2 ? 59 : 99, angle % 2 ? 109 : 69));
        EXPECT_TRUE(QuartersNear(Sample(design, dr), TurnedQuarters(angle)))
            << "angle " << angle << ": " << Describe(Sample(design, dr));

        for (int rotation = 0; rotation < 4; ++rotation) {
            t.doc.SetRotateAngle(rotation);
            // Each label rotation gets a fresh copy in the document, and the document's print
            // bitmaps are updated for that rotation before printing.
            t.doc.AddItem(d.Copy());
            t.doc.UpdatePicBitsP();
            auto &item = static_cast<TLabelPdf &>(*t.doc.Items().back());
            item.OffsetTo(2 * mm, 3 * mm);
            const QImage page = Print(item, rotation, dx);
            const QRect at = PrintRect(item, rotation, dx);
            // A label rotation adds to the item's own angle, so the expected quarters are those of
            // (angle + rotation) mod 4. For example, angle 3 with rotation 2 looks like turn 1.
            EXPECT_TRUE(QuartersNear(Sample(page, at), TurnedQuarters((angle + rotation) % 4)))
                << "angle " << angle << " rotation " << rotation << ": " << Describe(Sample(page, at));
            // Removing the copy leaves the document with no printed item before the next round.
            t.doc.DelItem(&item);
        }
    }
}

TEST(LabelPdfItem, WhiteShowsWhatLiesBelow)
{
    PicDoc t;
    // left half white, right half black
    const QByteArray pdf = MakePdf(20, 10, [](QPainter &p, QSizeF s) {
        p.fillRect(QRectF(0, 0, s.width() / 2, s.height()), Qt::white);
        p.fillRect(QRectF(s.width() / 2, 0, s.width() / 2, s.height()), Qt::black);
    });
    TLabelPdf d(&t.doc);
    d.LoadImageFromFile(t.Put("half.pdf", pdf));
    // At 20 x 10 mm the item spans x 10..30 mm, so 15 mm falls in the white half and 25 mm in the
    // black half.
    d.SetWidth(20 * mm);
    d.SetHeight(10 * mm);
    // The green canvas stays green where the page is white, so white is not painted over what lies
    // below.
    EXPECT_EQ(At(d, 15, 15, kGreen), kGreen);
    // Without IsBlack, the black half only has to be within 10 per channel of black.
    EXPECT_TRUE(Near(At(d, 25, 15, kGreen), kBlack, 10));
    d.SetIsBlack(true);
    // After SetIsBlack the item's bits are updated before drawing. The black half then comes out
    // exactly black, while white still shows the green.
    d.UpdateBits();
    EXPECT_EQ(At(d, 15, 15, kGreen), kGreen);
    EXPECT_EQ(At(d, 25, 15, kGreen), kBlack);
}

TEST(LabelPdfItem, FitsTheLabelToThePage)
{
    PicDoc t;
    // A4: 595 x 842 points
    const QString a4 = t.Put("a4.pdf", MakePdf(210, 297, [](QPainter &, QSizeF) {}));
    auto item = std::make_unique<TLabelPdf>(&t.doc);
    item->LoadImageFromFile(a4);
    auto *d = static_cast<TLabelPdf *>(t.doc.AddItem(std::move(item)));
    d->OffsetTo(5 * mm, 6 * mm);

    d->ResetSizeToPage();
    // Width and height are in Length units of 10000 to the millimetre. For example, 595 points x
    // 25.4 / 72 = 209.90278 mm gives 2099028, and 842 points gives 297.03889 mm, or 2970389.
    EXPECT_EQ(d->Width(), 2099028);
    EXPECT_EQ(d->Height(), 2970389);
    EXPECT_EQ(d->Left(), 5 * mm);
    EXPECT_EQ(t.doc.Width(), 50 * mm) << "the label keeps its size";

    d->SetWidth(10 * mm);
    // FitLabelToPage sizes the item to the page again, moves it to the origin and sets the label
    // and paper sizes to the page. ResetSizeToPage above left the label's width alone.
    d->FitLabelToPage();
    EXPECT_EQ(d->ItemRect(), (TFloatRect{0, 0, 209.9028, 297.0389}));
    EXPECT_EQ(t.doc.Width(), 2099028);
    EXPECT_EQ(t.doc.PaperWidth(), 2099028);
    EXPECT_EQ(t.doc.Height(), 2970389);
    EXPECT_EQ(t.doc.PaperHeight(), 2970389);
    // The item's bitmap width follows its new width.
    EXPECT_EQ(d->bits().Width, d->Width());

    // turned a quarter, the page lies on its side
    d->Rotate2();
    // With the item turned a quarter, the label takes the page's size with width and height
    // swapped.
    d->FitLabelToPage();
    EXPECT_EQ(t.doc.Width(), 2970389);
    EXPECT_EQ(t.doc.Height(), 2099028);
    // the page's ratio rounded to four decimals
    d->Rotate2();
    EXPECT_DOUBLE_EQ(d->AspectRatio(), 0.7067); // 595 / 842 = 0.70665...
}
