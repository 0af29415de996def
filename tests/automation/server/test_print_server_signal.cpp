// The program itself, ended by a signal as a session's end, a service manager
// or a terminal ends it: a print-server job ends between two labels as
// File > Exit ends it (the client gets the stop reply, the PDF is whole, the
// label file counts the labels that went out), and without a job the program
// simply ends, in both cases with its own exit rather than the signal's.
#include "automation/server/ServerKit.h"

#include "label/settings/UGSet.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Generous: a long job under the sanitizers on a busy machine.
constexpr int kLongWaitMs = 900000;

quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The program in a folder of its own, which is its data folder: its settings
// start the print server by itself on a free port, printing "PDF" jobs into a
// folder of the test.
struct TProgram {
    QTemporaryDir Dir{QFileInfo(QStringLiteral(BARLABEL_EXE)).absolutePath() + QStringLiteral("/signal-XXXXXX")};
    QTemporaryDir Pdf;
    QProcess Process;
    quint16 Port = FreePort();

    TProgram()
    {
        const QString exe = Dir.filePath(QStringLiteral("barlabel"));
        // a second name of the same file where the folder allows, else a copy
        if (::link(BARLABEL_EXE, exe.toLocal8Bit().constData()) != 0)
            QFile::copy(QStringLiteral(BARLABEL_EXE), exe);
        {
            TGSET set(Dir.filePath(QStringLiteral("Setting.ini")));
            set.AutoRun = QStringLiteral("1");
            set.SvrPort = Port;
            set.PdfFolder = Pdf.path();
            set.WriteSetting();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start(exe, {});
    }
    ~TProgram()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(-1);
        }
    }
    // Whether the server answers on its port (the program is up and its loop runs).
    bool WaitListening()
    {
        return srvkit::WaitFor([&] {
            if (Process.state() == QProcess::NotRunning)
                return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, Port);
            return probe.waitForConnected(200);
        }, kLongWaitMs) && Process.state() != QProcess::NotRunning;
    }
    void Signal(int signo) { ::kill(pid_t(Process.processId()), signo); }
    // Waits for the end; whether the program ended by its own exit with 0.
    ::testing::AssertionResult EndedCleanly()
    {
        Process.waitForFinished(-1);
        const QString output = QString::fromLocal8Bit(Process.readAll());
        if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
            return ::testing::AssertionFailure() << "status " << int(Process.exitStatus()) << ", code "
                                                 << Process.exitCode() << "\n" << output.toStdString();
        return ::testing::AssertionSuccess();
    }
    // The PDF files written so far, the largest first.
    QFileInfoList PdfFiles() const
    {
        return QDir(Pdf.path()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Size);
    }
};

// pdfinfo's page count of a file; -1 when it cannot read the file.
int PdfInfoPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    static const QRegularExpression kPages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const auto m = kPages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A long job of the label file under way: the request is sent and some pages
// are in the job's file.
::testing::AssertionResult JobUnderWay(TProgram &program, srvkit::TClient &client, const QString &file, int count)
{
    client.Send("{\"FILE_NAME\":" + srvkit::Q(file) + ",\"PRINT_COUNT\":" + QByteArray::number(count) + "}");
    if (!srvkit::WaitFor([&] {
            const QFileInfoList pdf = program.PdfFiles();
            return client.Closed() || (!pdf.isEmpty() && pdf[0].size() > 20000);
        }, kLongWaitMs))
        return ::testing::AssertionFailure() << "no pages";
    if (client.Closed())
        return ::testing::AssertionFailure() << client.Reply().toStdString();
    return ::testing::AssertionSuccess();
}

