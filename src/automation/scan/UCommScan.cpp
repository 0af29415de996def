/*
 * Maps the port names COMn to serial device paths, turns received bytes into text, and reads a
 * port on a thread of its own. TCommScan owns a QThread and a TCommReader living on it. StartComm
 * opens the port through a blocking queued call to the reader. The reader cuts the byte stream
 * into blocks, by a gap timer or a size limit, and posts each block back queued, tagged with the
 * session's generation number. TCommScan drops blocks and failures from an older generation or
 * arriving after a close. StopComm bumps the generation and closes synchronously, and the
 * destructor closes, stops the thread, then deletes the reader.
 */
#include "automation/scan/UCommScan.h"

#include "label/settings/UGSet.h"
#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <tuple>

// ---- names, rates, devices ----------------------------------------------------

namespace {

// The sort key of a device path: its kind, the name before its number, the number.
std::tuple<int, QString, qint64, QString> DeviceKey(const QString &path)
{
    // The lazy stem followed by the trailing digits splits "/dev/ttyUSB10" into stem "ttyUSB" and
    // number 10, giving kind 1. A name with no digits gets number -1, and any unknown stem gets
    // kind 3.
    static const QRegularExpression re(QStringLiteral("^(.*?)(\\d*)$"));
    const QString base = QFileInfo(path).fileName();
    const QRegularExpressionMatch m = re.match(base);
    const QString stem = m.captured(1);
    const qint64 number = m.captured(2).isEmpty() ? -1 : m.captured(2).toLongLong();
    int kind = 3;
    if (stem == QLatin1String("ttyS"))
        kind = 0;
    else if (stem == QLatin1String("ttyUSB"))
        kind = 1;
    else if (stem == QLatin1String("ttyACM"))
        kind = 2;
    // Tuples compare member by member, so the number compares as a number (ttyS2 before ttyS10)
    // and the full path breaks ties.
    return {kind, stem, number, path};
}

// The file a path ends at (a link followed), or the path as given.
QString RealPath(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, and then the path is returned as
    // given.
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

} // namespace

QStringList SortSerialDevices(QStringList devices)
{
    std::sort(devices.begin(), devices.end(),
              [](const QString &a, const QString &b) { return DeviceKey(a) < DeviceKey(b); });
    // Duplicates are removed after sorting, so the result is in sorted order without repeats.
    devices.removeDuplicates();
    return devices;
}

QStringList MachineSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return SortSerialDevices(devices);
}

QStringList ComPortDevices() { return ComPortDevices(MachineSerialDevices()); }

QStringList ComPortDevices(const QStringList &devices)
{
    QStringList result;
    QStringList pinnedReal;
    for (int i = 0; i < kComPortCount; ++i) {
        // Without settings (GSet() null) no name is pinned.
        const QString pin = GSet() ? GSet()->ComPortPin(ComPortNames().at(i)) : QString();
        result << pin;
        if (!pin.isEmpty())
            pinnedReal << RealPath(pin);
    }
    // the devices nobody pinned fill the names left, in order
    int next = 0;
    for (const QString &device : devices) {
        // Paths are compared after resolving links, so a device pinned through a link is not given
        // a second name. Example: COM1 pinned to /dev/ttyUSB0 and devices ttyS0, ttyUSB0, ttyUSB1
        // give COM1=ttyUSB0, COM2=ttyS0, COM3=ttyUSB1.
        if (pinnedReal.contains(RealPath(device)))
            continue;
        while (next < kComPortCount && !result[next].isEmpty())
            ++next;
        // Devices beyond the last free name are left out.
        if (next == kComPortCount)
            break;
        result[next++] = device;
    }
    return result;
}

QString ComPortDevice(int index)
{
    if (index < 0 || index >= kComPortCount)
        return QString();
    // Each call recomputes all the devices, settings pins included.
    return ComPortDevices().at(index);
}

QStringList ComPortCaptions()
{
    const QStringList devices = ComPortDevices();
    QStringList captions;
    for (int i = 0; i < kComPortCount; ++i)
        captions << QStringLiteral("%1 (%2)").arg(ComPortNames().at(i),
                                                  devices[i].isEmpty() ? QStringLiteral("-") : devices[i]);
    return captions;
}

