/*
 * Tests XML loading and saving of TLabelPrint. The cases cover defaults for absent or malformed
 * "Global" values, item creation by exact class name, byte-stable round trips through memory and
 * files, the data table under "Table1", and refusal of damaged or foreign input. In every failing
 * case checked, the load throws and leaves items, RowCount and the table as they were. Wrap lets
 * each test state only the fragment it cares about.
 */
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Lengths in the files are read as millimetres.
constexpr Length mm = kLengthPerMm;

// Adds the XML declaration and the LablePrint root around the fragment.
QByteArray Wrap(const char *inner)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LablePrint>") + inner + "</LablePrint>";
}
} // namespace

TEST(LabelFile, GlobalDefaultsDifferFromANewDocument)
{
    TLabelPrint empty;
    empty.LoadFromStream("<LablePrint/>");
    EXPECT_EQ(empty.Width(), 50 * mm); // no "Global": the page keeps the new document's layout
    EXPECT_EQ(empty.DPI(), 300);
    EXPECT_TRUE(empty.Items().empty());
    EXPECT_FALSE(empty.IsModified);

    TLabelPrint dpi;
    // Once "Global" exists, each value it omits takes the loader's default rather than a new
    // document's value: DPI is given as 600, but paper and label become 60 by 40 mm with 4 and 2
    // mm offsets.
    dpi.LoadFromStream(Wrap("<Global><DPI>600</DPI></Global>"));
    EXPECT_EQ(dpi.DPI(), 600);
    EXPECT_EQ(dpi.PaperWidth(), 60 * mm);
    EXPECT_EQ(dpi.PaperHeight(), 40 * mm);
    EXPECT_EQ(dpi.Width(), 60 * mm);
    EXPECT_EQ(dpi.Height(), 40 * mm);
    EXPECT_EQ(dpi.Left(), 4 * mm);
    EXPECT_EQ(dpi.Top(), 2 * mm);
    EXPECT_EQ(dpi.ColumnMargin(), 2 * mm);
    EXPECT_EQ(dpi.RowMargin(), 2 * mm);
    EXPECT_EQ(dpi.RowCount(), 1);
    EXPECT_EQ(dpi.ColumnCount(), 1);
    EXPECT_TRUE(dpi.IsDefPrinter());
    EXPECT_TRUE(dpi.AllowResetSN());
    EXPECT_EQ(dpi.zoomRate(), 0);

    TLabelPrint bad;
    // Unparsable values fall back per field: RowCount "x" gives 0, DPI "abc" gives 200, an empty
    // IsLock gives false and dataMoveStep1 "?" gives 1. Width "12.50000" reads as 12.5 mm, while
    // PaperWidth "12,5", written with a comma, gives 0.
    bad.LoadFromStream(Wrap("<Global><RowCount>x</RowCount><DPI>abc</DPI><IsLock></IsLock><Width>12.50000</Width>"
                            "<dataMoveStep1>?</dataMoveStep1><PaperWidth>12,5</PaperWidth></Global>"));
    EXPECT_EQ(bad.RowCount(), 0);
    EXPECT_EQ(bad.DPI(), 200);
    EXPECT_FALSE(bad.IsLock());
    EXPECT_EQ(bad.Width(), 125000);
    EXPECT_EQ(bad.dataMoveStep1(), 1);
    EXPECT_EQ(bad.PaperWidth(), 0);
}

