// The design surface's clipboard (copy, the four paste sources, files copied
// in a file manager) and its double-click roads (content editor, image
// store, page setup) through the dialog hooks.
#include "designer/surface/DesignHost.h"

#include "label/items/ULabelItemFactory.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/items/ULabelText.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using testkit::TDesignStage;

namespace {

// Shorthand so positions read in millimetres: 10 * mm is the Length of ten millimetres, whatever
// unit Length itself counts in.
constexpr Length mm = kLengthPerMm;

// For its lifetime, records the message of each exception the surface reports in Seen. The
// destructor clears the handler, so later tests do not write into a destroyed list.
struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

// Encodes a w by h black picture as PNG bytes in memory, so the expected proportions are known;
// for example, Png(40, 20) has an aspect ratio of 2.
QByteArray Png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Writes the bytes under name in the temporary directory and returns the full path, which the
// caller turns into a file URL.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Produces a one-page PDF of 40 by 20 mm, so a pasted PDF should come out about twice as wide as
// high. The painter and writer finish the file when they go out of scope at return.
QString WritePdf(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QSizeF(40, 20), QPageSize::Millimeter));
    QPainter p(&pdf);
    p.drawText(QPointF(100, 100), QStringLiteral("PDF"));
    return path;
}

// Puts the data on the clipboard and presses Ctrl+V on the surface.
void Paste(TDesignStage &stage, QMimeData *md)
{
    // QClipboard::setMimeData takes ownership of md, which is why callers hand over a new'd
    // QMimeData and never delete it.
    QGuiApplication::clipboard()->setMimeData(md);
    QTest::keyClick(&stage.Surface(), Qt::Key_V, Qt::ControlModifier);
}

