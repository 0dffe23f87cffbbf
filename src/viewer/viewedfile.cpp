#include "viewer/viewedfile.h"

#include "platform/ownfile.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace viewer {

platform::UniqueFd ViewedFile::open(const QString& path, int* error) {
    using platform::OwnFile;
    *error = 0;
    if (path.isEmpty()) {
        *error = ENOENT;
        return {};
    }
    OwnFile::Opened opened = OwnFile::open(platform::Path::fromString(path));
    if (!opened.fd.valid()) {
        *error = opened.status == OwnFile::Status::NotRegular && opened.error != EISDIR
                     ? NotRegularFile
                     : opened.error;
        return {};
    }
    platform::UniqueFd fd = std::move(opened.fd);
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
        return platform::Texts::current().text(
            "Not a regular file: FIFOs, sockets and devices are not viewed");
    }
    return platform::systemErrorText(error);
}

} // namespace viewer
