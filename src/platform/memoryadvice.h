#pragma once
#include <cstddef>

namespace platform {

// Hands the whole free pages of every malloc arena back to the kernel. A big listing freed
// on a worker thread otherwise stays resident in that thread's arena. Takes a few
// milliseconds after a large free; call it off the main thread.
void returnFreePages();

} // namespace platform
