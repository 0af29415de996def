#include "support/ZplKit.h"

#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit
{

// ---- the raw-socket printer ------------------------------------------------------

namespace
{

// A job larger than this is no label job: the listener stops reading it.
constexpr qsizetype kMaxJob = qsizetype(256) << 20;

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

RawSocketPrinter::RawSocketPrinter()
{
    if (::pipe2(FWake, O_CLOEXEC) != 0) {
        FError = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0; // a free port
    socklen_t len = sizeof addr;
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(FListen, 8) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        FError =
            QStringLiteral("listening on 127.0.0.1: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        CloseFd(FListen);
        return;
    }
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Run(); });
}

RawSocketPrinter::~RawSocketPrinter()
{
    if (FThread.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t n = ::write(FWake[1], &stop, 1);
        FThread.join();
    }
    CloseFd(FListen);
    CloseFd(FWake[0]);
    CloseFd(FWake[1]);
}

QString RawSocketPrinter::DeviceUri() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(FPort);
}

QList<QByteArray> RawSocketPrinter::Jobs() const
{
    std::lock_guard lock(FLock);
    return FJobs;
}

bool RawSocketPrinter::WaitForJobs(int count, int timeoutMs) const
{
    std::unique_lock lock(FLock);
    return FArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return FJobs.size() >= count; });
}

void RawSocketPrinter::Clear()
{
    std::lock_guard lock(FLock);
    FJobs.clear();
}

bool RawSocketPrinter::Receive(int conn, QByteArray &job)
{
    char buf[65536];
    for (;;) {
        pollfd fds[2] = {{conn, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents)
            return false;
        const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true; // the sender closed (or broke) the connection: the job is whole
        if (job.size() < kMaxJob)
            job.append(buf, qsizetype(n));
    }
}

void RawSocketPrinter::Run()
{
    for (;;) {
        pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        int conn = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        QByteArray job;
        const bool whole = Receive(conn, job);
        CloseFd(conn);
        if (!whole)
            return;
        {
            std::lock_guard lock(FLock);
            FJobs.append(job);
        }
        FArrived.notify_all();
    }
}

// ---- ZPL graphics ------------------------------------------------------------------

QImage ZplGraphicData(const QByteArray &data, qsizetype *pos, int totalBytes, int bytesPerRow, QString *why)
{
    if (totalBytes <= 0 || bytesPerRow <= 0 || totalBytes % bytesPerRow != 0 || totalBytes > (64 << 20)) {
        *why = QStringLiteral("graphic of %1 bytes in rows of %2").arg(totalBytes).arg(bytesPerRow);
        return {};
    }
    const int rows = totalBytes / bytesPerRow;
    const int nibbles = 2 * bytesPerRow;
    QImage img(8 * bytesPerRow, rows, QImage::Format_Grayscale8);
    img.fill(255);
    std::vector<uint8_t> cur(size_t(nibbles), 0), prev(size_t(nibbles), 0);
    int row = 0, col = 0, repeat = 0;
    auto endRow = [&] {
        uchar *line = img.scanLine(row);
        for (int k = 0; k < nibbles; ++k)
            for (int b = 0; b < 4; ++b)
                if (cur[size_t(k)] & (8 >> b))
                    line[4 * k + b] = 0;
        prev = cur;
        std::fill(cur.begin(), cur.end(), uint8_t(0));
        col = 0;
        ++row;
    };
    auto fail = [&](const QString &what) {
        *why = QStringLiteral("%1 at row %2 of %3").arg(what).arg(row + 1).arg(rows);
        return QImage();
    };
    qsizetype i = *pos;
    while (row < rows) {
        if (i >= data.size())
            return fail(QStringLiteral("the data ends"));
        const char c = data[i++];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c >= 'G' && c <= 'Y') {
            repeat += c - 'F';
            continue;
        }
        if (c >= 'g' && c <= 'z') {
            repeat += 20 * (c - 'f');
            continue;
        }
        const int hex = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (hex >= 0) {
            for (int n = std::max(repeat, 1); n > 0; --n) {
                if (row >= rows)
                    return fail(QStringLiteral("a run past the last row"));
                cur[size_t(col++)] = uint8_t(hex);
                if (col == nibbles)
                    endRow();
            }
            repeat = 0;
            continue;
        }
        if (repeat != 0)
            return fail(QStringLiteral("a repeat count before '%1'").arg(QLatin1Char(c)));
        if (c == ',' || c == '!') {
            std::fill(cur.begin() + col, cur.end(), uint8_t(c == ',' ? 0 : 15));
            endRow();
        } else if (c == ':') {
            if (col != 0 || row == 0)
                return fail(QStringLiteral("':' with no whole row before it"));
            cur = prev;
            endRow();
        } else {
            return fail(QStringLiteral("character '%1'").arg(QLatin1Char(c)));
        }
    }
    *pos = i;
    return img;
}

