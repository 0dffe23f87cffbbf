#include "platform/deadline.h"

#include "platform/workerthreads.h"

#include <QHash>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Call {
    Clock::time_point started = Clock::now();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // A caller stopped waiting for it: the call hangs.
    std::atomic<bool> givenUp{false};

    // Waits until the call ends or until; whether it ended.
    bool waitUntil(Clock::time_point until) {
        std::unique_lock<std::mutex> lock(mutex);
        return done.wait_until(lock, until, [this] { return finished; });
    }
};

struct Registry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Call>> running;
};

Registry& registry() {
    // Never destroyed: a stuck thread may come back after the program has begun to exit.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

bool runWithDeadline(const QString& key, std::chrono::milliseconds deadline,
                     std::function<void()> work) {
    Registry& reg = registry();
    const Clock::time_point until = Clock::now() + deadline;
    auto call = std::make_shared<Call>();
    for (;;) {
        std::shared_ptr<Call> earlier;
        {
            const std::lock_guard<std::mutex> lock(reg.mutex);
            earlier = reg.running.value(key);
            if (!earlier) {
                reg.running.insert(key, call);
                break;
            }
        }
        // Another caller's call is under way: it is waited for, unless someone has already
        // given up on it or it is older than this deadline.
        if (earlier->givenUp || Clock::now() - earlier->started > deadline ||
            !earlier->waitUntil(until)) {
            return false;
        }
    }
    WorkerThreads::detach([call, key, work = std::move(work)] {
        work();
        {
            Registry& r = registry();
            const std::lock_guard<std::mutex> lock(r.mutex);
            const auto it = r.running.constFind(key);
            if (it != r.running.constEnd() && it.value() == call) {
                r.running.erase(it);
            }
        }
        const std::lock_guard<std::mutex> lock(call->mutex);
        call->finished = true;
        call->done.notify_all();
    });
    if (call->waitUntil(until)) {
        return true;
    }
    call->givenUp = true;
    return false;
}

bool isStuck(const QString& key) {
    Registry& reg = registry();
    const std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.running.contains(key);
}

int stuckCalls() {
    Registry& reg = registry();
    const std::lock_guard<std::mutex> lock(reg.mutex);
    return int(reg.running.size());
}

} // namespace platform
