/*
 * Tests the settings object. Constructing it on a file reads the XML, fills defaults for absent or
 * bad values, picks a language from the locale on the first run, and writes the file back with
 * every element in a fixed order. Other tests cover files that cannot be used, which are moved
 * aside, and a failed write that leaves the old file intact. They also cover the busy event, the
 * recursive print-server lock and the process-wide instances. The exception handler is tested too:
 * some messages are mapped to fixed texts shown in message boxes, and others are shown as they are
 * and logged with the time. Each test works in its own scoped data folder.
 */
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/settings/test_gset_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <sys/resource.h>

namespace {

// The path is resolved inside the data folder, which ScopedDataFolder redirects for each test.
QString SettingsFile() { return plat::DataPath(QStringLiteral("Setting.ini")); }

// The names of the root's children, in order.
QStringList ChildNames(const pugi::xml_node &root)
{
    QStringList names;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        names << QString::fromUtf8(c.name());
    return names;
}

// Keeps the document and its root together, since a pugixml node only refers into its document and
// must not outlive it.
struct ParsedFile {
    pugi::xml_document doc;
    pugi::xml_node root;
    explicit ParsedFile(const QString &fileName)
    {
        // A parse failure is recorded but does not stop the test. The root is then empty, and
        // every Value returns the fallback.
        EXPECT_TRUE(ParseXml(doc, ReadAll(fileName))) << fileName.toStdString();
        root = doc.document_element();
    }
    // The fallback text lets an absent element fail a comparison in a way an empty one would not.
    QString Value(const char *name) const { return vecGetSonValue(root, name, QStringLiteral("<missing>")); }
};

} // namespace

// Each locale gets a fresh folder, so every pass is a first run and writes the whole file.
TEST(GSet, FreshDataFolderWritesEveryElementInOrderWithTheLocaleLanguage)
{
    // Only simplified Chinese in China maps to CHINESE. Traditional Chinese in Taiwan, and German,
    // fall back to ENGLISH like English does.
    const struct {
        QLocale locale;
        const char *language;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), "CHINESE"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "ENGLISH"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "ENGLISH"},
        {QLocale(QLocale::German, QLocale::Germany), "ENGLISH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        testkit::ScopedDataFolder folder;
        testkit::ScopedLocale locale(c.locale);
        // There is no file yet, so construction creates it with defaults.
        TGSET set(SettingsFile());
        EXPECT_EQ(set.Language, c.language);
        EXPECT_EQ(set.FirstRun, 0);

        ParsedFile file(SettingsFile());
        EXPECT_STREQ(file.root.name(), "Talvane");
        // The order is compared exactly, so adding an element in the wrong place fails here.
        EXPECT_EQ(ChildNames(file.root),
                  QStringList({"AutoRun", "SvrPort", "SvrAllInterfaces", "SvrAllowedClients", "SvrMaxLabels", "Language",
                               "FirstRun", "HideRepeatCnt", "IsDefPrinter", "IsPrintAll", "PrinterName",
                               "ShareData", "DataFormLeft", "DataFormTop", "DataFormWidth", "DataFormHeight",
                               "PathItems", "LastFiles", "ComPorts", "SqlPassword"}));
        EXPECT_EQ(file.Value("Language"), c.language);
        EXPECT_EQ(file.Value("FirstRun"), "0");
        EXPECT_EQ(file.Value("SvrPort"), "10086");
        EXPECT_EQ(file.Value("SvrAllInterfaces"), "0");
        EXPECT_EQ(file.Value("HideRepeatCnt"), "0");
        EXPECT_EQ(file.Value("AutoRun"), "0");
        EXPECT_EQ(file.Value("IsDefPrinter"), "1");
        EXPECT_EQ(file.Value("IsPrintAll"), "0");
        EXPECT_EQ(file.Value("ShareData"), "0");
        EXPECT_EQ(file.Value("DataFormWidth"), "0");
        EXPECT_EQ(file.Value("SqlPassword"), "pw");
    }
}

