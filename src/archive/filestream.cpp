#include "archive/filestream.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include "archive/ziperror.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

QString shown(const QByteArray& path) {
    return platform::fileNameFromBytes(path);
}

} // namespace

FileStream::FileStream(const QByteArray& path, Mode mode) : path_(path) {
    open(AT_FDCWD, path.constData(), mode);
}

FileStream::FileStream(int folderFd, const char* name, const QByteArray& path) : path_(path) {
    open(folderFd, name, Mode::Read);
}

void FileStream::open(int folderFd, const char* name, Mode mode) {
    int flags = mode == Mode::Read ? O_RDONLY | O_NONBLOCK : O_WRONLY | O_CREAT | O_EXCL;
    if (folderFd != AT_FDCWD) {
        flags |= O_NOFOLLOW;
    }
    fd_.reset(::openat(folderFd, name, flags | O_CLOEXEC, 0666));
    if (!fd_.valid()) {
        throw ZipError(platform::Texts::current().text("Cannot open \"%1\"").arg(shown(path_)),
                       errno);
    }
    if (mode == Mode::Read) {
        struct stat st {};
        if (::fstat(fd_.get(), &st) != 0) {
            throw ZipError(platform::Texts::current().text("Cannot open \"%1\"").arg(shown(path_)),
                           errno);
        }
        if (!S_ISREG(st.st_mode)) {
            throw ZipError(
                platform::Texts::current().text("\"%1\" is not a file").arg(shown(path_)));
        }
        ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
        ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

FileStream::FileStream(platform::UniqueFd fd, const QByteArray& path)
    : path_(path), fd_(std::move(fd)) {}

void FileStream::close() {
    if (fd_.valid() && ::close(fd_.release()) != 0) {
        throw ZipError(platform::Texts::current().text("Cannot write \"%1\"").arg(shown(path_)),
                       errno);
    }
}

std::int64_t FileStream::read(void* buffer, std::int64_t count) {
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, static_cast<size_t>(count));
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            throw ZipError(platform::Texts::current().text("Cannot read \"%1\"").arg(shown(path_)),
                           errno);
        }
    }
}

std::int64_t FileStream::write(const void* buffer, std::int64_t count) {
    const auto* data = static_cast<const char*>(buffer);
    std::int64_t left = count;
    while (left > 0) {
        const ssize_t n = ::write(fd_.get(), data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ZipError(platform::Texts::current().text("Cannot write \"%1\"").arg(shown(path_)),
                           errno);
        }
        data += n;
        left -= n;
    }
    return count;
}

std::int64_t FileStream::seek(std::int64_t offset, Origin origin) {
    const int whence = origin == Origin::Begin     ? SEEK_SET
                       : origin == Origin::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t result = ::lseek(fd_.get(), offset, whence);
    if (result < 0) {
        throw ZipError(platform::Texts::current().text("Cannot seek in \"%1\"").arg(shown(path_)),
                       errno);
    }
    return result;
}

} // namespace archive
