// The print-server window and the path-item windows, offscreen: the port,
// Start and Stop, auto-run, who may connect, the log view, the start-up
// probe and the hide-to-tray rule, the language texts, and the list of short
// names with its row dialog.
#include "automation/server/ServerKit.h"

#include "automation/server/UPathItemEdit.h"
#include "automation/server/UPathItemList.h"
#include "automation/server/UPrintServer.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/settings/UGLang.h"
#include "platform/Platform.h"
#include "support/WinKit.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using srvkit::ReadAll;
using srvkit::TServerFixture;

namespace
{

// Found from the test data folder; the trailing '/' lets file names be appended directly.
const QString kShippedLanguages =
    QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language")) + '/';

// A port nothing listens on now.
quint16 FreePort()
{
    QTcpServer s;
    // The system picks the port, and the listener closes when s goes out of scope, so the port is
    // free only until something else takes it.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Records what reaches the application-wide handler (the messages a user sees).
struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        // Every message meant for the user lands in Seen; the destructor removes the handler so
        // later code is not recorded.
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

// The settings, a fake main window and a label of their own, without a server.
struct TFormFixture {
    testkit::ScopedDataFolder Folder;
    srvkit::TFakeMainLink Main;
    std::unique_ptr<TGSET> Set;
    TFormFixture() { Set = std::make_unique<TGSET>(Folder.Path() + QStringLiteral("Setting.ini")); }
    // The settings as the file holds them now.
    std::unique_ptr<TGSET> Reread() const
    {
        // A fresh object read from the file, so checks see what was written, not the in-memory
        // Set.
        return std::make_unique<TGSET>(Folder.Path() + QStringLiteral("Setting.ini"));
    }
};

QString AutostartFile()
{
    return plat::AutostartFolder() + QStringLiteral("/Talvane.desktop");
}

} // namespace

TEST(PrintServerForm, StartsAndStopsOnThePortTyped)
{
    TFormFixture f;
    ScopedHandler handler;
    TFmPrintServer fm;
    // With a fresh settings file the field shows 10086 and the server is stopped, so only Start is
    // enabled.
    EXPECT_EQ(fm.txtPort->text(), QStringLiteral("10086"));
    EXPECT_FALSE(fm.cbAutoRun->isChecked());
    EXPECT_FALSE(fm.idServer().IsActive());
    EXPECT_TRUE(fm.ActStart->isEnabled());
    EXPECT_FALSE(fm.ActStop->isEnabled());
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("打印服务器"));
    EXPECT_EQ(fm.lblPort->text(), QStringLiteral("端口号:"));

    // below 1000 and above 65535 are refused with their messages
    for (const char *port : {"999", "65536"}) {
        fm.txtPort->clear();
        QTest::keyClicks(fm.txtPort, QString::fromLatin1(port));
        fm.ActStart->trigger();
        EXPECT_FALSE(fm.idServer().IsActive());
    }
    EXPECT_EQ(handler.Seen, (QStringList{"端口号不能小于1000", "端口号不能大于65535"}));