// The language stored on the first run outlasts a later change of locale.
TEST(GSet, TheFirstRunLanguageIsChosenOnce)
{
    testkit::ScopedDataFolder folder;
    {
        testkit::ScopedLocale locale(QLocale(QLocale::Chinese, QLocale::China));
        TGSET set(SettingsFile());
    }
    // The Chinese locale scope has ended, so only the file can still say CHINESE.
    TGSET again(SettingsFile()); // an English locale now
    EXPECT_EQ(again.Language, "CHINESE");
}

// The file gives only some of the elements. The rest must come out as defaults, while the ones
// given are kept as written.
TEST(GSet, ValuesRoundTripAndMissingOrBadNumbersTakeTheirDefaults)
{
    testkit::ScopedDataFolder folder;
    WriteRaw(SettingsFile(), "<Talvane><SvrPort>port</SvrPort><FirstRun>0</FirstRun><Language>GERMAN</Language>"
                             "<IsDefPrinter>0</IsDefPrinter><PrinterName>Zebra 1</PrinterName>"
                             "<DataFormLeft>12</DataFormLeft><AutoRun>1</AutoRun>"
                             "<Extra><PathItems><Anything><Name>a</Name><Path>/x/a.mpt</Path></Anything>"
                             "<TPathItem><Path>/x/b.mpt</Path></TPathItem></PathItems></Extra>"
                             "</Talvane>");
    TGSET set(SettingsFile());
    // The text "port" is not a number, so SvrPort takes its default of 10086.
    EXPECT_EQ(set.SvrPort, 10086);
    EXPECT_EQ(set.Language, "GERMAN");
    EXPECT_FALSE(set.IsDefPrinter);
    EXPECT_EQ(set.PrinterName, "Zebra 1");
    EXPECT_EQ(set.DataFormLeft, 12);
    EXPECT_EQ(set.AutoRun, "1");
    ASSERT_EQ(set.PathItems.size(), 2u); // found below the root at any depth, children of any name
    EXPECT_EQ(set.PathItems[0].Name, "a");
    EXPECT_EQ(set.PathItems[1].Name, "");
    EXPECT_EQ(set.PathItems[1].Path, "/x/b.mpt");

    set.ShareData = true;
    set.IsPrintAll = true;
    set.DataFormHeight = 480;
    set.SvrAllInterfaces = true;
    set.SvrAllowedClients = QStringLiteral("192.168.1.0/24;10.0.0.7");
    set.PathItems.emplace_back(QStringLiteral("c"), QStringLiteral("/x/c.mpt"));
    // Writes the changed values, then checks that a fresh read returns them.
    set.WriteSetting();
    const QByteArray written = ReadAll(SettingsFile());
    TGSET reread(SettingsFile());
    EXPECT_TRUE(reread.ShareData);
    EXPECT_TRUE(reread.IsPrintAll);
    EXPECT_EQ(reread.DataFormHeight, 480);
    EXPECT_TRUE(reread.SvrAllInterfaces);
    EXPECT_EQ(reread.SvrAllowedClients, "192.168.1.0/24;10.0.0.7");
    ASSERT_EQ(reread.PathItems.size(), 3u);
    EXPECT_EQ(reread.PathItems[2].Path, "/x/c.mpt");
    // The reread construction writes the file again byte for byte the same, so writing is stable.
    EXPECT_EQ(ReadAll(SettingsFile()), written);
    ParsedFile file(SettingsFile());
    // On writing, each path item becomes a TPathItem element, whatever name it was read under.
    EXPECT_EQ(ChildNames(file.root.child("PathItems")), QStringList({"TPathItem", "TPathItem", "TPathItem"}));
}

// Twenty-five entries go in. The constructor writes back only the first twenty in file order,
// entries 0 to 19.
TEST(GSet, RecentFilesAreWrittenBackAsTheTwentyNewest)
{
    testkit::ScopedDataFolder folder;
    QByteArray xml = "<Talvane><FirstRun>0</FirstRun><LastFiles>";
    for (int i = 0; i < 25; ++i)
        xml += "<Item>/labels/" + QByteArray::number(i) + ".mpt</Item>";
    xml += "</LastFiles></Talvane>";
    WriteRaw(SettingsFile(), xml);

    TGSET set(SettingsFile());
    ParsedFile file(SettingsFile());
    QStringList written;
    vecGetSonStrList(file.root.child("LastFiles"), "Item", &written);
    // The count is checked on the file the constructor wrote, not on the object.
    ASSERT_EQ(written.size(), 20);
    EXPECT_EQ(written.first(), "/labels/0.mpt");
    EXPECT_EQ(written.last(), "/labels/19.mpt");

    set.ReadSetting();
    set.ReadSetting();
    EXPECT_EQ(set.LastFiles, written); // replaced on every read, never appended
}

