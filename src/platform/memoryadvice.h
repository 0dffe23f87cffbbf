#pragma once
#include <cstddef>

namespace platform {

// Asks the kernel to back the 2 MiB-aligned interior of a large block with huge pages.
// A folder of 100,000 entries otherwise costs thousands of page faults on first touch.
// Harmless where transparent huge pages are off.
void adviseLargePages(void* data, std::size_t bytes);

// Hands the whole free pages of every malloc arena back to the kernel. A big listing freed
// on a worker thread otherwise stays resident in that thread's arena. Takes a few
// milliseconds after a large free; call it off the main thread.
void returnFreePages();

} // namespace platform
