#pragma once
// The print server's network side: a QTcpServer on the main thread with
// non-blocking sockets. Each connection's bytes are collected as they arrive,
// without any lock, until its JSON object is complete (or too large, or its
// time is up); complete requests wait in a queue and are served on the main
// thread one at a time, so documents, printers, settings and databases stay
// single-threaded and a slow client delays nobody. A request is served in
// steps of about kSvrSliceMs (TPrintServerJob), each run by a zero timer, so
// the designer, the server window and other clients' connections go on
// between two labels of a long job, and Stop ends it there.
//
// Clients: the server listens on 127.0.0.1 unless told to listen on every
// IPv4 interface; when a list of allowed clients is given, any other client
// is closed without a reply.

#include "automation/server/UPrintServerRequest.h"

#include <QHostAddress>
#include <QObject>
#include <deque>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

// One entry of the allowed-client list: an address ("192.168.1.20") or a
// subnet ("192.168.1.0/24").
struct TClientRule {
    QHostAddress Address;
    int PrefixLength = -1; // -1: the address alone
};

// Reads a list of addresses and subnets separated by ";", "," or blanks.
// Raises with texts.sMsgBadClientAddress and the entry that is neither.
std::vector<TClientRule> ParseAllowedClients(const QString &list, const TPrintServerTexts &texts = {});
// Whether a client may be served: the list is empty or holds its address.
bool IsClientAllowed(const QHostAddress &client, const std::vector<TClientRule> &rules);

class TPrintServerEngine : public QObject
{
    Q_OBJECT
public:
    explicit TPrintServerEngine(QObject *parent = nullptr);
    ~TPrintServerEngine() override;

    // Listens on the port: on 127.0.0.1, or on every IPv4 interface when
    // allInterfaces. allowedClients as ParseAllowedClients reads it. Raises
    // ESocketError with the network layer's message when the port cannot be
    // opened, Exception for a bad list.
    void Start(quint16 port, bool allInterfaces, const QString &allowedClients = QString());
    // Stops listening and closes every connection; requests not served yet
    // are dropped. A request being printed ends between two labels: the
    // labels printed are saved, and its client gets "NG," + sMsgStopped.
    void Stop();
    bool IsActive() const;
    // The address and port listened on (the port the system chose for 0).
    QHostAddress ListenAddress() const;
    quint16 Port() const;

    TPrintServerTexts &Texts() { return FTexts; }
    // How long a client may take to send its request (tests shorten it).
    void SetReadTimeout(int msecs) { FReadTimeoutMs = msecs; }
    // Connections whose request is not answered yet.
    int OpenCount() const;
    // Whether a request is being served.
    bool IsServing() const { return FJob != nullptr; }
    // Work done so far, for bounds: steps run, labels drawn, members looked at.
    int64_t SlicesRun() const { return FSlices; }
    int64_t LabelsPrinted() const { return FHandler.LabelsPrinted(); }
    int64_t MembersWalked() const { return FHandler.MembersWalked(); }
    // The printer requests print with (the last PDF it wrote, say).
    TPrinter &JobPrinter() { return FHandler.JobPrinter(); }

signals:
    // Every log line, as the window's log view shows it (without the time).
    void Logged(const QString &line);
    // The same lines, in the groups they were logged in (a request's many
    // members come a step's worth at a time).
    void LoggedLines(const QStringList &lines);
    // A request was served (its reply sent, or lost with its client).
    void RequestServed();

private:
    // Connections are plain non-blocking descriptors watched by socket
    // notifiers rather than QTcpSockets: a client that closes its sending
    // side after the request (as shell tools do) still gets its reply, which
    // a QTcpSocket, closing at the end of input, would lose.
    struct TConnection {
        quint64 Id = 0;
        int Fd = -1;
        QString Ip;
        QByteArray Bytes;
        TJsonObjectScanner Scanner;
        QByteArray Out; // reply bytes not yet handed to the network
        std::unique_ptr<QSocketNotifier> ReadNote;
        std::unique_ptr<QSocketNotifier> WriteNote;
        std::unique_ptr<QTimer> Timer;
        bool Announced = false;  // its connection was logged
        bool Queued = false;     // its request waits or was served
        bool Replied = false;    // a reply is being sent or was sent
        bool InputEnded = false; // the client sends no more
        bool Finished = false;   // closed; forgotten soon
    };
    struct TQueued {
        quint64 Id;
        QString Ip;
        QByteArray Bytes;
    };
    class TListener;

    void Log(const QString &s);
    void LogLines(const QStringList &lines);
    void OnIncoming(qintptr fd);
    void OnReadable(quint64 id);
    void OnWritable(quint64 id);
    void OnTimeout(quint64 id);
    TConnection *Find(quint64 id);
    // Takes the connection's bytes as its request and queues it.
    void Enqueue(TConnection &c);
    // Sends a reply without serving a request (refusals of the server itself).
    void ReplyAndClose(TConnection &c, const QString &reply);
    // Starts sending the reply; our side closes once it is sent. False when
    // the client is gone.
    bool SendReply(TConnection &c, const QString &reply);
    void Flush(TConnection &c);
    // Closes the descriptor; the connection is forgotten on the next turn.
    void Finish(TConnection &c);
    void ScheduleServe();
    void ServeNext();
    void ScheduleSlice();
    // One step of the request being served.
    void RunSlice();
    // Sends the finished request's reply and logs it.
    void EndJob();

    std::unique_ptr<TListener> FServer;
    std::vector<TClientRule> FRules;
    std::map<quint64, std::unique_ptr<TConnection>> FConnections;
    quint64 FNextId = 1;
    std::deque<TQueued> FQueue;
    TPrintServerTexts FTexts;
    TPrintServerHandler FHandler;
    int FReadTimeoutMs = kSvrReadTimeoutMs;
    bool FServeScheduled = false;
    // The request being served and its connection.
    std::unique_ptr<TPrintServerJob> FJob;
    quint64 FJobId = 0;
    bool FSliceScheduled = false;
    int64_t FSlices = 0;
};
