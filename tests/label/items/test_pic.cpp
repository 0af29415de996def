// The picture item: files of every format, content that does not match its
// name, the embedded forms, defaults, copies, turns and the hit test.
#include "label/items/test_pic_kit.h"

#include "label/UHelperPub.h"
#include "label/items/ULabelItemFactory.h"
#include "label/items/ULabelPicBits.h"
#include "label/document/ULabelTableCodec.h"

#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pickit;

namespace
{

// Parses xml and returns its root element. A parse failure is recorded as a test failure, but the
// root is still returned, empty.
pugi::xml_node Parse(pugi::xml_document &doc, const QByteArray &xml)
{
    EXPECT_TRUE(ParseXml(doc, xml));
    return doc.document_element();
}

// Lists the root's child names in document order, so a test can check both which elements are
// written and their order.
QStringList ChildNames(const QByteArray &xml)
{
    pugi::xml_document doc;
    QStringList names;
    for (auto c : Parse(doc, xml).children())
        names << QString::fromUtf8(c.name());
    return names;
}

// Returns the text of the root's child with the given name, or an empty string when that child is
// missing.
QString Child(const QByteArray &xml, const char *name)
{
    pugi::xml_document doc;
    return vecGetSonValue(Parse(doc, xml), name, QString());
}

} // namespace

TEST(LabelPic, NewItemAndHitTest)
{
    TLabelPic p(nullptr);
    EXPECT_EQ(p.ItemRect(), (TFloatRect{10, 10, 20, 20}));
    EXPECT_TRUE(p.IsRegularRect);
    // All four corners of a new picture can be dragged to resize it.
    EXPECT_TRUE(p.CanSizingLeftTop && p.CanSizingLeftBottom && p.CanSizingRightTop && p.CanSizingRightBottom);
    EXPECT_FALSE(p.IsJustShow() || p.IsBlack());
    EXPECT_EQ(p.Angle(), 0);
    EXPECT_TRUE(p.PathPara().isEmpty() && p.PathParaValue().isEmpty() && p.FileType().isEmpty());
    EXPECT_STREQ(p.ClassName(), "TLabelPic");

    struct Point {
        double x, y;
        bool in;
    } points[] = {
        {15, 15, true},  {10, 15, false},          {20, 15, false},          {15, 10, false},
        {15, 20, false}, {10.0001, 10.0001, true}, {19.9999, 19.9999, true}, {9, 15, false},
    };
    // IsMatch takes Length coordinates, so each millimetre position is scaled and rounded half to
    // even. The 10 to 20 mm box leaves out both edges, while 10.0001 and 19.9999 mm lie inside.
    for (const Point &pt : points)
        EXPECT_EQ(p.IsMatch(RoundHalfEven(pt.x * mm), RoundHalfEven(pt.y * mm)), pt.in)
            << pt.x << "," << pt.y;

    // the minimum size of a regular rectangle
    p.StartSizing(20 * mm, 20 * mm);
    // Dragging the right edge from 20 mm to 5 mm, past the left edge at 10 mm, stops at 11 mm. A
    // regular rectangle thus keeps at least 1 mm of width.
    p.SizingRight(5 * mm, 20 * mm);
    EXPECT_EQ(p.Right(), 11 * mm);
}

