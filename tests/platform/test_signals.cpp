// The termination signals reach the program as a call on its event loop: the
// handler itself only writes to a pipe.
#include "platform/PlatformSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

// Runs the event loop until cond holds or a generous time is up.
bool WaitFor(const std::function<bool()> &cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return cond();
}

} // namespace

TEST(Signals, EachTerminationSignalIsOneCallOnTheEventLoop)
{
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        std::vector<int> calls;
        {
            plat::TTerminationSignals watcher([&](int s) { calls.push_back(s); });
            ASSERT_EQ(std::raise(signo), 0);
            // nothing runs inside the handler: the call waits for the loop
            EXPECT_TRUE(calls.empty());
            ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
            EXPECT_EQ(calls, std::vector<int>{signo});
            EXPECT_EQ(watcher.Received(), 1);
        }
        // the former handler is back once the watcher ends
        struct sigaction now {};
        ::sigaction(signo, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST(Signals, SignalsBeforeTheLoopRunsAreOneCall)
{
    std::vector<int> calls;
    plat::TTerminationSignals watcher([&](int s) { calls.push_back(s); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<int>{SIGHUP}); // the last one received
    EXPECT_EQ(watcher.Received(), 2);
}
