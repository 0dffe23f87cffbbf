#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <signal.h>

using platform::QuitSignals;

TEST(QuitSignals, TermAndHangUpArriveInTheEventLoopAndTheOldHandlersComeBack) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        QuitSignals signals;
        std::vector<int> seen;
        QObject::connect(&signals, &QuitSignals::received, [&seen](int n) { seen.push_back(n); });
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        // The handler only wrote into the pipe: nothing reached the window yet.
        EXPECT_TRUE(seen.empty());
        QElapsedTimer clock;
        clock.start();
        while (seen.size() < 2 && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(seen, (std::vector<int>{SIGHUP, SIGTERM}));
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
