// The external SQL source against real database engines: the MariaDB server
// that scripts/test.sh starts on 127.0.0.1, and Firebird in embedded mode.
#include "label/store/UDMBar.h"
#include "platform/Platform.h"
#include "support/SqlKit.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Converts to std::string so EXPECT_EQ prints non-ASCII values readably when it fails.
std::string S(const QString &s) { return s.toStdString(); }

using testkit::DropAtEnd;
using testkit::MysqlServer;
using testkit::OwnTable;
using testkit::SqlExec;

// Driver 2 takes the MySQL settings. Only the parameters are set here; OpenSql connects later.
void ConnectMysql(TdmBar &dm, const MysqlServer &s)
{
    SetSqlConnParams(dm.conn.Params, 2, s.ServerText(), s.Database, s.User, s.Password);
}

// A data module connected to the test server in a data folder of its own;
// the test is skipped when there is no server.
class StoreMariaDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body, but TearDown still runs, where resetting null
        // pointers does nothing.
        if (const QString missing = testkit::MysqlMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        // A copy of the server's settings, so a test can change them, as the wrong-password test
        // does.
        Server = *testkit::TestMysql();
        Folder = std::make_unique<testkit::ScopedDataFolder>();
        // Made after Folder so the data module uses this test's data folder. TearDown destroys it
        // first for the same reason.
        Dm = std::make_unique<TdmBar>();
        ConnectMysql(*Dm, Server);
    }
    void TearDown() override
    {
        Dm.reset();
        Folder.reset();
    }
    MysqlServer Server;
    std::unique_ptr<testkit::ScopedDataFolder> Folder;
    std::unique_ptr<TdmBar> Dm;
};

} // namespace

TEST_F(StoreMariaDb, AQueryReadsChineseValuesThroughTheCachedResultSet)
{
    TdmBar &dm = *Dm;
    // A table name of this test's own. DropAtEnd drops it when the scope ends, even after failed
    // expectations.
    const QString t = OwnTable("read");
    // utf8mb4 is required for the name outside the BMP, which takes four bytes in UTF-8.
    SqlExec(dm.conn, QStringLiteral("create table %1 (ID int primary key, NAME varchar(50), QTY decimal(10,2), "
                                 "MADE date) character set utf8mb4").arg(t));
    DropAtEnd drop(dm.conn, t);
    const QStringList names{QStringLiteral("条码标签"), QStringLiteral("Ünïcode ✓"), QStringLiteral("𠀀 beyond BMP")};
    // The values are bound as parameters. The quantity is bound as a text, and the date as day i +
    // 1.
    for (int i = 0; i < names.size(); ++i)
        SqlExec(dm.conn, QStringLiteral("insert into %1 values (:id, :name, :qty, :made)").arg(t),
             {{QStringLiteral("id"), i + 1},
              {QStringLiteral("name"), names[i]},
              {QStringLiteral("qty"), QStringLiteral("12.50")},
              {QStringLiteral("made"), QDate(2024, 1, i + 1)}});

    // The list's lines together form one SELECT, and the whole result is read into qrSql.
    dm.OpenSql({QStringLiteral("select ID, NAME, QTY, MADE"), QStringLiteral("from %1 order by ID").arg(t)});
    EXPECT_TRUE(dm.qrSql.Active());
    EXPECT_EQ(dm.qrSql.RecordCount(), 3);
    EXPECT_EQ(GetQueryFieldNames(dm.qrSql), (QStringList{"ID", "NAME", "QTY", "MADE"}));
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("name"))), "条码标签");
    // Dates read as yyyy-MM-dd.
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("made"))), "2024-01-01");
    dm.qrSql.Next();
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("Name"))), "Ünïcode ✓");
    // Locate ignores case across non-ASCII text and the character beyond the BMP, and lands on
    // record 3.
    EXPECT_TRUE(dm.qrSql.Locate(QStringLiteral("NAME"), QStringLiteral("𠀀 BEYOND bmp")));
    EXPECT_EQ(dm.qrSql.RecNo(), 3);
    // The rows stay readable after the connection is gone: they were read whole.
    dm.conn.Close();
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("ID"))), "3");
}

TEST_F(StoreMariaDb, TheWriteCommandBindsTheValuesOfTheCurrentRow)
{
    TdmBar &dm = *Dm;
    const QString t = OwnTable("write");
    const QString other = OwnTable("other");
    SqlExec(dm.conn, QStringLiteral("create table %1 (ID int primary key, CODE varchar(100), PRINTED int default 0) "
                                 "character set utf8mb4").arg(t));
    DropAtEnd drop(dm.conn, t);
    SqlExec(dm.conn, QStringLiteral("create table %1 (V int)").arg(other));
    DropAtEnd dropOther(dm.conn, other);
    // A value shaped like SQL. Bound as a parameter, it is stored as plain text.
    const QString hostile = QStringLiteral("x'; drop table %1; -- 标签").arg(other);
    SqlExec(dm.conn, QStringLiteral("insert into %1 (ID, CODE) values (1, :c), (2, 'B')").arg(t),
         {{QStringLiteral("c"), hostile}});

    dm.OpenSql({QStringLiteral("select ID, CODE from %1 order by ID").arg(t)});
    dm.cmdWrite.SetText({QStringLiteral("update %1 set PRINTED = PRINTED + 1,").arg(t),
                         QStringLiteral("CODE = concat(:CODE, '!') where ID = :ID")});
    // Names come in order of first appearance, so each one can be filled from the column of the
    // same name.
    EXPECT_EQ(dm.cmdWrite.ParamNames(), (QStringList{"CODE", "ID"}));
    for (const QString &name : dm.cmdWrite.ParamNames())
        dm.cmdWrite.SetParam(name, dm.qrSql.FieldValue(name));
    // ExecWrite returns the number of affected rows; only ID 1 matches.
    EXPECT_EQ(dm.ExecWrite(), 1);

    dm.OpenSql({QStringLiteral("select ID, CODE, PRINTED from %1 order by ID").arg(t)});
    // The stored text plus '!' shows the value went through concat as data.
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("CODE"))), S(hostile + QLatin1Char('!')));
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 1);
    dm.qrSql.Next();
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 0);
    // The table named inside the value still exists and is still empty.
    dm.OpenSql({QStringLiteral("select count(*) N from %1").arg(other)});
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("n")).toInt(), 0);
}

