// Long requests through real sockets on 127.0.0.1: the main thread stays live
// while a request prints and the next client waits its turn, Stop ends a job
// between two labels and keeps what was printed, and the work of one request
// is bounded: its labels by a setting, its members walked once.
#include "automation/server/ServerKit.h"

#include "automation/server/UPrintServer.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/print/UHelperPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using srvkit::Q;
using srvkit::TClient;
using srvkit::TServerFixture;

namespace
{

constexpr int kLongJob = 20000;
// Generous: a long job under the sanitizers on a busy machine.
constexpr int kLongWaitMs = 900000;

// A port nothing listens on now.
quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QByteArray PrintRequest(const QString &files, int count, int repeat = 1)
{
    return "{\"FILE_NAME\":" + Q(files) + ",\"PRINT_COUNT\":" + QByteArray::number(count) +
           ",\"PRINT_REPEAT\":" + QByteArray::number(repeat) + '}';
}

// A timer of the main thread ticking every 10 ms: how often it ticked while
// the server was printing, and the most slices of the job run between two of
// its ticks (counted, so a busy machine does not change it).
struct TTickWatch {
    QTimer Timer;
    int Ticks = 0;
    int64_t SlicesAtTick = -1;
    int64_t MostSlicesBetweenTicks = 0;

    explicit TTickWatch(const TPrintServerEngine &engine)
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this, &engine] {
            const int64_t slices = engine.SlicesRun();
            if (engine.IsServing()) {
                ++Ticks;
                if (SlicesAtTick >= 0)
                    MostSlicesBetweenTicks = std::max(MostSlicesBetweenTicks, slices - SlicesAtTick);
            }
            SlicesAtTick = slices;
        });
        Timer.start();
    }
};

} // namespace

TEST(PrintServerJobs, ALongRequestLeavesTheMainThreadLiveAndStopEndsItBetweenLabels)
{
    TServerFixture f;
    f.Engine.reset(); // the window's own server
    const QString file = f.Save(*srvkit::MakeQuickLabel());
    TFmPrintServer fm;
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    ASSERT_TRUE(fm.idServer().IsActive());
    TPrintServerEngine &server = fm.idServer();
    TTickWatch watch(server);
    TClient client(server.Port());
    client.Send(PrintRequest(file, kLongJob));
    // the job runs in slices with the main thread's timer between them: a
    // slice lasts some 20 ms, so the 10 ms timer is due after each one (the
    // benchmark measures the real latency)
    ASSERT_TRUE(srvkit::WaitFor([&] { return server.LabelsPrinted() >= 200 && watch.Ticks > 20; }, kLongWaitMs));
    EXPECT_GT(server.SlicesRun(), 10);
    EXPECT_LE(watch.MostSlicesBetweenTicks, 2);
    // the window's Stop, between two labels
    ASSERT_TRUE(fm.btStop->isEnabled());
    QTest::mouseClick(fm.btStop, Qt::LeftButton);
    EXPECT_FALSE(server.IsActive());
    EXPECT_FALSE(server.IsServing());
    ASSERT_TRUE(client.WaitClosed());
    const int printed = int(server.LabelsPrinted());
    EXPECT_LT(printed, kLongJob);
    EXPECT_EQ(client.Reply(), QStringLiteral("NG,打印服务已停止，打印中断；已打印的标签数:") + QString::number(printed));
    // the labels drawn went out, and the file counts them
    EXPECT_EQ(srvkit::PdfPageCount(server.JobPrinter().LastPdfFile()), printed);
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, QString::number(printed + 1));
    EXPECT_TRUE(fm.txtRec->toPlainText().contains(client.Reply()));
    // started again, the server prints on from there
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    ASSERT_TRUE(server.IsActive());
    EXPECT_EQ(srvkit::Ask(server.Port(), PrintRequest(file, 2)), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, QString::number(printed + 3));
}