TEST(LabelPic, RotateBitmapQuarterKinds)
{
    // a 3 x 2 bitmap of six distinct pixels, a..f row by row
    QImage src(3, 2, QImage::Format_ARGB32_Premultiplied);
    // The six colours are opaque and differ only in the blue byte, so each pixel's destination can
    // be traced.
    const QRgb a = 0xff000001, b = 0xff000002, c = 0xff000003, d = 0xff000004, e = 0xff000005, f = 0xff000006;
    const QRgb px[2][3] = {{a, b, c}, {d, e, f}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.setPixel(x, y, px[y][x]);
    // Kind 0 leaves the bitmap as is, 1 and 3 turn it a quarter and swap width and height, 2 turns
    // it half way, 4 mirrors it left to right and 5 top to bottom. Any other kind, such as -1 or
    // 6, leaves it unchanged.
    struct Case {
        int kind;
        int w, h;
        std::vector<QRgb> rows;
    } cases[] = {
        {0, 3, 2, {a, b, c, d, e, f}},
        {1, 2, 3, {c, f, b, e, a, d}}, // counter-clockwise: the top-right pixel goes to the top-left
        {2, 3, 2, {f, e, d, c, b, a}},
        {3, 2, 3, {d, a, e, b, f, c}}, // clockwise: the bottom-left pixel goes to the top-left
        {4, 3, 2, {c, b, a, f, e, d}},
        {5, 3, 2, {d, e, f, a, b, c}},
        {6, 3, 2, {a, b, c, d, e, f}}, // no such kind: unchanged
        {-1, 3, 2, {a, b, c, d, e, f}},
    };
    for (const Case &cs : cases) {
        QImage img = src;
        RotateBitmapQuarter(img, cs.kind);
        ASSERT_EQ(img.size(), QSize(cs.w, cs.h)) << cs.kind;
        std::vector<QRgb> got;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                got.push_back(img.pixel(x, y));
        EXPECT_EQ(got, cs.rows) << "kind " << cs.kind;
    }
    QImage empty;
    // A null image stays null and does not fail.
    RotateBitmapQuarter(empty, 1);
    EXPECT_TRUE(empty.isNull());
}

TEST(LabelPic, LoadsEveryFormatByContent)
{
    PicDoc t;
    const QImage corner = CornerImage(40, 20);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *fileType;
        QSize size;
    } cases[] = {
        {"a.png", Encode(corner, "PNG"), "png", {40, 20}},
        {"a.JPG", Encode(corner, "JPEG"), "jpg", {40, 20}},
        {"a.jpeg", Encode(corner, "JPEG"), "jpeg", {40, 20}},
        {"a.bmp", Encode(corner, "BMP"), "bmp", {40, 20}},
        {"a.gif", TinyGif(), "gif", {2, 1}},
        {"a.svg", CornerSvg().toUtf8(), "svg", {40, 20}},
        // content that does not match the name is still read
        {"jpeg.png", Encode(corner, "JPEG"), "png", {40, 20}},
        {"bmp.gif", Encode(corner, "BMP"), "gif", {40, 20}},
        {"png", Encode(corner, "PNG"), "png", {40, 20}},
        // the kind of content decides between drawing and raster picture
        {"svg.png", CornerSvg().toUtf8(), "svg", {40, 20}},
        {"bom.svg", "\xEF\xBB\xBF" + CornerSvg().toUtf8(), "svg", {40, 20}},
        {"utf16.svg",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char *>(CornerSvg().utf16()), CornerSvg().size() * 2),
         "svg",
         {40, 20}},
        {"png.svg", Encode(corner, "PNG"), "png", {40, 20}},
        {"jpeg.svg", Encode(corner, "JPEG"), "jpg", {40, 20}},
    };
    // For raster content, FileType follows the lower-cased extension (a.JPG gives jpg), even when
    // the bytes are another format. A file named svg that holds raster bytes takes the detected
    // raster type instead, as png.svg and jpeg.svg show, and SVG text named png becomes svg.
    for (const Case &cs : cases) {
        TLabelPic p(&t.doc);
        ASSERT_TRUE(p.LoadImageFromFile(t.Put(cs.name, cs.bytes))) << cs.name;
        EXPECT_EQ(p.FileType(), cs.fileType) << cs.name;
        // An SVG's size is its renderer's default size, taken from its width and height
        // attributes. A raster picture's size is the decoded image's pixel size.
        const QSize size = p.IsSvg() ? p.fsvg().Renderer->defaultSize() : p.img().Image.size();
        EXPECT_EQ(size, cs.size) << cs.name;
        if (!p.IsSvg()) {
            EXPECT_EQ(p.img().Data, cs.bytes) << cs.name << ": the file's own bytes are kept";
        }

        // and the same after the label file round trip
        TLabelPic back(&t.doc);
        pugi::xml_document doc;
        // Load4Node reads back the element SaveItem wrote, so the type and size must also survive
        // the label file form.
        back.Load4Node(Parse(doc, SaveItem(p)));
        EXPECT_EQ(back.FileType(), cs.fileType);
        const QSize backSize = back.IsSvg() ? back.fsvg().Renderer->defaultSize() : back.img().Image.size();
        EXPECT_EQ(backSize, cs.size) << cs.name << " after saving and loading";
    }
    // the GIF's two pixels
    TLabelPic gif(&t.doc);
    ASSERT_TRUE(gif.LoadImageFromFile(t.Put("b.gif", TinyGif())));
    // GIF decoding must give the exact palette colours, red and then blue.
    EXPECT_EQ(gif.img().Image.pixel(0, 0), kRed);
    EXPECT_EQ(gif.img().Image.pixel(1, 0), kBlue);
}

