#include "platform/events.h"

#include <QCoreApplication>
#include <chrono>

namespace platform {

void pumpEvents() {
    using Clock = std::chrono::steady_clock;
    // Per thread: each thread pumps its own event queue.
    thread_local Clock::time_point last{};
    const Clock::time_point now = Clock::now();
    if (now - last < std::chrono::milliseconds(15)) {
        return;
    }
    last = now;
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
}

} // namespace platform
