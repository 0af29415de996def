// The image store: 22 categories with their pictures, every picture a
// black-and-white SVG that Qt Svg draws, and the store's three ways out.
#include "automation/pickers/UImageStore.h"
#include "automation/kit/USvgIconList.h"
#include "label/settings/UGLang.h"
#include "support/WinKit.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Checks each list's name, picture count, colour values (only #000 or #fff), and the absence of
// gradients and embedded images. It then draws every picture at 64 by 64 and checks that some, but
// not all, pixels come out dark.
TEST(ImageStore, EveryPictureIsBlackAndWhiteAndDraws)
{
    // Expected picture counts in list order; list n uses counts[n - 1].
    const int counts[kSvgIconImageLists] = {78, 52, 32, 60, 50, 43, 11, 10, 40, 7,  6,
                                            45, 20, 54, 46, 60, 48, 64, 16, 9,  26, 59};
    // Captures the value of every fill and stroke attribute in the SVG text.
    const QRegularExpression colour(QStringLiteral(R"re((?:fill|stroke)="([^"]*)")re"));
    // Lists are numbered from 1; numbers 0 and 23 give nullptr, as the end of the test checks.
    for (int n = 1; n <= kSvgIconImageLists; ++n) {
        TSvgIconImageList *list = SVGIconImageList(n);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Name(), QStringLiteral("SVGIconImageList%1").arg(n));
        ASSERT_EQ(list->Count(), counts[n - 1]) << n;
        for (int i = 0; i < list->Count(); ++i) {
            SCOPED_TRACE(QStringLiteral("list %1 picture %2").arg(n).arg(i + 1).toStdString());
            const QString svg = list->SvgText(i);
            // only black and white: nothing a one-colour printer would dither
            for (const auto &m : colour.globalMatch(svg))
                EXPECT_TRUE(m.captured(1) == u"#000" || m.captured(1) == u"#fff") << m.captured(1).toStdString();
            EXPECT_FALSE(svg.contains(QStringLiteral("Gradient")) || svg.contains(QStringLiteral("<image")));
            QSvgRenderer renderer(svg.toUtf8());
            ASSERT_TRUE(renderer.isValid());
            // A grayscale canvas filled white, so only what the SVG paints can count as dark.
            QImage img(64, 64, QImage::Format_Grayscale8);
            img.fill(Qt::white);
            QPainter p(&img);
            renderer.render(&p, QRectF(0, 0, 64, 64));
            p.end();
            int dark = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    dark += qGray(img.pixel(x, y)) < 128;
            EXPECT_GT(dark, 4) << "a picture with something in it";
            EXPECT_LT(dark, 64 * 64) << "not a black square";
        }
    }
    EXPECT_EQ(SVGIconImageList(0), nullptr);
    EXPECT_EQ(SVGIconImageList(23), nullptr);
}

// The dialog's three ways out: OK with a picture puts its SVG text in sSvgText and accepts,
// btSelectFile closes with mrYes, and btCancel rejects.
TEST(ImageStore, ChoosingAPictureOrAFile)
{
    {
        TFmImageStore store;
        // One top-level item per category, with the first one current at the start. Its 78
        // pictures are listed at 64 by 64 without captions, and the first picture's SVG is already
        // in sSvgText.
        EXPECT_EQ(store.ListView1->topLevelItemCount(), 22);
        EXPECT_EQ(store.ListView1->currentItem(), store.ListView1->topLevelItem(0));
        EXPECT_EQ(store.ListView1->topLevelItem(21)->text(0), QStringLiteral("22 数字"));
        EXPECT_EQ(store.ListView1->columnWidth(0), store.ListView1->width() - 24);
        EXPECT_EQ(store.ListView2->count(), 78);
        EXPECT_EQ(store.ListView2->iconSize(), QSize(64, 64));
        EXPECT_EQ(store.ListView2->currentRow(), 0);
        EXPECT_EQ(store.sSvgText, SVGIconImageList(1)->SvgText(0));
        EXPECT_TRUE(store.ListView2->item(0)->text().isEmpty()) << "pictures without captions";
    }
    {
        testkit::ScopedDialogs answer([](QDialog &dlg) {
            auto &store = static_cast<TFmImageStore &>(dlg);
            // Changing the category reloads the picture list (50 pictures for category 5) and
            // selects its first picture.
            store.ListView1->setCurrentItem(store.ListView1->topLevelItem(4));
            EXPECT_EQ(store.ListView2->count(), 50);
            EXPECT_EQ(store.ListView2->currentRow(), 0) << "the first picture of a new category";
            store.ListView2->setCurrentRow(2);
            store.btOK->click();
            // The answer returns the result the click set, and ExecDialog passes it on.
            return dlg.result();
        });
        TFmImageStore store;
        EXPECT_EQ(kit::ExecDialog(store), int(QDialog::Accepted));
        EXPECT_EQ(store.sSvgText, SVGIconImageList(5)->SvgText(2));
    }
    {
        testkit::ScopedDialogs answer([](QDialog &dlg) {
            dlg.findChild<QPushButton *>(QStringLiteral("btSelectFile"))->click();
            return dlg.result();
        });
        TFmImageStore store;
        // The file button closes with TFmImageStore::mrYes, which ExecDialog returns unchanged.
        EXPECT_EQ(kit::ExecDialog(store), TFmImageStore::mrYes);
    }
    {
        testkit::ScopedDialogs answer([](QDialog &dlg) {
            dlg.findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
            return dlg.result();
        });
        TFmImageStore store;
        EXPECT_EQ(kit::ExecDialog(store), int(QDialog::Rejected));
    }
}

TEST(ImageStore, CategoriesFollowTheLanguage)
{
    TGLang lang;
    // Loading english.txt changes the title, the category names (keeping their number prefix) and
    // the file button's text.
    ASSERT_TRUE(lang.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/english.txt"))));
    TFmImageStore store;
    EXPECT_EQ(store.windowTitle(), QStringLiteral("Select Picture"));
    EXPECT_EQ(store.ListView1->topLevelItem(4)->text(0), QStringLiteral("05 Prohibition"));
    EXPECT_EQ(store.btSelectFile->text(), QStringLiteral("Choose a picture file"));
}
