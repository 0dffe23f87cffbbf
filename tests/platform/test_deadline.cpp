#include "platform/deadline.h"
#include "platform/workerthreads.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace std::chrono_literals;

TEST(Deadline, ACallThatHangsIsGivenUpAndBlocksNoFurtherCallsOfItsKey) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<int>>(0);
    const auto hang = [release, finished] {
        while (!*release) {
            QThread::msleep(2);
        }
        ++*finished;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runWithDeadline(QStringLiteral("/mnt/dead"), 50ms, hang));
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_TRUE(isStuck(QStringLiteral("/mnt/dead")));

    // The mount is known to hang: the next question gives up at once, without a new thread.
    const int threads = WorkerThreads::running();
    clock.restart();
    EXPECT_FALSE(runWithDeadline(QStringLiteral("/mnt/dead"), 1000ms, hang));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(WorkerThreads::running(), threads);

    // Other keys are not held up.
    bool ran = false;
    EXPECT_TRUE(runWithDeadline(QStringLiteral("/"), 5000ms, [&ran] { ran = true; }));
    EXPECT_TRUE(ran);

    // Once the stuck call comes back, the key works again.
    *release = true;
    clock.restart();
    while (isStuck(QStringLiteral("/mnt/dead")) && clock.elapsed() < 5000) {
        QThread::msleep(2);
    }
    EXPECT_EQ(*finished, 1);
    EXPECT_TRUE(runWithDeadline(QStringLiteral("/mnt/dead"), 5000ms, [] {}));
}

TEST(Deadline, ConcurrentCallsOfAHealthyKeyAllRun) {
    std::atomic<int> done{0};
    std::vector<std::unique_ptr<QThread>> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back(QThread::create([&done] {
            if (runWithDeadline(QStringLiteral("/healthy"), 5000ms, [] { QThread::msleep(5); })) {
                ++done;
            }
        }));
        callers.back()->start();
    }
    for (auto& caller : callers) {
        caller->wait();
    }
    EXPECT_EQ(done, 4);
}