    // typed, not yet committed, then started: the port is used and kept
    const quint16 port = FreePort();
    fm.txtPort->clear();
    // keyClicks types one character at a time, so the field's validation drops the leading letter
    // and only the digits remain.
    QTest::keyClicks(fm.txtPort, QStringLiteral("a%1").arg(port)); // a letter is no digit: dropped
    EXPECT_EQ(fm.txtPort->text(), QString::number(port));
    // Clicking Start uses the typed port without a Return and writes it to the settings file.
    fm.btStart->click();
    ASSERT_TRUE(fm.idServer().IsActive());
    EXPECT_EQ(fm.idServer().Port(), port);
    // Without the all-interfaces box the server listens on localhost only.
    EXPECT_EQ(fm.idServer().ListenAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(f.Reread()->SvrPort, port);
    EXPECT_FALSE(fm.ActStart->isEnabled());
    EXPECT_TRUE(fm.ActStop->isEnabled());
    // The port and the interface choice are locked while the server runs.
    EXPECT_FALSE(fm.txtPort->isEnabled());
    EXPECT_FALSE(fm.cbAllInterfaces->isEnabled());
    // A live request proves the server answers on that port.
    EXPECT_EQ(srvkit::Ask(port, "{}"), QStringLiteral("NG,FILE_NAME为空"));

    // a port already taken: the network's message, and the server stays stopped
    fm.btStop->click();
    EXPECT_FALSE(fm.idServer().IsActive());
    QTcpServer other;
    // Holding the port in another listener makes the next start fail with exactly one message, and
    // the controls return to the stopped state.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, port));
    handler.Seen.clear();
    fm.ActStart->trigger();
    EXPECT_FALSE(fm.idServer().IsActive());
    ASSERT_EQ(handler.Seen.size(), 1);
    EXPECT_TRUE(fm.ActStart->isEnabled());
    EXPECT_FALSE(fm.ActStop->isEnabled());
    EXPECT_TRUE(fm.txtPort->isEnabled());
}

TEST(PrintServerForm, SettingsAreWrittenAsTheyChange)
{
    TFormFixture f;
    ScopedHandler handler;
    TFmPrintServer fm;
    fm.txtPort->clear();
    QTest::keyClicks(fm.txtPort, QStringLiteral("12345"));
    // Return commits the port, and it is in the settings file at once.
    QTest::keyClick(fm.txtPort, Qt::Key_Return);
    EXPECT_EQ(f.Reread()->SvrPort, 12345);

    // auto-run: the setting and the session's autostart entry
    fm.cbAutoRun->click();
    EXPECT_EQ(f.Reread()->AutoRun, QStringLiteral("1"));
    const QByteArray entry = ReadAll(AutostartFile());
    EXPECT_TRUE(entry.contains(
        "Exec=" + TFmPrintServer::DesktopExecLine(QCoreApplication::applicationFilePath()).toUtf8() + '\n'))
        << entry.toStdString();
    fm.cbAutoRun->click();
    EXPECT_EQ(f.Reread()->AutoRun, QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(AutostartFile()));

    // who may connect
    fm.cbAllInterfaces->click();
    EXPECT_TRUE(f.Reread()->SvrAllInterfaces);
    // An octet above 255 makes the address invalid: a message is shown and nothing is saved.
    QTest::keyClicks(fm.txtAllowedClients, QStringLiteral("10.0.0.300"));
    QTest::keyClick(fm.txtAllowedClients, Qt::Key_Return);
    EXPECT_EQ(handler.Seen, QStringList{"允许的客户端地址不正确: 10.0.0.300"});
    EXPECT_EQ(f.Reread()->SvrAllowedClients, QString());
    fm.txtAllowedClients->clear();
    // A list separated by semicolons, with a CIDR range, is accepted and saved exactly as typed.
    QTest::keyClicks(fm.txtAllowedClients, QStringLiteral("127.0.0.1; 192.168.1.0/24"));
    QTest::keyClick(fm.txtAllowedClients, Qt::Key_Return);
    EXPECT_EQ(f.Reread()->SvrAllowedClients, QStringLiteral("127.0.0.1; 192.168.1.0/24"));
    // SetShown puts the text in the field directly instead of typing it.
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    ASSERT_TRUE(fm.idServer().IsActive());
    // With the all-interfaces box checked the server binds to any IPv4 address.
    EXPECT_EQ(fm.idServer().ListenAddress(), QHostAddress(QHostAddress::AnyIPv4));
}

TEST(PrintServerForm, DesktopExecLinesQuoteThePath)
{
    struct Case {
        const char *path;
        const char *line;
    } cases[] = {
        {"/usr/bin/barlabel", R"("/usr/bin/barlabel")"},
        {"/opt/bar label/barlabel", R"("/opt/bar label/barlabel")"},
        {"/opt/a$b`c\"d/x", R"("/opt/a\\$b\\`c\\"d/x")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFmPrintServer::DesktopExecLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.line))
            << c.path;
}

TEST(PrintServerForm, AutoRunStartsTheServerAndHidesTheMainWindow)
{
    TFormFixture f;
    ScopedHandler handler;
    f.Set->AutoRun = QStringLiteral("1");
    f.Set->SvrPort = FreePort();
    // Auto-run and a free port are written before the window is built, because the window acts on
    // them when it is created.
    f.Set->WriteSetting();
    {
        TFmPrintServer fm;
        EXPECT_TRUE(fm.cbAutoRun->isChecked());
        EXPECT_TRUE(fm.idServer().IsActive());
        EXPECT_EQ(fm.idServer().Port(), f.Set->SvrPort);
        // Auto-run hides the main window once, counted through HideToTray on the fake link.
        EXPECT_EQ(f.Main.Hidden, 1);
        EXPECT_FALSE(fm.isVisible()); // hidden until the main window shows it
    }
    EXPECT_FALSE(QFile::exists(AutostartFile())); // creating the window writes nothing
    {
        // started with a label file: the main window stays
        TFmPrintServer fm(true);
        // Hidden is still 1 from the first window, so this one did not hide the main window.
        EXPECT_TRUE(fm.idServer().IsActive());
        EXPECT_EQ(f.Main.Hidden, 1);
    }
    {
        // another process answers on the port: not started, the main window stays
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(f.Set->SvrPort)));
        // This case adds nothing to handler.Seen: the next block expects only the port message.
        TFmPrintServer fm;
        EXPECT_FALSE(fm.idServer().IsActive());
        EXPECT_EQ(f.Main.Hidden, 1);
    }
    {
        // a start that fails is shown, and the main window stays
        f.Set->SvrPort = 80;
        f.Set->WriteSetting();
        TFmPrintServer fm;
        EXPECT_FALSE(fm.idServer().IsActive());
        EXPECT_EQ(handler.Seen, QStringList{"端口号不能小于1000"});
        EXPECT_EQ(f.Main.Hidden, 1);
    }
    // With auto-run off, the window starts nothing.
    f.Set->AutoRun = QStringLiteral("0");
    f.Set->WriteSetting();
    TFmPrintServer fm;
    EXPECT_FALSE(fm.idServer().IsActive());
}

TEST(PrintServerForm, TheLogViewShowsEveryLineWithItsTime)
{
    TFormFixture f;
    // A fixed clock gives every log line the same time, so the view can be compared as a whole.
    testkit::ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(8, 30, 5)));
    TFmPrintServer fm;
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    ASSERT_TRUE(fm.idServer().IsActive());
    EXPECT_EQ(srvkit::Ask(fm.idServer().Port(), "nonsense"), QStringLiteral("NG,数据格式不正确"));
    // The disconnect line is logged after the reply, so waiting for it means the whole exchange is
    // in the view.
    ASSERT_TRUE(
        srvkit::WaitFor([&] { return fm.txtRec->toPlainText().contains(QStringLiteral("断开")); }, 30000));
    EXPECT_EQ(fm.txtRec->toPlainText(), QStringLiteral("08:30:05 客户端127.0.0.1连接\n"
                                                       "08:30:05 idServerExecute start--------------------\n"
                                                       "08:30:05 收到127.0.0.1:nonsense\n"
                                                       "08:30:05 客户端127.0.0.1断开"));
    // the view keeps the newest lines of a long run (the log file keeps them all)
    EXPECT_EQ(fm.txtRec->maximumBlockCount(), 100000);
    // Long lines wrap at the view's width.
    EXPECT_EQ(fm.txtRec->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // a stop closes quietly; after a new start disconnections are logged again
    fm.ActStop->trigger();
    fm.ActStart->trigger();
    // Cleared after the restart so the wait below can only see the new disconnect line.
    fm.txtRec->clear();
    EXPECT_EQ(srvkit::Ask(fm.idServer().Port(), "{}"), QStringLiteral("NG,FILE_NAME为空"));
    ASSERT_TRUE(
        srvkit::WaitFor([&] { return fm.txtRec->toPlainText().contains(QStringLiteral("断开")); }, 30000));
}

TEST(PrintServerForm, TextsFollowTheLanguage)
{
    TFormFixture f;
    TGLang lang;
    // Loading the English file makes the window built afterwards use English texts.
    ASSERT_TRUE(lang.LoadFile(kShippedLanguages + QStringLiteral("english.txt")));
    TFmPrintServer fm;
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Print Server"));
    EXPECT_EQ(fm.ActStart->text(), QStringLiteral("Start"));
    EXPECT_EQ(fm.ActStop->text(), QStringLiteral("Stop"));
    EXPECT_EQ(fm.lblPort->text(), QStringLiteral("Port:"));
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    // Replies from the server are translated too.
    EXPECT_EQ(srvkit::Ask(fm.idServer().Port(), "{}"), QStringLiteral("NG,FILE_NAME is empty"));
    EXPECT_EQ(srvkit::Ask(fm.idServer().Port(), R"({"FILE_NAME":"/no/such.mpt"})"),
              QStringLiteral("NG,File /no/such.mpt does not exist"));
    ASSERT_TRUE(srvkit::WaitFor(
        [&] { return fm.txtRec->toPlainText().contains(QStringLiteral("disconnected")); }, 5000));
    EXPECT_TRUE(fm.txtRec->toPlainText().contains(QStringLiteral("Client 127.0.0.1 connected")));

    // every shipped file holds every key of the three windows, and the Chinese
    // file the built-in texts
    pugi::xml_document reference;
    // chinese.txt is the reference: every key under the three sections there must exist in each
    // shipped file.
    ASSERT_TRUE(
        reference.load_file((kShippedLanguages + QStringLiteral("chinese.txt")).toLocal8Bit().constData()));
    for (const char *file :
         {"chinese.txt", "english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(lang.LoadFile(kShippedLanguages + QString::fromLatin1(file)));
        for (const char *section : {"FmPrintServer", "FmPathItemList", "TFmPathItemEdit"}) {
            const pugi::xml_node here = lang.FindNode(section);
            ASSERT_TRUE(here) << section;
            for (const pugi::xml_node key : reference.document_element().child(section).children())
                EXPECT_TRUE(here.child(key.name())) << section << '/' << key.name();
        }
    }
    ASSERT_TRUE(lang.LoadFile(kShippedLanguages + QStringLiteral("chinese.txt")));
    // texts and builtIn are both built with defaults; after UpdateMsg with the Chinese file
    // loaded, all four messages, including the cleared sMsgFile, must equal the built-in ones.
    TPrintServerTexts texts;
    texts.sMsgFile.clear();
    texts.UpdateMsg();
    const TPrintServerTexts builtIn;
    EXPECT_EQ(texts.sMsgFile, builtIn.sMsgFile);
    EXPECT_EQ(texts.sMsgNotLabelFile, builtIn.sMsgNotLabelFile);
    EXPECT_EQ(texts.sMsgTooManyClients, builtIn.sMsgTooManyClients);
    EXPECT_EQ(texts.sMsgBadClientAddress, builtIn.sMsgBadClientAddress);
}

TEST(PrintServerForm, TheListOfShortNamesOpensFromTheWindow)
{
    TFormFixture f;
    f.Set->PathItems = {TPathItem(QStringLiteral("a"), QStringLiteral("/x/a.mpt"))};
    TFmPrintServer fm;
    int rows = -1;
    testkit::ScopedDialogs dialogs([&](QDialog &dlg) {
        // The stub reads the grid's row count and rejects the dialog, so nothing changes.
        rows = dlg.findChild<QTableView *>(QStringLiteral("grid"))->model()->rowCount();
        return int(QDialog::Rejected);
    });
    fm.ActSetting->trigger();
    // ActSetting opens exactly one dialog, the path-item list.
    EXPECT_EQ(dialogs.Shown, QStringList{"TFmPathItemList"});
    EXPECT_EQ(rows, 1);
}

// ---- the path-item windows -------------------------------------------------------

TEST(PathItemList, ShowsEditsAndWritesBackTheShortNames)
{
    TFormFixture f;
    f.Set->PathItems = {TPathItem(QStringLiteral("a"), QStringLiteral("/x/a.mpt")),
                        TPathItem(QString(), QStringLiteral("/x/nameless.mpt")),
                        TPathItem(QStringLiteral("b"), QStringLiteral("/x/b.mpt"))};
    TFmPathItemList fm;
    fm.SetList(&f.Set->PathItems);
    ASSERT_EQ(fm.memItem->rowCount(), 2); // rows without a short name are not shown
    EXPECT_EQ(fm.memItem->Row(1).Name, "b");
    EXPECT_EQ(fm.memItem->headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件名简称"));
    EXPECT_EVENTUALLY(fm.ActionEdit->isEnabled());

    // add: the short name typed, the file chosen with "...", then OK
    {
        // The answer for the one file dialog that btSelect opens; its filter is checked after the
        // dialog closes.
        testkit::ScopedFileDialogs files({QStringLiteral("/labels/c")});
        testkit::ScopedDialogs dialogs([](QDialog &dlg) {
            auto &edit = static_cast<TFmPathItemEdit &>(dlg);
            // In add mode the short name can be edited, while the path is read-only and set only
            // through the file dialog.
            EXPECT_TRUE(edit.cxDBTextEdit1->isEnabled());
            EXPECT_TRUE(edit.cxDBTextEdit2->isReadOnly());
            QTest::keyClicks(edit.cxDBTextEdit1, QStringLiteral("c"));
            edit.btSelect->click();
            return int(QDialog::Accepted);
        });
        fm.ActionAdd->trigger();
        ASSERT_EQ(files.Requests.size(), 1u);
        EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("标签文件(*.mpt)"));
    }
    ASSERT_EQ(fm.memItem->rowCount(), 3);
    EXPECT_EQ(fm.memItem->Row(2).Name, "c");
    EXPECT_EQ(fm.memItem->Row(2).Path, "/labels/c.mpt"); // the default extension
    // add, then cancel: no row
    {
        testkit::ScopedDialogs dialogs(QDialog::Rejected);
        // Rejecting the edit dialog adds no row.
        fm.ActionAdd->trigger();
        EXPECT_EQ(dialogs.Shown, QStringList{"TFmPathItemEdit"});
    }
    EXPECT_EQ(fm.memItem->rowCount(), 3);

    // edit: the short name cannot change, the file can
    fm.SetCurrentRow(0);
    {
        testkit::ScopedFileDialogs files({QStringLiteral("/labels/a2.mpt")});
        testkit::ScopedDialogs dialogs([](QDialog &dlg) {
            auto &edit = static_cast<TFmPathItemEdit &>(dlg);
            // In edit mode the name field is disabled and shows the current row's name.
            EXPECT_FALSE(edit.cxDBTextEdit1->isEnabled());
            EXPECT_EQ(edit.Name(), "a");
            edit.btSelect->click();
            return int(QDialog::Accepted);
        });
        fm.ActionEdit->trigger();
    }
    EXPECT_EQ(fm.memItem->Row(0).Path, "/labels/a2.mpt");
    {
        testkit::ScopedFileDialogs files({QStringLiteral("/labels/never.mpt")});
        // Choosing a file and then rejecting the dialog leaves the path unchanged.
        testkit::ScopedDialogs dialogs([](QDialog &dlg) {
            static_cast<TFmPathItemEdit &>(dlg).btSelect->click();
            return int(QDialog::Rejected);
        });
        fm.ActionEdit->trigger();
    }
    EXPECT_EQ(fm.memItem->Row(0).Path, "/labels/a2.mpt");

    // delete the current row at once, without a question
    testkit::ScopedMessageBoxes boxes;
    fm.SetCurrentRow(1);
    // Row 1 is b, so c moves up to row 1.
    fm.ActionDel->trigger();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    ASSERT_EQ(fm.memItem->rowCount(), 2);
    EXPECT_EQ(fm.memItem->Row(1).Name, "c");

    // closing writes the list and the settings file
    fm.ActionExit->trigger();
    const auto saved = f.Reread();
    ASSERT_EQ(saved->PathItems.size(), 2u);
    EXPECT_EQ(saved->PathItems[0].Path, "/labels/a2.mpt");
    EXPECT_EQ(saved->PathItems[1].Name, "c");
    EXPECT_EQ(f.Set->PathItems.size(), 2u);
}

TEST(PathItemList, RefreshReadsTheSettingsFileAgain)
{
    TFormFixture f;
    TFmPathItemList fm;
    fm.SetList(&f.Set->PathItems);
    EXPECT_EQ(fm.memItem->rowCount(), 0);
    EXPECT_EVENTUALLY(!fm.ActionEdit->isEnabled());
    EXPECT_FALSE(fm.ActionDel->isEnabled());
    {
        // Writes a different list straight to the file; Refresh has to read it from there.
        auto other = f.Reread();
        other->PathItems = {TPathItem(QStringLiteral("z"), QStringLiteral("/x/z.mpt"))};
        other->WriteSetting();
    }
    fm.ActionRefresh->trigger();
    ASSERT_EQ(fm.memItem->rowCount(), 1);
    EXPECT_EQ(fm.memItem->Row(0).Name, "z");
    EXPECT_EVENTUALLY(fm.ActionDel->isEnabled());
}

TEST(PathItemList, ANewShortNameServesTheNextRequest)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    TFmPathItemList fm;
    fm.SetList(&f.Set->PathItems);
    {
        testkit::ScopedFileDialogs files({file});
        testkit::ScopedDialogs dialogs([](QDialog &dlg) {
            auto &edit = static_cast<TFmPathItemEdit &>(dlg);
            edit.cxDBTextEdit1->setText(QStringLiteral("箱"));
            edit.btSelect->click();
            return int(QDialog::Accepted);
        });
        fm.ActionAdd->trigger();
    }
    // The new short name is only in the window's list so far, and the server reads the settings
    // file on each request, so it does not know the name yet.
    EXPECT_EQ(f.AskFile(QStringLiteral("箱")), QStringLiteral("NG,文件 箱 不是文件简称，也不是.mpt标签文件"));
    // Closing the window writes the settings file, so the next request finds the name.
    fm.close();
    EXPECT_EQ(f.AskFile(QStringLiteral("箱")), QStringLiteral("OK,打印完成"));
}