QString TrimBlanks(const QString &s)
{
    qsizetype first = 0, last = s.size();
    // Only chars with codes up to 0x20 are trimmed: "\x02ABC\r\n" becomes "ABC", and an all-blank
    // string becomes empty.
    while (first < last && s.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

QString DecodeSerialBlock(const QByteArray &block)
{
    QByteArray bytes = block;
    // Everything from the first NUL byte on is ignored.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const int cp = plat::SystemAnsiCodePage();
    const QString ansi = plat::ToUnicode(bytes, cp);
    // Valid in the code page when its text turns back into the same bytes.
    bool lossless = true;
    // If the bytes re-encode from the decoded text unchanged and lossless, the ANSI reading is
    // used. Otherwise UTF-8 is used, unless it too reports an error, in which case the ANSI text
    // is returned anyway.
    if (plat::FromUnicode(ansi, cp, &lossless) == bytes && lossless)
        return ansi;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? ansi : text;
}

// ---- the reader on its own thread ------------------------------------------------

// Owns the port and the gap timer; every method runs on the reader's thread.
class TCommReader : public QObject {
public:
    // kBlockMax is the largest block in bytes. A full buffer is delivered at once, without waiting
    // for the gap.
    static constexpr int kBlockMax = 2048;

    explicit TCommReader(TCommScan *owner) : FOwner(owner) {}

    // Empty on success, else why the port did not open.
    QString Open(const QString &device, int baud, int gapMs, quint64 generation)
    {
        // The previous port and timer are closed first, so reopening replaces them. The generation
        // tags every block of this session.
        Close();
        FGeneration = generation;
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(device);
        // On any failure the unique_ptr still owns the port and deletes it on return.
        if (!port->open(QIODevice::ReadWrite))
            return port->errorString();
        // The chain stops at the first setting that fails, and that setting's error is returned.
        const bool set = port->setBaudRate(baud) && port->setDataBits(QSerialPort::Data8) &&
                         port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop) &&
                         port->setFlowControl(QSerialPort::SoftwareControl);
        if (!set) {
            const QString why = port->errorString();
            port->close();
            return why;
        }
        // Lines a device does not have (a pseudo-terminal has neither) are
        // not an error.
        port->setDataTerminalReady(false);
        port->setRequestToSend(false);
        port->clearError();
        // What arrived before the port was opened is not a scan of this session.
        port->clear(QSerialPort::Input);
        // Open only runs on the reader's thread (through invokeMethod), so the port and timer made
        // here belong to that thread.
        FPort = port.release();
        FGap = new QTimer;
        FGap->setSingleShot(true);
        FGap->setTimerType(Qt::PreciseTimer);
        FGap->setInterval(gapMs);
        // The single-shot timer is restarted by ReadReady, and its timeout delivers whatever the
        // buffer holds.
        QObject::connect(FGap, &QTimer::timeout, this, [this] { plat::Guard([this] { Flush(); }); });
        QObject::connect(FPort, &QSerialPort::readyRead, this, [this] { plat::Guard([this] { ReadReady(); }); });
        // Errors other than resource and read errors are ignored here.
        QObject::connect(FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            // A device unplugged (or the far end of a pseudo-terminal gone)
            // reads nothing but errors: close it rather than spin on them.
            if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
                plat::Guard([this] { Lost(); });
        });
        return QString();
    }

    void Close()
    {
        // The timer is deleted at once, while the port uses deleteLater because Close can run
        // inside one of its signals.
        delete FGap;
        FGap = nullptr;
        if (FPort) {
            // Disconnecting first stops any further signal of this port reaching the reader.
            FPort->disconnect(this);
            FPort->close();
            // may be inside one of the port's own signals
            FPort->deleteLater();
            FPort = nullptr;
        }
        // The bytes of an unfinished block are dropped.
        FBuffer.clear();
    }

private:
    void ReadReady()
    {
        if (!FPort)
            return;
        FBuffer += FPort->readAll();
        // Example: 5000 bytes give two 2048-byte blocks at once, and the remaining 904 wait for
        // the gap.
        while (FBuffer.size() >= kBlockMax) {
            Deliver(FBuffer.left(kBlockMax));
            FBuffer.remove(0, kBlockMax);
        }
        // The timer restarts on each arrival, so the gap is measured from the last byte received.
        if (FBuffer.isEmpty())
            FGap->stop();
        else
            FGap->start();
    }

    void Flush()
    {
        if (FBuffer.isEmpty())
            return;
        Deliver(FBuffer);
        FBuffer.clear();
    }

    void Deliver(const QByteArray &block)
    {
        TCommScan *owner = FOwner;
        const quint64 generation = FGeneration;
        // The counter is atomic because it rises on the reader thread while BlocksEnded is read
        // from the window's thread.
        ++owner->FBlocksEnded;
        QMetaObject::invokeMethod(
            owner, [owner, generation, block] { owner->Delivered(generation, block); }, Qt::QueuedConnection);
    }

    void Lost()
    {
        // The message is built before Close, since Close clears FPort.
        const QString why = FPort ? QStringLiteral("%1 stopped reading (%2)").arg(FPort->portName(), FPort->errorString())
                                  : QString();
        Close();
        TCommScan *owner = FOwner;
        const quint64 generation = FGeneration;
        QMetaObject::invokeMethod(
            owner, [owner, generation, why] { owner->Failed(generation, why); }, Qt::QueuedConnection);
    }

    TCommScan *FOwner;
    QSerialPort *FPort = nullptr;
    QTimer *FGap = nullptr;
    QByteArray FBuffer;
    quint64 FGeneration = 0;
};

