// The print server's connections on 127.0.0.1: clients that are slow, silent,
// split their requests, come in numbers or in parallel, and every unsafe form
// of request the server refuses.
#include "automation/server/ServerKit.h"

#include "label/print/UHelperPrint.h"
#include "support/BarcodeKit.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using srvkit::Q;
using srvkit::ReadAll;
using srvkit::TClient;
using srvkit::TServerFixture;
using srvkit::WriteAll;

// The silent client and the one holding a half-sent request stay open under a 60 s read time-out.
// A third request is answered anyway, which shows that the server does not wait on one connection
// before serving the next.
TEST(PrintServerNet, ASilentClientDelaysNobody)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    f.Engine->SetReadTimeout(60000);
    TClient silent(f.Port());
    TClient slow(f.Port());
    slow.Send("{\"FILE_NAME\":"); // and then nothing more
    // The test waits until the server reports both connections open, so the request below surely
    // arrives after them.
    ASSERT_TRUE(srvkit::WaitFor([&] { return f.Engine->OpenCount() == 2; }, 30000));
    EXPECT_EQ(f.AskFile(file), QStringLiteral("OK,打印完成"));
    // answered while the silent clients still wait: before their time-out
    EXPECT_FALSE(silent.Closed());
    EXPECT_FALSE(slow.Closed());
}

// With a 200 ms read time-out, a client that sends nothing and one whose object never closes both
// get the format error and are closed. Each time-out is logged once, giving 2 entries.
TEST(PrintServerNet, AClientOutOfTimeGetsTheFormatError)
{
    TServerFixture f;
    f.Engine->SetReadTimeout(200);
    TClient silent(f.Port());
    TClient slow(f.Port());
    slow.Send("{\"FILE_NAME\":\"a.mpt\"");
    ASSERT_TRUE(silent.WaitClosed(10000));
    ASSERT_TRUE(slow.WaitClosed(10000));
    EXPECT_EQ(silent.Reply(), QStringLiteral("NG,数据格式不正确"));
    EXPECT_EQ(slow.Reply(), QStringLiteral("NG,数据格式不正确"));
    EXPECT_EQ(f.Log.count(QStringLiteral("****读取超时****")), 2);
}

TEST(PrintServerNet, ARequestInPiecesIsCompleteWhenItsObjectIs)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    // the first piece ends with "}" inside a string, then after a nested object
    TClient c(f.Port());
    // Q(file) is the quoted name, and cutting it after 5 bytes splits the request inside the
    // FILE_NAME string.
    c.Send("{\"FILE_NAME\":" + Q(file).left(5));
    // The predicate is always false, so this is a plain 50 ms pause that lets the server read each
    // piece on its own.
    srvkit::WaitFor([] { return false; }, 50);
    // This piece makes the text end with "}", but the brace closes the nested object only, so the
    // request is not yet complete.
    c.Send(Q(file).mid(5) + ",\"X\":{\"a\":1}");
    srvkit::WaitFor([] { return false; }, 50);
    // Here "}" falls inside a string. The client still being open afterwards shows that none of
    // the earlier braces ended the request.
    c.Send(",\"P_P1\":\"a}");
    srvkit::WaitFor([] { return false; }, 50);
    EXPECT_FALSE(c.Closed());
    c.Send("b\"}");
    ASSERT_TRUE(c.WaitClosed());
    EXPECT_EQ(c.Reply(), QStringLiteral("OK,打印完成"));
    // The printed code contains "a}b", so the brace inside the string reached the label as part of
    // P_P1's value.
    EXPECT_EQ(f.LastJobCodes(), QStringList{"a}b-A0001Z"});
}

TEST(PrintServerNet, ClientsThatStopSendingAfterTheRequestGetTheirReplies)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const quint16 port = f.Port();
    // several at once, so most wait in the queue after their input ended
    constexpr int kClients = 6;
    std::vector<QString> replies(kClients);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            replies[size_t(i)] = srvkit::AskHalfClosed(port, "{\"FILE_NAME\":" + Q(file) + "}");
            ++done;
        });
    // Threads are joined before the flag is checked, so none outlives the replies vector it writes
    // into.
    const bool finished = srvkit::WaitFor([&] { return done == kClients; }, 60000);
    for (auto &t : threads)
        t.join();
    ASSERT_TRUE(finished);
    for (const QString &r : replies)
        EXPECT_EQ(r, QStringLiteral("OK,打印完成"));
    // Each label moves the counter on by one from 1, so six requests leave 7.
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, QString::number(kClients + 1));
    // a request cut short is answered at once, not after the time-out: the
    // wait ends long before the time-out could answer
    f.Engine->SetReadTimeout(600000);
    QString cut;
    std::thread t([&] { cut = srvkit::AskHalfClosed(port, "{\"FILE_NAME\":"); });
    const bool answered = srvkit::WaitFor([&] { return !cut.isEmpty(); }, 60000);
    t.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(cut, QStringLiteral("NG,数据格式不正确"));
}