TEST_F(StoreMariaDb, AWrongPasswordFailsWithoutShowingIt)
{
    TdmBar &dm = *Dm;
    MysqlServer wrong = Server;
    // The process id makes the wrong password a unique text to search for in the message.
    wrong.Password = QStringLiteral("not-the-password-%1").arg(QCoreApplication::applicationPid());
    // ConnectMysql rewrites the whole parameter list, replacing the correct settings.
    ConnectMysql(dm, wrong);
    try {
        dm.OpenSql({QStringLiteral("select 1")});
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EDatabaseError &e) {
        // The server's own refusal text is passed through.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Access denied"))) << e.what();
        EXPECT_FALSE(e.Message().contains(wrong.Password)) << e.what();
    }
    // A failed connect leaves no active result.
    EXPECT_FALSE(dm.qrSql.Active());
}

TEST_F(StoreMariaDb, EachThreadOpensItsOwnConnection)
{
    TdmBar &dm = *Dm;
    const QString mainName = dm.conn.ThreadConnectionName();
    // connection_id() identifies the server session that ran the query, so sessions can be
    // compared across threads.
    const QString mainId = [&] {
        TSqlDataSet q;
        q.SqlText = QStringLiteral("select connection_id() C");
        q.Open(dm.conn.Database());
        return q.FieldText(QStringLiteral("C"));
    }();

    QString threadName, threadId, threadError;
    std::thread worker([&] {
        // Exceptions are caught here because one escaping a std::thread would call std::terminate.
        try {
            threadName = dm.conn.ThreadConnectionName();
            TSqlDataSet q;
            q.SqlText = QStringLiteral("select connection_id() C");
            q.Open(dm.conn.Database());
            threadId = q.FieldText(QStringLiteral("C"));
        } catch (const Exception &e) {
            threadError = e.Message();
        }
        // Drops the connection this worker opened before the thread ends.
        dm.conn.ReleaseThread();
    });
    worker.join();
    EXPECT_TRUE(threadError.isEmpty()) << S(threadError);
    EXPECT_NE(threadName, mainName);
    EXPECT_FALSE(threadId.isEmpty());
    // A different session id shows the worker used its own connection, not the main thread's.
    EXPECT_NE(threadId, mainId);
    // Releasing the worker's connection leaves the main thread's connection open.
    EXPECT_TRUE(dm.conn.Connected());
}

TEST(StoreFirebird, EmbeddedEngineReadsAndWritesChineseValues)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/labels.fdb");
    // An empty text means the database was made; otherwise it says what is missing.
    const QString missing =
        testkit::CreateFirebirdDatabase(file, QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, "
                                                             "NAME VARCHAR(40), PRINTED INTEGER);\n"
                                                             "INSERT INTO ITEMS VALUES (1, '条码', 0);\n"
                                                             "INSERT INTO ITEMS VALUES (2, 'Zwei', 0);\n"));
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();

    testkit::ScopedDataFolder folder;
    TdmBar dm;
    // No server: an empty host opens the file through the embedded engine.
    SetSqlConnParams(dm.conn.Params, 1, QString(), file, QStringLiteral("SYSDBA"), QStringLiteral("unused"));
    dm.OpenSql({QStringLiteral("select ID, NAME from ITEMS"), QStringLiteral("order by ID")});
    ASSERT_EQ(dm.qrSql.RecordCount(), 2);
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("name"))), "条码");
    // || is Firebird's text concatenation. NAME and ID are then bound from record 1.
    dm.cmdWrite.SetText({QStringLiteral("update ITEMS set PRINTED = PRINTED + 1, NAME = :NAME || '✓' where ID = :ID")});
    dm.cmdWrite.SetParam(QStringLiteral("ID"), dm.qrSql.FieldValue(QStringLiteral("ID")));
    dm.cmdWrite.SetParam(QStringLiteral("NAME"), dm.qrSql.FieldValue(QStringLiteral("NAME")));
    dm.ExecWrite();
    dm.OpenSql({QStringLiteral("select NAME, PRINTED from ITEMS where ID = 1")});
    // The non-ASCII name came back through the parameter and was written with the suffix.
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("NAME"))), "条码✓");
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 1);
    // Closed explicitly before the file's temporary directory is removed at the end of scope.
    dm.conn.Close();
}
