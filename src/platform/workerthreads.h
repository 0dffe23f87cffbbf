#pragma once
// Counts the worker threads that the program left to finish on their own (reads, jobs, drive
// questions). A thread stuck in the kernel on a mount that does not answer cannot be joined,
// so the program ends without waiting for it when this count is not zero at exit.
#include <atomic>
#include <thread>
#include <utility>

namespace platform {

class WorkerThreads {
public:
    // Threads started through detach() that have not ended yet.
    static int running() { return counter().load(); }

    // Starts work on a thread of its own and lets it finish on its own.
    template <typename Work> static void detach(Work&& work) {
        counter().fetch_add(1);
        std::thread([work = std::forward<Work>(work)]() mutable {
            work();
            counter().fetch_sub(1);
        }).detach();
    }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> count{0};
        return count;
    }
};

} // namespace platform
