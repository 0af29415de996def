// The external SQL source against real database engines: the MariaDB server
// that scripts/test.sh starts on 127.0.0.1, and Firebird in embedded mode.
#include "label/UDMBar.h"
#include "platform/Platform.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace {

std::string S(const QString &s) { return s.toStdString(); }

struct MysqlServer {
    QString Host, Database, User, Password;
    int Port = 0;
};

// The server of scripts/test.sh, or nothing when the tests run without it.
std::optional<MysqlServer> TestMysql()
{
    const QString port = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PORT");
    if (port.isEmpty())
        return std::nullopt;
    MysqlServer s;
    s.Host = qEnvironmentVariable("BARLABEL_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    s.Port = port.toInt();
    s.Database = qEnvironmentVariable("BARLABEL_TEST_MYSQL_DATABASE");
    s.User = qEnvironmentVariable("BARLABEL_TEST_MYSQL_USER");
    s.Password = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PASSWORD");
    return s;
}

// A table name of this test process, so parallel test processes do not meet.
QString OwnTable(const char *what)
{
    return QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(what));
}

void Exec(TDbConnection &conn, const QString &sql, const QList<std::pair<QString, QVariant>> &params = {})
{
    TSqlCommand cmd;
    cmd.SetText(sql);
    for (const auto &[name, value] : params)
        cmd.SetParam(name, value);
    cmd.Execute(conn.Database());
}

void ConnectMysql(TdmBar &dm, const MysqlServer &s)
{
    SetSqlConnParams(dm.conn.Params, 2, QStringLiteral("%1:%2").arg(s.Host).arg(s.Port), s.Database, s.User,
                     s.Password);
}

// A data module connected to the test server in a data folder of its own;
// the test is skipped when there is no server.
class StoreMariaDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto server = TestMysql();
        if (!server)
            GTEST_SKIP() << "no MariaDB test server: BARLABEL_TEST_MYSQL_PORT is not set (scripts/test.sh "
                            "starts one with scripts/start-mariadb.sh)";
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            GTEST_SKIP() << "the QMYSQL driver is not installed (libqt6sql6-mysql)";
        Server = *server;
        Folder = std::make_unique<testkit::ScopedDataFolder>();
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

// Drops the table when the test ends, however it ends.
class DropAtEnd {
public:
    DropAtEnd(TDbConnection &conn, QString table) : FConn(conn), FTable(std::move(table)) {}
    ~DropAtEnd()
    {
        try {
            Exec(FConn, QStringLiteral("drop table if exists ") + FTable);
        } catch (const Exception &) {
        }
    }

private:
    TDbConnection &FConn;
    QString FTable;
};

} // namespace

TEST_F(StoreMariaDb, AQueryReadsChineseValuesThroughTheCachedResultSet)
{
    TdmBar &dm = *Dm;
    const QString t = OwnTable("read");
    Exec(dm.conn, QStringLiteral("create table %1 (ID int primary key, NAME varchar(50), QTY decimal(10,2), "
                                 "MADE date) character set utf8mb4").arg(t));
    DropAtEnd drop(dm.conn, t);
    const QStringList names{QStringLiteral("条码标签"), QStringLiteral("Ünïcode ✓"), QStringLiteral("𠀀 beyond BMP")};
    for (int i = 0; i < names.size(); ++i)
        Exec(dm.conn, QStringLiteral("insert into %1 values (:id, :name, :qty, :made)").arg(t),
             {{QStringLiteral("id"), i + 1},
              {QStringLiteral("name"), names[i]},
              {QStringLiteral("qty"), QStringLiteral("12.50")},
              {QStringLiteral("made"), QDate(2024, 1, i + 1)}});

    dm.OpenSql({QStringLiteral("select ID, NAME, QTY, MADE"), QStringLiteral("from %1 order by ID").arg(t)});
    EXPECT_TRUE(dm.qrSql.Active());
    EXPECT_EQ(dm.qrSql.RecordCount(), 3);
    EXPECT_EQ(GetQueryFieldNames(dm.qrSql), (QStringList{"ID", "NAME", "QTY", "MADE"}));
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("name"))), "条码标签");
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("made"))), "2024-01-01");
    dm.qrSql.Next();
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("Name"))), "Ünïcode ✓");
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
    Exec(dm.conn, QStringLiteral("create table %1 (ID int primary key, CODE varchar(100), PRINTED int default 0) "
                                 "character set utf8mb4").arg(t));
    DropAtEnd drop(dm.conn, t);
    Exec(dm.conn, QStringLiteral("create table %1 (V int)").arg(other));
    DropAtEnd dropOther(dm.conn, other);
    const QString hostile = QStringLiteral("x'; drop table %1; -- 标签").arg(other);
    Exec(dm.conn, QStringLiteral("insert into %1 (ID, CODE) values (1, :c), (2, 'B')").arg(t),
         {{QStringLiteral("c"), hostile}});

    dm.OpenSql({QStringLiteral("select ID, CODE from %1 order by ID").arg(t)});
    dm.cmdWrite.SetText({QStringLiteral("update %1 set PRINTED = PRINTED + 1,").arg(t),
                         QStringLiteral("CODE = concat(:CODE, '!') where ID = :ID")});
    EXPECT_EQ(dm.cmdWrite.ParamNames(), (QStringList{"CODE", "ID"}));
    for (const QString &name : dm.cmdWrite.ParamNames())
        dm.cmdWrite.SetParam(name, dm.qrSql.FieldValue(name));
    EXPECT_EQ(dm.ExecWrite(), 1);

    dm.OpenSql({QStringLiteral("select ID, CODE, PRINTED from %1 order by ID").arg(t)});
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("CODE"))), S(hostile + QLatin1Char('!')));
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 1);
    dm.qrSql.Next();
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 0);
    dm.OpenSql({QStringLiteral("select count(*) N from %1").arg(other)});
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("n")).toInt(), 0);
}

