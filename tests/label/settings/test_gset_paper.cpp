/*
 * Checks TGPaper, which keeps paper presets in Paper.ini as XML under a UserPaper root. Reading
 * fills PaperItems with defaults for any missing element. Lengths are held as whole numbers scaled
 * by 10000 and written back as decimals in the current separator. The constructor reads the file,
 * and the written form is stable across a second read and write. A file with another root leaves
 * no presets and is copied aside to ".bad".
 */
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/settings/test_gset_files.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test calls this inside its ScopedDataFolder, so the file lands in that test's folder.
QString PaperFile() { return plat::DataPath(QStringLiteral("Paper.ini")); }

} // namespace

TEST(GPaper, AnEmptyFileGivesNoPresetsAndAnEmptyRoot)
{
    // The loop covers a missing file and a zero-byte one, each in a fresh folder.
    for (const bool exists : {false, true}) {
        testkit::ScopedDataFolder folder;
        if (exists)
            WriteRaw(PaperFile(), "");
        TGPaper paper(PaperFile());
        EXPECT_TRUE(paper.PaperItems.empty());
        pugi::xml_document doc;
        // Either way, the constructor leaves a parseable file with an empty UserPaper root.
        ASSERT_TRUE(ParseXml(doc, ReadAll(PaperFile())));
        EXPECT_STREQ(doc.document_element().name(), "UserPaper");
        EXPECT_FALSE(doc.document_element().first_child());
    }
}

TEST(GPaper, PresetsReadWithTheirDefaultsAndRoundTrip)
{
    testkit::ScopedDataFolder folder;
    // Any child of the root counts as a preset whatever its name. The first has only a Name, and
    // the second gives some values, one of them not a number.
    WriteRaw(PaperFile(), "<UserPaper>"
                          "<Anything><Name>Bare</Name></Anything>"
                          "<TPaperItem><Name>Set</Name><PaperWidth>100.5</PaperWidth><Width>50</Width>"
                          "<RowCount>x</RowCount><ColumnCount>3</ColumnCount><Left>0.0001</Left>"
                          "<AutoWidth>1</AutoWidth><AutoHeight>true</AutoHeight></TPaperItem>"
                          "</UserPaper>");
    TGPaper paper(PaperFile());
    ASSERT_EQ(paper.PaperItems.size(), 2u);
    const TPaperItem &bare = paper.PaperItems[0];
    EXPECT_EQ(bare.Name, "Bare");
    // Missing elements take defaults in the scaled form: 600000 for the paper and label width.
    EXPECT_EQ(bare.PaperWidth, 600000);
    EXPECT_EQ(bare.PaperHeight, 400000);
    EXPECT_EQ(bare.Width, 600000);
    EXPECT_EQ(bare.Height, 400000);
    EXPECT_EQ(bare.RowCount, 1);
    EXPECT_EQ(bare.ColumnCount, 1);
    EXPECT_EQ(bare.Left, 40000);
    EXPECT_EQ(bare.Top, 20000);
    EXPECT_EQ(bare.ColumnMargin, 20000);
    EXPECT_EQ(bare.RowMargin, 20000);
    EXPECT_FALSE(bare.AutoWidth);
    const TPaperItem &set = paper.PaperItems[1];
    // Scaling by 10000: 100.5 becomes 1005000, 50 becomes 500000 and 0.0001 becomes 1.
    EXPECT_EQ(set.PaperWidth, 1005000);
    EXPECT_EQ(set.Width, 500000);
    EXPECT_EQ(set.RowCount, 0); // present but no number
    EXPECT_EQ(set.ColumnCount, 3);
    EXPECT_EQ(set.Left, 1);
    EXPECT_TRUE(set.AutoWidth);
    EXPECT_FALSE(set.AutoHeight); // only "1" is true

    // Written back with the class name and the elements in their order; a second
    // read and write gives the same bytes.
    const QByteArray written = ReadAll(PaperFile());
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXml(doc, written));
    QStringList names;
    // This collects the element names of the first written preset in file order.
    for (pugi::xml_node c = doc.document_element().first_child().first_child(); c; c = c.next_sibling())
        names << QString::fromUtf8(c.name());
    // The element name "Anything" read in is written back as "TPaperItem".
    EXPECT_STREQ(doc.document_element().first_child().name(), "TPaperItem");
    EXPECT_EQ(names, QStringList({"Name", "PaperWidth", "PaperHeight", "Width", "Height", "AutoWidth", "AutoHeight",
                                  "RowCount", "ColumnCount", "Left", "Top", "ColumnMargin", "RowMargin"}));
    paper.ReadSetting();
    paper.WriteSetting();
    // A second ReadSetting and WriteSetting must reproduce the first write byte for byte.
    EXPECT_EQ(ReadAll(PaperFile()), written);
}

TEST(GPaper, LengthsFollowTheDecimalSeparator)
{
    testkit::ScopedDataFolder folder;
    // With ',' as the separator, 1055000 is written as "105,5" and read back to the same whole
    // number.
    testkit::ScopedDecimalSeparator comma(',');
    TGPaper paper(PaperFile());
    TPaperItem item;
    item.Name = QStringLiteral("A6");
    item.PaperWidth = 1055000;
    paper.PaperItems.push_back(item);
    paper.WriteSetting();
    EXPECT_TRUE(ReadAll(PaperFile()).contains("<PaperWidth>105,5</PaperWidth>"));
    paper.ReadSetting();
    ASSERT_EQ(paper.PaperItems.size(), 1u);
    EXPECT_EQ(paper.PaperItems[0].PaperWidth, 1055000);
}

TEST(GPaper, AForeignFileIsKeptAside)
{
    testkit::ScopedDataFolder folder;
    // The root is not UserPaper, so nothing is read, and the original bytes are copied to
    // Paper.ini.bad.
    WriteRaw(PaperFile(), "<Talvane/>");
    TGPaper paper(PaperFile());
    EXPECT_TRUE(paper.PaperItems.empty());
    EXPECT_EQ(ReadAll(PaperFile() + ".bad"), "<Talvane/>");
}