// Serial port names pinned to devices come last, after the elements older
// files have; every entry is kept as the file holds it.
TEST(GSet, ComPortPinsRoundTripAfterTheOlderElements)
{
    testkit::ScopedDataFolder folder;
    WriteRaw(SettingsFile(), "<Talvane><FirstRun>0</FirstRun><SvrPort>9100</SvrPort><ComPorts>"
                             "<TComPortItem><Name>COM3</Name><Device>/dev/serial/by-id/usb-Scanner</Device></TComPortItem>"
                             "<Item><Name>com1</Name><Device> /dev/ttyUSB1 </Device></Item>"
                             "<TComPortItem><Name>COM3</Name><Device>/dev/ttyS9</Device></TComPortItem>"
                             "<TComPortItem><Name>LPT1</Name><Device>/dev/lp0</Device></TComPortItem>"
                             "</ComPorts></Talvane>");
    // Every ComPorts entry is kept, including the duplicate COM3 and the one under an Item
    // element.
    TGSET set(SettingsFile());
    EXPECT_EQ(set.SvrPort, 9100);
    ASSERT_EQ(set.ComPorts.size(), 4u);
    // Lookup by name returns the device of the first matching entry.
    EXPECT_EQ(set.ComPortPin("COM3"), "/dev/serial/by-id/usb-Scanner") << "the first entry of a name";
    // The name matches regardless of case (com1 against COM1), and blanks around the device are
    // trimmed. An unknown name gives an empty string.
    EXPECT_EQ(set.ComPortPin("COM1"), "/dev/ttyUSB1");
    EXPECT_EQ(set.ComPortPin("COM2"), "");
    ParsedFile file(SettingsFile());
    const QStringList names = ChildNames(file.root);
    EXPECT_EQ(names.mid(names.size() - 4), QStringList({"PathItems", "LastFiles", "ComPorts", "SqlPassword"}));
    // Each entry is written back as TComPortItem, including the one read from Item.
    EXPECT_EQ(ChildNames(file.root.child("ComPorts")), QStringList(4, "TComPortItem"));
    EXPECT_EQ(vecGetSonValue(file.root.child("ComPorts").last_child(), "Device", QString()), "/dev/lp0");

    set.ComPorts.push_back(TComPortItem("COM7", "/dev/pts/3"));
    set.WriteSetting();
    TGSET reread(SettingsFile());
    ASSERT_EQ(reread.ComPorts.size(), 5u);
    EXPECT_EQ(reread.ComPortPin("com7"), "/dev/pts/3");
    // A second write without changes must produce identical bytes.
    const QByteArray written = ReadAll(SettingsFile());
    reread.WriteSetting();
    EXPECT_EQ(ReadAll(SettingsFile()), written);
}