// The client's stop reply, its count of printed labels, the whole PDF of
// them and the label file's counter moved on by them; the count, or -1.
int StoppedJobWhole(TProgram &program, srvkit::TClient &client, const QString &file)
{
    static const QRegularExpression kStopped(QStringLiteral("^NG,打印服务已停止，打印中断；已打印的标签数:(\\d+)$"));
    const auto m = kStopped.match(client.Reply());
    EXPECT_TRUE(m.hasMatch()) << client.Reply().toStdString();
    if (!m.hasMatch())
        return -1;
    const int printed = m.captured(1).toInt();
    const QFileInfoList pdf = program.PdfFiles();
    EXPECT_EQ(pdf.size(), 1);
    if (pdf.size() != 1)
        return -1;
    EXPECT_EQ(PdfInfoPages(pdf[0].absoluteFilePath()), printed);
    TLabelPrint saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.SNs()[0]->ValueCur, QString::number(printed + 1));
    return printed;
}

} // namespace

TEST(PrintServerSignal, ATerminationSignalEndsAJobAsExitDoes)
{
    QTemporaryDir labels;
    const QString file = labels.filePath(QStringLiteral("long.mpt"));
    srvkit::MakeQuickLabel()->SaveToFile(file);
    TProgram program;
    ASSERT_TRUE(program.WaitListening()) << program.Process.readAll().toStdString();
    constexpr int kJob = 20000;
    srvkit::TClient client(program.Port);
    ASSERT_TRUE(JobUnderWay(program, client, file, kJob));
    program.Signal(SIGTERM);
    ASSERT_TRUE(client.WaitClosed(kLongWaitMs));
    EXPECT_TRUE(program.EndedCleanly());
    const int printed = StoppedJobWhole(program, client, file);
    EXPECT_GT(printed, 0);
    EXPECT_LT(printed, kJob);
}

TEST(PrintServerSignal, WithoutAJobEachSignalEndsTheProgram)
{
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        TProgram program;
        ASSERT_TRUE(program.WaitListening()) << program.Process.readAll().toStdString();
        program.Signal(signo);
        EXPECT_TRUE(program.EndedCleanly());
        // its settings are still there, whole
        TGSET set(program.Dir.filePath(QStringLiteral("Setting.ini")));
        EXPECT_EQ(set.SvrPort, program.Port);
    }
}

// A second signal while the program ends (a service manager's SIGTERM, then
// a terminal's Ctrl+C) is taken and ignored until the process has gone: the
// program still ends with its own 0 and its files whole, whatever the delay.
TEST(PrintServerSignal, ASecondSignalWhileEndingIsIgnored)
{
    for (const int delayMs : {0, 1, 2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100}) {
        SCOPED_TRACE(delayMs);
        TProgram program;
        ASSERT_TRUE(program.WaitListening()) << program.Process.readAll().toStdString();
        program.Signal(SIGTERM);
        ::usleep(useconds_t(delayMs) * 1000);
        program.Signal(SIGINT);
        EXPECT_TRUE(program.EndedCleanly());
        TGSET set(program.Dir.filePath(QStringLiteral("Setting.ini")));
        EXPECT_EQ(set.SvrPort, program.Port);
    }
}

// With a job running, signals sent again and again until the process has
// gone reach every step of its shutdown: the client still gets its reply,
// the PDF is whole and the label counts the labels that went out.
TEST(PrintServerSignal, SignalsThroughoutTheShutdownOfAJobAreIgnored)
{
    QTemporaryDir labels;
    const QString file = labels.filePath(QStringLiteral("long.mpt"));
    srvkit::MakeQuickLabel()->SaveToFile(file);
    TProgram program;
    ASSERT_TRUE(program.WaitListening()) << program.Process.readAll().toStdString();
    srvkit::TClient client(program.Port);
    ASSERT_TRUE(JobUnderWay(program, client, file, 20000));
    program.Signal(SIGTERM);
    // the process is reaped only inside waitForFinished, so its id is never
    // signalled after it has gone
    int sent = 0;
    while (!program.Process.waitForFinished(1))
        program.Signal(++sent % 2 ? SIGINT : SIGTERM);
    EXPECT_GT(sent, 0);
    EXPECT_TRUE(program.EndedCleanly());
    ASSERT_TRUE(client.WaitClosed(kLongWaitMs));
    EXPECT_GE(StoppedJobWhole(program, client, file), 0);
}
