// Search-and-print: codes looked up in the data table (typed and over a real
// serial pair) and in the external query on the MariaDB test server; the
// record found prints and is read back from the "PDF" printer.
#include "automation/scan/ScanKit.h"
#include "automation/scan/UCommScan.h"
#include "automation/scan/USearchWork.h"
#include "label/store/UDMBar.h"
#include "support/LabelKit.h"
#include "support/SerialKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using scankit::Lines;
using scankit::WaitFor;

namespace {

const QString kFound = QStringLiteral("找到记录, 打印完成。");
const QString kNoMatch = QStringLiteral("没有符合的记录");
const QString kLine = QString(50, '-');

// A label printing field1 of the current row, searched in field3.
struct TSearchRun {
    scankit::TScanFixture f{QStringLiteral("[#(field1)#]")};
    TFmSearchWork fm;

    TSearchRun()
    {
        TDataTable &t = f.doc.MemTable();
        const char *rows[][2] = {{"R1", "a1"}, {"R2", "B2"}, {"R3", "C3\r\n"}, {"R4", "b2"}};
        for (const auto &r : rows) {
            const int row = t.Append();
            t.SetValue(row, "field1", TDataValue(r[0]));
            t.SetValue(row, "field3", TDataValue(r[1]));
        }
        t.First();
        f.doc.SetdataPrintPos1(1); // printing starts at the current row
        TLabelSearchSet &set = f.doc.LabelSearchSet();
        set.FieldName = QStringLiteral("字段3");
        set.RepeatCnt = 2;
        fm.SetData(&set, &f.doc);
    }
    void Type(const QString &code)
    {
        QTest::keyClicks(fm.txtBar, code);
        QTest::keyClick(fm.txtBar, Qt::Key_Return);
    }
};

} // namespace

TEST(SearchWork, TypedCodesSearchTheDataTableAlsoWhileIdle)
{
    TSearchRun run;
    ASSERT_FALSE(run.fm.IsWorking);
    run.Type("b2"); // the whole value, letter case ignored: the first match
    EXPECT_EQ(run.f.Printed(), (QStringList{"R2", "R2"})) << "the copies of codes typed in";
    EXPECT_EQ(Lines(run.fm.cxMemo1), (QStringList{"b2", kFound, kLine}));
    EXPECT_TRUE(run.fm.txtBar->text().isEmpty());
    EXPECT_EQ(run.f.doc.MemTable().Current(), 2) << "printing moved on past the record found";

    run.Type("  zz\t");
    run.Type("B"); // part of a value is no match
    EXPECT_EQ(run.f.Jobs(), 1);
    EXPECT_EQ(Lines(run.fm.cxMemo1).mid(3), (QStringList{"zz", kNoMatch, kLine, "B", kNoMatch, kLine}));
    EXPECT_TRUE(run.f.errors.isEmpty()) << run.f.errors.join('\n').toStdString();
}

// The rows printing walks (the data window's filter and order) are the ones
// searched, so the record found is the record printed.
TEST(SearchWork, TheRowsPrintingWalksAreSearched)
{
    TSearchRun run;
    testkit::TShownRows shown(run.f.doc.MemTable(), {3, 2}); // R4 (b2) before R3; R1 and R2 filtered out
    run.f.doc.SetPrintRows(&shown);
    run.Type("B2");
    run.Type("a1"); // only in a row not shown
    EXPECT_EQ(run.f.Printed(), (QStringList{"R4", "R4"}));
    EXPECT_EQ(Lines(run.fm.cxMemo1).mid(3, 2), (QStringList{"a1", kNoMatch}));
    run.f.doc.SetPrintRows(nullptr);
}

// The record found is the one printed, one record, whether the data table
// starts printing at its first record or at the current one; the start stays
// set for ordinary printing.
TEST(SearchWork, TheRecordFoundPrintsWhereverPrintingStarts)
{
    for (const int start : {0, 1}) {
        SCOPED_TRACE(start);
        TSearchRun run;
        run.f.doc.SetdataPrintPos1(start);
        run.Type("b2");
        run.Type("A1");
        run.Type("zz");
        EXPECT_EQ(run.f.Printed(), (QStringList{"R2", "R2", "R1", "R1"}));
        EXPECT_EQ(run.f.doc.dataPrintPos1(), start);
        EXPECT_TRUE(run.f.errors.isEmpty()) << run.f.errors.join('\n').toStdString();
    }
}