TEST(PrintServerNet, AClientGoneBeforeItsReplyIsStillServed)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    {
        TClient c(f.Port());
        c.Send("{\"FILE_NAME\":" + Q(file) + "}");
        // The request is written before the client disconnects, so the server has the whole
        // request and only the client is gone.
        c.Socket().waitForBytesWritten(5000);
        c.Socket().disconnectFromHost();
    } // gone at once
    ASSERT_TRUE(srvkit::WaitFor(
        [&] { return f.Log.contains(QStringLiteral("idServerExecute end--------------------")); }));
    // The counter at 2 shows that the one label was printed and saved even though nobody was left
    // to read the reply.
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, "2");
}

TEST(PrintServerNet, ListensOnLoopbackUnlessToldOtherwise)
{
    TServerFixture f;
    EXPECT_EQ(f.Engine->ListenAddress(), QHostAddress(QHostAddress::LocalHost));
    // The second argument switches listening between any IPv4 address and loopback only; each
    // Start replaces the previous setting.
    f.Engine->Start(0, true);
    EXPECT_EQ(f.Engine->ListenAddress(), QHostAddress(QHostAddress::AnyIPv4));
    f.Engine->Start(0, false);
    EXPECT_EQ(f.Engine->ListenAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_THROW(f.Engine->Start(0, false, QStringLiteral("10.0.0.1;300.1.1.1")), Exception);
}

TEST(PrintServerNet, AClientNotAllowedGetsNoReply)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    f.Engine->Start(0, false, QStringLiteral("10.1.2.3; 192.168.0.0/16"));
    TClient c(f.Port());
    c.Send("{\"FILE_NAME\":" + Q(file) + "}");
    ASSERT_TRUE(c.WaitClosed(10000));
    // A refused client is closed with no reply bytes at all; the refusal is logged and nothing is
    // printed.
    EXPECT_EQ(c.Reply(), QString());
    EXPECT_TRUE(f.Log.contains(QStringLiteral("客户端127.0.0.1被拒绝")));
    EXPECT_TRUE(f.PdfFiles().isEmpty());
    f.Engine->Start(0, false, QStringLiteral("10.1.2.3,127.0.0.0/8"));
    EXPECT_EQ(f.AskFile(file), QStringLiteral("OK,打印完成"));

    struct Case {
        const char *client;
        const char *list;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", "", true},
        {"192.168.1.7", "192.168.1.7", true},
        {"192.168.1.8", "192.168.1.7", false},
        {"192.168.1.8", "192.168.1.0/24", true},
        {"192.168.2.8", "192.168.1.0/24", false},
        {"::ffff:192.168.1.8", "192.168.1.0/24", true}, // an IPv4 client of a dual-stack socket
        {"10.0.0.1", "192.168.1.0/24 10.0.0.1", true},
    };
    // An empty list admits 127.0.0.1. A /24 range matches only addresses whose first three bytes
    // match. An IPv4-mapped IPv6 client is matched against IPv4 ranges. Space-separated entries
    // are each checked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client);
        EXPECT_EQ(IsClientAllowed(QHostAddress(QString::fromLatin1(c.client)),
                                  ParseAllowedClients(QString::fromLatin1(c.list))),
                  c.allowed);
    }
}