TEST(PrintServerJobs, TheNextClientWaitsItsTurnAndIsThenServed)
{
    TServerFixture f;
    const QString file = f.Save(*srvkit::MakeQuickLabel());
    constexpr int kJob = 400;
    QString order; // the clients in the order their replies came
    TClient first(f.Port());
    QObject::connect(&first.Socket(), &QTcpSocket::disconnected, [&] { order += 'A'; });
    first.Send(PrintRequest(file, kJob));
    ASSERT_TRUE(srvkit::WaitFor([&] { return f.Engine->LabelsPrinted() > 0; }));
    TClient second(f.Port());
    QObject::connect(&second.Socket(), &QTcpSocket::disconnected, [&] { order += 'B'; });
    second.Send("{\"FILE_NAME\":" + Q(file) + ",\"SN_GET_SN1\":\"\"}");
    ASSERT_TRUE(first.WaitClosed(kLongWaitMs));
    ASSERT_TRUE(second.WaitClosed());
    EXPECT_EQ(first.Reply(), QStringLiteral("OK,打印完成"));
    // served after the job, with the counter the job left
    EXPECT_EQ(second.Reply(), QStringLiteral("OK,401,000401"));
    EXPECT_EQ(order, QStringLiteral("AB"));
    EXPECT_EQ(f.Engine->LabelsPrinted(), kJob);
    EXPECT_EQ(srvkit::PdfPageCount(f.Engine->JobPrinter().LastPdfFile()), kJob);
}

TEST(PrintServerJobs, TheLabelsOfARequestAreBoundedBeforeAnyPrints)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const QString both = file + ';' + file;
    struct Case {
        int bound; // 0: the default
        QString files;
        QByteArray members;
        QString reply;
    } cases[] = {
        {0, file, R"("PRINT_COUNT":100000,"PRINT_REPEAT":9999)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过100000"},
        {0, both, R"("PRINT_COUNT":50001)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过100000"},
        {10, file, R"("PRINT_COUNT":11)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过10"},
        {10, file, R"("PRINT_COUNT":2,"PRINT_REPEAT":6)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过10"},
        {10, both + ';' + file, R"("PRINT_COUNT":4)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过10"},
        // a name given twice counts with its last value
        {10, file, R"("PRINT_COUNT":1,"PRINT_COUNT":11)", "NG,一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过10"},
        // a request that prints nothing is not counted
        {10, file, R"("PRINT_COUNT":100000,"SN_GET_SN1":"")", "OK,1,A0001Z"},
        // a count out of its range keeps its own message
        {10, file, R"("PRINT_COUNT":0,"PRINT_REPEAT":11)", "NG,PRINT_COUNT必须在1到100000之间"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members.toStdString());
        f.Set->SvrMaxLabels = c.bound ? c.bound : 100000;
        f.Set->WriteSetting();
        EXPECT_EQ(f.Ask("{\"FILE_NAME\":" + Q(c.files) + ',' + c.members + '}'), c.reply);
    }
    // nothing printed
    EXPECT_EQ(f.Engine->LabelsPrinted(), 0);
    EXPECT_TRUE(f.PdfFiles().isEmpty());
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, QStringLiteral("1"));
    // up to the bound, the name twice prints twice
    EXPECT_EQ(f.Ask(PrintRequest(both, 5)), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.Engine->LabelsPrinted(), 10);
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, QStringLiteral("11"));
    // a bound below 1 in the settings file reads as the default
    f.Set->SvrMaxLabels = 0;
    f.Set->WriteSetting();
    f.Set->ReadSetting();
    EXPECT_EQ(f.Set->SvrMaxLabels, 100000);
}

TEST(PrintServerJobs, TheMembersOfARequestAreWalkedOnceWhateverItsFiles)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    constexpr int kFiles = 20, kMembers = 50000;
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << file;
    QByteArray request = "{\"FILE_NAME\":" + Q(names.join(u';'));
    for (int i = 0; i < kMembers; ++i)
        request += ",\"X" + QByteArray::number(i) + "\":\"\"";
    request += ",\"P_P1\":\"y\"}";
    ASSERT_LT(request.size(), kSvrMaxRequestBytes);
    EXPECT_EQ(f.Ask(request), QStringLiteral("OK,打印完成"));
    // the aim is well under a second of work: every member is looked at once
    // for the log, and only the members that act are applied to each file
    EXPECT_LE(f.Engine->MembersWalked(), kMembers + 2 + kFiles * 2);
    EXPECT_EQ(f.Engine->LabelsPrinted(), kFiles);
    // one log line per member
    static const QRegularExpression kMemberLine(QStringLiteral("^X\\d+:$"));
    EXPECT_EQ(f.Log.filter(kMemberLine).size(), kMembers);
    EXPECT_EQ(f.Log.count(QStringLiteral("X49999:")), 1);
    EXPECT_EQ(f.Log.count(QStringLiteral("P_P1:y")), 1);
    EXPECT_EQ(f.Log.count(QStringLiteral("开始打印")), kFiles);
    const auto doc = f.Load(file);
    EXPECT_EQ(doc->SNs()[0]->ValueCur, QString::number(kFiles + 1));
    EXPECT_EQ(doc->Paras()[0]->Value, QStringLiteral("y"));
}

