#include "platform/memoryadvice.h"

#include <malloc.h>

namespace platform {

void returnFreePages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
