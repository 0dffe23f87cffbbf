#include "platform/xattrcopy.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace platform {

namespace {

bool notSupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

int copyExtendedAttributes(int fromFd, int toFd) {
    char listStack[1024];
    std::vector<char> listHeap;
    char* list = listStack;
    ssize_t listSize = ::flistxattr(fromFd, listStack, sizeof listStack);
    // The list may grow between the size query and the read: ask again until it fits.
    while (listSize < 0 && errno == ERANGE) {
        const ssize_t needed = ::flistxattr(fromFd, nullptr, 0);
        if (needed < 0) {
            break;
        }
        listHeap.resize(std::size_t(needed) + 1);
        list = listHeap.data();
        listSize = ::flistxattr(fromFd, list, listHeap.size());
    }
    if (listSize < 0) {
        return notSupported(errno) ? 0 : errno;
    }
    std::vector<char> value(4096);
    for (const char* name = list; name < list + listSize; name += std::strlen(name) + 1) {
        if (std::strncmp(name, "user.", 5) != 0) {
            continue;
        }
        ssize_t length = ::fgetxattr(fromFd, name, value.data(), value.size());
        while (length < 0 && errno == ERANGE) {
            const ssize_t needed = ::fgetxattr(fromFd, name, nullptr, 0);
            if (needed < 0) {
                break;
            }
            value.resize(std::size_t(needed) + 1);
            length = ::fgetxattr(fromFd, name, value.data(), value.size());
        }
        if (length < 0) {
            if (errno == ENODATA) {
                continue; // removed meanwhile
            }
            return errno;
        }
        if (::fsetxattr(toFd, name, value.data(), std::size_t(length), 0) != 0) {
            return notSupported(errno) ? 0 : errno;
        }
    }
    return 0;
}

} // namespace platform
