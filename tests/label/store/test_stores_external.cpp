// The database layer and the external SQL source: statements with named
// parameters, the cached result set, the connection settings of the three
// drivers, and real servers where one runs here (MariaDB started by
// scripts/test.sh, Firebird in embedded mode).
#include "label/store/UDMBar.h"
#include "platform/Platform.h"
#include "support/SqlKit.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Converts to std::string so EXPECT_EQ against a char literal prints both sides as readable text
// when it fails.
std::string S(const QString &s) { return s.toStdString(); }

// A QSqlDatabase of a driver, only to look at what Configure put into it.
class ScratchDb {
public:
    // Registers a connection under a fresh UUID name, so scratch databases never collide with each
    // other or with the connections the stores keep.
    explicit ScratchDb(const QString &driver) : FName(QUuid::createUuid().toString())
    {
        QSqlDatabase::addDatabase(driver, FName);
    }
    // Copies returned by Db() should be gone before this runs. In the test, `d` and `f` are
    // declared after their ScratchDb, so they are destroyed first.
    ~ScratchDb() { QSqlDatabase::removeDatabase(FName); }
    // Passing false looks the connection up without opening it, so the settings Configure wrote
    // can be read back with no server running.
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }

private:
    QString FName;
};

} // namespace

// ---- statements and result sets -------------------------------------------------------

TEST(StoreAccess, CommandParametersAreFoundOutsideQuotesOnly)
{
    // The expected names are in order of first appearance.
    struct Case {
        const char *text;
        QStringList names;
    };
    // Names are matched without regard to case, and the first spelling is kept ("a" before "A"). A
    // colon inside any quoting (single, double or backtick, even an unterminated one) starts no
    // parameter. Neither does a colon followed by a non-ASCII letter.
    const Case cases[] = {
        {"update t set a = :A where id = :ID", {"A", "ID"}},
        {"update t set a = :a, b = :A", {"a"}},                        // one parameter, used twice
        {"select ':x', \":y\", `:z` from t where c = :c", {"c"}},      // quoted texts and names
        {"select '10:30' || :t1 from t", {"t1"}},
        {"select a::int from t where b = :b_2", {"b_2"}},              // a cast is no parameter
        {"select 1 where x = ':unterminated", {}},
        {"select :字段 from t", {}},                                     // names are ASCII words
        {"insert into t values(:v1)", {"v1"}},
    };
    // A fresh command per case, so names found for one text never carry over to the next.
    for (const Case &c : cases) {
        TSqlCommand cmd;
        cmd.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(cmd.ParamNames(), c.names) << c.text;
    }
    // The parameter is written as :Name, set as "NAME" and read as "name": lookup ignores case in
    // both directions.
    TSqlCommand cmd;
    cmd.SetText(QStringLiteral("update t set a = :Name"));
    cmd.SetParam(QStringLiteral("NAME"), 5);
    EXPECT_EQ(cmd.Param(QStringLiteral("name")).toInt(), 5);
    // After ClearParams the value reads as null again.
    cmd.ClearParams();
    EXPECT_TRUE(cmd.Param(QStringLiteral("name")).isNull());
    // Setting a name the text does not contain throws instead of adding a new parameter. The
    // message puts the name in square brackets.
    try {
        cmd.SetParam(QStringLiteral("other"), 1);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter [other] not found"));
    }
}

