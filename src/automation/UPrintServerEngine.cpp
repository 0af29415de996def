#include "automation/UPrintServerEngine.h"

#include "label/ULog.h"
#include "platform/PlatformErrors.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace
{

// Bytes Qt may hold for a socket before we take them.
constexpr qint64 kSocketReadBuffer = 64 * 1024;
// Connections refused for their number that may still wait for their
// client to close; beyond them a connection is reset at once.
constexpr int kMaxClosing = 256;

// A client's address with IPv4 clients of a dual-stack socket as plain IPv4.
QHostAddress PlainAddress(const QHostAddress &a)
{
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : a;
}

} // namespace

std::vector<TClientRule> ParseAllowedClients(const QString &list, const TPrintServerTexts &texts)
{
    const QString &badEntryMsg = texts.sMsgBadClientAddress;
    static const QRegularExpression kSeparators(QStringLiteral("[;,\\s]+"));
    std::vector<TClientRule> rules;
    for (const QString &entry : list.split(kSeparators, Qt::SkipEmptyParts)) {
        TClientRule rule;
        if (entry.contains(u'/')) {
            const auto subnet = QHostAddress::parseSubnet(entry);
            rule.Address = subnet.first;
            rule.PrefixLength = subnet.second;
            if (rule.Address.isNull() || rule.PrefixLength < 0)
                throw Exception(badEntryMsg + ' ' + entry);
        } else {
            rule.Address = QHostAddress(entry);
            if (rule.Address.isNull())
                throw Exception(badEntryMsg + ' ' + entry);
        }
        rule.Address = PlainAddress(rule.Address);
        rules.push_back(rule);
    }
    return rules;
}

bool IsClientAllowed(const QHostAddress &client, const std::vector<TClientRule> &rules)
{
    if (rules.empty())
        return true;
    const QHostAddress a = PlainAddress(client);
    for (const TClientRule &r : rules)
        if (r.PrefixLength < 0 ? a.isEqual(r.Address) : a.isInSubnet(r.Address, r.PrefixLength))
            return true;
    return false;
}

// ---- TPrintServerEngine ---------------------------------------------------------------

TPrintServerEngine::TPrintServerEngine(QObject *parent)
    : QObject(parent), FHandler(FTexts, [this](const QString &s) { Log(s); })
{
    FTexts.UpdateMsg();
}

TPrintServerEngine::~TPrintServerEngine()
{
    Stop();
}

void TPrintServerEngine::Log(const QString &s)
{
    if (TLog *log = GLog())
        log->WriteString(s);
    emit Logged(s);
}