// ---- ZPL labels --------------------------------------------------------------------

namespace
{

// A stored object's full name: "R:" when no device is given, ".GRF" when no
// extension is.
QString ObjectName(const QByteArray &name)
{
    QString n = QString::fromLatin1(name.trimmed()).toUpper();
    if (!n.contains(':'))
        n.prepend(QStringLiteral("R:"));
    if (!n.mid(n.indexOf(':')).contains('.'))
        n += QStringLiteral(".GRF");
    return n;
}

int Param(const QList<QByteArray> &p, int k, int fallback)
{
    bool ok = false;
    const int v = k < p.size() ? p[k].trimmed().toInt(&ok) : 0;
    return ok ? v : fallback;
}

struct Recall {
    QImage Graphic;
    int X = 0, Y = 0, Mx = 1, My = 1;
};

ZplLabel LayOut(const std::vector<Recall> &recalls, int printWidth, int labelLength)
{
    int w = 0, h = 0;
    for (const Recall &r : recalls) {
        w = std::max(w, r.X + r.Graphic.width() * r.Mx);
        h = std::max(h, r.Y + r.Graphic.height() * r.My);
    }
    if (printWidth > 0)
        w = printWidth;
    if (labelLength > 0)
        h = labelLength;
    ZplLabel label;
    label.Picture = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_Grayscale8);
    label.Picture.fill(255);
    for (const Recall &r : recalls)
        for (int y = 0; y < r.Graphic.height(); ++y) {
            const uchar *src = r.Graphic.constScanLine(y);
            for (int x = 0; x < r.Graphic.width(); ++x) {
                if (src[x] != 0)
                    continue;
                for (int dy = 0; dy < r.My; ++dy) {
                    const int ty = r.Y + y * r.My + dy;
                    if (ty < 0 || ty >= label.Picture.height())
                        continue;
                    uchar *dst = label.Picture.scanLine(ty);
                    for (int dx = 0; dx < r.Mx; ++dx) {
                        const int tx = r.X + x * r.Mx + dx;
                        if (tx >= 0 && tx < label.Picture.width())
                            dst[tx] = 0;
                    }
                }
            }
        }
    return label;
}

} // namespace