// Integers count as true unless zero, so -1 and 5 are true while "0" and "0.0" are false. The word
// true or false counts in any case. Other words and the empty string are false, and surrounding
// blanks are ignored.
TEST(GSet, HideRepeatCntReadsNumbersAndBooleanWordsAndNothingElse)
{
    const struct {
        const char *text;
        bool value;
    } cases[] = {
        {"-1", true}, {"0", false},     {"5", true},     {"0.0", false}, {"true", true}, {"TRUE", true},
        {"False", false}, {"yes", false}, {"", false},   {"1x", false},  {" -1 ", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadHideRepeatCnt(QString::fromLatin1(c.text)), c.value) << c.text;

    // A word that is neither number nor Boolean does not stop the start.
    for (const auto &c : cases) {
        // Each value is checked through a whole construction, which is expected to write it back
        // as -1 or 0.
        testkit::ScopedDataFolder folder;
        WriteRaw(SettingsFile(), QByteArray("<Talvane><HideRepeatCnt>") + c.text + "</HideRepeatCnt></Talvane>");
        TGSET set(SettingsFile());
        EXPECT_EQ(set.HideRepeatCnt, c.value) << c.text;
        EXPECT_EQ(ParsedFile(SettingsFile()).Value("HideRepeatCnt"), c.value ? "-1" : "0") << c.text;
    }
}

// An empty or blank file is treated as if no file existed. A wrong root, cut-off XML or binary
// bytes are copied unchanged to Setting.ini.bad, and a fresh file with defaults takes their place.
TEST(GSet, AnUnusableFileIsKeptAsideAndReplacedByDefaults)
{
    const struct {
        QByteArray content;
        bool keptAside;
        const char *why;
    } cases[] = {
        {"", false, "an empty file holds nothing to keep"},
        {"  \r\n", false, "blanks only"},
        {"<Settings><Language>GERMAN</Language></Settings>", true, "another root"},
        {"<Talvane><Language>GERMAN</Lang", true, "cut off"},
        {"\x01\x02 binary", true, "not XML at all"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        testkit::ScopedDataFolder folder;
        WriteRaw(SettingsFile(), c.content);
        TGSET set(SettingsFile());
        EXPECT_EQ(set.Language, "ENGLISH"); // defaults, first run under the pinned locale
        EXPECT_EQ(ParsedFile(SettingsFile()).Value("SvrPort"), "10086");
        const QString aside = SettingsFile() + QStringLiteral(".bad");
        // A copy is kept aside only for files that held something.
        EXPECT_EQ(QFile::exists(aside), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadAll(aside), c.content);
        }
    }
}

// A second unusable file goes to .bad-2, so the first copy in .bad stays as it was.
TEST(GSet, ASecondUnusableFileDoesNotReplaceTheFirstOneKeptAside)
{
    testkit::ScopedDataFolder folder;
    WriteRaw(SettingsFile(), "<one");
    TGSET first(SettingsFile());
    WriteRaw(SettingsFile(), "<two");
    first.ReadSetting();
    EXPECT_EQ(ReadAll(SettingsFile() + ".bad"), "<one");
    EXPECT_EQ(ReadAll(SettingsFile() + ".bad-2"), "<two");
}

// Writing must fail as a whole: the old file stays intact and no partial or temporary file is left
// in the folder.
TEST(GSet, AFullDiskLeavesTheSettingsFileAsItWas)
{
    testkit::ScopedDataFolder folder;
    TGSET set(SettingsFile());
    const QByteArray before = ReadAll(SettingsFile());
    ASSERT_FALSE(before.isEmpty());

    // A file-size limit makes every write past it fail as on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it turns
    // the overflow into a failed write instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // With a 64-byte limit, a 200-character printer name puts the file well past it.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    set.PrinterName = QString(200, 'P');
    // The failed write surfaces as EFOpenError, not as silent success.
    EXPECT_THROW(set.WriteSetting(), EFOpenError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The limit and the handler are restored first, so this read and the next test run without the
    // cap.
    EXPECT_EQ(ReadAll(SettingsFile()), before);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"Setting.ini"})); // no leftovers
}

// The busy event is manual-reset: waiting does not clear it.
TEST(GSet, BusyEventHasManualReset)
{
    testkit::ScopedDataFolder folder;
    TGSET set(SettingsFile());
    TBusyEvent &busy = set.BusyEvent();
    EXPECT_FALSE(busy.IsSet());
    // With nothing set, a 1 ms wait times out and returns false.
    EXPECT_FALSE(busy.WaitFor(1));
    busy.SetEvent();
    EXPECT_TRUE(busy.WaitFor(0));
    EXPECT_TRUE(busy.IsSet()); // stays set until reset
    busy.ResetEvent();
    EXPECT_FALSE(busy.IsSet());
    std::lock_guard lock(set.PrintServerLock());
    std::lock_guard again(set.PrintServerLock()); // a request may take it again inside itself
}