// Each kind of file name gets its own refusal. Paths that are neither a short name nor a .mpt file
// are refused, including a bare name that matches nothing. A .mpt file with a foreign root or no
// content is not a label, and a folder named .mpt does not exist. An uppercase .MPT file is
// served.
TEST(PrintServerNet, OnlyShortNamesAndLabelFilesAreTouched)
{
    TServerFixture f;
    const QString notes = QDir(f.Labels.path()).filePath(QStringLiteral("notes.txt"));
    WriteAll(notes, "private");
    const QString fake = QDir(f.Labels.path()).filePath(QStringLiteral("fake.mpt"));
    WriteAll(fake, "<Other><Global/></Other>");
    const QString empty = QDir(f.Labels.path()).filePath(QStringLiteral("empty.mpt"));
    WriteAll(empty, "");
    QDir(f.Labels.path()).mkdir(QStringLiteral("folder.mpt"));
    const QString upper = f.SaveDefault(QStringLiteral("UPPER.MPT"));
    struct Case {
        QString name;
        QString reply;
    } cases[] = {
        {notes, "NG,文件 " + notes + " 不是文件简称，也不是.mpt标签文件"},
        {"/etc/passwd", "NG,文件 /etc/passwd 不是文件简称，也不是.mpt标签文件"},
        {"label.mpt.bak", "NG,文件 label.mpt.bak 不是文件简称，也不是.mpt标签文件"},
        {"nothing", "NG,文件 nothing 不是文件简称，也不是.mpt标签文件"}, // a short name that matches nothing
        {fake, "NG,文件 " + fake + " 不是标签文件"},
        {empty, "NG,文件 " + empty + " 不是标签文件"},
        {QDir(f.Labels.path()).filePath(QStringLiteral("folder.mpt")),
         "NG,文件 " + QDir(f.Labels.path()).filePath(QStringLiteral("folder.mpt")) + " 不存在"},
        {upper, "OK,打印完成"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // With an SN_SET member only the "NG,"/"OK," prefix is compared; the full reply is checked
        // by the plain request that follows.
        EXPECT_EQ(f.AskFile(c.name, R"("SN_SET_SN1":"5")").left(3), c.reply.left(3));
        EXPECT_EQ(f.AskFile(c.name), c.reply);
    }
    // The refused files must be unchanged even after a request that tried to set a counter in
    // them.
    EXPECT_EQ(ReadAll(notes), "private");
    EXPECT_EQ(ReadAll(fake), "<Other><Global/></Other>");
    EXPECT_EQ(ReadAll(empty), "");
}

TEST(PrintServerNet, AFailingSaveOfACounterIsTheOneReply)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const QByteArray before = ReadAll(file);
    // no file of this process may grow past a few bytes: the save fails
    // (also for root, which no permission stops)
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored, so going over the size limit makes the write fail with an error instead
    // of the signal ending the process.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString reply = f.AskFile(file, R"("SN_SET_SN1":"25")");
    // The limit and the handler are restored right after the request, so later reads and the test
    // framework's own output are not cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("NG,"))) << reply.toStdString();
    // The reply must be NG and contain no OK, so it cannot be an OK followed by an error.
    EXPECT_FALSE(reply.contains(QStringLiteral("OK,"))) << reply.toStdString();
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(QDir(f.Labels.path()).entryList(QDir::Files), QStringList{"label.mpt"}); // no temporary left
}

TEST(PrintServerNet, RequestsAreBounded)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const QByteArray head = "{\"FILE_NAME\":" + Q(file) + ",\"X\":\"";
    // exactly 1 MiB is served, a byte more is refused
    QByteArray full = head + QByteArray(kSvrMaxRequestBytes - head.size() - 2, 'a') + "\"}";
    ASSERT_EQ(full.size(), kSvrMaxRequestBytes);
    EXPECT_EQ(f.Ask(full), QStringLiteral("OK,打印完成"));
    full.insert(head.size(), 'a');
    EXPECT_EQ(f.Ask(full), QStringLiteral("NG,请求数据太长(最多1 MiB)"));
    // a client that would send without end
    EXPECT_EQ(f.Ask(head + QByteArray(3 * kSvrMaxRequestBytes, 'b')),
              QStringLiteral("NG,请求数据太长(最多1 MiB)"));

    // Count and repeat outside their ranges, and sizes over 5000 mm, are refused before printing.
    // A size too large to be a number is ignored. PRINT_COUNT "1e5" is not an integer, so one
    // label is printed.
    struct Case {
        QByteArray members;
        QString reply;
    } cases[] = {
        {R"("PRINT_COUNT":0)", "NG,PRINT_COUNT必须在1到100000之间"},
        {R"("PRINT_COUNT":"-1")", "NG,PRINT_COUNT必须在1到100000之间"},
        {R"("PRINT_COUNT":100001)", "NG,PRINT_COUNT必须在1到100000之间"},
        {R"("PRINT_COUNT":99999999999999999999999)", "NG,PRINT_COUNT必须在1到100000之间"},
        {R"("PRINT_REPEAT":0)", "NG,PRINT_REPEAT必须在1到9999之间"},
        {R"("PRINT_REPEAT":"10000")", "NG,PRINT_REPEAT必须在1到9999之间"},
        {R"("LABEL_WIDTH":5000.01)", "NG,LABEL_WIDTH:尺寸不能大于5000毫米"},
        {R"("PAPER_HEIGHT":"1e300")", "NG,PAPER_HEIGHT:尺寸不能大于5000毫米"},
        {R"("LABEL_WIDTH":"1e999")", "OK,打印完成"}, // no number: ignored
        {R"("LABEL_WIDTH":5000)", "OK,打印完成"},
        {R"("PRINT_COUNT":"1e5")", "OK,打印完成"}, // no integer: one label
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members.toStdString());
        EXPECT_EQ(f.AskFile(file, c.members), c.reply);
    }
    // A width of exactly 5000 mm is accepted and saved into the label file.
    EXPECT_EQ(f.Load(file)->Width(), 5000 * kLengthPerMm);
    // Four labels were printed, moving the counter from 1 to 5: one from the 1 MiB request and
    // three from the OK cases.
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, "5"); // four labels printed in all
}

