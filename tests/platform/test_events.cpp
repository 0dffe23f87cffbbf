#include "platform/events.h"
#include "platform/systemerror.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>

TEST(SystemError, TextOfErrno) {
    EXPECT_EQ(platform::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::systemErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(platform::systemErrorText(123456).isEmpty());
}

TEST(PumpEvents, RunsPendingEventsButNotOnEveryCall) {
    using namespace std::chrono_literals;
    // Far enough past any earlier pump of this thread, near enough not to hold up later ones.
    const auto start = std::chrono::steady_clock::now() + 20ms;
    int ran = 0;
    const auto post = [&ran] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    };
    post();
    EXPECT_TRUE(platform::pumpEventsAt(start));
    EXPECT_EQ(ran, 1);

    post();
    EXPECT_FALSE(platform::pumpEventsAt(start + 14ms)); // too soon: left for the next pump
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(platform::pumpEventsAt(start + 15ms));
    EXPECT_EQ(ran, 2);
}
