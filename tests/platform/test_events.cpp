#include "platform/events.h"
#include "platform/systemerror.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>

TEST(SystemError, TextOfErrno) {
    EXPECT_EQ(platform::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::systemErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(platform::systemErrorText(123456).isEmpty());
}

TEST(PumpEvents, RunsPendingEventsButNotOnEveryCall) {
    using Clock = std::chrono::steady_clock;
    QThread::msleep(20); // whatever pumped before is long enough ago
    int ran = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    platform::pumpEvents();
    const Clock::time_point pumped = Clock::now();
    EXPECT_EQ(ran, 1);

    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    platform::pumpEvents();
    if (Clock::now() - pumped < std::chrono::milliseconds(14)) {
        EXPECT_EQ(ran, 1); // too soon: left for the next pump
    }
    QThread::msleep(20);
    platform::pumpEvents();
    EXPECT_EQ(ran, 2);
}
