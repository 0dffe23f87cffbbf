#include "platform/deadlinecall.h"

#include "platform/deadline.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <condition_variable>
#include <mutex>

namespace platform {

// What the worker tells the window's thread: whether the call has come back, and in time.
struct DeadlineCall::Answer {
    std::mutex mutex;
    std::condition_variable came;
    bool ended = false;
    bool inTime = false;
};

namespace {

// DeadlineCalls that await an answer; only looked at on the windows' thread.
int awaiting = 0;

} // namespace

DeadlineCall::DeadlineCall(QObject* parent) : QObject(parent) {}

DeadlineCall::~DeadlineCall() {
    await(nullptr);
}

bool DeadlineCall::anyWaiting() {
    return awaiting > 0;
}

void DeadlineCall::await(std::function<void(bool)> done) {
    awaiting += int(bool(done)) - int(bool(done_));
    done_ = std::move(done);
}

DeadlineCall& DeadlineCall::of(QObject& owner, const QString& name) {
    if (auto* call = owner.findChild<DeadlineCall*>(name, Qt::FindDirectChildrenOnly)) {
        return *call;
    }
    auto* call = new DeadlineCall(&owner);
    call->setObjectName(name);
    return *call;
}

void DeadlineCall::forget() {
    ++generation_;
    await(nullptr);
}

void DeadlineCall::run(const QString& key, std::function<void()> work,
                       std::function<void(bool)> done) {
    const unsigned generation = ++generation_;
    await(std::move(done));
    auto answer = std::make_shared<Answer>();
    QPointer<DeadlineCall> self(this);
    WorkerThreads::detach([answer, key, work = std::move(work), self, generation]() mutable {
        const bool inTime = runWithDeadline(key, Deadline, std::move(work));
        {
            const std::lock_guard<std::mutex> lock(answer->mutex);
            answer->ended = true;
            answer->inTime = inTime;
        }
        answer->came.notify_all();
        // The application object lives as long as any window: self is only looked at on the
        // window's thread.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [self, generation, inTime] {
                    if (self) {
                        self->deliver(generation, inTime);
                    }
                },
                Qt::QueuedConnection);
        }
    });
    std::unique_lock<std::mutex> lock(answer->mutex);
    if (answer->came.wait_for(lock, Moment, [&answer] { return answer->ended; })) {
        const bool inTime = answer->inTime;
        lock.unlock();
        deliver(generation, inTime);
    }
}

void DeadlineCall::deliver(unsigned generation, bool inTime) {
    if (generation != generation_ || !done_) {
        return;
    }
    // done may start the next call (or open a window with an event loop of its own).
    const std::function<void(bool)> done = done_;
    await(nullptr);
    done(inTime);
}

QString DeadlineCall::driveOf(const QString& path) {
    // Never destroyed: workers may still ask while the program exits.
    static const SystemVolumes* const volumes = new SystemVolumes;
    return volumes->mountPointOf(path);
}

QString DeadlineCall::notAnsweringText(const QString& drive, bool english) {
    return Texts(english)
        .text("The drive does not answer: %1\r\nNothing was done; try again when it answers.")
        .arg(drive);
}

} // namespace platform