std::vector<ZplLabel> ZplLabels(const QByteArray &s, QString *why)
{
    std::map<QString, QImage> graphics;
    std::vector<ZplLabel> labels;
    // What a printer keeps from format to format, and what one format holds.
    int printWidth = 0, labelLength = 0, homeX = 0, homeY = 0;
    bool inverted = false;
    bool inFormat = false;
    int originX = 0, originY = 0, copies = 1;
    std::vector<Recall> recalls;
    qsizetype i = 0;
    for (;;) {
        while (i < s.size() && s[i] != '^' && s[i] != '~') {
            if (!QChar::isSpace(uchar(s[i]))) {
                *why = QStringLiteral("stray character '%1' at %2").arg(QLatin1Char(s[i])).arg(i);
                return {};
            }
            ++i;
        }
        if (i >= s.size())
            break;
        const char prefix = s[i];
        if (i + 3 > s.size()) {
            *why = QStringLiteral("a command cut short at %1").arg(i);
            return {};
        }
        const QByteArray cmd = s.mid(i + 1, 2).toUpper();
        i += 3;
        if (prefix == '~' && cmd == "DG") {
            // ~DGname,total bytes,bytes per row,data
            QList<QByteArray> head;
            for (int k = 0; k < 3; ++k) {
                const qsizetype comma = s.indexOf(',', i);
                if (comma < 0) {
                    *why = QStringLiteral("~DG without its sizes");
                    return {};
                }
                head << s.mid(i, comma - i);
                i = comma + 1;
            }
            bool okTotal = false, okRow = false;
            const int total = head[1].trimmed().toInt(&okTotal);
            const int perRow = head[2].trimmed().toInt(&okRow);
            if (!okTotal || !okRow) {
                *why = QStringLiteral("~DG sizes \"%1,%2\"")
                           .arg(QString::fromLatin1(head[1]), QString::fromLatin1(head[2]));
                return {};
            }
            QString reason;
            const QImage g = ZplGraphicData(s, &i, total, perRow, &reason);
            if (g.isNull()) {
                *why = QStringLiteral("~DG %1: %2").arg(ObjectName(head[0]), reason);
                return {};
            }
            graphics[ObjectName(head[0])] = g;
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && s[end] != '^' && s[end] != '~')
            ++end;
        const QByteArray args = s.mid(i, end - i).trimmed();
        const QList<QByteArray> p = args.split(',');
        i = end;
        if (prefix != '^')
            continue; // other control commands do not shape the label
        if (cmd == "XA") {
            inFormat = true;
            originX = originY = 0;
            copies = 1;
            recalls.clear();
        } else if (cmd == "XZ") {
            if (!inFormat) {
                *why = QStringLiteral("^XZ without ^XA");
                return {};
            }
            if (!recalls.empty()) {
                ZplLabel label = LayOut(recalls, printWidth, labelLength);
                label.Copies = copies;
                label.Inverted = inverted;
                labels.push_back(std::move(label));
            }
            inFormat = false;
        } else if (cmd == "LH") {
            homeX = Param(p, 0, homeX);
            homeY = Param(p, 1, homeY);
        } else if (cmd == "FO") {
            originX = Param(p, 0, 0);
            originY = Param(p, 1, 0);
        } else if (cmd == "FS") {
            originX = originY = 0;
        } else if (cmd == "PW") {
            printWidth = Param(p, 0, printWidth);
        } else if (cmd == "LL") {
            labelLength = Param(p, 0, labelLength);
        } else if (cmd == "PQ") {
            copies = std::max(1, Param(p, 0, 1));
        } else if (cmd == "PO") {
            inverted = args.startsWith('I');
        } else if (cmd == "XG") {
            const QString name = ObjectName(p.value(0));
            const auto g = graphics.find(name);
            if (g == graphics.end()) {
                *why = QStringLiteral("^XG of %1, which was not downloaded").arg(name);
                return {};
            }
            recalls.push_back({g->second, homeX + originX, homeY + originY, std::clamp(Param(p, 1, 1), 1, 10),
                               std::clamp(Param(p, 2, 1), 1, 10)});
        } else if (cmd == "ID") {
            const QRegularExpression match(
                QRegularExpression::wildcardToRegularExpression(ObjectName(p.value(0))));
            for (auto it = graphics.begin(); it != graphics.end();)
                it = match.match(it->first).hasMatch() ? graphics.erase(it) : std::next(it);
        }
    }
    if (inFormat) {
        *why = QStringLiteral("a format without ^XZ");
        return {};
    }
    return labels;
}

} // namespace testkit
