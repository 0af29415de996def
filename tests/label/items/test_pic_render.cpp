// Pictures drawn and printed into images: every quarter turn at every label
// rotation, black and white, display-only pictures, and a path per data row.
#include "label/items/test_pic_kit.h"

#include "label/print/UHelperPrint.h"
#include "label/settings/ULog.h"

#include <QPdfDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace pickit;

namespace
{

// An item at (2 mm, 3 mm) showing the picture 8 mm wide and 4 mm high,
// turned by angle (its box turned with it).
void Place(TLabelPicItem &item, int angle)
{
    item.SetAngle(angle);
    item.SetLeft(2 * mm);
    item.SetTop(3 * mm);
    item.SetWidth((angle % 2 ? 4 : 8) * mm);
    item.SetHeight((angle % 2 ? 8 : 4) * mm);
}

QImage Design(TLabelPicItem &item, QRgb fill = kWhite)
{
    QImage canvas = Canvas(200, 200, fill);
    QPainter painter(&canvas);
    item.DrawSelf(&painter, 0, 0, 1, false);
    return canvas;
}

QRect DesignRect(const TLabelPicItem &item)
{
    const TFloatRect r = item.ItemRect();
    return QRect(QPoint(int(r.Left * 10), int(r.Top * 10)),
                 QPoint(int(r.Right * 10) - 1, int(r.Bottom * 10) - 1));
}

// A page of a PDF file on white paper.
QImage RenderPage(QPdfDocument &pdf, int page, QSize size)
{
    QImage img = Canvas(size.width(), size.height());
    QPainter painter(&img);
    painter.drawImage(QPoint(0, 0), pdf.render(page, size));
    return img;
}

// Sizes equal but for a dot of rounding.
bool SameSize(QSize a, QSize b)
{
    return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

QRgb Centre(const QImage &img, const QRect &r)
{
    return img.pixel(r.center());
}

} // namespace

TEST(LabelPicRender, EveryTurnInDesignAndPrint)
{
    PicDoc t;
    const QString png = t.Put("corner.png", Encode(CornerImage(40, 20), "PNG"));
    const QString svg = t.Put("corner.svg", CornerSvg().toUtf8());
    const double dx = MmToPrinterX(1);
    for (const QString &file : {png, svg}) {
        for (int angle = 0; angle < 4; ++angle) {
            TLabelPic p(&t.doc);
            ASSERT_TRUE(p.LoadImageFromFile(file));
            Place(p, angle);
            const QImage design = Design(p);
            EXPECT_TRUE(QuartersNear(Sample(design, DesignRect(p)), TurnedQuarters(angle)))
                << file.toStdString() << " angle " << angle << ": "
                << Describe(Sample(design, DesignRect(p)));
            EXPECT_EQ(design.pixel(DesignRect(p).left() - 1, DesignRect(p).top() + 5), kWhite);
            EXPECT_EQ(design.pixel(DesignRect(p).right() + 1, DesignRect(p).top() + 5), kWhite);

            for (int rotation = 0; rotation < 4; ++rotation) {
                t.doc.SetRotateAngle(rotation);
                p.UpdateBitsP(rotation);
                const QImage page = Print(p, rotation, dx);
                const QRect at = PrintRect(p, rotation, dx);
                const Quarters want = TurnedQuarters((angle + rotation) % 4);
                EXPECT_TRUE(QuartersNear(Sample(page, at), want))
                    << file.toStdString() << " angle " << angle << " rotation " << rotation << ": "
                    << Describe(Sample(page, at));
                // the print bitmap is made at the size of its place (to the
                // dot the rounding of the edges gives): no second stretch
                EXPECT_TRUE(SameSize(p.bitsP().Image.size(), at.size()))
                    << "angle " << angle << " rotation " << rotation;
                EXPECT_EQ(page.pixel(at.left() - 2, at.center().y()), kWhite);
                EXPECT_EQ(page.pixel(at.center().x(), at.bottom() + 2), kWhite);
            }
        }
    }
}

TEST(LabelPicRender, PrintBitmapFollowsAnyCall)
{
    // a print bitmap made for one rotation is made again when the engine
    // prints at another, and after the item was turned or sized
    PicDoc t;
    TLabelPic p(&t.doc);
    ASSERT_TRUE(p.LoadImageFromFile(t.Put("corner.png", Encode(CornerImage(40, 20), "PNG"))));
    Place(p, 0);
    const double dx = MmToPrinterX(1);
    p.UpdateBitsP(0);
    QImage page = Print(p, 1, dx);
    EXPECT_TRUE(QuartersNear(Sample(page, PrintRect(p, 1, dx)), TurnedQuarters(1)));
    p.Rotate();
    page = Print(p, 0, dx);
    EXPECT_TRUE(QuartersNear(Sample(page, PrintRect(p, 0, dx)), TurnedQuarters(3)));
    EXPECT_TRUE(SameSize(p.bitsP().Image.size(), PrintRect(p, 0, dx).size()));
}

TEST(LabelPicRender, BlackAndWhiteByThreshold)
{
    PicDoc t;
    // four stripes: grey 127, grey 128, dark blue (grey 31), olive (grey 168)
    const QRgb stripes[] = {qRgb(127, 127, 127), qRgb(128, 128, 128), qRgb(0, 0, 200), qRgb(200, 200, 0)};
    const QRgb want[] = {kBlack, kWhite, kBlack, kWhite};
    QImage img(40, 10, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                img.setPixel(i * 10 + x, y, stripes[i]);
    TLabelPic p(&t.doc);
    ASSERT_TRUE(p.LoadImageFromFile(t.Put("stripes.png", Encode(img, "PNG"))));
    Place(p, 0);
    const QRect r = DesignRect(p);
    QImage colour = Design(p);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colour.pixel(r.left() + r.width() * (2 * i + 1) / 8, r.center().y()), stripes[i]) << i;

    t.doc.AddItem(std::make_unique<TLabelPic>(&t.doc));
    auto *item = static_cast<TLabelPic *>(t.doc.Items().back().get());
    ASSERT_TRUE(item->LoadImageFromFile(t.dir.filePath("stripes.png")));
    Place(*item, 0);
    t.doc.SetSelectedItemIsBlack(true);
    ASSERT_TRUE(item->bits().Black);
    const QImage bw = Design(*item);
    const double dx = MmToPrinterX(1);
    const QImage page = Print(*item, 0, dx);
    const QRect pr = PrintRect(*item, 0, dx);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bw.pixel(r.left() + r.width() * (2 * i + 1) / 8, r.center().y()), want[i]) << i;
        EXPECT_EQ(page.pixel(pr.left() + pr.width() * (2 * i + 1) / 8, pr.center().y()), want[i]) << i;
    }
    // nothing but black and white anywhere in the bitmaps
    for (const QImage &bits : {item->bits().Image, item->bitsP().Image})
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                ASSERT_TRUE(bits.pixel(x, y) == kBlack || bits.pixel(x, y) == kWhite) << x << "," << y;
}