// Every print is saved as the designer's print road saves it, also a failed
// one; a label the main window does not save is left modified, so closing
// the designer asks. A code that finds nothing saves nothing.
TEST(SearchWork, EachPrintIsSavedOrLeavesTheLabelModified)
{
    for (const scankit::TSaveCase &c : scankit::kSaveCases) {
        SCOPED_TRACE(c.Why);
        TSearchRun run;
        run.f.main.MuteSaved = c.Saved;
        run.f.doc.IsModified = false; // as loaded from its file
        if (!c.MainWindow)
            SetMainLink(nullptr);
        if (c.PrintFails)
            run.f.doc.SetPrinterName(QStringLiteral("no such printer"));
        run.Type("zz");
        EXPECT_EQ(run.f.main.MuteSaves, 0);
        EXPECT_FALSE(run.f.doc.IsModified);
        run.Type("b2");
        EXPECT_EQ(run.f.main.MuteSaves, c.Saves);
        EXPECT_EQ(run.f.doc.IsModified, c.Modified);
        EXPECT_EQ(run.f.errors.size(), c.PrintFails ? 1 : 0);
        EXPECT_EQ(run.f.main.Saves, 0);
    }
}

TEST(SearchWork, FieldNamesOfEveryLanguageNameTheirField)
{
    const struct {
        const char *picked;
        int table;
        bool found;
    } cases[] = {
        {"字段3", 0, true}, {"Field3", 0, true}, {"field3", 0, true}, {"Campo3", 0, true}, {"필드3", 0, true},
        {"字段9", 0, false}, {"字段3", 2, false}, {"字段3", -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picked);
        SCOPED_TRACE(c.table);
        TSearchRun run;
        run.f.doc.LabelSearchSet().FieldName = QString::fromUtf8(c.picked);
        run.f.doc.LabelSearchSet().TableIndex = c.table;
        run.Type("a1");
        EXPECT_EQ(run.f.Jobs(), c.found ? 1 : 0);
        EXPECT_EQ(Lines(run.fm.cxMemo1).value(1), c.found ? kFound : kNoMatch);
    }
    // a name that is no field: the failure is shown and the code stays selected
    TSearchRun run;
    run.f.doc.LabelSearchSet().FieldName = QStringLiteral("Nope");
    run.Type("a1");
    EXPECT_EQ(run.f.errors, QStringList{"Field 'Nope' not found"});
    EXPECT_EQ(run.fm.txtBar->selectedText(), "a1");
}

TEST(SearchWork, SerialBlocksAreSearchedWithTheirLineEnds)
{
    TSearchRun run;
    testkit::SerialPair pair;
    if (!pair.Ok())
        GTEST_SKIP() << pair.Error().toStdString();
    run.f.PinCom1(pair.PortPath());
    run.f.doc.LabelSearchSet().EnableCom = 1;
    run.fm.ActionStart->trigger();
    ASSERT_TRUE(run.fm.CommScan->IsOpen());
    auto scan = [&](const QByteArray &bytes) {
        const qsizetype before = Lines(run.fm.cxMemo1).size();
        ASSERT_TRUE(pair.Write(bytes));
        ASSERT_TRUE(WaitFor([&] { return Lines(run.fm.cxMemo1).size() >= before + 3; }));
    };
    scan("B2\r\n"); // the field holds "B2": no match with the line end
    EXPECT_EQ(run.f.Jobs(), 0);
    scan("c3\r\n"); // the field holds "C3\r\n"
    EXPECT_EQ(run.f.Printed(), QStringList{"R3"}) << "one copy for codes from the serial port";
    EXPECT_EQ(Lines(run.fm.cxMemo1), (QStringList{"B2", "", kNoMatch, kLine, "c3", "", kFound, kLine}));
    // Enter still searches while working
    run.Type("A1");
    EXPECT_EQ(run.f.Printed(), (QStringList{"R3", "R1", "R1"}));
}