TEST(LabelFile, ItemsByExactClassNameAndNamedOnLoad)
{
    testkit::ScopedBoxItems boxes;
    TLabelPrint doc;
    // Class names must match exactly: lower-case "tlabelrect" and the unknown class create
    // nothing, leaving two items.
    doc.LoadFromStream(Wrap("<Items><TLabelRect><Left>1</Left><Selected>1</Selected></TLabelRect>"
                            "<tlabelrect><Left>2</Left></tlabelrect><TLabelUnknown/>"
                            "<TLabelRect><Name>Shape1</Name><Order>0</Order></TLabelRect></Items>"));
    ASSERT_EQ(doc.Items().size(), 2u);
    // equal orders keep the file's order; the unnamed item takes the first free name
    EXPECT_EQ(doc.Items()[0]->Name(), "Shape2");
    EXPECT_EQ(doc.Items()[0]->Left(), 1 * mm);
    // The named item keeps Shape1, and its order is renumbered to 2 after loading.
    EXPECT_EQ(doc.Items()[1]->Name(), "Shape1");
    EXPECT_EQ(doc.Items()[1]->Order(), 2);
    EXPECT_EQ(doc.CurPrintItem, doc.Items()[0].get()); // the selected one
    // Loading leaves a single undo snapshot.
    EXPECT_EQ(doc.listContent.size(), 1);
    EXPECT_FALSE(doc.IsModified);
}

TEST(LabelFile, SaveLoadSaveIsByteStable)
{
    testkit::ScopedBoxItems boxes;
    TLabelPrint doc;
    // Quotes, XML-special characters, CR LF and a lone CR test that escaping and line ends survive
    // the round trip.
    doc.SetPrinterName(QStringLiteral("打印机 \"1\" <&>"));
    doc.SetdataFilterText("a\r\nb\rc");
    doc.SetRowCount(3);
    doc.SetLeft(12345);
    doc.SetdataLastModiDate1(45000.25);
    testkit::AddBox(doc, 10.5, 3);
    testkit::AddBox(doc, 1, 1)->SetIsLock(true);
    doc.AddPara(std::make_unique<TLabelPara>("P1", "V1", 1));
    doc.AddSN(std::make_unique<TLabelSN>("SN1"));
    const QByteArray first = doc.SaveToBytes();
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LablePrint>"));
    // Each section must appear after the previous one; the loop searches on from the last match.
    const char *order[] = {"Global", "LabelScanSet", "LabelScanStrategy", "LabelSearchSet", "LabelSql", "LabelTxtData",
                           "LabelBatchGenNoRepeat", "Paras", "SaveItems", "ExpItems", "CheckItems", "SNs", "Items", "Table1"};
    qsizetype at = 0;
    for (const char *e : order) {
        const qsizetype next = first.indexOf(QByteArray("<") + e, at);
        EXPECT_GT(next, at) << e;
        at = next;
    }
    EXPECT_EQ(doc.SaveToBytes(), first); // saving twice

    TLabelPrint back;
    back.LoadFromStream(first);
    EXPECT_EQ(back.SaveToBytes(), first);
    EXPECT_EQ(back.dataFilterText(), "a\r\nb\rc");
    EXPECT_EQ(back.Items().size(), 2u);
    EXPECT_EQ(back.Paras().size(), 1u);

    testkit::ScopedDataFolder folder;
    const QString file = folder.Path() + "a.mpt";
    doc.SaveToFile(file);
    EXPECT_FALSE(doc.IsModified);
    TLabelPrint fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.SaveToBytes(), first);
    EXPECT_THROW(fromFile.LoadFromFile(folder.Path() + "missing.mpt"), EFOpenError);
}

TEST(LabelFile, DamagedFilesFailAndChangeNothing)
{
    testkit::ScopedBoxItems boxes;
    TLabelPrint doc;
    testkit::AddBox(doc, 5, 5);
    doc.SetRowCount(7);
    const QByteArray saved = doc.SaveToBytes();
    TLabelPrint target;
    target.LoadFromStream(saved);
    // cut short in the middle of the items
    EXPECT_THROW(target.LoadFromStream(saved.left(saved.indexOf("<Items>") + 20)), Exception);
    // The failed load leaves the earlier items and RowCount untouched.
    EXPECT_EQ(target.Items().size(), 1u);
    EXPECT_EQ(target.RowCount(), 7);
    // another root is passed over silently
    target.LoadFromStream("<LablePrintItems/>");
    EXPECT_EQ(target.Items().size(), 1u);
}