TEST(LabelPicRender, DisplayOnlyPictureIsNotPrinted)
{
    PicDoc t;
    TLabelPic p(&t.doc);
    p.SetPicture(CornerImage(40, 20));
    Place(p, 0);
    p.SetIsJustShow(true);
    EXPECT_TRUE(QuartersNear(Sample(Design(p), DesignRect(p)), kUpright));
    const double dx = MmToPrinterX(1);
    for (int rotation = 0; rotation < 4; ++rotation) {
        const QImage page = Print(p, rotation, dx);
        EXPECT_EQ(Centre(page, PrintRect(p, rotation, dx)), kWhite) << rotation;
    }
}

TEST(LabelPicRender, PathPerDataRow)
{
    PicDoc t;
    QStringList logged;
    TLog log(t.dir.path());
    log.SetMemo([&](const QString &line) { logged << line; });
    const QString a = t.Put("A.png", SolidPng(kRed));
    const QString b = t.Put("B.png", SolidPng(kBlue));
    const QString missing = t.dir.filePath("none.png");
    const QString junk = t.Put("junk.png", "no picture");
    const double dx = MmToPrinterX(1);

    struct Row {
        QString path;
        QRgb printed;
    };
    const std::vector<std::vector<Row>> runs = {
        {{a, kRed}, {b, kBlue}, {missing, kWhite}, {a, kRed}},
        {{a, kRed}, {missing, kWhite}, {a, kRed}},
        {{b, kBlue}, {missing, kWhite}, {missing, kWhite}, {b, kBlue}},
        {{a, kRed}, {junk, kWhite}, {a, kRed}},
    };
    for (size_t run = 0; run < runs.size(); ++run) {
        TLabelPic p(&t.doc);
        Place(p, 1);
        p.SetPathPara(runs[run].front().path);
        p.UpdateBitsP(0);
        logged.clear();
        int missingRows = 0;
        for (size_t row = 0; row < runs[run].size(); ++row) {
            const Row &r = runs[run][row];
            p.SetPathPara(r.path); // the template as it resolves for this row
            const QImage page = Print(p, 0, dx);
            EXPECT_EQ(Centre(page, PrintRect(p, 0, dx)), r.printed) << "run " << run << " row " << row;
            if (r.path == missing)
                ++missingRows;
        }
        EXPECT_EQ(logged.count(QStringLiteral("该图像文件不存在")), missingRows) << "run " << run;
    }
}