// GSet and GVar point to an instance while it lives. GSet returns to its previous value once the
// instance is destroyed.
TEST(GSet, ProcessWideInstancesFollowTheirLifetime)
{
    testkit::ScopedDataFolder folder;
    TGSET *before = GSet();
    {
        TGSET set(SettingsFile());
        EXPECT_EQ(GSet(), &set);
        TGVar var;
        EXPECT_EQ(GVar(), &var);
        EXPECT_TRUE(var.ftLabelItem.contains("TLabelItem"));
    }
    EXPECT_EQ(GSet(), before);
}

// ---- the application-wide exception handler ------------------------------------

TEST(GSet, HandleExceptionShowsTheFixedTextsAndLogsTheRest)
{
    // The fixed clock makes the logged time a known 09:30:00.
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 30, 0)));
    TLog log;
    TGSET set(SettingsFile());

    const QByteArray utf8 = QStringLiteral("连接失败").toUtf8();
    // Decoding the UTF-8 bytes as code page 1252 yields mojibake, which the handler must turn back
    // into the original text.
    const QString garbled = plat::ToUnicode(utf8, 1252); // UTF-8 bytes read as the ANSI code page
    // Which text appears depends on both class and message. A FOREIGN KEY message shows the fixed
    // text from a database error, but is shown unchanged and logged when it comes from
    // EConvertError. The [DApt]-400 marker maps to the fixed text even from a plain Exception.
    const struct {
        std::function<void()> raise;
        QString shown;
        bool logged;
    } cases[] = {
        {[] { throw ESocketError("Socket Error # 11001\r\nHost not found."); }, QStringLiteral("服务器无法访问"), false},
        {[] { throw ESocketError("Connection refused"); }, QStringLiteral("Connection refused"), false},
        {[&] { throw ESocketError(garbled); }, QStringLiteral("连接失败"), false},
        {[] { throw ESerialError("Error opening serial port COM3"); }, QStringLiteral("打开串口失败"), false},
        {[] { throw ESerialError("Read timeout"); }, QStringLiteral("Read timeout"), true},
        {[] { throw EDatabaseError("Update failed [DApt]-400. 0 rows instead of 1"); },
         QStringLiteral("数据保存失败，其它用户已经更改了数据! 请刷新后再试！"), false},
        {[] { throw Exception("[DApt]-400."); }, QStringLiteral("数据保存失败，其它用户已经更改了数据! 请刷新后再试！"),
         false},
        {[] { throw EDatabaseError("violation of FOREIGN KEY constraint \"FK_A\" on table \"B\""); },
         QStringLiteral("该记录已被使用，无法删除！"), false},
        {[] { throw EDatabaseError("FOREIGN KEY constraint failed"); }, QStringLiteral("该记录已被使用，无法删除！"),
         false},
        {[] { throw EConvertError("FOREIGN KEY constraint"); }, QStringLiteral("FOREIGN KEY constraint"), true},
        {[] { throw EConvertError("'x' is not a valid integer value"); },
         QStringLiteral("'x' is not a valid integer value"), true},
    };
    for (const auto &c : cases) {
        testkit::ScopedMessageBoxes boxes;
        // Removing the log before each case means each read sees only that case's line.
        QFile::remove(log.GetFileName());
        try {
            c.raise();
        } catch (const Exception &e) {
            set.HandleException(nullptr, e);
            EXPECT_EQ(boxes.Texts, QStringList({c.shown})) << c.shown.toStdString();
            const QByteArray logged = ReadAll(log.GetFileName());
            // A logged line is a UTF-8 byte-order mark, then the time, the class name and the
            // message separated by tabs, ending in CR LF.
            if (c.logged)
                EXPECT_EQ(logged, "\xEF\xBB\xBF" "09:30:00\t" + QByteArray(e.ClassName()) + '\t' +
                                      e.Message().toUtf8() + "\r\n");
            else
                EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
        }
    }
}

// Under code page 936, a message that is already proper Unicode must be shown unchanged, not
// decoded a second time.
TEST(GSet, AProperlyEncodedNetworkMessageIsNotGarbled)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedLocale locale(QLocale(QLocale::Chinese, QLocale::China)); // code page 936
    TGSET set(SettingsFile());
    testkit::ScopedMessageBoxes boxes;
    set.HandleException(nullptr, ESocketError(QStringLiteral("远程主机强迫关闭了一个现有的连接")));
    EXPECT_EQ(boxes.Texts, QStringList({QStringLiteral("远程主机强迫关闭了一个现有的连接")}));
}

