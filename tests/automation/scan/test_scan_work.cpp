// Scan-and-print: codes typed into the edit and sent over a real serial
// pair (socat pseudo-terminals), batches, the length check, prefix and
// suffix, the scan log, a failure in the middle of a batch, and the window's
// states. Printed labels are read back from the "PDF" printer.
#include "automation/scan/ScanKit.h"
#include "automation/scan/UCommScan.h"
#include "automation/scan/UScanSet.h"
#include "automation/scan/UScanWork.h"
#include "support/SerialKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

using scankit::Lines;
using scankit::WaitFor;

namespace {

// How a code reaches the window.
enum class Via { Keys, Serial };

// A scan window on the fixture's label, started, reading a serial pair when
// the way in is the serial port.
struct TScanRun {
    scankit::TScanFixture f;
    std::unique_ptr<testkit::SerialPair> pair;
    TFmScanWork fm;
    Via via;

    explicit TScanRun(Via v, std::function<void(TLabelScanSet &)> setup = {}) : via(v)
    {
        TLabelScanSet &set = f.doc.LabelScanSet();
        if (via == Via::Serial) {
            pair = std::make_unique<testkit::SerialPair>();
            f.PinCom1(pair->PortPath());
            set.EnableCom = 1;
            set.ComPort = 0;
        }
        if (setup)
            setup(set);
        fm.SetData(&set, &f.doc);
    }
    bool Ready() const { return via == Via::Keys || pair->Ok(); }
    void Start() { fm.ActionStart->trigger(); }
    // Sends one code and waits until the window has handled it (a new line
    // in its log view).
    void Scan(const QByteArray &code)
    {
        const qsizetype before = Lines(fm.cxMemo1).size();
        if (via == Via::Keys) {
            // keys as a keyboard-wedge scanner types them; what QTest cannot
            // type (Chinese) arrives as an input method would give it
            const QString text = QString::fromUtf8(code);
            bool ascii = true;
            for (QChar c : text)
                ascii = ascii && c.unicode() < 128;
            if (ascii)
                QTest::keyClicks(fm.txtBar, text);
            else
                fm.txtBar->insert(text);
            QTest::keyClick(fm.txtBar, Qt::Key_Return);
        } else {
            ASSERT_TRUE(pair->Write(code));
            ASSERT_TRUE(WaitFor([&] { return Lines(fm.cxMemo1).size() > before; }));
        }
    }
    QString Status() const { return fm.StatusPanel->text(); }
};

const char *Name(Via v) { return v == Via::Keys ? "keys" : "serial"; }

} // namespace

TEST(ScanWork, ABatchOfThreePrintsInScanOrderEachWithItsValue)
{
    for (Via via : {Via::Keys, Via::Serial}) {
        SCOPED_TRACE(Name(via));
        TScanRun run(via, [](TLabelScanSet &s) { s.BatchCnt = 3; });
        if (!run.Ready())
            GTEST_SKIP() << run.pair->Error().toStdString();
        run.Start();
        ASSERT_TRUE(run.fm.IsWorking);
        EXPECT_FALSE(run.fm.StatusBar_BatchCnt->isHidden());
        EXPECT_EQ(run.Status(), "0/3");
        run.Scan("C-001");
        EXPECT_EQ(run.Status(), "1/3");
        run.Scan("C-002");
        EXPECT_EQ(run.Status(), "2/3");
        EXPECT_EQ(run.f.Jobs(), 0) << "the first two only collect";
        // Stop and Start keep the codes collected, and the count shows them
        run.fm.ActionStop->trigger();
        run.Start();
        EXPECT_EQ(run.Status(), "2/3");
        run.Scan("C-003");
        EXPECT_EQ(run.Status(), "0/3");
        EXPECT_EQ(run.f.Printed(), (QStringList{"C-001", "C-002", "C-003"}));
        EXPECT_EQ(Lines(run.fm.cxMemo1), (QStringList{"C-001", "C-002", "C-003", QString(49, '-')}));
        EXPECT_TRUE(run.fm.txtBar->text().isEmpty());
        EXPECT_TRUE(run.f.errors.isEmpty()) << run.f.errors.join('\n').toStdString();
        run.fm.ActionStop->trigger();
        EXPECT_TRUE(run.fm.StatusBar_BatchCnt->isHidden());
        EXPECT_FALSE(run.fm.CommScan->IsOpen());
    }
}

