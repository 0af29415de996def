#pragma once
// The database servers of the external SQL source tests: the MariaDB server
// that scripts/test.sh starts on 127.0.0.1 (tests skip without it), Firebird
// databases made by isql-fb for the embedded engine, and a stand-in for SQL
// Server that reads the login FreeTDS sends.

#include "label/store/UDMAccess.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <thread>
#include <utility>

namespace testkit {

struct MysqlServer {
    QString Host, Database, User, Password;
    int Port = 0;
    // "host:port", as the Server setting of a label gives it.
    QString ServerText() const { return QStringLiteral("%1:%2").arg(Host).arg(Port); }
};

// The server of scripts/test.sh, or nothing when the tests run without it.
std::optional<MysqlServer> TestMysql();
// Why a MariaDB test cannot run here (no server, no QMYSQL driver), or empty.
QString MysqlMissing();

// A table name of this test process, so parallel test processes do not meet.
QString OwnTable(const char *what);

// Runs one statement with ":name" parameters.
void SqlExec(TDbConnection &conn, const QString &sql, const QList<std::pair<QString, QVariant>> &params = {});

// Drops the table when the scope ends, however it ends.
class DropAtEnd {
public:
    DropAtEnd(TDbConnection &conn, QString table) : FConn(conn), FTable(std::move(table)) {}
    ~DropAtEnd();
    DropAtEnd(const DropAtEnd &) = delete;
    DropAtEnd &operator=(const DropAtEnd &) = delete;

private:
    TDbConnection &FConn;
    QString FTable;
};

// Creates a Firebird database file (UTF8) and runs the script in it through
// isql-fb with the embedded engine. Returns why it could not (isql-fb or the
// QIBASE driver missing, the engine refusing), or empty on success.
QString CreateFirebirdDatabase(const QString &file, const QString &script);

// Whether unixODBC knows the FreeTDS driver and Qt has QODBC.
bool FreeTdsAvailable();

// Accepts one connection on 127.0.0.1, answers a PRELOGIN packet (TDS 7.1
// and later) and reads the LOGIN7 packet: the user name and the password
// exactly as the ODBC driver understood them. Then it hangs up.
class FakeTdsServer {
public:
    FakeTdsServer();
    ~FakeTdsServer();
    FakeTdsServer(const FakeTdsServer &) = delete;
    FakeTdsServer &operator=(const FakeTdsServer &) = delete;
    // Waits until the one connection was served.
    void Wait();
    int Port = 0;
    QString User, Password;

private:
    void Serve();
    int FSock = -1;
    std::thread FThread;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int ClosedLoopbackPort();

} // namespace testkit