// Encodes s as UTF-16 little-endian, low byte first for each code unit; for example, "A" (0x0041)
// becomes the bytes 0x41 0x00.
QByteArray Utf16Le(const QString &s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

// Ctrl+C stores the selection under the item format only. Ctrl+V appends one copy, moved 10 mm
// right and 10 mm down, with the next numbered name.
TEST(DesignClipboard, CopyThenPasteAddsTheCopyTenMillimetresOnUnderTheNextName)
{
    TDesignStage stage;
    TLabelItem *a = testkit::AddBox(stage.Doc, 20, 10);
    QTest::keyClick(&stage.Surface(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(md && md->hasFormat(stage.Var.ftLabelItem));
    EXPECT_FALSE(md->hasText()) << "a paste of our own items adds no text item";
    // The item format carries the document's own save text for the selection, two bytes per
    // character.
    EXPECT_EQ(md->data(stage.Var.ftLabelItem), Utf16Le(stage.Doc.SaveSelectedItemsToString()));

    QTest::keyClick(&stage.Surface(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(stage.Doc.Items().size(), 2u);
    // A paste appends, so the copy is the second item and the original stays first.
    const TLabelItem *copy = stage.Doc.Items()[1].get();
    EXPECT_STREQ(copy->ClassName(), "TLabelRect");
    EXPECT_EQ(copy->Left(), a->Left() + 10 * mm);
    EXPECT_EQ(copy->Top(), a->Top() + 10 * mm);
    EXPECT_EQ(copy->Width(), a->Width());
    EXPECT_EQ(a->Name(), QStringLiteral("Shape1"));
    EXPECT_EQ(copy->Name(), QStringLiteral("Shape2"));
}

// With no current item, Ctrl+C must leave the earlier clipboard text in place and must not add the
// item format.
TEST(DesignClipboard, CopyWithoutACurrentItemLeavesTheClipboard)
{
    TDesignStage stage;
    testkit::AddBox(stage.Doc, 20, 10);
    // Clearing the current item is the only difference from the copy test above, and it leaves
    // Ctrl+C with nothing to copy.
    stage.Doc.CurPrintItem = nullptr;
    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    QTest::keyClick(&stage.Surface(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(stage.Var.ftLabelItem));
}

TEST(DesignClipboard, ItemBlocksOfOddByteCountsReadWholeCharactersOnly)
{
    TDesignStage stage;
    testkit::AddBox(stage.Doc, 20, 10);
    // The raw bytes that a copy of the selected box would put under the item format.
    const QByteArray block = stage.Doc.CopySelectedToClipboardData();
    struct Case {
        QByteArray data;
        size_t added;
    };
    // Each case pairs bytes with the number of items it should add. A whole block plus one stray
    // byte still pastes one item, because the stray byte is not a whole character. A lone '<' and
    // the block's first byte are half a character each and add nothing.
    const Case cases[] = {{block + 'x', 1}, {QByteArray("<"), 0}, {block.left(1), 0}};
    for (const Case &c : cases) {
        const size_t before = stage.Doc.Items().size();
        auto *md = new QMimeData;
        md->setData(stage.Var.ftLabelItem, c.data);
        Paste(stage, md);
        EXPECT_EQ(stage.Doc.Items().size(), before + c.added) << c.data.size() << " bytes";
    }
}

// Text pasted beside a URL list holding only a .txt file becomes one text item, both for free text
// and for text equal to the file's path. The new item becomes current.
TEST(DesignClipboard, TextBesideATxtFileListIsOneTextItem)
{
    TDesignStage stage;
    QTemporaryDir dir;
    const QString txt = WriteFile(dir, QStringLiteral("a.txt"), "text");
    // The second round uses the file's own path as the text, the case a file manager produces.
    for (const QString &text : {QStringLiteral("hello"), txt}) {
        const size_t before = stage.Doc.Items().size();
        auto *md = new QMimeData;
        md->setText(text);
        md->setUrls({QUrl::fromLocalFile(txt)});
        Paste(stage, md);
        ASSERT_EQ(stage.Doc.Items().size(), before + 1);
        const TLabelItem *item = stage.Doc.Items().back().get();
        EXPECT_STREQ(item->ClassName(), "TLabelText");
        EXPECT_EQ(item->Text(), text);
        EXPECT_EQ(stage.Doc.CurPrintItem, item);
    }
}

TEST(DesignClipboard, FilesFromAFileManagerAreOneItemEach)
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, QStringLiteral("a.png"), Png(40, 20));
    const QString b = WriteFile(dir, QStringLiteral("B.PNG"), Png(30, 10));
    const QString c = WritePdf(dir, QStringLiteral("c.pdf"));
    const QString d = WriteFile(dir, QStringLiteral("d.txt"), "text");
    // The list holds two pictures, a text file and a PDF, in that order; three items are expected,
    // so the .txt entry is skipped and the others keep their order.
    const QList<QUrl> urls = {QUrl::fromLocalFile(a), QUrl::fromLocalFile(d), QUrl::fromLocalFile(b),
                              QUrl::fromLocalFile(c)};
    QStringList paths, links;
    for (const QUrl &u : urls) {
        paths << u.toLocalFile();
        links << u.toString();
    }
    // What file managers put beside the list: the paths, the links, or nothing;
    // some add a picture of the first file.
    struct Case {
        QString text;
        bool picture;
        const char *reason;
    };
    // Three shapes of accompanying text. In each case only the URL list decides what is added, so
    // neither the text nor the extra picture adds an item.
    const Case cases[] = {
        {paths.join('\n'), true, "paths and a picture"},
        {links.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), false, "links"},
        {QString(), false, "the list alone"},
    };
    for (const Case &k : cases) {
        // A fresh stage in each round, so item counts start from zero.
        TDesignStage stage;
        auto *md = new QMimeData;
        md->setUrls(urls);
        if (!k.text.isEmpty())
            md->setText(k.text);
        if (k.picture)
            md->setData(QStringLiteral("image/png"), Png(16, 16));
        Paste(stage, md);
        ASSERT_EQ(stage.Doc.Items().size(), 3u) << k.reason;
        const auto &items = stage.Doc.Items();
        EXPECT_STREQ(items[0]->ClassName(), "TLabelPic") << k.reason;
        EXPECT_STREQ(items[1]->ClassName(), "TLabelPic") << k.reason;
        EXPECT_STREQ(items[2]->ClassName(), "TLabelPdf") << k.reason;
        // each keeps its picture's proportions
        EXPECT_EQ(items[0]->Width(), 2 * items[0]->Height()) << k.reason;
        EXPECT_EQ(items[1]->Width(), 3 * items[1]->Height()) << k.reason;
        EXPECT_NEAR(double(items[2]->Width()) / double(items[2]->Height()), 2.0, 0.02) << k.reason;
        // The first picture must hold decoded image data, not only a size.
        EXPECT_FALSE(static_cast<TLabelPic *>(items[0].get())->bits().Image.isNull()) << k.reason;
    }
    // Text that is not the files' names stays a text of its own.
    TDesignStage stage;
    auto *md = new QMimeData;
    md->setUrls({QUrl::fromLocalFile(a)});
    md->setText(QStringLiteral("a note"));
    Paste(stage, md);
    // Text that differs from the file names is pasted as its own text item, ahead of the picture.
    ASSERT_EQ(stage.Doc.Items().size(), 2u);
    EXPECT_STREQ(stage.Doc.Items()[0]->ClassName(), "TLabelText");
    EXPECT_STREQ(stage.Doc.Items()[1]->ClassName(), "TLabelPic");
}

TEST(DesignClipboard, PicturesComeFromTheFirstReadableSource)
{
    const QString qq = QStringLiteral("application/x-qt-windows-mime;value=\"QQ_RichEdit_Format\"");
    const QString png = QStringLiteral("application/x-qt-windows-mime;value=\"PNG\"");
    const QString mimePng = QStringLiteral("image/png");
    QByteArray odd = Png(40, 20);
    // Pads the PNG with one zero byte when its length is even, making the length odd. This checks
    // that picture data is not cut to whole two-byte characters the way item blocks are.
    if (odd.size() % 2 == 0)
        odd.append('\0');
    ASSERT_EQ(odd.size() % 2, 1);
    struct Case {
        QList<std::pair<QString, QByteArray>> formats;
        QImage bitmap;
        double ratio;
        const char *reason;
    };
    QImage bitmap(50, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    // Cases in order: odd-length PNG data still reads (40x20 gives ratio 2). Readable QQ rich-edit
    // data wins over the PNG formats (30x10 gives 3). Unreadable QQ data falls through to the next
    // readable source (40x20 gives 2). With only junk, the bitmap from setImageData is used (50x10
    // gives 5), and the same happens when there are no other formats.
    const Case cases[] = {
        {{{mimePng, odd}}, QImage(), 2.0, "PNG data of an odd byte count"},
        {{{qq, Png(30, 10)}, {png, Png(40, 20)}, {mimePng, Png(20, 20)}}, QImage(), 3.0, "QQ first"},
        {{{qq, "junk"}, {png, Png(40, 20)}, {mimePng, Png(20, 20)}}, QImage(), 2.0, "the next readable one"},
        {{{mimePng, "junk"}}, bitmap, 5.0, "else the bitmap"},
        {{}, bitmap, 5.0, "the bitmap alone"},
    };
    for (const Case &c : cases) {
        TDesignStage stage;
        auto *md = new QMimeData;
        for (const auto &[format, data] : c.formats)
            md->setData(format, data);
        if (!c.bitmap.isNull())
            md->setImageData(c.bitmap);
        Paste(stage, md);
        ASSERT_EQ(stage.Doc.Items().size(), 1u) << c.reason;
        auto *pic = dynamic_cast<TLabelPic *>(stage.Doc.Items()[0].get());
        ASSERT_TRUE(pic) << c.reason;
        EXPECT_DOUBLE_EQ(pic->AspectRatio(), c.ratio) << c.reason;
        // The width comes from the height times the ratio, rounded half to even, so the size and
        // the stored ratio agree.
        EXPECT_EQ(pic->Width(), RoundHalfEven(double(pic->Height()) * c.ratio)) << c.reason;
        EXPECT_EQ(stage.Doc.CurPrintItem, pic) << c.reason;
    }
}

// An image/x-emf block that Qt cannot decode reports one message, yet the text item pasted before
// it is kept.
TEST(DesignClipboard, AnUnreadablePictureFailsAndKeepsTheTextBeforeIt)
{
    ScopedHandler handler;
    TDesignStage stage;
    auto *md = new QMimeData;
    md->setText(QStringLiteral("before"));
    md->setData(QStringLiteral("image/x-emf"), "not a picture Qt reads");
    Paste(stage, md);
    EXPECT_EQ(handler.Seen, QStringList{QStringLiteral("不支持该图片格式")});
    ASSERT_EQ(stage.Doc.Items().size(), 1u);
    EXPECT_STREQ(stage.Doc.Items()[0]->ClassName(), "TLabelText");
}

// A .png file that does not decode reports one message naming the file, and no item is added.
TEST(DesignClipboard, ABrokenPictureFileFailsWithItsName)
{
    ScopedHandler handler;
    QTemporaryDir dir;
    const QString bad = WriteFile(dir, QStringLiteral("bad.png"), "no picture");
    TDesignStage stage;
    auto *md = new QMimeData;
    md->setUrls({QUrl::fromLocalFile(bad)});
    Paste(stage, md);
    ASSERT_EQ(handler.Seen.size(), 1);
    EXPECT_TRUE(handler.Seen[0].contains(QStringLiteral("bad.png")));
    EXPECT_TRUE(stage.Doc.Items().empty());
}

// ---- double-click ----------------------------------------------------------------

TEST(DesignDoubleClick, EmptySpaceOpensThePageSetup)
{
    // Each round answers the page-setup dialog with OK, then with Cancel.
    for (int answer : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        TDesignStage stage;
        // A page panel is registered with the surface so that its Shows count can be checked.
        testkit::TTestPanel paper(QStringLiteral("FmPaper"));
        TDesignPanels panels;
        panels.FmPaper = &paper;
        stage.Surface().SetPanels(panels);
        TLabelPrint *given = nullptr;
        // The factory records which document it was given and builds a dialog parented to the
        // widget the surface passes.
        stage.Surface().SetPageSetupFactory([&](TLabelPrint *doc, QWidget *parent) {
            given = doc;
            auto dlg = std::make_unique<QDialog>(parent);
            dlg->setObjectName(QStringLiteral("FmPaperProperty"));
            return dlg;
        });
        testkit::ScopedDialogs dialogs(answer);
        // With an empty document, the point at 70,50 mm hits no item.
        stage.DoubleClick(stage.PxMm(70, 50));
        EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("QDialog")});
        EXPECT_EQ(given, &stage.Doc);
        const int shows = paper.Shows;
        // Lets queued events run before checking. OK sends exactly one ApplyZoom to the host,
        // Cancel sends nothing, and the page panel is shown no extra time in either case.
        QApplication::processEvents();
        if (answer == QDialog::Accepted) {
            EXPECT_EQ(stage.Host.Messages, QStringList{QStringLiteral("ApplyZoom")});
        } else {
            EXPECT_TRUE(stage.Host.Messages.isEmpty());
        }
        EXPECT_EQ(paper.Shows, shows);
    }
}

// A double-click on a line makes it current but calls neither dialog factory; modified
// double-clicks on empty space call none either.
TEST(DesignDoubleClick, ALineOpensNothingAndModifiersNothing)
{
    TDesignStage stage;
    int made = 0;
    stage.Surface().SetPageSetupFactory([&](TLabelPrint *, QWidget *) {
        ++made;
        return std::make_unique<QDialog>();
    });
    stage.Surface().SetContentDialogFactory([&](TLabelItem *, QWidget *) {
        ++made;
        return std::make_unique<QDialog>();
    });
    testkit::ScopedDialogs dialogs(QDialog::Accepted);
    TLabelItem *line = stage.Doc.AddItem(CreateLabelItem("TLabelLine", &stage.Doc));
    stage.DoubleClick(stage.PxMm(15, 15));
    // Shows that the double-click at 15,15 mm landed on the line.
    ASSERT_EQ(stage.Doc.CurPrintItem, line);
    // Ctrl or Shift on empty space: nothing either.
    stage.DoubleClick(stage.PxMm(70, 50), Qt::ControlModifier);
    stage.DoubleClick(stage.PxMm(70, 50), Qt::ShiftModifier);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST(DesignDoubleClick, TextsAndBarcodesOpenTheirContentEditor)
{
    // Every class is tried with both OK and Cancel.
    for (const char *cls : {"TLabelText", "TLabelBar1D", "TLabelBar2D"})
        for (int answer : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
            TDesignStage stage;
            TLabelItem *item = stage.Doc.AddItem(CreateLabelItem(cls, &stage.Doc));
            item->OffsetTo(10 * mm, 10 * mm);
            TLabelItem *given = nullptr;
            stage.Surface().SetContentDialogFactory([&](TLabelItem *it, QWidget *) {
                given = it;
                return std::make_unique<QDialog>();
            });
            // The editor stands in: a longer content, then OK or Cancel.
            testkit::ScopedDialogs dialogs([&](QDialog &) {
                if (answer == QDialog::Accepted)
                    given->SetText(QStringLiteral("a much longer content than before"));
                return answer;
            });
            const Length width = item->Width();
            // Paints first, so the render count afterwards reflects only what the double-click
            // caused.
            stage.Paint();
            const int renders = stage.Surface().RenderCount();
            // A point 5000 length units right of and 1000 below the item's top-left corner, inside
            // the item.
            const QPointF at = stage.Px(item->Left() + 5000, item->Top() + 1000);
            stage.DoubleClick(at);
            ASSERT_EQ(given, item) << cls;
            stage.Paint();
            if (answer == QDialog::Accepted) {
                // OK causes exactly one more render. A text is measured again, so it widens, and
                // the horizontal ruler's black length equals the new width in millimetres.
                EXPECT_EQ(stage.Surface().RenderCount(), renders + 1) << cls;
                if (std::strcmp(cls, "TLabelText") == 0) {
                    EXPECT_GT(item->Width(), width) << "a text is measured again";
                    EXPECT_DOUBLE_EQ(stage.Host.RulerX->LenBlack(), LengthToMm(item->Width()));
                }
            } else {
                // Cancel causes no render and leaves the size as it was.
                EXPECT_EQ(stage.Surface().RenderCount(), renders) << cls;
                EXPECT_EQ(item->Width(), width) << cls;
            }
        }
}

TEST(DesignDoubleClick, APictureOpensTheImageStore)
{
    // The settings are read from a scoped data folder, and the busy event comes from those
    // settings.
    testkit::ScopedDataFolder folder;
    TGSET set(folder.Path() + QStringLiteral("Setting.ini"));
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("p.png"), Png(40, 20));
    // A 30 by 10 drawing the store hands back on OK, giving ratio 3.
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
                                       "<rect width=\"30\" height=\"10\"/></svg>");
    struct Case {
        int answer;
        QString chosen; // the picture-file dialog's answer
        QString fileType;
        const char *reason;
    };
    // OK takes the store's SVG (type svg, ratio 3). kImageStoreChooseFile opens a file dialog:
    // choosing the PNG keeps png, and cancelling keeps the loaded png. Cancelling the store also
    // keeps png.
    const Case cases[] = {
        {QDialog::Accepted, QString(), QStringLiteral("svg"), "OK: the store's drawing"},
        {kImageStoreChooseFile, file, QStringLiteral("png"), "choose a file"},
        {kImageStoreChooseFile, QString(), QStringLiteral("png"), "choose a file, then cancel"},
        {QDialog::Rejected, QString(), QStringLiteral("png"), "cancel"},
    };
    for (const Case &c : cases) {
        TDesignStage stage;
        auto start = std::make_unique<TLabelPic>(&stage.Doc);
        // The picture starts as the 40x20 PNG, so its type is png before the double-click.
        ASSERT_TRUE(start->LoadImageFromFile(file));
        auto *pic = static_cast<TLabelPic *>(stage.Doc.AddItem(std::move(start)));
        pic->OffsetTo(10 * mm, 10 * mm);
        QDialog store;
        int made = 0;
        // The first callable counts openings and always returns the same dialog; the second
        // supplies the store's drawing text.
        stage.Surface().SetImageStore({[&](QWidget *) {
                                           ++made;
                                           return &store;
                                       },
                                       [&] { return svg; }});
        bool busyWhileOpen = false;
        testkit::ScopedDialogs dialogs([&](QDialog &) {
            // Samples the busy event while the store is showing; it must be set then.
            busyWhileOpen = set.BusyEvent().IsSet();
            return c.answer;
        });
        testkit::ScopedFileDialogs files({c.chosen});
        stage.DoubleClick(stage.PxMm(15, 15));
        EXPECT_EQ(made, 1) << c.reason;
        EXPECT_TRUE(busyWhileOpen) << c.reason;
        EXPECT_EQ(pic->FileType(), c.fileType) << c.reason;
        if (c.answer == kImageStoreChooseFile) {
            ASSERT_EQ(files.Requests.size(), 1u) << c.reason;
            // The file-dialog filter starts with its fixed label and includes *.svg files.
            EXPECT_TRUE(files.Requests[0].Filter.startsWith(QStringLiteral("图片文件 ("))) << c.reason;
            EXPECT_TRUE(files.Requests[0].Filter.contains(QStringLiteral("*.svg"))) << c.reason;
        } else {
            EXPECT_TRUE(files.Requests.empty()) << c.reason;
        }
        if (c.answer == QDialog::Accepted) {
            EXPECT_DOUBLE_EQ(pic->AspectRatio(), 3.0) << c.reason;
        }
        // the mouse is ignored until 200 ms after the store closed
        EXPECT_TRUE(set.BusyEvent().IsSet()) << c.reason;
        // EXPECT_EVENTUALLY waits until the busy event clears after the store has closed.
        EXPECT_EVENTUALLY(!set.BusyEvent().IsSet()) << c.reason;
    }
}
