#pragma once
// A serial cable for tests and benchmarks: two pseudo-terminals joined by
// socat. The program opens one end as its scanner port; the test writes to
// the other end what a scanner would send.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testkit {

class SerialPair {
public:
    // Starts socat and waits until both ends exist; Ok() tells whether it did.
    SerialPair();
    ~SerialPair();
    SerialPair(const SerialPair &) = delete;
    SerialPair &operator=(const SerialPair &) = delete;

    static bool SocatAvailable();
    bool Ok() const { return FFd >= 0; }
    QString Error() const { return FError; }

    // The end the program opens (a link to its /dev/pts device).
    QString PortPath() const { return FDir.path() + QStringLiteral("/host"); }
    // Sends bytes from the scanner's end at once.
    bool Write(const QByteArray &bytes);
    // Ends socat: the program's end goes away under it.
    void Stop();

private:
    QTemporaryDir FDir;
    QProcess FSocat;
    int FFd = -1;
    QString FError;
};

} // namespace testkit