TEST(PrintServerNet, AtMost64ConnectionsAtOnce)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    f.Engine->SetReadTimeout(60000);
    std::vector<std::unique_ptr<TClient>> idle;
    for (int i = 0; i < kSvrMaxConnections; ++i)
        idle.push_back(std::make_unique<TClient>(f.Port()));
    // 64 idle connections fill every slot before the next request arrives.
    ASSERT_TRUE(srvkit::WaitFor([&] { return f.Engine->OpenCount() == kSvrMaxConnections; }, 10000));
    EXPECT_EQ(f.AskFile(file), QStringLiteral("NG,连接太多(最多64个)，请稍后再试"));
    // Dropping one client frees a slot once the server reports 63 open; the other idle clients
    // must not be closed to make room.
    idle.pop_back();
    ASSERT_TRUE(srvkit::WaitFor([&] { return f.Engine->OpenCount() == kSvrMaxConnections - 1; }, 10000));
    EXPECT_EQ(f.AskFile(file), QStringLiteral("OK,打印完成"));
    for (auto &c : idle)
        EXPECT_FALSE(c->Closed());
}

TEST(PrintServerNet, TenParallelClientsPrintingTwentyLabelsEach)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const quint16 port = f.Port();
    // 10 clients × 4 requests × 5 labels give 200 labels, so the counter ends at 201.
    constexpr int kClients = 10, kRequests = 4, kPerRequest = 5;
    std::vector<QStringList> replies(kClients);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    const QByteArray request =
        "{\"FILE_NAME\":" + Q(file) + ",\"PRINT_COUNT\":" + QByteArray::number(kPerRequest) + "}";
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            for (int r = 0; r < kRequests; ++r)
                replies[i] << srvkit::AskBlocking(port, request);
            ++done;
        });
    const bool finished = srvkit::WaitFor([&] { return done == kClients; }, 120000);
    for (auto &t : threads)
        t.join();
    ASSERT_TRUE(finished);
    for (const QStringList &r : replies)
        EXPECT_EQ(r, QStringList(kRequests, QStringLiteral("OK,打印完成")));
    // every serial printed exactly once, and the label file well-formed
    const auto doc = f.Load(file);
    EXPECT_EQ(doc->SNs()[0]->ValueCur, QString::number(kClients * kRequests * kPerRequest + 1));
    QSet<QString> codes;
    int pages = 0;
    for (const QString &pdf : f.PdfFiles())
        for (const QImage &page : TServerFixture::Pages(pdf)) {
            ++pages;
            // Each page is decoded after a 20-pixel margin is added around it. Distinct codes
            // equal to the page count show that no serial was printed twice.
            codes << testkit::DecodeOne(testkit::WithQuietZone(page, 20)).Text;
        }
    EXPECT_EQ(pages, kClients * kRequests * kPerRequest);
    EXPECT_EQ(codes.size(), kClients * kRequests * kPerRequest);
    // The 200th serial is present and the 201st is absent, so the serials ran without gaps up to
    // the last one.
    EXPECT_TRUE(codes.contains(QStringLiteral("x-A0200Z")));
    EXPECT_FALSE(codes.contains(QStringLiteral("x-A0201Z")));
}
