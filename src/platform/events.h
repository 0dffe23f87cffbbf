#pragma once
#include <chrono>

namespace platform {

// Lets pending window events run during a long walk, at most every 15 ms.
void pumpEvents();
// The same, with the time given: true when the events ran.
bool pumpEventsAt(std::chrono::steady_clock::time_point now);

} // namespace platform