TEST(ScanWork, LengthCheckRefusesAndLeavesTheCodeSelected)
{
    for (Via via : {Via::Keys, Via::Serial}) {
        SCOPED_TRACE(Name(via));
        TScanRun run(via, [](TLabelScanSet &s) { s.Len = 8; });
        if (!run.Ready())
            GTEST_SKIP() << run.pair->Error().toStdString();
        run.Start();
        run.Scan("1234567");
        EXPECT_EQ(Lines(run.fm.cxMemo1), QStringList{QStringLiteral("长度校验失败")});
        EXPECT_EQ(run.f.Jobs(), 0);
        EXPECT_TRUE(run.fm.listData.isEmpty()) << "a refused code does not count";
        if (via == Via::Keys) {
            EXPECT_EQ(run.fm.txtBar->text(), "1234567");
            EXPECT_EQ(run.fm.txtBar->selectedText(), "1234567") << "the next scan replaces it";
            // so the next scan replaces it instead of adding to it
            QTest::keyClicks(run.fm.txtBar, "12345678");
            QTest::keyClick(run.fm.txtBar, Qt::Key_Return);
        } else {
            run.Scan("12345678");
        }
        EXPECT_EQ(run.f.Printed(), QStringList{"12345678"});
    }
}

TEST(ScanWork, PrefixAndSuffixMakeTheValueAndTheScanLogLine)
{
    TScanRun run(Via::Keys, [](TLabelScanSet &s) {
        s.Prefix = "A-";
        s.Suffix = "-Z";
        s.IsSave = 1;
    });
    // a log another program began: appended to as it is, no byte-order mark
    const QString log = run.f.folder.Path() + "scan.txt";
    {
        QFile old(log);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old line\r\n");
    }
    run.f.doc.LabelScanSet().FileName = log;
    run.Start();
    run.Scan("123");
    run.Scan("中文");
    EXPECT_EQ(run.f.doc.GetParaValue("P1"), QStringLiteral("A-中文-Z"));
    EXPECT_EQ(run.f.Printed(), (QStringList{"A-123-Z", QStringLiteral("A-中文-Z")}));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old line\r\nA-123-Z\r\n") + QStringLiteral("A-中文-Z").toUtf8() + "\r\n");

    // a log that cannot be written: the code printed, the failure shown
    run.f.doc.LabelScanSet().FileName = run.f.folder.Path() + "no/such/folder/scan.txt";
    run.Scan("456");
    EXPECT_EQ(run.f.Printed().size(), 3);
    ASSERT_EQ(run.f.errors.size(), 1);
    EXPECT_TRUE(run.f.errors[0].contains("no/such/folder")) << run.f.errors[0].toStdString();
    EXPECT_TRUE(run.fm.listData.isEmpty()) << "a printed code never prints again";
}

TEST(ScanWork, EnterWhileIdleDoesNothing)
{
    TScanRun run(Via::Keys);
    QTest::keyClicks(run.fm.txtBar, "777");
    QTest::keyClick(run.fm.txtBar, Qt::Key_Return);
    EXPECT_TRUE(Lines(run.fm.cxMemo1).isEmpty());
    EXPECT_EQ(run.f.Jobs(), 0);
    EXPECT_EQ(run.fm.txtBar->text(), "777");
    // blanks only: nothing to handle while working either
    run.Start();
    run.fm.txtBar->clear();
    QTest::keyClicks(run.fm.txtBar, "   ");
    QTest::keyClick(run.fm.txtBar, Qt::Key_Return);
    EXPECT_TRUE(Lines(run.fm.cxMemo1).isEmpty());
}

