#include "platform/replacementfile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Keeps the hidden name within NAME_MAX.
QByteArray hiddenName(const Path& target) {
    return '.' + target.name().left(200) + ".tandrel-";
}

QByteArray randomSuffix() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char& c : suffix) {
        c = alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))];
    }
    return suffix;
}

} // namespace

ReplacementFile::~ReplacementFile() {
    if (!committed_ && !temporary_.isEmpty()) {
        ::unlink(temporary_.c_str());
    }
}

int ReplacementFile::create(const Path& target, mode_t mode, bool allowUnnamed) {
    target_ = target;
    const Path folder = target.parent();
    if (folder.isEmpty()) {
        return EINVAL;
    }
    if (allowUnnamed) {
        fd_.reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd_.valid()) {
            unnamed_ = true;
            return 0;
        }
        // Not supported here: EOPNOTSUPP, or EISDIR/EINVAL from kernels and file systems that
        // do not know the flag. Other errors (EACCES, ENOSPC) are the folder's answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Path name = folder.child(hiddenName(target) + randomSuffix());
        fd_.reset(::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd_.valid()) {
            temporary_ = name;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int ReplacementFile::linkUnnamed() {
    // linkat with AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; the descriptor's /proc entry does
    // not.
    char source[64];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", fd_.get());
    const Path folder = target_.parent();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Path name = folder.child(hiddenName(target_) + randomSuffix());
        if (::linkat(AT_FDCWD, source, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            unnamed_ = false;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int ReplacementFile::write(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd_.get(), bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += n;
    }
    return 0;
}

int ReplacementFile::commit() {
    if (!fd_.valid() || committed_) {
        return EBADF;
    }
    if (::fsync(fd_.get()) != 0) {
        return errno;
    }
    if (unnamed_) {
        if (const int error = linkUnnamed(); error != 0) {
            return error;
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return errno;
    }
    committed_ = true;
    if (const int error = fd_.close(); error != 0) {
        return error;
    }
    // Make the rename itself durable; the content is already on disk either way.
    const UniqueFd dir(::open(target_.parent().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
    return 0;
}

} // namespace platform