TEST(SearchWork, CloseRefusalIsCaptionedAndSettingsSaveSilently)
{
    TSearchRun run;
    run.fm.show();
    run.fm.ActionStart->trigger();
    run.fm.ActionExit->trigger(); // disabled while working
    run.fm.close();
    EXPECT_TRUE(run.fm.isVisible());
    ASSERT_EQ(run.f.boxes.size(), 1u);
    EXPECT_EQ(run.f.boxes[0].Text, QStringLiteral("请先停止工作"));
    EXPECT_EQ(run.f.boxes[0].Caption, QStringLiteral("查询打印"));
    run.fm.ActionStop->trigger();
    {
        testkit::ScopedDialogs save([](QDialog &dlg) {
            QTest::mouseClick(dlg.findChild<QWidget *>("ActionSave"), Qt::LeftButton);
            return dlg.result();
        });
        run.fm.ActionSetting->trigger();
        EXPECT_EQ(save.Shown, QStringList{"TFmSearchSet"});
    }
    EXPECT_EQ(run.f.main.MuteSaves, 1);
    EXPECT_EQ(run.f.main.Saves, 0);
    run.fm.ActionExit->trigger();
    EXPECT_FALSE(run.fm.isVisible());
}

TEST(SearchWork, ExternalQueryOnMariaDbPrintsTheRowFound)
{
    const QString port = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PORT");
    if (port.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        GTEST_SKIP() << "no MariaDB test server";
    const QString host = qEnvironmentVariable("BARLABEL_TEST_MYSQL_HOST", "127.0.0.1");
    const QString table = QStringLiteral("scan_search_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("search-setup"));
        db.setHostName(host);
        db.setPort(port.toInt());
        db.setDatabaseName(qEnvironmentVariable("BARLABEL_TEST_MYSQL_DATABASE"));
        db.setUserName(qEnvironmentVariable("BARLABEL_TEST_MYSQL_USER"));
        db.setPassword(qEnvironmentVariable("BARLABEL_TEST_MYSQL_PASSWORD"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table %1 (id int primary key, code varchar(20), name varchar(20))")
                               .arg(table)));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into %1 values (1,'A1','first'),(2,'b2','second'),(3,'C3','third')")
                               .arg(table)));
    }
    {
        scankit::TScanFixture f(QStringLiteral("[#$name$#]"));
        TdmBar dm;
        TdmBarSqlSource source(dm);
        f.doc.SetSqlSource(&source);
        TLabelSql &sql = f.doc.LabelSql();
        sql.DriverID = 2;
        sql.Server = host + ":" + port;
        sql.Database = qEnvironmentVariable("BARLABEL_TEST_MYSQL_DATABASE");
        sql.UserName = qEnvironmentVariable("BARLABEL_TEST_MYSQL_USER");
        sql.Password = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PASSWORD");
        sql.SqlRead = {QStringLiteral("select * from %1 order by id").arg(table)};
        sql.BeginPos = 1; // printing starts at the current record
        TLabelSearchSet &set = f.doc.LabelSearchSet();
        set.TableIndex = 1;
        set.FieldName = QStringLiteral("CODE");
        TFmSearchWork fm;
        fm.SetData(&set, &f.doc);
        ASSERT_FALSE(dm.qrSql.Active()) << "the search opens the query itself";
        auto type = [&](const char *code) {
            QTest::keyClicks(fm.txtBar, code);
            QTest::keyClick(fm.txtBar, Qt::Key_Return);
        };
        type("B2");
        EXPECT_EQ(sql.RecNo, 2);
        type("c3");
        EXPECT_EQ(sql.RecNo, 3);
        type("zz");
        EXPECT_EQ(sql.RecNo, 3);
        EXPECT_EQ(f.Printed(), (QStringList{"second", "third"}));
        EXPECT_EQ(Lines(fm.cxMemo1), (QStringList{"B2", kFound, kLine, "c3", kFound, kLine, "zz", kNoMatch, kLine}));
        // printing set to start at the first record: the record found prints all the same
        sql.BeginPos = 0;
        type("b2");
        EXPECT_EQ(f.Printed(), (QStringList{"second", "third", "second"}));
        EXPECT_EQ(sql.BeginPos, 0);
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("search-setup"));
        QSqlQuery(db).exec(QStringLiteral("drop table %1").arg(table));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("search-setup"));
}
