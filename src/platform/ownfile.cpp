/*
 * Turns a path into a checked descriptor, and that descriptor into bytes or a status with its
 * errno value. Both read() overloads end up in the one that calls open(), which tests the file
 * type once by path and again on the descriptor it got, so the second answer holds for the very
 * file that is read. writeTarget() stands apart: it opens nothing and only decides which path a
 * later write should use.
 */
#include "platform/ownfile.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

OwnFile::Result failed(OwnFile::Status status, int error) {
    OwnFile::Result result;
    result.status = status;
    result.error = error;
    return result;
}

} // namespace

OwnFile::Opened OwnFile::open(const Path& path, Links links) {
    const bool follow = links == Links::Follow;
    Opened opened;
    auto fail = [&opened](Status status, int error) {
        opened.status = status;
        opened.error = error;
        return std::move(opened);
    };
    // The errno value tells the kinds apart: EISDIR for a folder, EINVAL for a FIFO, socket or
    // device. ELOOP can come up only with Links::Refuse, because stat() never reports a link
    // itself.
    auto notRegular = [&fail](mode_t mode) {
        return fail(Status::NotRegular, S_ISDIR(mode) ? EISDIR : (S_ISLNK(mode) ? ELOOP : EINVAL));
    };
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st;
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        const int error = errno;
        return fail(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Unreadable,
                    error);
    }
    if (!S_ISREG(st.st_mode)) {
        return notRegular(st.st_mode);
    }
    // Without blocking: should a FIFO take the file's place after the stat, opening it
    // cannot hang, and the fstat below refuses it.
    opened.fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                             (follow ? 0 : O_NOFOLLOW)));
    if (!opened.fd.valid()) {
        const int error = errno;
        return fail(error == ENOENT ? Status::Missing : Status::Unreadable, error);
    }
    if (::fstat(opened.fd.get(), &st) != 0) {
        // Kept before reset(), since closing a descriptor may change errno.
        const int error = errno;
        opened.fd.reset();
        return fail(Status::Unreadable, error);
    }
    if (!S_ISREG(st.st_mode)) {
        opened.fd.reset();
        return notRegular(st.st_mode);
    }
    opened.size = st.st_size;
    opened.status = Status::Read;
    return opened;
}

OwnFile::Result OwnFile::read(const Path& path, qint64 limit, Links links) {
    Opened opened = open(path, links);
    if (!opened.fd.valid()) {
        return failed(opened.status, opened.error);
    }
    const UniqueFd fd = std::move(opened.fd);
    // One byte beyond the bound tells a file that is too large; the size is only a hint, the
    // file may grow while it is read.
    const qint64 wanted = limit + 1;
    Result result;
    // The extra byte leaves room for the read that returns 0, so a file of unchanged size needs no
    // second allocation: 10 bytes get a buffer of 11, filled to 10, then the end is seen. A
    // reported size of 0 still gives 1 byte, as a read into no room would look like the end.
    result.bytes.resize(qsizetype(std::clamp<qint64>(opened.size + 1, 1, wanted)));
    qint64 done = 0;
    while (done < wanted) {
        // Reached when the file holds more than its size said. From a 1-byte buffer the next size
        // is 1 * 2 + 4096 = 4098, or wanted if that is less.
        if (done == result.bytes.size()) {
            result.bytes.resize(qsizetype(std::min(wanted, done * 2 + 4096)));
        }
        const ssize_t n =
            ::read(fd.get(), result.bytes.data() + done, size_t(result.bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return failed(Status::Unreadable, errno);
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    // With a limit of 100, a file of 100 bytes stops at done = 100 and is whole; one of 101 or
    // more reaches 101 and is cut back to 100.
    if (done > limit) {
        result.bytes.resize(qsizetype(limit));
        result.status = Status::TooLarge;
        result.error = EFBIG;
        return result;
    }
    result.bytes.resize(qsizetype(done));
    result.status = Status::Read;
    return result;
}

// An empty result means success, and only then is *target set.
QString OwnFile::writeTarget(const QString& path, QString* target) {
    const QByteArray raw = fileNameToBytes(path);
    struct stat st;
    if (::lstat(raw.constData(), &st) != 0) {
        *target = path; // a new file
        return {};
    }
    if (S_ISREG(st.st_mode)) {
        *target = path;
        return {};
    }
    if (!S_ISLNK(st.st_mode)) {
        return QStringLiteral("not a regular file");
    }
    // Through a link to its target, so a linked configuration stays linked.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() gives an empty string when the link's target does not exist.
    if (canonical.isEmpty()) {
        return Texts::current().text("a link to nothing");
    }
    if (::stat(fileNameToBytes(canonical).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Texts::current().text("a link to %1, which is not a regular file").arg(canonical);
    }
    *target = canonical;
    return {};
}

OwnFile::Result OwnFile::read(const QString& path, qint64 limit, Links links) {
    if (path.isEmpty()) {
        return failed(Status::Missing, ENOENT);
    }
    return read(Path::fromString(path), limit, links);
}

} // namespace platform
