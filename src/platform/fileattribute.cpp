#include "platform/fileattribute.h"

#include <cerrno>
#include <sys/xattr.h>

namespace platform {

namespace {

bool notSupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

int readFileAttribute(int fd, const char* name, QByteArray& value) {
    value.resize(256);
    for (;;) {
        const ssize_t n = ::fgetxattr(fd, name, value.data(), std::size_t(value.size()));
        if (n >= 0) {
            value.resize(n);
            return 0;
        }
        if (errno != ERANGE) {
            const int error = notSupported(errno) ? ENOTSUP : errno;
            value.clear();
            return error;
        }
        // Grown meanwhile: ask for the size and try again.
        const ssize_t needed = ::fgetxattr(fd, name, nullptr, 0);
        if (needed < 0) {
            const int error = errno;
            value.clear();
            return error;
        }
        value.resize(needed + 1);
    }
}

int writeFileAttribute(int fd, const char* name, const QByteArray& value) {
    if (::fsetxattr(fd, name, value.constData(), std::size_t(value.size()), 0) != 0) {
        return notSupported(errno) ? ENOTSUP : errno;
    }
    return 0;
}

int removeFileAttribute(int fd, const char* name) {
    if (::fremovexattr(fd, name) != 0 && errno != ENODATA && !notSupported(errno)) {
        return errno;
    }
    return 0;
}

} // namespace platform
