// The termination signals reach the program as a call on its event loop: the
// handler itself only writes to a pipe.
#include "platform/PlatformSignals.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>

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
            ASSERT_EVENTUALLY(!calls.empty());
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
    ASSERT_EVENTUALLY(!calls.empty());
    EXPECT_EQ(calls, std::vector<int>{SIGHUP}); // the last one received
    EXPECT_EQ(watcher.Received(), 2);
}

// Kept caught after its end, a watcher leaves a handler that does nothing:
// a signal then neither ends the process nor reaches anyone.
TEST(Signals, KeptCaughtTheSignalsDoNothingAfterTheWatcherEnds)
{
    std::vector<int> calls;
    {
        plat::TTerminationSignals watcher([&](int s) { calls.push_back(s); });
        watcher.KeepCaughtAfterEnd();
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EVENTUALLY(!calls.empty());
    }
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        struct sigaction now {};
        ::sigaction(signo, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL);
        EXPECT_NE(now.sa_handler, SIG_IGN);
        // none blocks and none ends the process
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(std::raise(signo), 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, std::vector<int>{SIGTERM});
    // the test program's own dispositions again
    for (const int signo : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signo, SIG_DFL);
}
