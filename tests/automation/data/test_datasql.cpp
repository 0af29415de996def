// The database dialog: the record in and out of its controls, the messages
// by language, and against real engines (the MariaDB test server, Firebird's
// embedded engine, the SQL Server stand-in) the connection, the fetch into
// the grid, the write-back test and the transfer into the data table.
#include "automation/data/DataSrcKit.h"
#include "automation/data/UDataSql.h"
#include "label/store/UDMBar.h"
#include "label/document/ULabelPrint.h"
#include "support/AppKit.h"
#include "support/SqlKit.h"
#include "support/TestKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Turns Qt text into std::string so gtest failure messages can stream it.
std::string S(const QString &s) { return s.toStdString(); }

using datasrckit::TUiRecorder;
using testkit::DropAtEnd;
using testkit::OwnTable;
using testkit::SqlExec;

// A document's database dialog in a data folder of its own, with the
// program's settings, language files and data module.
struct TSqlDialog {
    // Declared first so it is built before the document and dialog and destroyed after them; it
    // takes the language whose files the dialog loads.
    testkit::ScopedApp app;
    // Collects what the dialog reports instead of showing it: Errors, message Boxes with their
    // text, caption and buttons, refreshes of the main window, and the reply (Answer) given to
    // questions.
    TUiRecorder ui;
    TLabelPrint doc;
    std::unique_ptr<TFmDataSql> form;

    explicit TSqlDialog(const QString &language = QStringLiteral("CHINESE")) : app(language)
    {
        // The document is passed in, so doc must already exist; the dialog reads and writes that
        // document's record.
        form = NewFmDataSql(&doc, nullptr);
        form->show();
    }
    // The body runs before the members go, so the dialog is gone first and then the data module's
    // query and connection are closed, leaving no open connection for a following test.
    ~TSqlDialog()
    {
        form.reset();
        dmBar->qrSql.Close();
        dmBar->conn.Close();
    }
    TdmBar &Dm() { return *dmBar; }
    // driverID is the combo index: the tests use 0 for SQL Server, 1 for Firebird and 2 for
    // MariaDB.
    void Settings(int driverID, const QString &server, const QString &database, const QString &user,
                  const QString &password)
    {
        form->cmbDriverID->setCurrentIndex(driverID);
        form->txtServer->setText(server);
        form->txtDBName->setText(database);
        form->txtUser->setText(user);
        form->txtPass->setText(password);
    }
    // Index 2 is the MariaDB/MySQL entry; the server control gets the server's address text.
    void Mysql(const testkit::MysqlServer &s) { Settings(2, s.ServerText(), s.Database, s.User, s.Password); }
    void Read(const QString &sql) { form->txtSqlRead->setPlainText(sql); }
    void Write(const QString &sql) { form->txtSqlWrite->setPlainText(sql); }
    // Column 0 of this model is the row number, so field n of the query sits in column n.
    QAbstractItemModel *Grid() const { return form->cxGrid1->model(); }
    QString Header(int column) const { return Grid()->headerData(column, Qt::Horizontal).toString(); }
    QString Cell(int row, int column) const { return Grid()->index(row, column).data().toString(); }
    // The rows of the document's data table, fields id ... field20 as texts ("<null>" for none).
    QList<QStringList> Table() const
    {
        QList<QStringList> rows;
        // DataCursor() is only callable on a non-const document, hence the cast in this const
        // helper.
        TLabelPrint &d = const_cast<TLabelPrint &>(doc);
        TDataCursor &t = d.DataCursor();
        for (int r = 0; r < t.Count(); ++r) {
            QStringList row;
            for (int f = 1; f <= 20; ++f) {
                // Looking up "field1" ... "field20" by name keeps the result in field order
                // whatever the table's column order.
                const TDataValue v = t.ValueAt(r, t.FieldIndex(QStringLiteral("field%1").arg(f)));
                row << (v.IsNull() ? QStringLiteral("<null>") : v.AsString());
            }
            rows << row;
        }
        return rows;
    }
};

// What a query of the test's own connection answers, one row per line,
// fields joined by "|".
QStringList Rows(TDbConnection &conn, const QString &sql)
{
    // Opens a data set of its own on the given connection, so checks never pass through the
    // dialog's query; a row reads like "2|A|1".
    TSqlDataSet q;
    q.SqlText = sql;
    q.Open(conn.Database());
    QStringList rows;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList row;
        for (int f = 0; f < q.FieldNames().size(); ++f)
            row << SqlValueToText(q.Value(r, f));
        rows << row.join(u'|');
    }
    return rows;
}

