#pragma once
// Calls into a file system that may not answer (a dead network mount, a hung FUSE server) with
// a deadline. The call runs on a thread of its own; the caller waits for it at most as long as
// it may. A thread stuck in the kernel cannot be interrupted, so it is left to finish on its
// own and its result is dropped. While such a call for a key (usually the mount point) is still
// stuck, further calls for that key give up at once instead of piling up more threads.
#include <QString>
#include <chrono>
#include <functional>

namespace platform {

// Runs work and waits at most deadline. false when it did not finish in time (or an earlier
// call for key is still stuck): work then may still run later, so it must only write into
// storage it shares with the caller by ownership (a shared_ptr), never into the caller's stack.
bool runWithDeadline(const QString& key, std::chrono::milliseconds deadline,
                     std::function<void()> work);

// Whether an earlier call for key has not come back yet.
bool isStuck(const QString& key);

// The number of calls that have not come back yet (for tests and shutdown).
int stuckCalls();

} // namespace platform