TEST(LabelPic, FailedLoadKeepsTheItem)
{
    PicDoc t;
    TLabelPic p(&t.doc);
    const QByteArray png = Encode(CornerImage(40, 20), "PNG");
    ASSERT_TRUE(p.LoadImageFromFile(t.Put("good.png", png)));
    const QByteArray before = SaveItem(p);
    // The bad inputs are text named png, broken SVG text, a zero-byte file, a PNG cut after 30
    // bytes, a missing file and the folder itself.
    const QString bad[] = {
        t.Put("junk.png", "this is no picture"), t.Put("junk.svg", "<svg this is broken"),
        t.Put("empty.jpg", QByteArray()),        t.Put("half.png", png.left(30)),
        t.dir.filePath("missing.png"),           t.dir.path(),
    };
    for (const QString &path : bad) {
        // This item reports a failed load by returning false, whereas the PDF item throws. The
        // saved XML must still match the picture loaded first.
        EXPECT_FALSE(p.LoadImageFromFile(path)) << path.toStdString();
        EXPECT_EQ(SaveItem(p), before) << path.toStdString() << ": content and file type unchanged";
    }
}

TEST(LabelPic, SaveLoadRoundTrips)
{
    PicDoc t;
    // Variant 0 loads a PNG with every flag off. Variant 1 sets SVG text with IsLock, IsJustShow
    // and IsBlack on. Variant 2 has no picture and empty paths. The angle is variant + 1, so it
    // runs from 1 to 3.
    auto make = [&](int variant) {
        auto p = std::make_unique<TLabelPic>(&t.doc);
        p->SetName("Picture7");
        p->SetLeft(3 * mm);
        p->SetTop(4 * mm);
        // Width and height are raw Length values rather than whole millimetres, so the round trip
        // must keep exact units.
        p->SetWidth(12345);
        p->SetHeight(67891);
        p->SetOrder(3);
        p->SetIsLock(variant == 1);
        p->SetIsJustShow(variant != 0);
        p->SetPathPara(variant == 2 ? QString() : QStringLiteral("D:\\pics\\[#%name%#].png"));
        p->SetPathParaValue(variant == 2 ? QString() : QStringLiteral("D:\\pics\\a b.png"));
        p->SetAngle(variant + 1);
        p->SetIsBlack(variant == 1);
        if (variant == 0)
            p->LoadImageFromFile(t.Put("c.png", Encode(CornerImage(200, 90), "PNG")));
        else if (variant == 1)
            p->SetSvgText(CornerSvg());
        return p;
    };
    for (int variant = 0; variant < 3; ++variant) {
        auto p = make(variant);
        const QByteArray xml = SaveItem(*p);
        TLabelPic back(&t.doc);
        pugi::xml_document doc;
        back.Load4Node(Parse(doc, xml));
        // Loading and saving again must give identical bytes.
        EXPECT_EQ(SaveItem(back), xml) << "variant " << variant;
        EXPECT_EQ(back.Angle(), variant + 1);
        // All three variants write the same 17 elements in this order, even when there is no
        // picture.
        EXPECT_EQ(ChildNames(xml), QStringList({"Name", "Left", "Top", "Width", "Height", "Order", "Selected",
                                                "IsLock", "IsConvert", "IsGS1", "IsJustShow", "PathPara",
                                                "PathParaValue", "FileType", "Image", "Angle", "IsBlack"}));
    }
    // the embedded forms: a raster picture in a zlib stream as Base64 lines of
    // 76 characters, an SVG drawing as its text, an empty picture as the
    // stream of no bytes
    const QString image = Child(SaveItem(*make(0)), "Image");
    const QStringList lines = image.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    // Every line but the last must be exactly 76 characters long.
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    // ZipBase64ToStream reverses the embedding and must give back the PNG file's own bytes, which
    // begin with the PNG signature.
    EXPECT_EQ(ZipBase64ToStream(image), make(0)->img().Data);
    EXPECT_TRUE(ZipBase64ToStream(image).startsWith("\x89PNG"));
    EXPECT_EQ(Child(SaveItem(*make(1)), "Image"), CornerSvg());
    EXPECT_EQ(Child(SaveItem(*make(2)), "Image"), "eJwDAAAAAAE=");
}

