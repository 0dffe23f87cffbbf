#include "platform/volumeready.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

int volumeReadyError(const Path& path) {
    if (path.isEmpty()) {
        return ENOENT;
    }
    struct statvfs s;
    return ::statvfs(path.c_str(), &s) == 0 ? 0 : errno;
}

} // namespace platform
