#include "support/SerialKit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace testkit {

bool SerialPair::SocatAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

SerialPair::SerialPair()
{
    if (!SocatAvailable()) {
        FError = QStringLiteral("socat is not installed");
        return;
    }
    const QString scanner = FDir.path() + QStringLiteral("/scanner");
    // raw on both ends: bytes pass unchanged (no CR LF translation, no echo)
    FSocat.start(QStringLiteral("socat"),
                 {QStringLiteral("pty,rawer,echo=0,link=") + scanner,
                  QStringLiteral("pty,rawer,echo=0,link=") + PortPath()});
    if (!FSocat.waitForStarted(5000)) {
        FError = QStringLiteral("socat did not start: ") + FSocat.errorString();
        return;
    }
    QElapsedTimer t;
    t.start();
    while (!(QFileInfo::exists(scanner) && QFileInfo::exists(PortPath())) && t.elapsed() < 30000)
        QThread::msleep(10);
    if (!QFileInfo::exists(scanner) || !QFileInfo::exists(PortPath())) {
        FError = QStringLiteral("socat made no pseudo-terminals");
        return;
    }
    // The scanner's end stays open for the whole test, so socat never sees
    // it closed.
    FFd = ::open(QFile::encodeName(scanner).constData(), O_RDWR | O_NOCTTY);
    if (FFd < 0)
        FError = QStringLiteral("cannot open ") + scanner;
}

SerialPair::~SerialPair() { Stop(); }

bool SerialPair::Write(const QByteArray &bytes)
{
    if (FFd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void SerialPair::Stop()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (FSocat.state() != QProcess::NotRunning) {
        FSocat.terminate();
        if (!FSocat.waitForFinished(3000)) {
            FSocat.kill();
            FSocat.waitForFinished(3000);
        }
    }
}

} // namespace testkit
