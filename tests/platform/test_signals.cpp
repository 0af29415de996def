// The termination signals reach the program as a call on its event loop: the
// handler itself only writes to a pipe.
#include "platform/PlatformSignals.h"
#include "support/TestKit.h"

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