TEST(ScanWork, SerialLineEndsAreTrimmedAndAnEmptyBlockIsAnEmptyCode)
{
    TScanRun run(Via::Serial, [](TLabelScanSet &s) {
        s.Prefix = "A-";
        s.Suffix = "-Z";
    });
    if (!run.Ready())
        GTEST_SKIP() << run.pair->Error().toStdString();
    run.Start();
    run.Scan("\x02" "123\r\n");  // STX ... CR LF, as some scanners frame a code
    run.Scan("\r\n");             // nothing but a line end
    run.Scan(QByteArray("99\0garbage", 10)); // the text ends at the first NUL
    EXPECT_EQ(run.f.Printed(), (QStringList{"A-123-Z", "A--Z", "A-99-Z"}));
    EXPECT_EQ(Lines(run.fm.cxMemo1),
              (QStringList{"123", QString(49, '-'), "", QString(49, '-'), "99", QString(49, '-')}));

    // with a required length the empty code is refused
    run.f.doc.LabelScanSet().Len = 3;
    run.Scan("\r\n");
    EXPECT_EQ(Lines(run.fm.cxMemo1).last(), QStringLiteral("长度校验失败"));
    EXPECT_EQ(run.f.Jobs(), 3);
}

TEST(ScanWork, AFailureMidBatchPrintsNothingTwice)
{
    TScanRun run(Via::Keys, [](TLabelScanSet &s) { s.BatchCnt = 3; });
    run.f.RequireDigits();
    run.Start();
    run.Scan("111");
    run.Scan("X22"); // fails its check when its turn to print comes
    run.Scan("333");
    ASSERT_EQ(run.f.errors, QStringList{"digits Fail"});
    EXPECT_EQ(run.f.Printed(), QStringList{"111"});
    EXPECT_EQ(run.fm.listData, QStringList{"333"}) << "printed and failed codes left the batch";
    EXPECT_EQ(run.Status(), "1/3");
    EXPECT_EQ(Lines(run.fm.cxMemo1).last(), QStringLiteral("处理失败: X22"));
    EXPECT_EQ(run.fm.txtBar->selectedText(), "333") << "the next scan replaces the text";
    // the batch fills again; every code prints once
    run.Scan("444");
    EXPECT_EQ(run.f.Jobs(), 1);
    run.Scan("555");
    EXPECT_EQ(run.f.Printed(), (QStringList{"111", "333", "444", "555"}));
    EXPECT_TRUE(run.fm.listData.isEmpty());
    EXPECT_EQ(run.Status(), "0/3");

    // an unknown parameter fails the code before anything prints
    run.f.doc.LabelScanSet().ParaName = "Nope";
    run.f.doc.LabelScanSet().BatchCnt = 1;
    run.Scan("666");
    EXPECT_EQ(run.f.errors.last(), QStringLiteral("参数 [Nope] 不存在!"));
    EXPECT_EQ(run.f.Jobs(), 4);
    EXPECT_TRUE(run.fm.listData.isEmpty());
}

// A printed batch is saved as the designer's print road saves it, also one
// that failed part way; a label the main window does not save is left
// modified, so closing the designer asks. Codes only collected save nothing.
TEST(ScanWork, EachPrintedBatchIsSavedOrLeavesTheLabelModified)
{
    for (const scankit::TSaveCase &c : scankit::kSaveCases) {
        SCOPED_TRACE(c.Why);
        TScanRun run(Via::Keys, [](TLabelScanSet &s) { s.BatchCnt = 2; });
        run.f.main.MuteSaved = c.Saved;
        run.f.doc.IsModified = false; // as loaded from its file
        if (!c.MainWindow)
            SetMainLink(nullptr);
        run.f.RequireDigits();
        run.Start();
        run.Scan("111");
        EXPECT_EQ(run.f.main.MuteSaves, 0);
        EXPECT_FALSE(run.f.doc.IsModified);
        run.Scan(c.PrintFails ? "X22" : "222");
        EXPECT_EQ(run.f.main.MuteSaves, c.Saves);
        EXPECT_EQ(run.f.doc.IsModified, c.Modified);
        EXPECT_EQ(run.f.errors.size(), c.PrintFails ? 1 : 0);
        EXPECT_EQ(run.f.Jobs(), c.PrintFails ? 1 : 2);
        EXPECT_EQ(run.f.main.Saves, 0);
    }
}

