#include "viewer/viewedfile.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace viewer {

platform::UniqueFd ViewedFile::open(const QString& path, int* error) {
    *error = 0;
    if (path.isEmpty()) {
        *error = ENOENT;
        return {};
    }
    const QByteArray raw = platform::fileNameToBytes(path);
    struct stat st;
    if (::stat(raw.constData(), &st) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
        return {};
    }
    // O_NONBLOCK: should a FIFO take the file's place after the stat, opening it cannot hang;
    // the fstat below then refuses it.
    platform::UniqueFd fd(::open(raw.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        *error = errno;
        return {};
    }
    if (::fstat(fd.get(), &st) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *error = NotRegularFile;
        return {};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_RANDOM);
    return fd;
}

int ViewedFile::check(const QString& path,
                      const std::function<bool(const QString&)>& heldForWriting) {
    int error = 0;
    const platform::UniqueFd fd = open(path, &error);
    if (!fd.valid()) {
        return error;
    }
    if (heldForWriting && heldForWriting(path)) {
        return EBUSY;
    }
    return 0;
}

QString ViewedFile::errorText(int error) {
    if (error == NotRegularFile) {
        return QStringLiteral("Not a regular file: FIFOs, sockets and devices are not viewed");
    }
    return platform::systemErrorText(error);
}

} // namespace viewer