// Each test here skips unless a MariaDB test server is reachable, and keeps its own connection,
// Own, to create, fill and inspect tables.
class DataSqlMariaDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MysqlMissing answers the reason the server cannot be used, or an empty text when it can.
        if (const QString missing = testkit::MysqlMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        Server = *testkit::TestMysql();
        // the test's own connection sets up and checks the tables
        SetSqlConnParams(Own.Params, 2, Server.ServerText(), Server.Database, Server.User, Server.Password);
    }
    testkit::MysqlServer Server;
    // A named connection of its own, separate from the data module's connection that the dialog
    // uses.
    TDbConnection Own{QStringLiteral("datasql-test")};
};

} // namespace

// ---- the record and the controls --------------------------------------------------------------

TEST(DataSql, TheRecordComesInAndGoesBackHoweverTheDialogCloses)
{
    // The default language is CHINESE, so the messages checked below are the Chinese ones.
    TSqlDialog d;
    TLabelSql &sql = d.doc.LabelSql();
    // Type 1 is the entry the combo shows as "FireBird".
    sql.DriverID = 1;
    sql.Server = QStringLiteral("db.local");
    sql.Database = QStringLiteral("/data/labels.fdb");
    sql.UserName = QStringLiteral("SYSDBA");
    sql.Password = QStringLiteral("s3cret");
    sql.BeginPos = 1;
    sql.RecStep = 0;
    sql.EnableWrite = 1;
    // The record keeps the query as a list of lines; the control shows them joined by "\n".
    sql.SqlRead = {QStringLiteral("select ID, NAME"), QStringLiteral("from ITEMS")};
    sql.SqlWrite = {QStringLiteral("update ITEMS set N = N + 1 where ID = :ID")};
    d.form->SetData(&sql);
    TFmDataSql &f = *d.form;
    EXPECT_EQ(f.cmbDriverID->currentText(), QStringLiteral("FireBird"));
    EXPECT_EQ(f.txtServer->text(), QStringLiteral("db.local"));
    EXPECT_EQ(f.txtDBName->text(), QStringLiteral("/data/labels.fdb"));
    EXPECT_EQ(f.txtUser->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(f.txtPass->text(), QStringLiteral("s3cret"));
    // the password field never shows its text
    EXPECT_EQ(f.txtPass->echoMode(), QLineEdit::Password);
    // The field keeps the real text while its display hides it.
    EXPECT_NE(f.txtPass->displayText(), QStringLiteral("s3cret"));
    EXPECT_EQ(f.cmbBeginPos->currentIndex(), 1);
    EXPECT_EQ(f.cmbRecStep->currentIndex(), 0);
    EXPECT_TRUE(f.ckEnabeWrite->isChecked());
    EXPECT_EQ(f.txtSqlRead->toPlainText(), QStringLiteral("select ID, NAME\nfrom ITEMS"));

    // Cancel stores the controls too; a closing line break adds no empty line
    f.cmbDriverID->setCurrentIndex(2);
    f.txtServer->setText(QStringLiteral("127.0.0.1:3306"));
    f.ckEnabeWrite->setChecked(false);
    f.cmbRecStep->setCurrentIndex(1);
    // With the closing "\n" the stored record must still be the two lines "select 1" and "from
    // dual", not three.
    f.txtSqlRead->setPlainText(QStringLiteral("select 1\nfrom dual\n"));
    f.txtSqlWrite->clear();
    // Rejected as a result, yet every control edited above is written back into the record.
    f.ActionCancel->trigger();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(sql.DriverID, 2);
    EXPECT_EQ(sql.Server, QStringLiteral("127.0.0.1:3306"));
    EXPECT_EQ(sql.EnableWrite, 0);
    EXPECT_EQ(sql.RecStep, 1);
    EXPECT_EQ(sql.SqlRead, (QStringList{"select 1", "from dual"}));
    EXPECT_TRUE(sql.SqlWrite.isEmpty());

    f.txtPass->setText(QStringLiteral("other"));
    f.ActionSave->trigger();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(sql.Password, QStringLiteral("other"));

    // a database type outside the list shows the first entry
    sql.DriverID = 7;
    f.SetData(&sql);
    EXPECT_EQ(f.cmbDriverID->currentIndex(), 0);
    // nothing fetched: nothing to transfer
    EXPECT_FALSE(f.ActionSaveAs1->isEnabled());
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
}

TEST(DataSql, MessagesFollowTheLanguageSettingAndCaptionsTheLanguageFile)
{
    {
        TSqlDialog d(QStringLiteral("ENGLISH"));
        TFmDataSql &f = *d.form;
        EXPECT_EQ(f.sMsgConnectOK, QStringLiteral("Connect OK"));
        EXPECT_EQ(f.sMsgExeOK, QStringLiteral("Execute complete"));
        EXPECT_EQ(f.sMsgSaveOK, QStringLiteral("Save complete"));
        EXPECT_EQ(f.sMsgSave, QStringLiteral("save"));
        // The English field message needs a space between its two parts; the Chinese one below is
        // joined without it.
        EXPECT_EQ(f.sMsgField + ' ' + f.sMsgNotExist, QStringLiteral("Field is not exist"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Database"));
        EXPECT_EQ(f.ActionTestWrite->text(), QStringLiteral("Test write-back"));
        // the transfer button shows its action's caption
        EXPECT_EQ(f.btSaveTo->text(), QStringLiteral("Data table 1"));
        EXPECT_EQ(f.cmbBeginPos->itemText(0), QStringLiteral("First record"));
        EXPECT_EQ(f.lbSqlRead->text(), QStringLiteral("Read SQL"));
    }
    {
        TSqlDialog d(QStringLiteral("CHINESE"));
        TFmDataSql &f = *d.form;
        EXPECT_EQ(f.sMsgConnectOK, QStringLiteral("连接成功"));
        EXPECT_EQ(f.sMsgField + f.sMsgNotExist, QStringLiteral("字段不存在"));
        EXPECT_EQ(f.btSaveTo->text(), QStringLiteral("数据表1"));
        EXPECT_EQ(f.cmbBeginPos->itemText(0), QStringLiteral("第一笔记录"));
        EXPECT_EQ(f.lbSqlRead->text(), QStringLiteral("获取数据Sql"));
    }
    // no language file: the controls keep their own texts
    testkit::ScopedDataFolder folder;
    TdmBar dm(folder.Path() + QStringLiteral("vosk.db3"));
    TFmDataSql f(nullptr, &dm);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("数据库"));
    EXPECT_EQ(f.cmbBeginPos->itemText(0), QStringLiteral("从第一笔记录开始打印"));
    // The built-in caption writes "SQL", unlike the language file's "Sql" in the block above,
    // which shows that no file was applied.
    EXPECT_EQ(f.lbSqlRead->text(), QStringLiteral("获取数据SQL"));
    EXPECT_EQ(f.sMsgExeOK, QStringLiteral("执行成功"));
}

TEST(DataSql, OpenedOnlyForADocument)
{
    testkit::ScopedApp app;
    // Without a document the factory answers nullptr instead of a dialog.
    EXPECT_EQ(NewFmDataSql(nullptr, nullptr), nullptr);
}

// ---- MariaDB -------------------------------------------------------------------------------

TEST_F(DataSqlMariaDb, ConnectFetchAndTransferTheFirstTwentyColumns)
{
    // OwnTable gives this test its own table name; DropAtEnd drops the table when the test ends,
    // passed or failed.
    const QString t = OwnTable("dlg25");
    QStringList cols, values;
    for (int c = 1; c <= 25; ++c)
        cols << QStringLiteral("c%1 varchar(20)").arg(c, 2, 10, QLatin1Char('0'));
    SqlExec(Own, QStringLiteral("create table %1 (%2) character set utf8mb4").arg(t, cols.join(", ")));
    DropAtEnd drop(Own, t);
    for (int r = 1; r <= 3; ++r) {
        QStringList row;
        for (int c = 1; c <= 25; ++c)
            row << QStringLiteral("'r%1c%2'").arg(r).arg(c, 2, 10, QLatin1Char('0'));
        SqlExec(Own, QStringLiteral("insert into %1 values (%2)").arg(t, row.join(", ")));
    }
    // A Chinese value in row 2, column 2 checks that utf8mb4 text comes back unchanged through
    // grid and transfer.
    SqlExec(Own, QStringLiteral("update %1 set c02 = '条码标签' where c01 = 'r2c01'").arg(t));

    TSqlDialog d;
    TFmDataSql &f = *d.form;
    // a row of the table before the transfer stays: the transfer adds rows
    TDataTable &table = d.doc.MemTable();
    table.Append();
    table.SetValue(0, QStringLiteral("field1"), TDataValue(QStringLiteral("kept")));
    d.Mysql(Server);

    // Only connects: one box with the connect message, and the transfer stays disabled because
    // nothing has been fetched.
    f.ActionTest->trigger();
    ASSERT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    ASSERT_EQ(d.ui.Boxes.size(), 1u);
    EXPECT_EQ(d.ui.Boxes[0].Text, QStringLiteral("连接成功"));
    EXPECT_EQ(d.ui.Boxes[0].Caption, QStringLiteral("数据库"));
    EXPECT_FALSE(f.ActionSaveAs1->isEnabled());

    d.Read(QStringLiteral("select *\nfrom %1\norder by c01").arg(t));
    f.ActionGetData->trigger();
    ASSERT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    // the row number, then one 120-pixel column per field in field order
    ASSERT_EQ(d.Grid()->columnCount(), 26);
    ASSERT_EQ(d.Grid()->rowCount(), 3);
    EXPECT_EQ(d.Header(0), QStringLiteral("序号"));
    EXPECT_EQ(d.Header(1), QStringLiteral("c01"));
    EXPECT_EQ(d.Header(25), QStringLiteral("c25"));
    // Section 7 is field c07, one of the fixed-width field columns.
    EXPECT_EQ(f.cxGrid1->horizontalHeader()->sectionSize(7), 120);
    // Row numbers count from 1: grid row 1 shows "2".
    EXPECT_EQ(d.Cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(d.Cell(1, 2), QStringLiteral("条码标签"));
    EXPECT_EQ(d.Cell(2, 25), QStringLiteral("r3c25"));
    EXPECT_TRUE(f.ActionSaveAs1->isEnabled());

    // a click on a row makes it the query's current row and refreshes the label
    datasrckit::ClickRow(f.cxGrid1, 2);
    EXPECT_EQ(d.Dm().qrSql.RecNo(), 3);
    EXPECT_EQ(d.ui.Main.Refreshes, 1);
    EXPECT_EQ(d.Dm().qrSql.FieldText(QStringLiteral("c25")), QStringLiteral("r3c25"));

    // Cleared so that only the transfer's message box is counted below.
    d.ui.Clear();
    f.ActionSaveAs1->trigger();
    ASSERT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    ASSERT_EQ(d.ui.Boxes.size(), 1u);
    EXPECT_EQ(d.ui.Boxes[0].Text, QStringLiteral("转存完成"));
    EXPECT_EQ(d.ui.Boxes[0].Caption, QStringLiteral("转存"));
    QList<QStringList> rows = d.Table();
    // The "kept" row plus the three fetched rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][0], QStringLiteral("kept"));
    // Only c01 ... c20 reach field1 ... field20; c21 ... c25 have no field to go to.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 20; ++c)
            EXPECT_EQ(rows[r][c - 1], c == 2 && r == 2 ? QStringLiteral("条码标签")
                                                       : QStringLiteral("r%1c%2").arg(r).arg(c, 2, 10, QLatin1Char('0')));
    // A second transfer appends the same three rows again: 4 + 3 = 7.
    f.ActionSaveAs1->trigger();
    EXPECT_EQ(d.Table().size(), 7);

    // three columns fill field1 ... field3 and leave the rest empty
    d.Read(QStringLiteral("select c03, c02, c01 from %1 order by c01").arg(t));
    f.ActionGetData->trigger();
    ASSERT_EQ(d.Grid()->columnCount(), 4);
    f.ActionSaveAs1->trigger();
    rows = d.Table();
    // 7 + 3 = 10 rows; rows[7] is the first of the new ones, and rows[9] has field4 ... field20,
    // 17 fields, without a value.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[7].mid(0, 4), (QStringList{"r1c03", "r1c02", "r1c01", "<null>"}));
    EXPECT_EQ(rows[9].mid(3).count(QStringLiteral("<null>")), 17);
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
}

TEST_F(DataSqlMariaDb, TheWriteBackTestAsksFirstAndRunsOnTheCurrentRow)
{
    const QString t = OwnTable("dlgwrite");
    SqlExec(Own, QStringLiteral("create table %1 (ID int primary key, CODE varchar(100), PRINTED int default 0) "
                                "character set utf8mb4").arg(t));
    DropAtEnd drop(Own, t);
    // Stored through a bound parameter; the check after the write-back expects it intact with "!"
    // appended, so the dialog binds values rather than pasting them into the SQL.
    const QString hostile = QStringLiteral("x'; delete from %1; -- 标签").arg(t);
    SqlExec(Own, QStringLiteral("insert into %1 (ID, CODE) values (1, 'A'), (2, :c), (3, 'C')").arg(t),
            {{QStringLiteral("c"), hostile}});
    const QString state = QStringLiteral("select ID, CODE, PRINTED from %1 order by ID").arg(t);
    // Snapshot the refused and declined attempts below are compared against.
    const QStringList before = Rows(Own, state);

    TSqlDialog d;
    TFmDataSql &f = *d.form;
    d.Mysql(Server);
    d.Read(QStringLiteral("select ID, CODE from %1 order by ID").arg(t));
    f.ActionGetData->trigger();
    // Grid row 1 makes the record with ID 2, the hostile value, current.
    datasrckit::ClickRow(f.cxGrid1, 1);
    ASSERT_EQ(d.Dm().qrSql.RecNo(), 2);

    // a parameter naming no field of the read query: refused, nothing asked, nothing run
    d.Write(QStringLiteral("update %1 set PRINTED = 9\nwhere ID = :ID and CODE <> :NAME").arg(t));
    d.ui.Clear();
    f.ActionTestWrite->trigger();
    EXPECT_EQ(d.ui.Errors, QStringList{QStringLiteral("字段 NAME 不存在")});
    EXPECT_TRUE(d.ui.Boxes.empty());
    // the names must match exactly
    d.Write(QStringLiteral("update %1 set PRINTED = 9 where ID = :id").arg(t));
    d.ui.Clear();
    f.ActionTestWrite->trigger();
    EXPECT_EQ(d.ui.Errors, QStringList{QStringLiteral("字段 id 不存在")});
    EXPECT_EQ(Rows(Own, state), before);

    // the real command: asked first, with No nothing changes
    d.Write(QStringLiteral("update %1 set PRINTED = PRINTED + 1,\nCODE = concat(:CODE, '!') where ID = :ID").arg(t));
    d.ui.Clear();
    // The recorder answers the question with No.
    d.ui.Answer = plat::idNo;
    f.ActionTestWrite->trigger();
    ASSERT_EQ(d.ui.Boxes.size(), 1u);
    EXPECT_EQ(d.ui.Boxes[0].Text, f.sMsgTestWriteAsk);
    // The box is compared as a Yes/No question.
    EXPECT_EQ(d.ui.Boxes[0].Buttons, int(plat::mbYesNo));
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    EXPECT_EQ(Rows(Own, state), before);

    // with Yes it runs with the current row's values, bound as values
    d.ui.Clear();
    d.ui.Answer = plat::idYes;
    f.ActionTestWrite->trigger();
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    // Texts() lists the box texts in order: the question, then the success message.
    EXPECT_EQ(d.ui.Texts(), (QStringList{f.sMsgTestWriteAsk, QStringLiteral("执行成功")}));
    // Only ID 2 changes: PRINTED 0 → 1 and CODE gains "!".
    EXPECT_EQ(Rows(Own, state), (QStringList{"1|A|0", QStringLiteral("2|%1!|1").arg(hostile), "3|C|0"}));

    // a command without parameters runs as it is; the read query is opened first when it is closed
    d.Dm().qrSql.Close();
    d.Write(QStringLiteral("update %1 set PRINTED = PRINTED + 10").arg(t));
    d.ui.Clear();
    f.ActionTestWrite->trigger();
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    EXPECT_TRUE(d.Dm().qrSql.Active());
    EXPECT_EQ(d.Grid()->rowCount(), 3);
    // After the last step PRINTED was 0, 1, 0; adding 10 to each gives 10 + 11 + 10 = 31.
    EXPECT_EQ(Rows(Own, QStringLiteral("select sum(PRINTED) from %1").arg(t)), QStringList{"31"});
}

TEST_F(DataSqlMariaDb, FailuresReachTheHandlerWithTheDriversTextAndNoPassword)
{
    TSqlDialog d;
    TFmDataSql &f = *d.form;
    testkit::MysqlServer wrong = Server;
    // The process id makes the password a distinctive text to look for in the error.
    wrong.Password = QStringLiteral("Wrong-%1").arg(QCoreApplication::applicationPid());
    d.Mysql(wrong);
    f.ActionTest->trigger();
    ASSERT_EQ(d.ui.Errors.size(), 1);
    EXPECT_TRUE(d.ui.Errors[0].contains(QStringLiteral("Access denied"))) << S(d.ui.Errors[0]);
    // The driver's message may quote the login, but never the password.
    EXPECT_FALSE(d.ui.Errors[0].contains(wrong.Password));
    EXPECT_TRUE(d.ui.Boxes.empty());

    // a query the server refuses: its words, and a grid without rows
    d.Mysql(Server);
    // The process id in the name makes a table nobody created.
    d.Read(QStringLiteral("select * from no_such_table_%1").arg(QCoreApplication::applicationPid()));
    d.ui.Clear();
    f.ActionGetData->trigger();
    ASSERT_EQ(d.ui.Errors.size(), 1);
    EXPECT_TRUE(d.ui.Errors[0].contains(QStringLiteral("doesn't exist"))) << S(d.ui.Errors[0]);
    EXPECT_EQ(d.Grid()->rowCount(), 0);
    EXPECT_FALSE(f.ActionSaveAs1->isEnabled());
}

// ---- Firebird and SQL Server ---------------------------------------------------------------

TEST(DataSqlFirebird, TheEmbeddedEngineFetchesAndWritesBack)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/items.fdb");
    // An empty answer means the database was created; otherwise it holds why the engine is
    // missing.
    const QString missing = testkit::CreateFirebirdDatabase(
        file, QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), PRINTED INTEGER);\n"
                             "INSERT INTO ITEMS VALUES (1, '条码', 0);\n"
                             "INSERT INTO ITEMS VALUES (2, 'Zwei', 0);\n"));
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();

    TSqlDialog d;
    TFmDataSql &f = *d.form;
    // no server: the embedded engine opens the file
    d.Settings(1, QString(), file, QStringLiteral("SYSDBA"), QStringLiteral("unused"));
    d.Read(QStringLiteral("select ID, NAME from ITEMS order by ID"));
    f.ActionGetData->trigger();
    ASSERT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    ASSERT_EQ(d.Grid()->rowCount(), 2);
    EXPECT_EQ(d.Header(2), QStringLiteral("NAME"));
    EXPECT_EQ(d.Cell(0, 2), QStringLiteral("条码"));

    // No row is clicked; the checks below show the command ran for ID 1 only, whose NAME gains the
    // mark and PRINTED becomes 1.
    d.Write(QStringLiteral("update ITEMS set PRINTED = PRINTED + 1, NAME = :NAME || '✓' where ID = :ID"));
    f.ActionTestWrite->trigger();
    ASSERT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    // Fetched again to see the change, now with NAME in column 1 and PRINTED in column 2.
    d.Read(QStringLiteral("select NAME, PRINTED from ITEMS order by ID"));
    f.ActionGetData->trigger();
    EXPECT_EQ(d.Cell(0, 1), QStringLiteral("条码✓"));
    EXPECT_EQ(d.Cell(0, 2), QStringLiteral("1"));
    EXPECT_EQ(d.Cell(1, 2), QStringLiteral("0"));
    f.ActionSaveAs1->trigger();
    // The data table was empty, so its row 1 is the second record: NAME "Zwei", PRINTED "0".
    EXPECT_EQ(d.Table().value(1).mid(0, 2), (QStringList{"Zwei", "0"}));
}

TEST(DataSqlServer, TheStandInReadsTheLoginOfTheDialogsSettings)
{
    if (!testkit::FreeTdsAvailable())
        GTEST_SKIP() << "the QODBC driver or FreeTDS registered with unixODBC is missing (packages libqt6sql6-odbc, tdsodbc)";
    TSqlDialog d;
    TFmDataSql &f = *d.form;
    const QString user = QStringLiteral("张三;UID=sa");
    const QString password = QStringLiteral("p;w}d{=1");
    testkit::FakeTdsServer server;
    d.Settings(0, QStringLiteral("127.0.0.1,%1").arg(server.Port), QStringLiteral("Lab"), user, password);
    // the stand-in hangs up after the login: the test fails with the driver's words
    f.ActionTest->trigger();
    // Waits for the login to arrive before its user and password are read.
    server.Wait();
    EXPECT_EQ(S(server.User), S(user));
    EXPECT_EQ(S(server.Password), S(password));
    ASSERT_EQ(d.ui.Errors.size(), 1);
    EXPECT_FALSE(d.ui.Errors[0].contains(password)) << S(d.ui.Errors[0]);
    EXPECT_TRUE(d.ui.Boxes.empty());
    d.Dm().conn.ReleaseThread();
}