TEST(LabelFile, AFileThatIsNoLabelIsRefusedByTheFileLoader)
{
    testkit::ScopedBoxItems boxes;
    testkit::ScopedDataFolder folder;
    TLabelPrint doc;
    testkit::AddBox(doc, 5, 5);
    doc.SetRowCount(7);
    // The PNG file signature followed by zero bytes.
    const QByteArray png = [] {
        QByteArray b("\x89PNG\r\n\x1a\n", 8);
        return b + QByteArray(40, '\0');
    }();
    // A file that is no label is told so by its name; a label cut short is
    // damaged.
    const QString damaged = QStringLiteral("标签文件已损坏，无法读取");
    // An empty file and a well-formed file with another root both count as no label here, although
    // LoadFromStream passes over another root silently.
    const struct {
        const char *name;
        QByteArray bytes;
        bool isLabel;
    } cases[] = {
        {"table.csv", "Name,Code\nA,1\n", false},
        {"picture.png", png, false},
        {"empty.mpt", "", false},
        {"other.mpt", "<?xml version=\"1.0\"?><LablePrintItems><Items/></LablePrintItems>", false},
        {"cut.mpt", "<?xml version=\"1.0\"?><LablePrint><Global><Width>50</Width></Glo", true},
    };
    for (const auto &c : cases) {
        const QString file = folder.Path() + c.name;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            doc.LoadFromFile(file);
            ADD_FAILURE() << c.name << " was read as a label";
        } catch (const Exception &e) {
            // The no-label message quotes the path with the platform's native separators; the
            // damaged message names no file.
            EXPECT_EQ(e.Message(), c.isLabel ? damaged
                                             : QLatin1Char('"') + QDir::toNativeSeparators(file) +
                                                   QStringLiteral("\"不是标签文件"))
                << c.name;
        }
        EXPECT_EQ(doc.Items().size(), 1u) << c.name;
        EXPECT_EQ(doc.RowCount(), 7) << c.name;
    }
}

TEST(LabelFile, DataTableTravelsWithTheLabel)
{
    TLabelPrint doc;
    TDataTable &t = doc.MemTable();
    for (int i = 0; i < 3; ++i) {
        const int row = t.Append();
        t.SetValue(row, "id", TDataValue(i + 1));
        t.SetValue(row, "field1", TDataValue(QStringLiteral("行%1").arg(i)));
    }
    t.SetRecNo(2);
    const QByteArray saved = doc.SaveToBytes();
    TLabelPrint back;
    back.LoadFromStream(saved);
    EXPECT_EQ(back.MemTable().Count(), 3);
    EXPECT_EQ(back.MemTable().RecNo(), 2);
    EXPECT_EQ(back.MemTable().Value(2, back.MemTable().FieldIndex("field1")).AsString(), QStringLiteral("行2"));
    EXPECT_EQ(back.SaveToBytes(), saved);

    // a bad "Data" or "RecNo" fails the load and leaves the table and the layout as they were
    QByteArray badData = saved;
    badData.replace("<Data>", "<Data>!!");
    // RowCount is changed first so the check below can tell whether a failed load touched the
    // layout.
    back.SetRowCount(5);
    EXPECT_THROW(back.LoadFromStream(badData), Exception);
    QByteArray badRecNo = saved;
    badRecNo.replace("<RecNo>2</RecNo>", "<RecNo>x</RecNo>");
    EXPECT_THROW(back.LoadFromStream(badRecNo), EConvertError);
    EXPECT_EQ(back.MemTable().Count(), 3);
    EXPECT_EQ(back.MemTable().RecNo(), 2);
    EXPECT_EQ(back.RowCount(), 5);

    // no "Table1": the table is emptied
    back.LoadFromStream("<LablePrint/>");
    EXPECT_EQ(back.MemTable().Count(), 0);
}

TEST(LabelFile, AContentThatCannotBeResolvedDoesNotKeepTheLabelFromOpening)
{
    TLabelPrint doc;
    // The text refers to a field nothing resolves; loading keeps the raw text instead of failing.
    doc.LoadFromStream(Wrap("<Items><TLabelText><Name>T</Name><Text>[#(nosuchfield)#]</Text></TLabelText></Items>"));
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0]->Text(), "[#(nosuchfield)#]");
}