TEST_F(StoreMariaDb, AWrongPasswordFailsWithoutShowingIt)
{
    TdmBar &dm = *Dm;
    MysqlServer wrong = Server;
    wrong.Password = QStringLiteral("not-the-password-%1").arg(QCoreApplication::applicationPid());
    ConnectMysql(dm, wrong);
    try {
        dm.OpenSql({QStringLiteral("select 1")});
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Access denied"))) << e.what();
        EXPECT_FALSE(e.Message().contains(wrong.Password)) << e.what();
    }
    EXPECT_FALSE(dm.qrSql.Active());
}

TEST_F(StoreMariaDb, EachThreadOpensItsOwnConnection)
{
    TdmBar &dm = *Dm;
    const QString mainName = dm.conn.ThreadConnectionName();
    const QString mainId = [&] {
        TSqlDataSet q;
        q.SqlText = QStringLiteral("select connection_id() C");
        q.Open(dm.conn.Database());
        return q.FieldText(QStringLiteral("C"));
    }();

    QString threadName, threadId, threadError;
    std::thread worker([&] {
        try {
            threadName = dm.conn.ThreadConnectionName();
            TSqlDataSet q;
            q.SqlText = QStringLiteral("select connection_id() C");
            q.Open(dm.conn.Database());
            threadId = q.FieldText(QStringLiteral("C"));
        } catch (const Exception &e) {
            threadError = e.Message();
        }
        dm.conn.ReleaseThread();
    });
    worker.join();
    EXPECT_TRUE(threadError.isEmpty()) << S(threadError);
    EXPECT_NE(threadName, mainName);
    EXPECT_FALSE(threadId.isEmpty());
    EXPECT_NE(threadId, mainId);
    EXPECT_TRUE(dm.conn.Connected());
}

TEST(StoreFirebird, EmbeddedEngineReadsAndWritesChineseValues)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        GTEST_SKIP() << "Firebird's isql-fb or the QIBASE driver is not installed";
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/labels.fdb");
    QProcess p;
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    p.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                           "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), PRINTED INTEGER);\n"
                           "INSERT INTO ITEMS VALUES (1, '条码', 0);\n"
                           "INSERT INTO ITEMS VALUES (2, 'Zwei', 0);\n"
                           "COMMIT;\n")
                .arg(file)
                .toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitCode() != 0)
        GTEST_SKIP() << "the embedded Firebird engine cannot create a database here: "
                     << p.readAllStandardError().toStdString();

    testkit::ScopedDataFolder folder;
    TdmBar dm;
    // No server: an empty host opens the file through the embedded engine.
    SetSqlConnParams(dm.conn.Params, 1, QString(), file, QStringLiteral("SYSDBA"), QStringLiteral("unused"));
    dm.OpenSql({QStringLiteral("select ID, NAME from ITEMS"), QStringLiteral("order by ID")});
    ASSERT_EQ(dm.qrSql.RecordCount(), 2);
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("name"))), "条码");
    dm.cmdWrite.SetText({QStringLiteral("update ITEMS set PRINTED = PRINTED + 1, NAME = :NAME || '✓' where ID = :ID")});
    dm.cmdWrite.SetParam(QStringLiteral("ID"), dm.qrSql.FieldValue(QStringLiteral("ID")));
    dm.cmdWrite.SetParam(QStringLiteral("NAME"), dm.qrSql.FieldValue(QStringLiteral("NAME")));
    dm.ExecWrite();
    dm.OpenSql({QStringLiteral("select NAME, PRINTED from ITEMS where ID = 1")});
    EXPECT_EQ(S(dm.qrSql.FieldText(QStringLiteral("NAME"))), "条码✓");
    EXPECT_EQ(dm.qrSql.FieldValue(QStringLiteral("PRINTED")).toInt(), 1);
    dm.conn.Close();
}
