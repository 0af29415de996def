// The serial side of scanning: port names and the devices they stand for,
// the settings' pins, decoding a block, and the block rule over a real
// serial pair (socat pseudo-terminals).
#include "automation/scan/ScanKit.h"
#include "automation/scan/UCommScan.h"
#include "platform/Platform.h"
#include "support/SerialKit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using scankit::WaitFor;

TEST(CommScan, DevicesInTheDocumentedOrder)
{
    const QStringList shuffled{"/dev/ttyACM0", "/dev/ttyUSB10", "/dev/rfcomm0", "/dev/ttyS1", "/dev/ttyUSB2",
                               "/dev/ttyS0", "/dev/ttyAMA0", "/dev/ttyUSB2"};
    EXPECT_EQ(SortSerialDevices(shuffled), (QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                                        "/dev/ttyACM0", "/dev/rfcomm0", "/dev/ttyAMA0"}));
    EXPECT_EQ(ComPortNames().size(), kComPortCount);
    EXPECT_EQ(ComBaudRates(), (QStringList{"115200", "57600", "38400", "19200", "9600"}));
}

TEST(CommScan, PinnedNamesTakeTheirDevicesAndTheRestFillTheGaps)
{
    scankit::TScanFixture f;
    const QStringList machine{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"};
    QStringList devices = ComPortDevices(machine);
    ASSERT_EQ(devices.size(), 24);
    EXPECT_EQ(devices.mid(0, 4), (QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0", ""}));

    f.settings.ComPorts = {TComPortItem("com2", " /dev/ttyACM0 "), TComPortItem("COM5", "/dev/pts/7"),
                           TComPortItem("COM5", "/dev/pts/8"), TComPortItem("COM9", ""),
                           TComPortItem("LPT1", "/dev/lp0")};
    devices = ComPortDevices(machine);
    // COM2 pinned to the ACM device, which is not listed a second time;
    // the first pin of a name counts; an empty pin and an unknown name are none
    EXPECT_EQ(devices.mid(0, 6), (QStringList{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0", "", "/dev/pts/7", ""}));
    EXPECT_EQ(devices[8], "");
    const QStringList captions = ComPortCaptions();
    EXPECT_TRUE(captions[1].startsWith("COM2 (")) << captions[1].toStdString();
    EXPECT_EQ(captions[4], "COM5 (/dev/pts/7)");
}

TEST(CommScan, BlocksDecodeInTheCodePageOrAsUtf8)
{
    const struct {
        QLocale locale;
        QByteArray bytes;
        QString text;
        const char *why;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "ABC-123\r\n", "ABC-123\r\n", "plain ASCII"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "caf\xE9", QStringLiteral("café"), "valid in 1252"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "\xC3\x81", QStringLiteral("Á"),
         "0x81 is no 1252 character: UTF-8"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QByteArray("12\0" "34", 5), "12", "ends at NUL"},
        {QLocale(QLocale::Chinese, QLocale::China), "\xD6\xD0\xCE\xC4", QStringLiteral("中文"), "valid in 936"},
        {QLocale(QLocale::Chinese, QLocale::China), "\xE2\x82\xAC", QStringLiteral("€"), "not 936: UTF-8"},
        {QLocale(QLocale::Chinese, QLocale::China), "A\xFF", "A?", "neither: the code page's reading"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        testkit::ScopedLocale locale(c.locale);
        EXPECT_EQ(DecodeSerialBlock(c.bytes), c.text);
    }
    EXPECT_EQ(TrimBlanks(QStringLiteral("\x02 12 3\t\r\n\x03")), "12 3");
    EXPECT_EQ(TrimBlanks("\r\n"), "");
}

TEST(CommScan, BlocksEndAfterAGapOrAt2048Bytes)
{
    testkit::SerialPair pair;
    if (!pair.Ok())
        GTEST_SKIP() << pair.Error().toStdString();
    TCommScan comm;
    EXPECT_EQ(comm.BlockGap(), 100);
    comm.SetPortName(pair.PortPath());
    comm.SetBaudRate(9600);
    // Whether two writes fall within the gap only the clock can tell: the gap
    // is widened to twenty times 100 ms, so a stalled machine does not split
    // the first block; the default gap is used again further down.
    comm.SetBlockGap(2000);
    QList<QByteArray> blocks;
    QObject::connect(&comm, &TCommScan::ReceiveData, [&](const QByteArray &b) { blocks << b; });
    comm.StartComm();
    ASSERT_TRUE(comm.IsOpen());

    // the line settings as the port's termios hold them: 9600 baud, 8 data
    // bits, no parity, one stop bit, XON/XOFF both ways, no RTS/CTS (a
    // pseudo-terminal has no DTR or RTS, which is no error)
    const int fd = ::open(QFile::encodeName(pair.PortPath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) { // the port is opened exclusively: only root may look
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(cfgetispeed(&tio), speed_t(B9600));
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    }

    // bytes 40 ms apart make one block
    ASSERT_TRUE(pair.Write("AB"));
    QThread::msleep(40);
    ASSERT_TRUE(pair.Write("CD\r\n"));
    ASSERT_TRUE(WaitFor([&] { return blocks.size() == 1; }));
    EXPECT_EQ(blocks[0], "ABCD\r\n");

    // 5000 bytes at once: 2048, 2048 and the rest
    blocks.clear();
    QByteArray big;
    for (int i = 0; i < 5000; ++i)
        big += char('a' + i % 26);
    ASSERT_TRUE(pair.Write(big));
    ASSERT_TRUE(WaitFor([&] { return blocks.size() == 3; }));
    EXPECT_EQ(blocks[0].size(), 2048);
    EXPECT_EQ(blocks[1].size(), 2048);
    EXPECT_EQ(blocks[0] + blocks[1] + blocks[2], big);

    // Two codes stay two blocks while the window's thread is busy (printing)
    // and takes neither in time: the second is written once the reading
    // thread has ended the first, the window's thread sleeping all along.
    comm.StopComm();
    comm.SetBlockGap(kCommBlockGapMs);
    comm.StartComm();
    blocks.clear();
    const auto blocksEndReach = [&](int n) {
        for (int i = 0; i < 6000 && comm.BlocksEnded() < n; ++i)
            QThread::msleep(10);
        return comm.BlocksEnded() == n;
    };
    const int ended = comm.BlocksEnded();
    ASSERT_TRUE(pair.Write("FIRST"));
    ASSERT_TRUE(blocksEndReach(ended + 1));
    ASSERT_TRUE(pair.Write("SECOND"));
    ASSERT_TRUE(blocksEndReach(ended + 2));
    EXPECT_TRUE(blocks.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks, (QList<QByteArray>{"FIRST", "SECOND"}));

    // after Stop nothing arrives; a new Start reads again
    blocks.clear();
    ASSERT_TRUE(pair.Write("LATE"));
    comm.StopComm();
    EXPECT_FALSE(comm.IsOpen());
    QTest::qWait(250);
    EXPECT_TRUE(blocks.isEmpty());
    comm.StartComm();
    ASSERT_TRUE(pair.Write("AGAIN"));
    ASSERT_TRUE(WaitFor([&] { return blocks.size() == 1; }));
    EXPECT_EQ(blocks[0], "AGAIN");
}

TEST(CommScan, AnUnopenablePortRaisesTheOpeningError)
{
    scankit::TScanFixture f;
    TCommScan comm;
    comm.SetPortName(f.folder.Path() + "no-such-tty");
    try {
        comm.StartComm();
        FAIL() << "opened a missing device";
    } catch (const ESerialError &e) {
        EXPECT_TRUE(e.Message().startsWith("Error opening serial port")) << e.Message().toStdString();
    }
    EXPECT_FALSE(comm.IsOpen());
    comm.SetPortName("COM24"); // no device behind it
    EXPECT_THROW(comm.StartComm(), ESerialError);
}