void TPrintServerEngine::Start(quint16 port, bool allInterfaces, const QString &allowedClients)
{
    std::vector<TClientRule> rules = ParseAllowedClients(allowedClients, FTexts);
    Stop();
    auto server = std::make_unique<QTcpServer>();
    const QHostAddress address(allInterfaces ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
    if (!server->listen(address, port))
        throw ESocketError(server->errorString());
    FRules = std::move(rules);
    connect(server.get(), &QTcpServer::newConnection, this,
            [this] { plat::Guard([this] { OnNewConnection(); }); });
    FServer = std::move(server);
}

void TPrintServerEngine::Stop()
{
    if (!FServer)
        return;
    FStopping = true;
    FServer->close();
    // no disconnections are logged for connections the stop itself closes
    for (auto &[socket, c] : FConnections) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    FConnections.clear();
    FQueue.clear();
    FServer.reset();
    FStopping = false;
}

bool TPrintServerEngine::IsActive() const
{
    return FServer && FServer->isListening();
}

QHostAddress TPrintServerEngine::ListenAddress() const
{
    return FServer ? FServer->serverAddress() : QHostAddress();
}

quint16 TPrintServerEngine::Port() const
{
    return FServer ? FServer->serverPort() : 0;
}

void TPrintServerEngine::OnNewConnection()
{
    while (FServer && FServer->hasPendingConnections()) {
        QTcpSocket *socket = FServer->nextPendingConnection();
        if (!socket)
            break;
        const QHostAddress peer = PlainAddress(socket->peerAddress());
        const QString ip = peer.toString();
        if (!IsClientAllowed(peer, FRules)) {
            // a client of no allowed address learns nothing
            Log(FTexts.sMsgClient + ip + FTexts.sMsgRefused);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const bool tooMany = OpenCount() >= kSvrMaxConnections;
        if (tooMany && int(FConnections.size()) >= kSvrMaxConnections + kMaxClosing) {
            socket->abort(); // a flood: not even the refusal
            socket->deleteLater();
            continue;
        }
        TConnection &c = AddConnection(socket, ip);
        if (tooMany) {
            ReplyAndClose(c, ReplyNG(FTexts.sMsgTooManyClients));
            continue;
        }
        Log(FTexts.sMsgClient + ip + FTexts.sMsgConnected);
        c.Announced = true;
        c.Timer->start(FReadTimeoutMs);
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

int TPrintServerEngine::OpenCount() const
{
    int n = 0;
    for (const auto &[socket, c] : FConnections)
        n += !c.Replied && !c.Gone;
    return n;
}

TPrintServerEngine::TConnection &TPrintServerEngine::AddConnection(QTcpSocket *socket, const QString &ip)
{
    socket->setReadBufferSize(kSocketReadBuffer);
    TConnection &c = FConnections[socket];
    c.Socket = socket;
    c.Ip = ip;
    c.Timer = std::make_unique<QTimer>();
    c.Timer->setSingleShot(true);
    connect(c.Timer.get(), &QTimer::timeout, this,
            [this, socket] { plat::Guard([&] { OnTimeout(socket); }); });
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { plat::Guard([&] { OnReadyRead(socket); }); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { plat::Guard([&] { OnDisconnected(socket); }); });
    return c;
}

TPrintServerEngine::TConnection *TPrintServerEngine::Find(QTcpSocket *socket)
{
    const auto it = FConnections.find(socket);
    return it == FConnections.end() ? nullptr : &it->second;
}

void TPrintServerEngine::OnReadyRead(QTcpSocket *socket)
{
    TConnection *found = Find(socket);
    if (!found)
        return;
    TConnection &c = *found;
    const QByteArray chunk = socket->readAll();
    if (c.Queued || c.Replied || c.Gone)
        return; // one request per connection: what follows it is not read
    if (c.Bytes.size() + chunk.size() > kSvrMaxRequestBytes) {
        ReplyAndClose(c, ReplyNG(FTexts.sMsgRequestTooLarge));
        return;
    }
    c.Bytes += chunk;
    if (c.Scanner.Feed(c.Bytes) != TJsonObjectScanner::jsNeedMore)
        Enqueue(c);
}

void TPrintServerEngine::OnTimeout(QTcpSocket *socket)
{
    TConnection *found = Find(socket);
    if (!found || found->Gone)
        return;
    TConnection &c = *found;
    if (c.Replied) {
        // the reply has waited long enough for the client to read it
        socket->abort();
        return;
    }
    if (c.Queued)
        return;
    // served with what came, as a request of its own
    Log(QStringLiteral("****读取超时****"));
    Enqueue(c);
}

void TPrintServerEngine::OnDisconnected(QTcpSocket *socket)
{
    TConnection *found = Find(socket);
    if (!found || found->Gone)
        return;
    TConnection &c = *found;
    c.Gone = true;
    c.Timer->stop();
    if (!FStopping && c.Announced)
        Log(FTexts.sMsgClient + c.Ip + FTexts.sMsgDisConnected);
    Forget(socket);
}

void TPrintServerEngine::Forget(QTcpSocket *socket)
{
    disconnect(socket, nullptr, this, nullptr);
    // later: the handler that closed the socket may still hold its connection
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            if (const auto it = FConnections.find(socket); it != FConnections.end()) {
                FConnections.erase(it);
                socket->deleteLater();
            }
        },
        Qt::QueuedConnection);
}

void TPrintServerEngine::Enqueue(TConnection &c)
{
    c.Queued = true;
    c.Timer->stop();
    FQueue.push_back({c.Socket, c.Ip, std::move(c.Bytes)});
    c.Bytes.clear();
    ScheduleServe();
}

void TPrintServerEngine::ReplyAndClose(TConnection &c, const QString &reply)
{
    Log(FTexts.sMsgClient + c.Ip + ':' + reply);
    c.Bytes.clear();
    SendReply(c, reply);
}

bool TPrintServerEngine::SendReply(TConnection &c, const QString &reply)
{
    c.Replied = true;
    QTcpSocket *socket = c.Socket;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
    c.Timer->start(FReadTimeoutMs);
    // what follows may close the socket and forget the connection
    const bool written = socket->write(reply.toUtf8()) >= 0;
    socket->flush();
    // Only our side is closed: bytes the client still sends are read and
    // dropped until it closes, for closing on unread bytes would reset the
    // connection and could take the reply with it.
    if (socket->bytesToWrite() == 0 && ::shutdown(int(socket->socketDescriptor()), SHUT_WR) == 0)
        socket->readAll();
    else
        socket->disconnectFromHost();
    return written;
}

void TPrintServerEngine::ScheduleServe()
{
    if (FServeScheduled)
        return;
    FServeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FServeScheduled = false;
        plat::Guard([this] { ServeNext(); });
    });
}

void TPrintServerEngine::ServeNext()
{
    if (FServing || FQueue.empty())
        return;
    FServing = true;
    TQueued q = std::move(FQueue.front());
    FQueue.pop_front();
    const TServerReply reply = FHandler.Serve(q.Bytes, q.Ip);
    FServing = false;
    bool delivered = false;
    if (TConnection *c = q.Socket ? Find(q.Socket.data()) : nullptr)
        delivered = SendReply(*c, reply.Text);
    if (reply.Logged) {
        if (delivered)
            Log(reply.Text);
        Log(QStringLiteral("idServerExecute end--------------------"));
    }
    emit RequestServed();
    if (!FQueue.empty())
        ScheduleServe();
}
