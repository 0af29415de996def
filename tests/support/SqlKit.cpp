#include "support/SqlKit.h"

#include "platform/PlatformErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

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

QString MysqlMissing()
{
    if (!TestMysql())
        return QStringLiteral("no MariaDB test server: BARLABEL_TEST_MYSQL_PORT is not set (scripts/test.sh "
                              "starts one with scripts/start-mariadb.sh)");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        return QStringLiteral("the QMYSQL driver is not installed (libqt6sql6-mysql)");
    return QString();
}

QString OwnTable(const char *what)
{
    return QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(what));
}

void SqlExec(TDbConnection &conn, const QString &sql, const QList<std::pair<QString, QVariant>> &params)
{
    TSqlCommand cmd;
    cmd.SetText(sql);
    for (const auto &[name, value] : params)
        cmd.SetParam(name, value);
    cmd.Execute(conn.Database());
}

DropAtEnd::~DropAtEnd()
{
    try {
        SqlExec(FConn, QStringLiteral("drop table if exists ") + FTable);
    } catch (const Exception &) {
    }
}

QString CreateFirebirdDatabase(const QString &file, const QString &script)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        return QStringLiteral("Firebird's isql-fb or the QIBASE driver is not installed");
    QProcess p;
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    p.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n").arg(file).toUtf8());
    p.write(script.toUtf8());
    p.write("\nCOMMIT;\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("isql-fb did not finish");
    if (p.exitCode() != 0)
        return QStringLiteral("the embedded Firebird engine cannot create a database here: ")
            + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

bool FreeTdsAvailable()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return false;
    QFile f(QStringLiteral("/etc/odbcinst.ini"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("[FreeTDS]");
}

FakeTdsServer::FakeTdsServer()
{
    FSock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(FSock, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(FSock, 1);
    socklen_t len = sizeof a;
    ::getsockname(FSock, reinterpret_cast<sockaddr *>(&a), &len);
    Port = ntohs(a.sin_port);
    FThread = std::thread([this] { Serve(); });
}

FakeTdsServer::~FakeTdsServer()
{
    ::shutdown(FSock, SHUT_RDWR);
    Wait();
    ::close(FSock);
}

void FakeTdsServer::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

namespace {

// Reads one TDS packet (its 8-byte header holds the length); empty when the
// peer went away first.
QByteArray ReadPacket(int socket)
{
    QByteArray data;
    char buf[4096];
    while (data.size() < 8 || data.size() < ((uchar(data[2]) << 8) | uchar(data[3]))) {
        const ssize_t n = ::recv(socket, buf, sizeof buf, 0);
        if (n <= 0)
            return QByteArray();
        data.append(buf, n);
    }
    return data;
}

// The answer to a PRELOGIN packet: a server version and "encryption not
// supported", so the client goes on with a plain LOGIN7 packet.
QByteArray PreloginAnswer()
{
    QByteArray payload;
    payload += char(0x00); // VERSION at 11, 6 bytes
    payload += QByteArray::fromHex("000b0006");
    payload += char(0x01); // ENCRYPTION at 17, 1 byte
    payload += QByteArray::fromHex("00110001");
    payload += char(0xFF);
    payload += QByteArray::fromHex("0f0007d00000"); // 15.0.2000
    payload += char(0x02);                          // ENCRYPT_NOT_SUP
    QByteArray packet = QByteArray::fromHex("0401");
    const int length = 8 + int(payload.size());
    packet += char(length >> 8);
    packet += char(length & 0xFF);
    packet += QByteArray::fromHex("00000100");
    return packet + payload;
}

} // namespace

void FakeTdsServer::Serve()
{
    const int c = ::accept(FSock, nullptr, nullptr);
    if (c < 0)
        return;
    QByteArray data = ReadPacket(c);
    // TDS 7.1 and later say PRELOGIN first
    if (!data.isEmpty() && data[0] == 0x12) {
        const QByteArray answer = PreloginAnswer();
        if (::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) == answer.size())
            data = ReadPacket(c);
        else
            data.clear();
    }
    ::close(c);
    if (data.size() < 8 + 48 || data[0] != 0x10)
        return;
    const QByteArray body = data.mid(8);
    auto field = [&](int off) {
        const int o = uchar(body[off]) | (uchar(body[off + 1]) << 8);
        const int l = uchar(body[off + 2]) | (uchar(body[off + 3]) << 8);
        return body.mid(o, 2 * l);
    };
    QByteArray user = field(40), pw = field(44);
    for (char &b : pw) {
        const uchar x = uchar(b) ^ 0xA5;
        b = char(((x >> 4) | (x << 4)) & 0xFF);
    }
    User = QString::fromUtf16(reinterpret_cast<const char16_t *>(user.constData()), user.size() / 2);
    Password = QString::fromUtf16(reinterpret_cast<const char16_t *>(pw.constData()), pw.size() / 2);
}

int ClosedLoopbackPort()
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(sock, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(sock, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(sock);
    return ntohs(a.sin_port);
}

} // namespace testkit