TEST(LabelPicRender, DesignAndPrintKeepTheirOwnPictures)
{
    PicDoc t;
    const QString a = t.Put("A.png", SolidPng(kRed));
    const QString b = t.Put("B.png", SolidPng(kBlue));
    const double dx = MmToPrinterX(1);
    TLabelPic p(&t.doc);
    Place(p, 0);
    p.SetPathPara(a);
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kRed);
    EXPECT_EQ(p.PathParaValue(), a);

    // a print that ends on another row loads that row's picture
    p.SetPathPara(b);
    EXPECT_EQ(Centre(Print(p, 0, dx), PrintRect(p, 0, dx)), kBlue);
    EXPECT_EQ(p.PathParaValue(), b);
    // the design view of row A shows A again, and the next print of row A prints A
    p.SetPathPara(a);
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kRed);
    EXPECT_EQ(Centre(Print(p, 0, dx), PrintRect(p, 0, dx)), kRed);
    // the design view of row B after the print bitmap showed A
    p.SetPathPara(b);
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kBlue);
    p.SetPathPara(a);
    EXPECT_EQ(Centre(Print(p, 0, dx), PrintRect(p, 0, dx)), kRed);

    // the same path on every label loads the file once
    WriteFile(a, SolidPng(kGreen));
    EXPECT_EQ(Centre(Print(p, 0, dx), PrintRect(p, 0, dx)), kRed);
    // a path whose file is missing draws nothing in the design view, and the
    // picture comes back with the file
    const QString later = t.dir.filePath("later.png");
    p.SetPathPara(later);
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kWhite);
    WriteFile(later, SolidPng(kBlue));
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kBlue);
    // an empty template shows the content last loaded
    p.SetPathPara(QString());
    EXPECT_EQ(Centre(Design(p), DesignRect(p)), kBlue);
}

TEST(LabelPicRender, PathChangingOnATurnedLabel)
{
    // a label turned a quarter prints a picture of angle 1 turned a half, also
    // when its path changes during the print
    PicDoc t;
    const QString a = t.Put("A.png", Encode(CornerImage(40, 20), "PNG"));
    const QString b = t.Put("B.png", Encode(CornerImage(60, 30), "PNG"));
    const double dx = MmToPrinterX(1);
    TLabelPic p(&t.doc);
    Place(p, 1);
    p.SetPathPara(a);
    t.doc.SetRotateAngle(1);
    p.UpdateBitsP(1);
    for (const QString &path : {a, b, a}) {
        p.SetPathPara(path);
        const QImage page = Print(p, 1, dx);
        EXPECT_TRUE(QuartersNear(Sample(page, PrintRect(p, 1, dx)), TurnedQuarters(2)))
            << path.toStdString() << ": " << Describe(Sample(page, PrintRect(p, 1, dx)));
        EXPECT_EQ(p.bitsP().Turn, 2);
    }
}

