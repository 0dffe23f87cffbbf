#include "platform/xattrcopy.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* AccessAcl = "system.posix_acl_access";
constexpr const char* DefaultAcl = "system.posix_acl_default";

bool notSupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

bool copied(const char* name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strncmp(name, "trusted.", 8) == 0;
}

// The value of one attribute into value. Returns its length, or -1 with errno set.
ssize_t readAttribute(int fd, const char* name, std::vector<char>& value) {
    if (value.empty()) {
        value.resize(4096);
    }
    ssize_t length = ::fgetxattr(fd, name, value.data(), value.size());
    // The value may grow between the size query and the read: ask again until it fits.
    while (length < 0 && errno == ERANGE) {
        const ssize_t needed = ::fgetxattr(fd, name, nullptr, 0);
        if (needed < 0) {
            return -1;
        }
        value.resize(std::size_t(needed) + 1);
        length = ::fgetxattr(fd, name, value.data(), value.size());
    }
    return length;
}

// Copies the ACL `name` of from to to, or removes to's where from has none (unless to is known
// to have none). Returns 0 or an errno value; sets changed when the target's ACL was written
// or removed.
int copyAcl(int from, int to, const char* name, std::vector<char>& value, bool& changed,
            bool targetHasNone) {
    const ssize_t length = readAttribute(from, name, value);
    if (length < 0) {
        if (errno != ENODATA && !notSupported(errno)) {
            return errno;
        }
        if (targetHasNone) {
            return 0;
        }
        // Asked first: removing an ACL that is not there succeeds on some file systems (ext4),
        // which would cost the mode a call to be set again.
        if (::fgetxattr(to, name, nullptr, 0) < 0) {
            return errno == ENODATA || notSupported(errno) ? 0 : errno;
        }
        if (::fremovexattr(to, name) == 0) {
            changed = true;
        } else if (errno != ENODATA && !notSupported(errno)) {
            return errno;
        }
        return 0;
    }
    if (::fsetxattr(to, name, value.data(), std::size_t(length), 0) != 0) {
        return notSupported(errno) ? 0 : errno;
    }
    changed = true;
    return 0;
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
    std::vector<char> value;
    for (const char* name = list; name < list + listSize; name += std::strlen(name) + 1) {
        if (!copied(name)) {
            continue;
        }
        const ssize_t length = readAttribute(fromFd, name, value);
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

int copyOwnerAndAccess(int fromFd, int toFd) {
    struct stat source;
    if (::fstat(fromFd, &source) != 0) {
        return errno;
    }
    return copyOwnerAndAccess(fromFd, toFd, source, false);
}

int copyOwnerAndAccess(int fromFd, int toFd, const struct stat& source, bool modeSet,
                       bool freshWithoutAcl) {
    // The owner first: a change of owner clears the set-ID bits, which the mode sets last. The
    // program never changes its user, so it is asked once.
    static const bool root = ::geteuid() == 0;
    if (root) {
        if (::fchown(toFd, source.st_uid, source.st_gid) != 0 && errno != EPERM &&
            errno != EINVAL) {
            return errno;
        }
    } else if (source.st_gid != ::getegid()) {
        // Allowed where the user belongs to the group; otherwise the user's group stays.
        (void)::fchown(toFd, uid_t(-1), source.st_gid);
    }

    bool aclChanged = false;
    std::vector<char> value;
    if (const int error = copyAcl(fromFd, toFd, AccessAcl, value, aclChanged, freshWithoutAcl)) {
        return error;
    }
    if (S_ISDIR(source.st_mode)) {
        if (const int error =
                copyAcl(fromFd, toFd, DefaultAcl, value, aclChanged, freshWithoutAcl)) {
            return error;
        }
    }

    const mode_t specialBits = S_ISUID | S_ISGID | S_ISVTX;
    if (modeSet && !aclChanged && (source.st_mode & specialBits) == 0) {
        return 0;
    }
    mode_t mode = source.st_mode & (0777 | S_ISVTX);
    if (source.st_mode & (S_ISUID | S_ISGID)) {
        struct stat target;
        if (::fstat(toFd, &target) != 0) {
            return errno;
        }
        if ((source.st_mode & S_ISUID) && target.st_uid == source.st_uid) {
            mode |= S_ISUID;
        }
        if ((source.st_mode & S_ISGID) && target.st_gid == source.st_gid) {
            mode |= S_ISGID;
        }
    }
    if (::fchmod(toFd, mode) != 0 && errno != EPERM && !notSupported(errno)) {
        return errno;
    }
    return 0;
}

bool hasDefaultAcl(int fd) {
    if (::fgetxattr(fd, DefaultAcl, nullptr, 0) >= 0) {
        return true;
    }
    return errno != ENODATA && !notSupported(errno);
}

int copyMetadata(int fromFd, int toFd) {
    if (const int error = copyExtendedAttributes(fromFd, toFd)) {
        return error;
    }
    return copyOwnerAndAccess(fromFd, toFd);
}

} // namespace platform
