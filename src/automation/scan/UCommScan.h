#pragma once
// Barcode scanners on serial ports: the port names "COM1" … "COM24" and the
// devices they stand for, the rate list, how a received block becomes text,
// and the serial component that hands each scanned block to the window.
//
// Port names and devices. "COMn" is the n-th serial device of the machine in
// this order:
//   1. on-board ports      /dev/ttyS0, /dev/ttyS1, …
//   2. USB serial adapters /dev/ttyUSB0, /dev/ttyUSB1, …
//   3. USB CDC-ACM devices /dev/ttyACM0, /dev/ttyACM1, … (most USB scanners
//      in their "serial" mode)
//   4. any other serial device the system reports (ttyAMA, rfcomm, …), by
//      name, numbers compared as numbers.
// Only devices that exist are counted (an on-board port without a UART
// behind it is not). The settings ("Setting.ini", element "ComPorts") may pin
// a name to any device path ("COM3" → "/dev/serial/by-id/usb-…"): a pinned
// name takes that device, and the devices not pinned fill the other names in
// the order above. A name without a device cannot be opened.
//
// Line settings: 8 data bits, no parity, one stop bit, XON/XOFF flow control
// in both directions (the kernel's own buffer limits), no hardware flow
// control, DTR and RTS off (a device that has no such lines, such as a
// pseudo-terminal, is used without them).
//
// Blocks: a block ends when more than 100 ms pass without a byte, or when it
// holds 2048 bytes. The port is read on a thread of its own, so the time
// between bytes is measured as they arrive even while the window is busy
// printing; each block reaches the window's thread as one signal.

#include "label/document/ULabelRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;
class TCommReader;

// The port names ComPortNames() ("COM1" … "COM24") and the rates
// ComBaudRates() are the records' (label/ULabelRecords.h).
constexpr int kComPortCount = 24;
// A block ends after this many milliseconds without a byte.
constexpr int kCommBlockGapMs = 100;

// The machine's serial devices in the order the port names take them.
QStringList MachineSerialDevices();
// Sorts device paths into that order (on-board, USB, ACM, others).
QStringList SortSerialDevices(QStringList devices);
// The device of each port name, COM1 first: the settings' pins, the
// machine's devices in the gaps, empty where there is none. devices (when
// given) stands for the machine's devices.
QStringList ComPortDevices();
QStringList ComPortDevices(const QStringList &devices);
// The device of one port index (0 = COM1), empty when none or out of range.
QString ComPortDevice(int index);
// The port names as the settings dialogs list them, each with its device:
// "COM1 (/dev/ttyS0)", or "COM5 (-)" when the name has no device.
QStringList ComPortCaptions();

// Chars at or below the blank (NUL, tab, CR, LF, STX, ETX, …) trimmed from
// both ends.
QString TrimBlanks(const QString &s);

// A received block as text: up to its first NUL byte, in the system's ANSI
// code page; a block that is not valid in that code page but is valid UTF-8
// is read as UTF-8, so nothing is lost.
QString DecodeSerialBlock(const QByteArray &block);

// The serial component of the scan and search windows.
class TCommScan : public QObject {
    Q_OBJECT
public:
    explicit TCommScan(QObject *parent = nullptr);
    ~TCommScan() override;

    // "COM1" … "COM24", or a device path.
    void SetPortName(const QString &name) { FPortName = name; }
    QString PortName() const { return FPortName; }
    void SetBaudRate(int rate) { FBaudRate = rate; }
    int BaudRate() const { return FBaudRate; }
    // The pause (ms) that ends a block, kCommBlockGapMs unless set; taken
    // when the port opens.
    void SetBlockGap(int ms) { FBlockGap = ms; }
    int BlockGap() const { return FBlockGap; }
    // Blocks the reading thread has ended since the object was made, counted
    // as they end, before the window's thread takes them.
    int BlocksEnded() const { return FBlocksEnded.load(); }

    // Opens the port with the line settings above; a port that cannot be
    // opened raises ESerialError "Error opening serial port …".
    void StartComm();
    // Closes the port; bytes of an unfinished block are dropped and blocks
    // not yet handed over are not delivered.
    void StopComm();
    bool IsOpen() const { return FOpen; }
    // The device the open port reads.
    QString Device() const { return FDevice; }

signals:
    // One block of bytes: one scanned code.
    void ReceiveData(const QByteArray &block);
    // The open port failed (the device went away); it is closed.
    void CommFailed(const QString &message);

private:
    friend class TCommReader;
    void Delivered(quint64 generation, const QByteArray &block);
    void Failed(quint64 generation, const QString &message);

    QString FPortName = QStringLiteral("COM1");
    int FBaudRate = 115200;
    int FBlockGap = kCommBlockGapMs;
    std::atomic<int> FBlocksEnded{0};
    QString FDevice;
    bool FOpen = false;
    quint64 FGeneration = 0;
    std::unique_ptr<QThread> FThread;
    TCommReader *FReader = nullptr; // lives on FThread
};