TEST(LabelPicRender, PrintedThroughThePdfPrinter)
{
    PicDoc t;
    TPrinter &printer = Printer();
    // the "PDF" printer at 10 dots a millimetre for this test only
    struct Restore {
        TDevMode mode = *Printer().DevMode();
        ~Restore()
        {
            *Printer().DevMode() = mode;
            TPrinter::SetPdfOptions(QString(), 300);
        }
    } restore;
    TPrinter::SetPdfOptions(t.dir.filePath("out"), 254);
    ASSERT_TRUE(printer.SelectPrinter("PDF"));
    printer.DevMode()->dmPaperWidth = 300;
    printer.DevMode()->dmPaperLength = 300; // room for the label upright and turned
    const double dx = MmToPrinterX(1);

    // one page per data row: A, B, missing, A
    const QString a = t.Put("A.png", SolidPng(kRed));
    const QString b = t.Put("B.png", SolidPng(kBlue));
    const QString rows[] = {a, b, t.dir.filePath("none.png"), a};
    const QRgb want[] = {kRed, kBlue, kWhite, kRed};
    TLabelPic p(&t.doc);
    Place(p, 0);
    p.SetPathPara(rows[0]);
    p.UpdateBitsP(0);
    printer.SetTitle("rows");
    printer.BeginDoc();
    for (int row = 0; row < 4; ++row) {
        if (row > 0)
            printer.NewPage();
        p.SetPathPara(rows[row]);
        p.PrintSelf(printer.Canvas(), 0, 0, dx, dx);
    }
    printer.EndDoc();

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(printer.LastPdfFile()), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const QImage page = RenderPage(pdf, row, QSize(300, 300)); // 10 dots a millimetre
        EXPECT_TRUE(Near(page.pixel(60, 50), want[row], 10)) << "row " << row;
    }

    // an embedded PDF page on a label printed at every rotation
    TLabelPdf d(&t.doc);
    d.LoadImageFromFile(t.Put("c.pdf", CornerPdf()));
    Place(d, 0);
    printer.SetTitle("turns");
    printer.BeginDoc();
    for (int rotation = 0; rotation < 4; ++rotation) {
        if (rotation > 0)
            printer.NewPage();
        d.UpdateBitsP(rotation);
        PrintTurned(printer.Canvas(), d, rotation, dx);
    }
    printer.EndDoc();
    QPdfDocument turns;
    ASSERT_EQ(turns.load(printer.LastPdfFile()), QPdfDocument::Error::None);
    ASSERT_EQ(turns.pageCount(), 4);
    for (int rotation = 0; rotation < 4; ++rotation) {
        const QImage page = RenderPage(turns, rotation, QSize(300, 300));
        const QRect at = PrintRect(d, rotation, 10);
        EXPECT_TRUE(QuartersNear(Sample(page, at), TurnedQuarters(rotation)))
            << "rotation " << rotation << ": " << Describe(Sample(page, at));
    }
}

TEST(LabelPicRender, SizingStretchesUntilItStops)
{
    PicDoc t;
    TLabelPic p(&t.doc);
    p.SetPicture(CornerImage(40, 20));
    Place(p, 0);
    EXPECT_TRUE(QuartersNear(Sample(Design(p), DesignRect(p)), kUpright));
    EXPECT_EQ(p.bits().Image.size(), QSize(80, 40));
    p.StartSizing(10 * mm, 7 * mm);
    p.SizingRightBottom(14 * mm, 9 * mm);
    const QImage during = Design(p);
    EXPECT_EQ(p.bits().Image.size(), QSize(80, 40)) << "stretched while sizing";
    EXPECT_TRUE(QuartersNear(Sample(during, DesignRect(p)), kUpright));
    p.StopSizing();
    EXPECT_FALSE(p.IsSizing);
    EXPECT_EQ(p.bits().Image.size(), QSize(120, 60));
}