TEST(LabelPic, LoadDefaultsAndDamagedData)
{
    PicDoc t;
    // Each case loads an element that is bare or nearly so. Anything missing takes its default:
    // angle 0, every flag off and no picture.
    struct Case {
        const char *xml;
        int angle;
        bool hasImage;
    } cases[] = {
        {"<TLabelPic/>", 0, false},
        {"<TLabelPic><Angle>x</Angle></TLabelPic>", 0, false},
        {"<TLabelPic><Angle>5</Angle></TLabelPic>", 1, false}, // taken modulo 4, never a mirror
        {"<TLabelPic><Angle>-1</Angle></TLabelPic>", 3, false},
        {"<TLabelPic><FileType>png</FileType><Image>%%% no base64</Image></TLabelPic>", 0, false},
        {"<TLabelPic><FileType>png</FileType><Image>aGVsbG8gd29ybGQ=</Image></TLabelPic>", 0,
         false}, // no zlib
        {"<TLabelPic><FileType>png</FileType><Image>eJwDAAAAAAE=</Image></TLabelPic>", 0, false},
        {"<TLabelPic><FileType>svg</FileType><Image>&lt;svg broken</Image></TLabelPic>", 0, false},
    };
    for (const Case &cs : cases) {
        TLabelPic p(&t.doc);
        pugi::xml_document doc;
        p.Load4Node(Parse(doc, cs.xml));
        // An Angle that is not a number falls back to 0, and a negative value wraps, so -1 reads
        // as 3.
        EXPECT_EQ(p.Angle(), cs.angle) << cs.xml;
        EXPECT_FALSE(p.IsJustShow() || p.IsBlack() || p.Selected()) << cs.xml;
        // Base64 that fails, data that is not a zlib stream, an empty stream and broken SVG text
        // all leave the image null without throwing.
        EXPECT_EQ(p.img().Image.isNull(), !cs.hasImage) << cs.xml;
        // an empty picture draws nothing and its ratio is none
        QImage canvas = Canvas(300, 300);
        QPainter painter(&canvas);
        p.DrawSelf(&painter, 0, 0, 1, false);
        painter.end();
        // The canvas centre, pixel (150, 150), lies inside the 10 to 20 mm box at ten pixels a
        // millimetre, yet it must stay white.
        EXPECT_EQ(canvas.pixel(150, 150), kWhite) << cs.xml;
        const Length h = p.Height();
        p.SyncHeight();
        p.SyncWidth();
        // The height does not move, which confirms that syncing without a ratio is a no-op.
        EXPECT_EQ(p.Height(), h);
    }
    // bytes no decoder takes (a metafile) are kept and saved again unchanged
    const QString emf = StreamToZipBase64(QByteArray::fromHex("0100000058000000") + "not decodable");
    TLabelPic p(&t.doc);
    pugi::xml_document doc;
    p.Load4Node(Parse(doc, QStringLiteral("<TLabelPic><FileType>emf</FileType><Image>%1</Image></TLabelPic>")
                               .arg(emf)
                               .toUtf8()));
    // A null image here does not mean the data was dropped, because the saved Image text must
    // equal the input.
    EXPECT_TRUE(p.img().Image.isNull());
    EXPECT_EQ(Child(SaveItem(p), "Image"), emf);
}

