#include "archive/filestream.h"
#include "platform/textdecoding.h"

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

FileStream::FileStream(const QByteArray& path, Mode mode) : m_path(path) {
    const int flags = mode == Mode::Read ? O_RDONLY | O_NONBLOCK : O_WRONLY | O_CREAT | O_EXCL;
    m_fd.reset(::open(path.constData(), flags | O_CLOEXEC, 0666));
    if (!m_fd.valid()) {
        throw ZipError(QStringLiteral("Cannot open \"%1\"").arg(shown(path)), errno);
    }
    if (mode == Mode::Read) {
        struct stat st {};
        if (::fstat(m_fd.get(), &st) != 0) {
            throw ZipError(QStringLiteral("Cannot open \"%1\"").arg(shown(path)), errno);
        }
        if (!S_ISREG(st.st_mode)) {
            throw ZipError(QStringLiteral("\"%1\" is not a file").arg(shown(path)));
        }
        ::fcntl(m_fd.get(), F_SETFL, ::fcntl(m_fd.get(), F_GETFL) & ~O_NONBLOCK);
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

FileStream::FileStream(UniqueFd fd, const QByteArray& path) : m_path(path), m_fd(std::move(fd)) {}

void FileStream::close() {
    if (m_fd.valid() && ::close(m_fd.release()) != 0) {
        throw ZipError(QStringLiteral("Cannot write \"%1\"").arg(shown(m_path)), errno);
    }
}

std::int64_t FileStream::read(void* buffer, std::int64_t count) {
    for (;;) {
        const ssize_t n = ::read(m_fd.get(), buffer, static_cast<size_t>(count));
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            throw ZipError(QStringLiteral("Cannot read \"%1\"").arg(shown(m_path)), errno);
        }
    }
}

std::int64_t FileStream::write(const void* buffer, std::int64_t count) {
    const auto* data = static_cast<const char*>(buffer);
    std::int64_t left = count;
    while (left > 0) {
        const ssize_t n = ::write(m_fd.get(), data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ZipError(QStringLiteral("Cannot write \"%1\"").arg(shown(m_path)), errno);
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
    const off_t result = ::lseek(m_fd.get(), offset, whence);
    if (result < 0) {
        throw ZipError(QStringLiteral("Cannot seek in \"%1\"").arg(shown(m_path)), errno);
    }
    return result;
}

} // namespace archive