TEST(ScanWork, StartStopAndTheCloseRefusal)
{
    scankit::TScanFixture f;
    TFmScanWork fm;
    fm.SetData(&f.doc.LabelScanSet(), &f.doc);
    fm.show();
    auto enabled = [&] {
        return QList<bool>{fm.ActionStart->isEnabled(), fm.ActionStop->isEnabled(), fm.ActionSetting->isEnabled(),
                           fm.ActionExit->isEnabled()};
    };
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true}));
    EXPECT_FALSE(fm.windowFlags() & Qt::WindowCloseButtonHint);
    fm.ActionStart->trigger();
    EXPECT_EQ(enabled(), (QList<bool>{false, true, false, false}));
    EXPECT_TRUE(fm.StatusBar_BatchCnt->isHidden()) << "batches of one code show no count";
    fm.close();
    QTest::keyClick(&fm, Qt::Key_Escape);
    EXPECT_TRUE(fm.isVisible());
    ASSERT_EQ(f.boxes.size(), 2u);
    EXPECT_EQ(f.boxes[0].Text, QStringLiteral("请先停止工作"));
    EXPECT_EQ(f.boxes[0].Caption, QString()) << "no caption";
    fm.ActionStop->trigger();
    fm.ActionExit->trigger();
    EXPECT_FALSE(fm.isVisible());
}

TEST(ScanWork, APortThatDoesNotOpenLeavesTheWindowIdle)
{
    const struct {
        int port, baud;
        const char *why;
    } cases[] = {
        {0, 0, "COM1 pinned to a missing device"},
        {24, 0, "port index past COM24"},
        {-1, 0, "negative port index"},
        {0, 5, "rate index past the list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scankit::TScanFixture f;
        f.PinCom1(f.folder.Path() + "no-such-tty");
        TLabelScanSet &set = f.doc.LabelScanSet();
        set.EnableCom = 1;
        set.ComPort = c.port;
        set.ComBaud = c.baud;
        TFmScanWork fm;
        fm.SetData(&set, &f.doc);
        fm.ActionStart->trigger();
        EXPECT_FALSE(fm.IsWorking);
        EXPECT_TRUE(fm.ActionStart->isEnabled());
        ASSERT_EQ(f.boxes.size(), 1u);
        EXPECT_TRUE(f.boxes[0].Text.startsWith(QStringLiteral("打开串口错误\n"))) << f.boxes[0].Text.toStdString();
        EXPECT_EQ(f.boxes[0].Caption, QStringLiteral("错误"));
    }
}

TEST(ScanWork, ThePortGoingAwayStopsTheWork)
{
    TScanRun run(Via::Serial);
    if (!run.Ready())
        GTEST_SKIP() << run.pair->Error().toStdString();
    run.Start();
    ASSERT_TRUE(run.fm.CommScan->IsOpen());
    run.pair->Stop();
    ASSERT_TRUE(WaitFor([&] { return !run.fm.IsWorking; }));
    EXPECT_FALSE(run.fm.CommScan->IsOpen());
    ASSERT_EQ(run.f.errors.size(), 1);
    EXPECT_TRUE(run.f.errors[0].startsWith(QStringLiteral("打开串口错误"))) << run.f.errors[0].toStdString();
    EXPECT_TRUE(run.fm.ActionStart->isEnabled());
}

TEST(ScanWork, SettingsSavedAskTheMainWindowToSave)
{
    scankit::TScanFixture f;
    TFmScanWork fm;
    fm.SetData(&f.doc.LabelScanSet(), &f.doc);
    {
        testkit::ScopedDialogs cancel(QDialog::Rejected);
        fm.ActionSetting->trigger();
        EXPECT_EQ(cancel.Shown, QStringList{"TFmScanSet"});
    }
    EXPECT_EQ(f.main.Saves, 0);
    {
        testkit::ScopedDialogs save([](QDialog &dlg) {
            dlg.findChild<QSpinBox *>("Edit_BatchCnt")->setValue(4);
            QTest::mouseClick(dlg.findChild<QWidget *>("ActionSave"), Qt::LeftButton);
            return dlg.result();
        });
        fm.ActionSetting->trigger();
    }
    EXPECT_EQ(f.doc.LabelScanSet().BatchCnt, 4);
    EXPECT_EQ(f.main.Saves, 1);
    EXPECT_EQ(f.main.MuteSaves, 0);
    EXPECT_TRUE(f.doc.SettingChanged());
    // without a main window (a test, or none yet) nothing else happens
    SetMainLink(nullptr);
    testkit::ScopedDialogs save(QDialog::Accepted);
    fm.ActionSetting->trigger();
}
