#pragma once
// A ZPL label printer for the tests: a raw-socket listener on 127.0.0.1 that
// keeps what each connection sends (CUPS's "socket://" backend sends one job
// per connection, as to a real ZPL printer on port 9100), and a reader of the
// ZPL that turns the graphics a job downloads (~DG, in ZPL's compressed
// ASCII hex) and recalls on its labels (^XG) back into pictures.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit
{

class RawSocketPrinter
{
public:
    // Listens on 127.0.0.1 at a free port.
    RawSocketPrinter();
    ~RawSocketPrinter();
    RawSocketPrinter(const RawSocketPrinter &) = delete;
    RawSocketPrinter &operator=(const RawSocketPrinter &) = delete;

    // Whether it listens; why not otherwise.
    bool Listening() const { return FListen >= 0; }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    // "socket://127.0.0.1:<port>"
    QString DeviceUri() const;

    // Every job received whole so far (the sender closed its connection).
    QList<QByteArray> Jobs() const;
    // Waits at most timeoutMs until `count` jobs in all have come.
    bool WaitForJobs(int count, int timeoutMs) const;
    // Forgets the jobs received so far.
    void Clear();

private:
    void Run();
    // Reads one connection to its end; false when told to stop meanwhile.
    bool Receive(int conn, QByteArray &job);

    int FListen = -1;
    int FWake[2] = {-1, -1};
    int FPort = 0;
    QString FError;
    std::thread FThread;
    mutable std::mutex FLock;
    mutable std::condition_variable FArrived;
    QList<QByteArray> FJobs;
};

// One label a ZPL stream prints: a format (^XA ... ^XZ) that recalls
// downloaded graphics.
struct ZplLabel {
    // The printed area, dots set by the graphics black (0) on white (255),
    // 8-bit grey. As wide as the format's print width (^PW) and as long as
    // its label length (^LL) when it gives them, else as the graphics reach.
    QImage Picture;
    int Copies = 1;        // ^PQ
    bool Inverted = false; // ^POI: the printer turns the whole label half round on the media
};

// The picture of a ~DG download's data: bytesPerRow * 8 dots wide,
// totalBytes / bytesPerRow rows, reading from data[*pos] on (set bits black).
// The data is ZPL's ASCII hex: "0"-"F" a nibble, "G"-"Y" (1 to 19) and "g"-"z"
// (20 to 400, in twenties) repeat the nibble after them as often as they add
// up to, "," fills the rest of the row with 0, "!" with 1, and ":" at the
// start of a row repeats the row before it; line breaks are skipped. *pos
// ends after the last character used. A null picture with the reason in *why
// when the data breaks off, holds a character outside this alphabet, or the
// sizes do not fit.
QImage ZplGraphicData(const QByteArray &data, qsizetype *pos, int totalBytes, int bytesPerRow, QString *why);

// The labels of a ZPL stream, in order: its ~DG downloads decoded and every
// format that recalls them (^XG at ^FO within ^LH, magnified as asked) laid
// out. Empty with the reason in *why when the stream is malformed or recalls
// a graphic it did not download.
std::vector<ZplLabel> ZplLabels(const QByteArray &stream, QString *why);

} // namespace testkit
