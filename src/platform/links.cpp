#include "platform/links.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int makeSymbolicLink(const Path& target, const Path& link) {
    if (target.isEmpty() || link.isEmpty()) {
        return EINVAL;
    }
    return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : errno;
}

int makeHardLink(const Path& target, const Path& link) {
    if (target.isEmpty() || link.isEmpty()) {
        return EINVAL;
    }
    return ::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(), 0) == 0 ? 0 : errno;
}

} // namespace platform
