#include "platform/memoryadvice.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace platform {

void adviseLargePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
    if (data == nullptr || last <= first) {
        return;
    }
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void returnFreePages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