TEST(StoreAccess, QuotedIdentifiersDoubleInnerQuotes)
{
    // The identifier is wrapped in double quotes and each inner quote is doubled. For example, a"b
    // becomes "a""b", a lone quote becomes four quotes, and an empty name becomes "".
    EXPECT_EQ(QuoteIdent(QStringLiteral("tb1")), QStringLiteral("\"tb1\""));
    EXPECT_EQ(QuoteIdent(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(QuoteIdent(QStringLiteral("\"")), QStringLiteral("\"\"\"\""));
    EXPECT_EQ(QuoteIdent(QString()), QStringLiteral("\"\""));
}

TEST(StoreAccess, CachedResultSetWalksLocatesAndFormats)
{
    testkit::ScopedDataFolder folder;
    // With a comma as the decimal separator, FieldText formats numbers with it: 2.5 reads as
    // "2,5".
    testkit::ScopedDecimalSeparator comma(',');
    TDbConnection conn(QStringLiteral("StoreAccess"));
    // The query touches no table; the SQLite file only gives the statement a database to run in.
    SetSqliteParams(conn, folder.Path() + QStringLiteral("x.db3"));
    TSqlDataSet ds;
    // Three rows sorted by Id. Row 1 has a NULL Note and row 3 has an empty one, so the two can be
    // compared below.
    ds.SqlText = QStringLiteral("select 1 as Id, 'Alpha' as Name, 2.5 as Price, null as Note "
                                "union all select 2, 'beta', 0.125, 'n' "
                                "union all select 3, 'ALPHA', -1, '' order by 1");
    // Counts every scroll notification, checked after all the moves below.
    int scrolls = 0;
    ds.OnAfterScroll = [&] { ++scrolls; };
    ds.Open(conn.Database());
    // Field names keep the spelling of the SELECT aliases.
    EXPECT_EQ(GetQueryFieldNames(ds), (QStringList{"Id", "Name", "Price", "Note"}));
    EXPECT_EQ(ds.RecordCount(), 3);
    // Open leaves the cursor on the first record, with Bof already true.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldText(QStringLiteral("price")), QStringLiteral("2,5"));
    // NULL reads as an empty text, the same as the '' of row 3.
    EXPECT_EQ(ds.FieldText(QStringLiteral("NOTE")), QString());
    ds.Next();
    EXPECT_EQ(ds.FieldText(QStringLiteral("Price")), QStringLiteral("0,125"));
    ds.Next();
    // A third Next from the last record sets Eof, but RecNo stays 3: the cursor never moves past
    // the end.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    // 99 is beyond the three records, and RecNo stays at 3.
    ds.SetRecNo(99);
    EXPECT_EQ(ds.RecNo(), 3);
    // From record 3, moving by -5 clamps at record 1 and sets Bof.
    ds.MoveBy(-5);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    // Whole value, case ignored, first match from the top.
    ds.Last();
    // The cursor is on record 3 ('ALPHA'), yet "alpha" lands on record 1 ('Alpha').
    EXPECT_TRUE(ds.Locate(QStringLiteral("name"), QStringLiteral("alpha")));
    EXPECT_EQ(ds.RecNo(), 1);
    // A prefix is not a match: the whole value must match.
    EXPECT_FALSE(ds.Locate(QStringLiteral("name"), QStringLiteral("alp")));
    // With false as the third argument, case counts, so only 'ALPHA' on record 3 matches.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("ALPHA"), false));
    EXPECT_EQ(ds.RecNo(), 3);
    // EXPECT_GE because the test leaves open whether clamped or no-op moves also notify.
    EXPECT_GE(scrolls, 5);
    EXPECT_THROW(ds.FieldValue(QStringLiteral("missing")), EDatabaseError);

    // Reopening the same data set replaces the previous rows; "where 0" yields none.
    ds.SqlText = QStringLiteral("select 1 as a where 0");
    ds.Open(conn.Database());
    EXPECT_TRUE(ds.IsEmpty());
    // An empty result has RecNo 0 and is at Eof.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Eof());
    // Reading a column that exists still throws when there is no current record.
    EXPECT_THROW(ds.FieldValue(QStringLiteral("a")), EDatabaseError);
    ds.SqlText = QStringLiteral("select * from no_such_table");
    // A failed Open throws and leaves the data set inactive rather than keeping the earlier
    // result.
    EXPECT_THROW(ds.Open(conn.Database()), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

// ---- connection settings of the three drivers ----------------------------------------

TEST(StoreDrivers, LabelSqlSettingsBecomeConnectionParamsInOrder)
{
    // driverID picks the driver: 0 is MSSQL over QODBC, 1 is FB over QIBASE, 2 is MySQL over
    // QMYSQL. Any other id, such as 7 or -1, falls back to MSSQL.
    struct Case {
        int driverID;
        const char *display;
        const char *qtDriver;
    };
    const Case cases[] = {
        {0, "DriverID=MSSQL;Server=srv;Database=db;User_Name=sa;Password=*****", "QODBC"},
        {1, "DriverID=FB;CharacterSet=UTF8;Server=srv;Database=db;User_Name=sa;Password=*****", "QIBASE"},
        {2, "DriverID=MySQL;CharacterSet=utf8;Server=srv;Database=db;User_Name=sa;Password=*****", "QMYSQL"},
        {7, "DriverID=MSSQL;Server=srv;Database=db;User_Name=sa;Password=*****", "QODBC"},
        {-1, "DriverID=MSSQL;Server=srv;Database=db;User_Name=sa;Password=*****", "QODBC"},
    };
    for (const Case &c : cases) {
        TDbConnection conn(QStringLiteral("order"));
        // This entry is absent from every expected display, so SetSqlConnParams replaces the whole
        // list rather than adding to it.
        conn.Params.Add(QStringLiteral("Port=1"));
        SetSqlConnParams(conn.Params, c.driverID, QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa"),
                         QStringLiteral("pw=1;2"));
        // The key order is fixed, and only FB and MySQL get a CharacterSet. The six-character
        // password shows as five asterisks.
        EXPECT_EQ(S(conn.Params.ToDisplayString()), c.display);
        EXPECT_EQ(S(conn.QtDriverName()), c.qtDriver);
        // The password containing '=' and ';' comes back whole from Value even though the display
        // masks it.
        EXPECT_EQ(conn.Params.Value(QStringLiteral("Password")), QStringLiteral("pw=1;2"));
    }
}

TEST(StoreDrivers, ConnectionSettingsOfTheThreeDrivers)
{
    // SQL Server: one ODBC connection string, every value brace-quoted.
    struct Case {
        const char *server, *user, *password;
        const char *expected;
    };
    // Each value is wrapped in braces as it is. A "host,port" server is split into SERVER and
    // PORT. A backslash instance name stays in SERVER. A user text containing ";PWD=" stays inside
    // UID's braces and adds no key.
    const Case cases[] = {
        {"10.0.0.5", "sa", "pw",
         "DRIVER={FreeTDS};SERVER={10.0.0.5};DATABASE={Lab};UID={sa};PWD={pw};ClientCharset={UTF-8};TDS_Version={7.4};"},
        {"10.0.0.5,1500", "sa", "a;b=c",
         "DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1500};DATABASE={Lab};UID={sa};PWD={a;b=c};ClientCharset={UTF-8};"
         "TDS_Version={7.4};"},
        {"srv\\SQLEXPRESS", "dom\\user", "x}y{z}",
         "DRIVER={FreeTDS};SERVER={srv\\SQLEXPRESS};DATABASE={Lab};UID={dom\\user};PWD={x}y{z}};"
         "ClientCharset={UTF-8};TDS_Version={7.4};"},
        {"h", "u;PWD=evil", "}", "DRIVER={FreeTDS};SERVER={h};DATABASE={Lab};UID={u;PWD=evil};PWD={}};ClientCharset={UTF-8};"
                                "TDS_Version={7.4};"},
    };
    for (const Case &c : cases) {
        TConnParams p;
        SetSqlConnParams(p, 0, QString::fromUtf8(c.server), QStringLiteral("Lab"), QString::fromUtf8(c.user),
                         QString::fromUtf8(c.password));
        EXPECT_EQ(S(MssqlConnectString(p)), c.expected);
    }
    TConnParams bad;
    // A password containing "};" is refused when the string is built.
    SetSqlConnParams(bad, 0, QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("a};b"));
    try {
        MssqlConnectString(bad);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        // The error must not echo the refused password.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("a};b")));
    }

    // MySQL and Firebird: host, port, database, user and password go to the
    // driver separately, so no value can change another.
    TDbConnection my(QStringLiteral("my"));
    // "host:port" is split into hostName and port 3307. A database name containing ';' reaches the
    // driver unchanged.
    SetSqlConnParams(my.Params, 2, QStringLiteral("127.0.0.1:3307"), QStringLiteral("lab;db"), QStringLiteral("u"),
                     QStringLiteral("p;w}"));
    ScratchDb mydb(QStringLiteral("QMYSQL"));
    QSqlDatabase d = mydb.Db();
    // Configure only sets properties on the handle; no connection is made.
    my.Configure(d);
    EXPECT_EQ(d.hostName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(d.port(), 3307);
    EXPECT_EQ(d.databaseName(), QStringLiteral("lab;db"));
    EXPECT_EQ(d.userName(), QStringLiteral("u"));
    EXPECT_EQ(d.password(), QStringLiteral("p;w}"));

    TDbConnection fb(QStringLiteral("fb"));
    SetSqlConnParams(fb.Params, 1, QStringLiteral("db.local"), QStringLiteral("/data/labels.fdb"),
                     QStringLiteral("sysdba"), QStringLiteral("x"));
    ScratchDb fbdb(QStringLiteral("QIBASE"));
    QSqlDatabase f = fbdb.Db();
    fb.Configure(f);
    EXPECT_EQ(f.hostName(), QStringLiteral("db.local"));
    // With no port in the server text, the port stays at QSqlDatabase's unset value, -1.
    EXPECT_EQ(f.port(), -1);
    EXPECT_EQ(f.databaseName(), QStringLiteral("/data/labels.fdb"));
    // For Firebird, CharacterSet=UTF8 becomes this connect option.
    EXPECT_EQ(f.connectOptions(), QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
}

using testkit::ClosedLoopbackPort;
using testkit::FakeTdsServer;

TEST(StoreDrivers, FreeTdsReadsTheBraceQuotedValuesBack)
{
    // The test is skipped rather than failed where the ODBC driver is not set up.
    if (!testkit::FreeTdsAvailable())
        GTEST_SKIP() << "the QODBC driver or FreeTDS registered with unixODBC is missing (packages libqt6sql6-odbc, tdsodbc)";
    // No SQL Server runs on Debian: a stand-in on 127.0.0.1 reads the login
    // the real ODBC driver sends for our connection string, then hangs up.
    const QStringList users{QStringLiteral("us}er;UID=x"), QStringLiteral("张三")};
    const QStringList passwords{QStringLiteral("p;w}d{=1"), QStringLiteral("}")};
    for (int i = 0; i < users.size(); ++i) {
        // A new listening server on its own port for each round.
        FakeTdsServer server;
        TDbConnection conn(QStringLiteral("tds"));
        SetSqlConnParams(conn.Params, 0, QStringLiteral("127.0.0.1,%1").arg(server.Port), QStringLiteral("Lab"),
                         users[i], passwords[i]);
        // This must come after SetSqlConnParams, which rewrites the whole list. It replaces the
        // 7.4 that call sets.
        conn.Params.SetValue(QStringLiteral("TDS_Version"), QStringLiteral("7.0"));
        try {
            conn.Open();
            ADD_FAILURE() << "connected to the stand-in";
        } catch (const EDatabaseError &e) {
            // The server hangs up, so Open must throw, and its message must not contain the
            // password.
            EXPECT_FALSE(e.Message().contains(passwords[i])) << e.what();
        }
        // Drops the connection Open made for this thread. After Wait, User and Password hold what
        // the server read from the login.
        conn.ReleaseThread();
        server.Wait();
        EXPECT_EQ(S(server.User), S(users[i]));
        EXPECT_EQ(S(server.Password), S(passwords[i]));
    }
}

TEST(StoreDrivers, AClosedPortFailsWithTheDriversTextAndNoPassword)
{
    // A loopback port with nothing listening, so every connect attempt is refused.
    const int port = ClosedLoopbackPort();
    struct Case {
        int driverID;
        const char *qtDriver;
    };
    for (const Case &c : {Case{1, "QIBASE"}, Case{2, "QMYSQL"}}) {
        // GTEST_SKIP returns from the whole test, so a missing Firebird driver also skips the
        // MySQL case after it.
        if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(c.qtDriver)))
            GTEST_SKIP() << c.qtDriver << " is not installed";
        TDbConnection conn(QStringLiteral("closed"));
        // The driver id is part of the password so each case has its own text to search for in the
        // message.
        const QString password = QStringLiteral("Secret-%1").arg(c.driverID);
        // Firebird takes a file path as its database, MySQL a database name.
        SetSqlConnParams(conn.Params, c.driverID, QStringLiteral("127.0.0.1:%1").arg(port),
                         c.driverID == 1 ? QStringLiteral("/nonexistent/x.fdb") : QStringLiteral("lab"),
                         QStringLiteral("u"), password);
        try {
            conn.Open();
            ADD_FAILURE() << c.qtDriver;
        } catch (const EDatabaseError &e) {
            // The driver's own error text comes through, but without the password.
            EXPECT_FALSE(e.Message().isEmpty());
            EXPECT_FALSE(e.Message().contains(password)) << e.what();
        }
        // A failed Open leaves the connection closed.
        EXPECT_FALSE(conn.Connected());
    }
}
