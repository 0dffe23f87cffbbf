#include "platform/renamenoreplace.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace platform {

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return errno;
    }
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1);
}

int renameThroughTemporary(int dir, const char* from, const char* to) {
    std::string temporary;
    for (unsigned n = 1;; ++n) {
        temporary = ".tandrel-rename-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        const int error = renameNoReplace(dir, from, dir, temporary.c_str());
        if (error == 0) {
            break;
        }
        if (error != EEXIST || n == 1000) {
            return error;
        }
    }
    const int error = renameNoReplace(dir, temporary.c_str(), dir, to);
    if (error != 0) {
        (void)renameNoReplace(dir, temporary.c_str(), dir, from);
    }
    return error;
}

} // namespace platform