TEST(LabelPicRender, StoredPictureStandsForItsPath)
{
    // a label file's picture was loaded from "PathParaValue": while the
    // template resolves to that path the stored picture is shown, and the file
    // is read again once another path came in between
    PicDoc t;
    const QString a = t.Put("A.png", SolidPng(kRed));
    const QString b = t.Put("B.png", SolidPng(kBlue));
    TLabelPic p(&t.doc);
    Place(p, 0);
    p.SetPathPara(a);
    ASSERT_EQ(Centre(Design(p), DesignRect(p)), kRed);
    const QByteArray xml = SaveItem(p);
    WriteFile(a, SolidPng(kGreen));

    TLabelPic back(&t.doc);
    LoadItem(back, xml);
    EXPECT_EQ(back.PathParaValue(), a);
    EXPECT_EQ(Centre(Design(back), DesignRect(back)), kRed);
    back.SetPathPara(b);
    EXPECT_EQ(Centre(Design(back), DesignRect(back)), kBlue);
    back.SetPathPara(a);
    EXPECT_EQ(Centre(Design(back), DesignRect(back)), kGreen);
}

TEST(LabelPicRender, AnItemReachingPastThePaperIsMadeOnlyWhereThePaperShowsIt)
{
    // an item from 27 mm on a paper 30 mm wide: its print bitmap is the part
    // of the whole item's (as on a paper 40 mm wide) that lies on the paper,
    // at every turn of the item and rotation of the label
    PicDoc t;
    const QString png = t.Put("corner.png", Encode(CornerImage(40, 20), "PNG"));
    const QString svg = t.Put("corner.svg", CornerSvg().toUtf8());
    const QString pdf = t.Put("corner.pdf", CornerPdf());
    for (const QString &file : {png, svg, pdf}) {
        for (int angle = 0; angle < 4; ++angle) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                SCOPED_TRACE(file.toStdString() + " angle " + std::to_string(angle) + " rotation " +
                             std::to_string(rotation));
                std::unique_ptr<TLabelPicItem> item;
                if (file == pdf) {
                    auto d = std::make_unique<TLabelPdf>(&t.doc);
                    d->LoadImageFromFile(file);
                    item = std::move(d);
                } else {
                    auto p = std::make_unique<TLabelPic>(&t.doc);
                    ASSERT_TRUE(p->LoadImageFromFile(file));
                    item = std::move(p);
                }
                Place(*item, angle);
                item->SetLeft(27 * mm);
                item->SetWidth((angle % 2 ? 4 : 8) * mm);
                t.doc.SetPaperWidth(40 * mm);
                item->UpdateBitsP(rotation);
                const TPicBits whole = item->bitsP();
                ASSERT_EQ(whole.Part, QRectF(0, 0, 1, 1));
                t.doc.SetPaperWidth(30 * mm);
                item->UpdateBitsP(rotation);
                const TPicBits &part = item->bitsP();
                // 3 mm of the item's width
                const QRectF p = part.Part;
                EXPECT_NEAR((rotation % 2 ? p.height() : p.width()) * (angle % 2 ? 4 : 8), 3, 0.1);
                EXPECT_DOUBLE_EQ(rotation % 2 ? p.width() : p.height(), 1.0);
                const QSize w = whole.Image.size();
                const QRect crop(QPoint(qRound(p.left() * w.width()), qRound(p.top() * w.height())),
                                 QPoint(qRound(p.right() * w.width()) - 1, qRound(p.bottom() * w.height()) - 1));
                ASSERT_TRUE(SameSize(crop.size(), part.Image.size()));
                const QImage expected = whole.Image.copy(crop);
                int differ = 0;
                for (int y = 0; y < std::min(expected.height(), part.Image.height()); ++y)
                    for (int x = 0; x < std::min(expected.width(), part.Image.width()); ++x)
                        differ += !Near(expected.pixel(x, y), part.Image.pixel(x, y), 40);
                // at most the dots along the cut, rounded otherwise
                EXPECT_LE(differ, expected.width() + expected.height()) << Describe(Sample(part.Image, part.Image.rect()));
            }
        }
    }
}