TEST(LabelPic, CopyTakesEverything)
{
    PicDoc t;
    TLabelPic p(&t.doc);
    p.SetName("Picture1");
    p.SetOrder(4);
    p.SetIsGS1(true);
    ASSERT_TRUE(p.LoadImageFromFile(t.Put("c.png", Encode(CornerImage(40, 20), "PNG"))));
    p.SetIsJustShow(true);
    p.SetPathPara("x[#%p%#]");
    p.SetPathParaValue("x1");
    p.Rotate2();
    p.SetIsBlack(true);
    auto c = p.Copy();
    ASSERT_STREQ(c->ClassName(), "TLabelPic");
    // Copy shifts the duplicate 5 mm, to 15..25 mm, just as for the PDF item.
    EXPECT_EQ(c->ItemRect(), (TFloatRect{15, 15, 25, 25}));
    // Putting the copy back on the original rectangle leaves only the copied fields to compare.
    // The matching XML then shows that the name, order, GS1 flag, picture, paths, turn and black
    // setting all carried over.
    c->SetLeft(p.Left());
    c->SetTop(p.Top());
    c->SetRight(p.Right());
    c->SetBottom(p.Bottom());
    EXPECT_EQ(SaveItem(*c), SaveItem(p));

    TLabelPic svg(&t.doc);
    svg.SetSvgText(CornerSvg());
    auto cs = svg.Copy();
    // A copy of an SVG picture gets both the text and a renderer that reports itself valid.
    EXPECT_EQ(static_cast<TLabelPic &>(*cs).fsvg().Text, CornerSvg());
    EXPECT_TRUE(static_cast<TLabelPic &>(*cs).fsvg().IsValid());
}

TEST(LabelPic, TurnsAndAspect)
{
    PicDoc t;
    TLabelPic p(&t.doc);
    p.SetWidth(30 * mm);
    p.SetHeight(10 * mm);
    for (int i = 1; i <= 4; ++i) {
        p.Rotate2();
        // Each Rotate2 adds a quarter turn and swaps width and height. After four turns the item
        // is back at angle 0 and 30 x 10 mm.
        EXPECT_EQ(p.Angle(), i % 4);
        EXPECT_EQ(p.Width(), (i % 2 ? 10 : 30) * mm);
        EXPECT_EQ(p.Height(), (i % 2 ? 30 : 10) * mm);
    }
    // Rotate turns the other way, from angle 0 to 3, and also swaps the box to 10 x 30 mm.
    p.Rotate();
    EXPECT_EQ(p.Angle(), 3);
    EXPECT_EQ(p.Width(), 10 * mm);
    // Back at angle 0, the ratio below is that of the upright picture.
    p.Rotate2();

    // a picture of 400 x 200 pixels
    ASSERT_TRUE(p.LoadImageFromFile(t.Put("r.png", Encode(CornerImage(400, 200), "PNG"))));
    // AspectRatio is width over height, here 400 / 200 = 2.
    EXPECT_DOUBLE_EQ(p.AspectRatio(), 2.0);
    p.SetWidth(40 * mm);
    p.SyncHeight();
    // SyncHeight divides the width by the ratio: 40 mm / 2 = 20 mm. SyncWidth multiplies the
    // height by it: 30 mm x 2 = 60 mm.
    EXPECT_EQ(p.Height(), 20 * mm);
    p.SetHeight(30 * mm);
    p.SyncWidth();
    EXPECT_EQ(p.Width(), 60 * mm);
    // turned a quarter, the box shows the picture 200 wide and 400 high
    p.Rotate2();
    // At angle 1 the ratio inverts to 200 / 400 = 0.5, so a width of 10 mm gives a height of 20
    // mm.
    EXPECT_DOUBLE_EQ(p.AspectRatio(), 0.5);
    p.SetWidth(10 * mm);
    p.SyncHeight();
    EXPECT_EQ(p.Height(), 20 * mm);

    // ratios rounded to four decimals: 300 x 70 pixels
    TLabelPic q(&t.doc);
    ASSERT_TRUE(q.LoadImageFromFile(t.Put("q.png", Encode(CornerImage(300, 70), "PNG"))));
    // 300 / 70 = 4.285714..., which rounds to 4.2857. The width uses the rounded ratio: 10 mm is
    // 100000 units, and x 4.2857 gives 428570 rather than 428571.
    EXPECT_DOUBLE_EQ(q.AspectRatio(), 4.2857);
    q.SetHeight(10 * mm);
    q.SyncWidth();
    EXPECT_EQ(q.Width(), 428570);
}

