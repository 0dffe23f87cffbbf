#pragma once
#include <cstddef>

namespace platform {

// Asks the kernel to back the 2 MiB-aligned interior of a large block with huge pages.
// A folder of 100,000 entries otherwise costs thousands of page faults on first touch.
// Harmless where transparent huge pages are off.
void adviseLargePages(void* data, std::size_t bytes);

} // namespace platform