// ---- TCommScan ------------------------------------------------------------------

TCommScan::TCommScan(QObject *parent) : QObject(parent) {}

TCommScan::~TCommScan()
{
    if (!FThread)
        return;
    // The port is closed on the reader thread, waiting until that is done. The thread is then
    // stopped and joined before the reader it hosts is deleted.
    QMetaObject::invokeMethod(FReader, [r = FReader] { r->Close(); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FReader;
}

void TCommScan::StartComm()
{
    // Any open session is stopped first, so a restart never reads two ports.
    StopComm();
    QString device = FPortName;
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(FPortName);
    // "COM3" or "com3" becomes index 2. A name out of range, such as COM30, yields an empty device
    // and throws. Any other name is used as a device path.
    if (m.hasMatch())
        device = ComPortDevice(m.captured(1).toInt() - 1);
    // A message names both when they differ, e.g. "COM3 (/dev/ttyUSB0)".
    const QString what = device.isEmpty() || device == FPortName
                             ? FPortName
                             : QStringLiteral("%1 (%2)").arg(FPortName, device);
    if (device.isEmpty())
        throw ESerialError(QStringLiteral("%1 %2: no such device").arg(QLatin1String(kErrSerialOpen), what));
    // The thread and reader are made on the first start and then reused.
    if (!FThread) {
        FThread = std::make_unique<QThread>();
        FThread->setObjectName(QStringLiteral("CommScan"));
        FReader = new TCommReader(this);
        FReader->moveToThread(FThread.get());
        FThread->start();
    }
    // The generation is bumped before opening, so blocks from any earlier session are rejected.
    const quint64 generation = ++FGeneration;
    QString why;
    const int baud = FBaudRate, gap = FBlockGap;
    // The call blocks until Open has run on the reader thread, which is why capturing the locals
    // by reference holds. A null why means success.
    QMetaObject::invokeMethod(
        FReader, [&, r = FReader] { why = r->Open(device, baud, gap, generation); }, Qt::BlockingQueuedConnection);
    if (!why.isNull())
        throw ESerialError(QStringLiteral("%1 %2: %3").arg(QLatin1String(kErrSerialOpen), what, why));
    FDevice = device;
    FOpen = true;
}

void TCommScan::StopComm()
{
    // The generation is bumped even when nothing is open.
    ++FGeneration; // blocks still on their way are dropped
    if (FOpen && FReader)
        QMetaObject::invokeMethod(FReader, [r = FReader] { r->Close(); }, Qt::BlockingQueuedConnection);
    FOpen = false;
    FDevice.clear();
}

void TCommScan::Delivered(quint64 generation, const QByteArray &block)
{
    // Blocks from an older generation, or arriving after StopComm, are dropped.
    if (generation != FGeneration || !FOpen)
        return;
    emit ReceiveData(block);
}

void TCommScan::Failed(quint64 generation, const QString &message)
{
    if (generation != FGeneration || !FOpen)
        return;
    // The reader has already closed the port itself, so only this side's state is cleared.
    FOpen = false;
    FDevice.clear();
    emit CommFailed(message);
}