TEST(LabelPic, FactoryAndDocumentSetters)
{
    PicDoc t;
    const QString png = t.Put("c.png", Encode(CornerImage(40, 20), "PNG"));
    const QString pdf = t.Put("c.pdf", CornerPdf());
    auto pic = std::make_unique<TLabelPic>(&t.doc);
    ASSERT_TRUE(pic->LoadImageFromFile(png));
    auto pdfItem = std::make_unique<TLabelPdf>(&t.doc);
    pdfItem->LoadImageFromFile(pdf);
    t.doc.AddItem(std::move(pic));
    // The PDF item is placed at 30, 2 mm, so the picture's area can be sampled with nothing drawn
    // over it.
    t.doc.AddItem(std::move(pdfItem))->OffsetTo(30 * mm, 2 * mm); // clear of the picture
    const QString saved = t.doc.SaveToString();

    TLabelPrint back;
    // Loading the saved string restores both items in order with their classes, and saving again
    // gives the same text.
    back.LoadFromString(saved);
    ASSERT_EQ(back.Items().size(), 2u);
    EXPECT_STREQ(back.Items()[0]->ClassName(), "TLabelPic");
    EXPECT_STREQ(back.Items()[1]->ClassName(), "TLabelPdf");
    EXPECT_EQ(back.SaveToString(), saved);
    // The factory builds either item type from its class name.
    ASSERT_TRUE(CreateLabelItem("TLabelPic", &back));
    ASSERT_TRUE(CreateLabelItem("TLabelPdf", &back));

    auto *p = static_cast<TLabelPic *>(back.Items()[0].get());
    auto *d = static_cast<TLabelPdf *>(back.Items()[1].get());
    // the loaded label draws its pictures, bitmaps made on demand
    {
        QImage canvas(500, 300, QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        // UpdatePicBits has not been called before this draw, and the picture's rectangle is
        // sampled at ten pixels per millimetre.
        back.DrawSelf(&painter, 1, 0, 0);
        painter.end();
        const TFloatRect r = p->ItemRect();
        const QRect at(QPoint(int(r.Left * 10), int(r.Top * 10)),
                       QPoint(int(r.Right * 10) - 1, int(r.Bottom * 10) - 1));
        EXPECT_TRUE(QuartersNear(Sample(canvas, at), kUpright)) << Describe(Sample(canvas, at));
    }
    back.UpdatePicBits();
    EXPECT_EQ(p->bits().Image.size(), QSize(100, 100)); // 10 mm at the label's 254 dpi
    back.SelectAll();
    // Each path setter reaches only its own item type, even though both items are selected: the
    // picture path goes to the TLabelPic and the PDF path to the TLabelPdf.
    back.SetSelectedItemPicPathPara("pic path");
    back.SetSelectedItemPdfPathPara("pdf path");
    EXPECT_EQ(p->PathPara(), "pic path");
    EXPECT_EQ(d->PathPara(), "pdf path");
    back.SetSelectedItemIsJustShow(true);
    EXPECT_TRUE(p->IsJustShow() && d->IsJustShow());
    back.SetSelectedItemIsBlack(true);
    EXPECT_TRUE(p->IsBlack() && d->IsBlack());
    // Setting IsBlack through the document also sets Black in each item's bits.
    EXPECT_TRUE(p->bits().Black && d->bits().Black);
    // a locked item is passed over, by the turns too
    d->SetIsLock(true);
    const Length dw = d->Width();
    // SetSelectedItemRotate turns the picture from 0 to 3, as Rotate does, and leaves the locked
    // PDF at angle 0.
    back.SetSelectedItemRotate();
    EXPECT_EQ(p->Angle(), 3);
    EXPECT_EQ(d->Angle(), 0);
    back.SetSelectedItemRotate2();
    back.SetSelectedItemRotate2();
    // Two more quarter turns take the picture from 3 to 1, that is 5 mod 4, while the locked PDF
    // keeps its width.
    EXPECT_EQ(p->Angle(), 1);
    EXPECT_EQ(d->Width(), dw);
    back.SetSelectedItemIsJustShow(false);
    EXPECT_FALSE(p->IsJustShow());
    // The locked PDF keeps the IsJustShow value it had before it was locked.
    EXPECT_TRUE(d->IsJustShow());
    // unselected items are left alone
    p->SetSelected(false);
    back.SetSelectedItemIsBlack(false);
    // The picture is no longer selected, so its IsBlack stays true.
    EXPECT_TRUE(p->IsBlack());
}