// Once installed, the handler receives exceptions caught by plat::Guard inside event-loop slots.
TEST(GSet, AnExceptionThrownInASlotReachesTheHandlerAndIsLogged)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 0, 1)));
    TLog log;
    TGSET set(SettingsFile());
    set.InstallExceptionHandler();
    testkit::ScopedMessageBoxes boxes;

    QObject receiver;
    int fired = 0;
    QTimer::singleShot(0, &receiver, [&] {
        ++fired;
        plat::Guard([] { throw EConvertError(QStringLiteral("'abc' is not a valid date")); });
    });
    QTimer::singleShot(0, &receiver, [&] {
        ++fired;
        plat::Guard([] { throw std::runtime_error("out of range"); });
    });
    // Waits until both timer slots have run.
    ASSERT_EVENTUALLY(fired == 2);

    // A std::runtime_error is shown with its what() text and logged under the class name
    // Exception.
    EXPECT_EQ(boxes.Texts, QStringList({"'abc' is not a valid date", "out of range"}));
    EXPECT_EQ(ReadAll(log.GetFileName()), "\xEF\xBB\xBF"
                                          "14:00:01\tEConvertError\t'abc' is not a valid date\r\n"
                                          "14:00:01\tException\tout of range\r\n");
}

// A failure on a worker thread must not show a box there. The box appears only later, from the
// main thread.
TEST(GSet, AFailureOnAnotherThreadIsShownByTheMainThread)
{
    testkit::ScopedDataFolder folder;
    TLog log;
    TGSET set(SettingsFile());
    set.InstallExceptionHandler();
    testkit::ScopedMessageBoxes boxes;
    std::thread worker([] { plat::Guard([] { throw ESocketError(QStringLiteral("Connection reset")); }); });
    worker.join();
    EXPECT_TRUE(boxes.Texts.isEmpty()); // not from the worker
    // Waits for the main thread to show the message passed over from the worker.
    EXPECT_EVENTUALLY(!boxes.Texts.isEmpty());
    EXPECT_EQ(boxes.Texts, QStringList({"Connection reset"}));
}

// New labels take their default SQL password from the live settings object. Without one they use
// "pw", and a label file that names a password keeps its own.
TEST(GSet, NewLabelsTakeTheSqlPasswordOfTheSettings)
{
    testkit::ScopedDataFolder folder;
    // before the settings exist, and with a file that does not name one: the default
    EXPECT_EQ(TLabelSql().Password, "pw");
    WriteRaw(SettingsFile(), "<Talvane><FirstRun>0</FirstRun></Talvane>");
    {
        TGSET set(SettingsFile());
        EXPECT_EQ(set.SqlPassword, "pw");
        // With no SqlPassword element in the file, both the setting and new labels use "pw".
        EXPECT_EQ(TLabelPrint().LabelSql().Password, "pw");
    }
    WriteRaw(SettingsFile(), "<Talvane><FirstRun>0</FirstRun><SqlPassword>Zx</SqlPassword></Talvane>");
    TGSET set(SettingsFile());
    EXPECT_EQ(TLabelPrint().LabelSql().Password, "Zx");
    // a label file without the element reads the setting; one with it keeps its own
    TLabelPrint doc;
    doc.LoadFromString("<LablePrint><LabelSql><Server>db</Server></LabelSql></LablePrint>");
    // This label file has no Password element, so it takes the setting "Zx".
    EXPECT_EQ(doc.LabelSql().Password, "Zx");
    doc.LoadFromString("<LablePrint><LabelSql><Password>own</Password></LabelSql></LablePrint>");
    EXPECT_EQ(doc.LabelSql().Password, "own");
    // a change of the setting reaches new labels and the file
    set.SqlPassword = "Qr";
    // Changing the field affects new TLabelSql objects at once, before anything is written.
    EXPECT_EQ(TLabelSql().Password, "Qr");
    set.WriteSetting();
    EXPECT_EQ(ParsedFile(SettingsFile()).Value("SqlPassword"), "Qr");
    EXPECT_EQ(TGSET(SettingsFile()).SqlPassword, "Qr");
}
