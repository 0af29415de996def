#include "automation/server/ServerKit.h"

#include "automation/server/UPrintServerJson.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelText.h"
#include "support/BarcodeKit.h"
#include "support/LabelKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPdfDocument>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace srvkit
{

namespace
{
constexpr Length mm = kLengthPerMm;
// The one resolution shared by the labels built here, the PDF printer options the fixture sets and
// the rendering of PDF pages for decoding.
constexpr int kDpi = 200;
} // namespace

// cond is checked before any waiting, so a condition already true returns true at once without
// running the loop.
bool WaitFor(const std::function<bool()> &cond, int msecs)
{
    QElapsedTimer t;
    t.start();
    // a timer wakes the loop so the condition is looked at without events too
    QTimer tick;
    tick.start(5);
    while (!cond()) {
        if (t.elapsed() > msecs)
            return false;
        // Blocks up to 20 ms for events, so the time check runs at least that often and the call
        // can overrun msecs by about one wait; socket signals handled here are what change the
        // state cond reads.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The lambdas only run while the event loop runs, for example inside WaitFor, so FReply and
// FClosed change only there; an error also sets FClosed, so a refused connection ends WaitClosed
// early instead of waiting the full time.
TClient::TClient(quint16 port)
{
    QObject::connect(&FSocket, &QTcpSocket::readyRead, [this] { FReply += FSocket.readAll(); });
    QObject::connect(&FSocket, &QTcpSocket::disconnected, [this] { FClosed = true; });
    QObject::connect(&FSocket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
        // Bytes still buffered when the error arrives are kept before the client counts as closed.
        FReply += FSocket.readAll();
        FClosed = true;
    });
    // The connection completes later in the event loop; a Send made before then is buffered by the
    // socket and sent once connected.
    FSocket.connectToHost(QHostAddress::LocalHost, port);
}

void TClient::Send(const QByteArray &bytes)
{
    FSocket.write(bytes);
}

bool TClient::WaitClosed(int msecs)
{
    return WaitFor([this] { return FClosed; }, msecs);
}

QString Ask(quint16 port, const QByteArray &request, int msecs)
{
    TClient c(port);
    c.Send(request);
    // The result of the wait is not checked: on a timeout the reply is whatever arrived so far,
    // possibly empty.
    c.WaitClosed(msecs);
    return c.Reply();
}

QString AskBlocking(quint16 port, const QByteArray &request, int msecs)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // No connection within msecs gives an empty reply.
    if (!s.waitForConnected(msecs))
        return QString();
    s.write(request);
    s.waitForBytesWritten(msecs);
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    // Reads in waits of up to 100 ms until the server closes or msecs passes; the readAll after
    // the loop picks up bytes that came with the disconnect.
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < msecs) {
        s.waitForReadyRead(100);
        reply += s.readAll();
    }
    reply += s.readAll();
    return QString::fromUtf8(reply);
}

// Raw POSIX sockets let the write side be shut down with SHUT_WR, which signals the end of the
// request while the reply can still be read.
QString AskHalfClosed(quint16 port, const QByteArray &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // recv gives up after 60 s without data, which ends the read loop if the server never closes.
    timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    QByteArray reply;
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; a failed connect or a
    // partial send skips the reading and returns an empty reply.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        // Reads until recv returns 0 because the server closed, or fails or times out.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            reply.append(buf, qsizetype(n));
    }
    ::close(fd);
    return QString::fromUtf8(reply);
}

QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &file, const QByteArray &data)
{
    QFile f(file);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QByteArray Q(const QString &s)
{
    return JsonQuote(s).toUtf8();
}

std::unique_ptr<TLabelPrint> MakeLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    testkit::SetSheet(*doc, 30, 20, 1, 1);
    doc->SetDPI(kDpi);
    doc->Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("P1"), QStringLiteral("x"), 0));
    doc->Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("名"), QStringLiteral("值"), 1));
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->SNLen = 4;
    sn->Prefix = QStringLiteral("A");
    sn->Suffix = QStringLiteral("Z");
    sn->ValueLast = QStringLiteral("9999");
    doc->AddSN(std::move(sn));
    auto *qr = static_cast<TLabelBar2D *>(doc->AddItem(std::make_unique<TLabelBar2D>(doc.get())));
    // %P1% stands for the parameter and &SN1& for the counter, so the tests expect printed codes
    // such as x-A0001Z for value 1.
    qr->SetText(QStringLiteral("[#%P1%#]-[#&SN1&#]"));
    qr->OffsetTo(2 * mm, 2 * mm);
    qr->SetWidth(16 * mm);
    qr->SetHeight(16 * mm);
    qr->StopSizing();
    return doc;
}

