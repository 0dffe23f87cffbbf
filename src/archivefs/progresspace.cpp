/*
 * Lets a report through once 15 ms have passed since the last one let through, measured on the
 * steady clock, which wall clock changes don't move.
 */
#include "archivefs/progresspace.h"

#include <chrono>

namespace archivefs {

bool ProgressPace::due() {
    constexpr std::int64_t IntervalNs = 15'000'000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now - last_ < IntervalNs) {
        return false;
    }
    last_ = now;
    return true;
}

} // namespace archivefs
