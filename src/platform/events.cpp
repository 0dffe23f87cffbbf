#include "platform/events.h"

#include <QCoreApplication>

namespace platform {

bool pumpEventsAt(std::chrono::steady_clock::time_point now) {
    // Per thread: each thread pumps its own event queue.
    thread_local std::chrono::steady_clock::time_point last{};
    if (now - last < std::chrono::milliseconds(15)) {
        return false;
    }
    last = now;
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
    return true;
}

void pumpEvents() {
    pumpEventsAt(std::chrono::steady_clock::now());
}

} // namespace platform