TEST(PrintServerJobs, ARequestOfManyMembersRunsInStepsAndAnswersAsBefore)
{
    TServerFixture f;
    f.Engine.reset(); // the window's own server and log view
    const QString file = f.SaveDefault();
    TFmPrintServer fm;
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStart->trigger();
    TPrintServerEngine &server = fm.idServer();
    ASSERT_TRUE(server.IsActive());
    int memberLines = 0, paraLines = 0;
    QObject::connect(&server, &TPrintServerEngine::Logged, [&](const QString &line) {
        memberLines += line == QLatin1String("X:1");
        paraLines += line.startsWith(QLatin1String("P_P1:"));
    });
    // 160,000 members of six bytes, under the request's bound; every
    // thousandth sets the parameter, the last of them counts
    constexpr int kMembers = 160000;
    QByteArray request = "{\"FILE_NAME\":" + Q(file) + ",\"PRINT_COUNT\":2";
    for (int i = 0; i < kMembers; ++i)
        request += i % 1000 == 999 ? ",\"P_P1\":\"v" + QByteArray::number(i) + '"' : QByteArray(",\"X\":1");
    request += '}';
    ASSERT_LT(request.size(), kSvrMaxRequestBytes);
    TTickWatch watch(server);
    const int64_t slicesBefore = server.SlicesRun();
    TClient client(server.Port());
    client.Send(request);
    ASSERT_TRUE(client.WaitClosed(kLongWaitMs));
    EXPECT_EQ(client.Reply(), QStringLiteral("OK,打印完成"));
    // read, logged and applied in many steps, with the main thread's timer
    // between them
    EXPECT_GT(server.SlicesRun() - slicesBefore, 10);
    EXPECT_GT(watch.Ticks, 10);
    EXPECT_LE(watch.MostSlicesBetweenTicks, 2);
    // each member looked at once for the log, the acting ones (the count
    // and one parameter) once more for the file
    EXPECT_EQ(server.MembersWalked(), kMembers + 1 + 1 + 2);
    EXPECT_EQ(memberLines, kMembers - kMembers / 1000);
    EXPECT_EQ(paraLines, kMembers / 1000);
    // the last value printed and saved, as before
    EXPECT_EQ(TServerFixture::JobCodes(server.JobPrinter().LastPdfFile()),
              (QStringList{"v159999-A0001Z", "v159999-A0002Z"}));
    const auto doc = f.Load(file);
    EXPECT_EQ(doc->Paras()[0]->Value, QStringLiteral("v159999"));
    EXPECT_EQ(doc->SNs()[0]->ValueCur, QStringLiteral("3"));
    // the view keeps its last lines, the request's one line cut short
    const QStringList view = fm.txtRec->toPlainText().split(u'\n');
    EXPECT_EQ(view.size(), 100000);
    EXPECT_EQ(view.filter(QStringLiteral(" OK,打印完成")).size(), 1);
    for (const QString &line : view)
        ASSERT_LE(line.size(), 2100);
}

TEST(PrintServerJobs, ASaveThatFailsAfterPrintingSaysTheLabelsWentOut)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    // once the file is loaded and its print begins, it turns into a folder:
    // the labels print, their counter cannot be saved
    QObject::connect(f.Engine.get(), &TPrintServerEngine::Logged, [&](const QString &line) {
        if (line == QStringLiteral("开始打印")) {
            QFile::remove(file);
            QDir().mkdir(file);
        }
    });
    const QString reply = f.Ask(PrintRequest(file, 3));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("NG,标签已打印，但标签文件无法保存(序列号未更新)，请勿重复打印:")))
        << reply.toStdString();
    EXPECT_EQ(f.Engine->LabelsPrinted(), 3);
    EXPECT_EQ(f.LastJobCodes(), (QStringList{"x-A0001Z", "x-A0002Z", "x-A0003Z"}));
    EXPECT_TRUE(QFileInfo(file).isDir());
    // a request that prints nothing fails with its own message
    QDir().rmdir(file);
    const QString missing = f.Ask(PrintRequest(file, 3));
    EXPECT_EQ(missing, QStringLiteral("NG,文件 ") + file + QStringLiteral(" 不存在"));
}