std::unique_ptr<TLabelPrint> MakeQuickLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    testkit::SetSheet(*doc, 30, 20, 1, 1);
    doc->SetDPI(kDpi);
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->SNLen = 6;
    sn->ValueLast = QStringLiteral("999999");
    doc->AddSN(std::move(sn));
    auto *text = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
    text->SetFontName(QStringLiteral("Arial"));
    text->SetFontHeight(3 * mm);
    text->SetText(QStringLiteral("[#&SN1&#]"));
    text->OffsetTo(2 * mm, 2 * mm);
    text->ChangeSizeByFontSize();
    return doc;
}

int PdfPageCount(const QString &file)
{
    QPdfDocument pdf;
    // Any load error counts as 0 pages.
    return pdf.load(file) == QPdfDocument::Error::None ? pdf.pageCount() : 0;
}

TServerFixture::TServerFixture()
{
    // Set before the engine exists, so every job it prints lands in Pdf at kDpi.
    TPrinter::SetPdfOptions(Pdf.path(), kDpi);
    Set = std::make_unique<TGSET>(Folder.Path() + QStringLiteral("Setting.ini"));
    Engine = std::make_unique<TPrintServerEngine>();
    // Each log line is appended in arrival order; tests compare the whole list.
    QObject::connect(Engine.get(), &TPrintServerEngine::Logged, [this](const QString &s) { Log << s; });
    // Started on port 0; tests get the port that was actually used through Port().
    Engine->Start(0, false);
}

TServerFixture::~TServerFixture()
{
    // The explicit resets fix the order: engine first, then settings, then the PDF options go back
    // to an empty path and 300 dpi.
    Engine.reset();
    Set.reset();
    TPrinter::SetPdfOptions(QString(), 300);
}

QString TServerFixture::AskFile(const QString &file, const QByteArray &members) const
{
    // members is pasted as raw text after a comma, e.g. "PRINT_COUNT":"3" gives
    // {"FILE_NAME":"/t/label.mpt","PRINT_COUNT":"3"}.
    QByteArray body = "{\"FILE_NAME\":" + Q(file);
    if (!members.isEmpty())
        body += ',' + members;
    return Ask(body + '}');
}

QString TServerFixture::Save(TLabelPrint &doc, const QString &name)
{
    // The same name overwrites the earlier file, so tests can reuse label.mpt.
    const QString file = QDir(Labels.path()).filePath(name);
    doc.SaveToFile(file);
    return file;
}

QString TServerFixture::SaveDefault(const QString &name)
{
    auto doc = MakeLabel();
    return Save(*doc, name);
}

std::unique_ptr<TLabelPrint> TServerFixture::Load(const QString &file) const
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->LoadFromFile(file);
    return doc;
}

QStringList TServerFixture::PdfFiles() const
{
    QStringList out;
    // Sorted by name so the list order is the same on every call.
    for (const QString &f : QDir(Pdf.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << QDir(Pdf.path()).filePath(f);
    return out;
}

std::vector<QImage> TServerFixture::Pages(const QString &pdfFile)
{
    return testkit::PdfPages(pdfFile, kDpi);
}

QStringList TServerFixture::LastJobCodes() const
{
    // Only the newest job: LastPdfFile of the engine's job printer.
    return JobCodes(Engine->JobPrinter().LastPdfFile());
}

QStringList TServerFixture::JobCodes(const QString &pdfFile)
{
    QStringList out;
    for (const QImage &page : Pages(pdfFile))
        out << testkit::DecodeOne(testkit::WithQuietZone(page, 20)).Text;
    return out;
}

} // namespace srvkit
