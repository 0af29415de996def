#include "automation/server/UPrintServerEngine.h"

#include "label/settings/ULog.h"
#include "platform/PlatformErrors.h"

#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Reads per wake-up of a connection, so one fast client cannot hold the
// main thread.
constexpr int kReadsPerWake = 16;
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

// The listening socket: every accepted connection goes to the engine as its
// descriptor.
class TPrintServerEngine::TListener : public QTcpServer
{
public:
    explicit TListener(TPrintServerEngine *owner) : FOwner(owner) {}

protected:
    void incomingConnection(qintptr fd) override
    {
        plat::Guard([&] { FOwner->OnIncoming(fd); });
    }

private:
    TPrintServerEngine *FOwner;
};

TPrintServerEngine::TPrintServerEngine(QObject *parent)
    : QObject(parent), FHandler(FTexts, [this](const QStringList &lines) { LogLines(lines); })
{
    FTexts.UpdateMsg();
}

TPrintServerEngine::~TPrintServerEngine()
{
    Stop();
    // a stopped request's reply that is still on its way goes with us
    for (auto &[id, c] : FConnections) {
        if (c->ReadNote)
            c->ReadNote->setEnabled(false);
        if (c->WriteNote)
            c->WriteNote->setEnabled(false);
        if (c->Fd >= 0)
            ::close(c->Fd);
    }
}

void TPrintServerEngine::Log(const QString &s)
{
    LogLines(QStringList{s});
}

void TPrintServerEngine::LogLines(const QStringList &lines)
{
    if (TLog *log = GLog())
        log->WriteLines(lines);
    for (const QString &s : lines)
        emit Logged(s);
    emit LoggedLines(lines);
}

void TPrintServerEngine::Start(quint16 port, bool allInterfaces, const QString &allowedClients)
{
    std::vector<TClientRule> rules = ParseAllowedClients(allowedClients, FTexts);
    Stop();
    auto server = std::make_unique<TListener>(this);
    const QHostAddress address(allInterfaces ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
    if (!server->listen(address, port))
        throw ESocketError(server->errorString());
    FRules = std::move(rules);
    FServer = std::move(server);
}

void TPrintServerEngine::Stop()
{
    if (FServer)
        FServer->close();
    FServer.reset();
    FQueue.clear();
    // a request being printed ends between two labels, and its client learns so
    quint64 keep = 0;
    if (FJob) {
        keep = FJobId;
        FJob->Stop();
        EndJob();
    }
    // no disconnections are logged for connections the stop itself closes
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        TConnection &c = *it->second;
        if (c.Id == keep && !c.Finished) {
            ++it;
            continue;
        }
        if (c.ReadNote)
            c.ReadNote->setEnabled(false);
        if (c.WriteNote)
            c.WriteNote->setEnabled(false);
        if (c.Fd >= 0)
            ::close(c.Fd);
        it = FConnections.erase(it);
    }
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

int TPrintServerEngine::OpenCount() const
{
    int n = 0;
    for (const auto &[id, c] : FConnections)
        n += !c->Replied && !c->Finished;
    return n;
}

TPrintServerEngine::TConnection *TPrintServerEngine::Find(quint64 id)
{
    const auto it = FConnections.find(id);
    return it == FConnections.end() ? nullptr : it->second.get();
}

void TPrintServerEngine::OnIncoming(qintptr descriptor)
{
    const int fd = int(descriptor);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    QHostAddress peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&ss), &len) == 0)
        peer = PlainAddress(QHostAddress(reinterpret_cast<const sockaddr *>(&ss)));
    const QString ip = peer.toString();
    if (!IsClientAllowed(peer, FRules)) {
        // a client of no allowed address learns nothing
        Log(FTexts.sMsgClient + ip + FTexts.sMsgRefused);
        ::close(fd);
        return;
    }
    const bool tooMany = OpenCount() >= kSvrMaxConnections;
    if (tooMany && int(FConnections.size()) >= kSvrMaxConnections + kMaxClosing) {
        ::close(fd); // a flood: not even the refusal
        return;
    }
    auto owned = std::make_unique<TConnection>();
    TConnection &c = *owned;
    c.Id = FNextId++;
    c.Fd = fd;
    c.Ip = ip;
    const quint64 id = c.Id;
    c.Timer = std::make_unique<QTimer>();
    c.Timer->setSingleShot(true);
    connect(c.Timer.get(), &QTimer::timeout, this, [this, id] { plat::Guard([&] { OnTimeout(id); }); });
    c.ReadNote = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(c.ReadNote.get(), &QSocketNotifier::activated, this,
            [this, id] { plat::Guard([&] { OnReadable(id); }); });
    FConnections.emplace(id, std::move(owned));
    if (tooMany) {
        ReplyAndClose(c, ReplyNG(FTexts.sMsgTooManyClients));
        return;
    }
    Log(FTexts.sMsgClient + ip + FTexts.sMsgConnected);
    c.Announced = true;
    c.Timer->start(FReadTimeoutMs);
}

