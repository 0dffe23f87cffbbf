#include "archive/pendingfile.h"

#include "archive/ziperror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace archive {

namespace {

QByteArray randomName() {
    return QByteArray(".tandrel-") +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

// An anonymous file is linked into its folder through /proc (linkat with AT_EMPTY_PATH needs
// a capability); without /proc the named form is used.
bool procAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

int linkAnonymous(int fd, int folderFd, const char* name) {
    char source[64];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, source, folderFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

} // namespace

PendingFile::PendingFile(int folderFd, mode_t mode, const QByteArray& shownPath)
    : folder_(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)) {
    if (!folder_.valid()) {
        throw ZipError(platform::Texts::current()
                           .text("Cannot create \"%1\"")
                           .arg(platform::fileNameFromBytes(shownPath)),
                       errno);
    }
    if (procAvailable()) {
        file_.reset(::openat(folder_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (file_.valid()) {
            return;
        }
        // EOPNOTSUPP, EISDIR (old kernels), EINVAL: the file system has no anonymous files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            throw ZipError(platform::Texts::current()
                               .text("Cannot create \"%1\"")
                               .arg(platform::fileNameFromBytes(shownPath)),
                           errno);
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomName();
        file_.reset(::openat(folder_.get(), name.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file_.valid()) {
            tempName_ = name;
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw ZipError(platform::Texts::current()
                       .text("Cannot create \"%1\"")
                       .arg(platform::fileNameFromBytes(shownPath)),
                   errno);
}

PendingFile::~PendingFile() {
    abandon();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : folder_(std::move(other.folder_)), file_(std::move(other.file_)),
      tempName_(std::move(other.tempName_)) {
    other.tempName_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        abandon();
        folder_ = std::move(other.folder_);
        file_ = std::move(other.file_);
        tempName_ = std::move(other.tempName_);
        other.tempName_.clear();
    }
    return *this;
}

void PendingFile::abandon() {
    if (file_.valid()) {
        file_.reset();
        if (!tempName_.isEmpty()) {
            ::unlinkat(folder_.get(), tempName_.constData(), 0);
        }
    }
    tempName_.clear();
}

int PendingFile::publish(const QByteArray& name, bool replace) {
    if (!file_.valid()) {
        return EBADF;
    }
    int error = 0;
    if (anonymous()) {
        if (!replace) {
            error = linkAnonymous(file_.get(), folder_.get(), name.constData());
            if (error == EEXIST) {
                return error;
            }
        } else {
            // A name of its own first, then renamed over the old item in one step.
            for (int attempt = 0; attempt < 100; ++attempt) {
                tempName_ = randomName();
                error = linkAnonymous(file_.get(), folder_.get(), tempName_.constData());
                if (error != EEXIST) {
                    break;
                }
            }
            if (error != 0) {
                tempName_.clear();
            }
        }
        if (error == 0 && tempName_.isEmpty()) {
            // Linked under its final name: only the close can still fail.
            error = file_.close();
            if (error != 0) {
                ::unlinkat(folder_.get(), name.constData(), 0);
            }
            return error;
        }
    }
    if (error == 0) {
        error = file_.close();
    }
    if (error == 0) {
        if (replace) {
            error = ::renameat(folder_.get(), tempName_.constData(), folder_.get(),
                               name.constData()) == 0
                        ? 0
                        : errno;
        } else {
            error = ::renameat2(folder_.get(), tempName_.constData(), folder_.get(),
                                name.constData(), RENAME_NOREPLACE) == 0
                        ? 0
                        : errno;
            if (error == EINVAL) {
                // No RENAME_NOREPLACE on this file system: a link fails on an existing name too.
                error = ::linkat(folder_.get(), tempName_.constData(), folder_.get(),
                                 name.constData(), 0) == 0
                            ? 0
                            : errno;
                if (error == 0) {
                    ::unlinkat(folder_.get(), tempName_.constData(), 0);
                }
            }
            if (error == EEXIST) {
                // Still pending under its temporary name: reopen it for another try.
                file_.reset(::openat(folder_.get(), tempName_.constData(),
                                     O_RDWR | O_NOFOLLOW | O_CLOEXEC));
                if (file_.valid()) {
                    return EEXIST;
                }
                error = errno;
            }
        }
    }
    if (error == 0) {
        tempName_.clear();
    } else if (!tempName_.isEmpty()) {
        ::unlinkat(folder_.get(), tempName_.constData(), 0);
        tempName_.clear();
    }
    file_.reset();
    return error;
}

} // namespace archive