void TPrintServerEngine::OnReadable(quint64 id)
{
    TConnection *c = Find(id);
    if (!c || c->Finished)
        return;
    char buf[64 * 1024];
    for (int reads = 0; reads < kReadsPerWake; ++reads) {
        const ssize_t n = ::recv(c->Fd, buf, sizeof buf, 0);
        if (n > 0) {
            if (c->Queued || c->Replied)
                continue; // one request per connection: what follows it is dropped
            if (c->Bytes.size() + n > kSvrMaxRequestBytes) {
                ReplyAndClose(*c, ReplyNG(FTexts.sMsgRequestTooLarge));
                if (c->Finished)
                    return;
                continue;
            }
            c->Bytes.append(buf, qsizetype(n));
            if (c->Scanner.Feed(c->Bytes) != TJsonObjectScanner::jsNeedMore)
                Enqueue(*c);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // the end of the client's input, or a connection that failed
        c->InputEnded = true;
        c->ReadNote->setEnabled(false);
        if (n < 0 || (c->Replied && c->Out.isEmpty()))
            Finish(*c);
        else if (c->Queued || c->Replied)
            ; // the reply still reaches a client that only stopped sending
        else if (c->Bytes.isEmpty())
            Finish(*c); // came and went without a word
        else
            Enqueue(*c); // an unfinished request, answered as what it is
        return;
    }
}

void TPrintServerEngine::OnWritable(quint64 id)
{
    if (TConnection *c = Find(id); c && !c->Finished)
        Flush(*c);
}

void TPrintServerEngine::OnTimeout(quint64 id)
{
    TConnection *c = Find(id);
    if (!c || c->Finished)
        return;
    if (c->Replied) {
        // the reply has waited long enough for the client to take it
        Finish(*c);
        return;
    }
    if (c->Queued)
        return;
    // served with what came, as a request of its own
    Log(QStringLiteral("****读取超时****"));
    Enqueue(*c);
}

void TPrintServerEngine::Enqueue(TConnection &c)
{
    c.Queued = true;
    c.Timer->stop();
    FQueue.push_back({c.Id, c.Ip, std::move(c.Bytes)});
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
    if (c.Finished)
        return false;
    c.Replied = true;
    c.Out = reply.toUtf8();
    c.Timer->start(FReadTimeoutMs);
    Flush(c);
    return !c.Finished;
}

void TPrintServerEngine::Flush(TConnection &c)
{
    while (!c.Out.isEmpty()) {
        const ssize_t n = ::send(c.Fd, c.Out.constData(), size_t(c.Out.size()), MSG_NOSIGNAL);
        if (n > 0) {
            c.Out.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!c.WriteNote) {
                c.WriteNote = std::make_unique<QSocketNotifier>(c.Fd, QSocketNotifier::Write);
                const quint64 id = c.Id;
                connect(c.WriteNote.get(), &QSocketNotifier::activated, this,
                        [this, id] { plat::Guard([&] { OnWritable(id); }); });
            }
            c.WriteNote->setEnabled(true);
            return;
        }
        Finish(c); // the client is gone
        return;
    }
    if (c.WriteNote)
        c.WriteNote->setEnabled(false);
    // The reply is whole: our side ends, and the client reads to the end.
    // Its side is read (and dropped) until it closes, for closing on unread
    // bytes would reset the connection and could take the reply with it.
    ::shutdown(c.Fd, SHUT_WR);
    if (c.InputEnded)
        Finish(c);
}

void TPrintServerEngine::Finish(TConnection &c)
{
    if (c.Finished)
        return;
    c.Finished = true;
    if (c.Announced)
        Log(FTexts.sMsgClient + c.Ip + FTexts.sMsgDisConnected);
    c.Timer->stop();
    if (c.ReadNote)
        c.ReadNote->setEnabled(false);
    if (c.WriteNote)
        c.WriteNote->setEnabled(false);
    ::close(c.Fd);
    c.Fd = -1;
    // later: the notifier or timer that got here is still running
    const quint64 id = c.Id;
    QMetaObject::invokeMethod(
        this, [this, id] { FConnections.erase(id); }, Qt::QueuedConnection);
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
    if (FJob || FQueue.empty())
        return;
    TQueued q = std::move(FQueue.front());
    FQueue.pop_front();
    FJobId = q.Id;
    FJob = std::make_unique<TPrintServerJob>(FHandler, q.Bytes, q.Ip);
    RunSlice();
}

void TPrintServerEngine::ScheduleSlice()
{
    if (FSliceScheduled)
        return;
    FSliceScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FSliceScheduled = false;
        plat::Guard([this] { RunSlice(); });
    });
}

void TPrintServerEngine::RunSlice()
{
    if (!FJob)
        return;
    ++FSlices;
    if (!FJob->Run(kSvrSliceMs)) {
        // the event loop has its turn before the next labels
        ScheduleSlice();
        return;
    }
    EndJob();
    if (!FQueue.empty())
        ScheduleServe();
}

void TPrintServerEngine::EndJob()
{
    const TServerReply reply = FJob->Reply();
    FJob.reset();
    bool delivered = false;
    if (TConnection *c = Find(FJobId))
        delivered = SendReply(*c, reply.Text);
    if (reply.Logged) {
        if (delivered)
            Log(reply.Text);
        Log(QStringLiteral("idServerExecute end--------------------"));
    }
    emit RequestServed();
}
