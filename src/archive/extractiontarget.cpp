#include "archive/extractiontarget.h"
#include "platform/textdecoding.h"

#include "archive/ziperror.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace archive {

namespace {

QString shown(const QByteArray& path) {
    return platform::fileNameFromBytes(path);
}

// Opens path below dirfd without ever leaving dirfd: "..", absolute links and links that point
// outside fail with EXDEV. Where the kernel lacks openat2, links are not followed at all.
int openBeneath(int dirfd, const QByteArray& path, int flags) {
    static std::atomic<bool> haveOpenat2{true};
    if (haveOpenat2) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, dirfd, path.constData(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        haveOpenat2 = false;
    }
    platform::UniqueFd current(::dup(dirfd));
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const int fd = ::openat(current.get(), parts[i].constData(),
                                (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return errno == ELOOP ? (errno = EXDEV, -1) : -1;
        }
        current.reset(fd);
    }
    return current.release();
}

} // namespace

ExtractionTarget::ExtractionTarget(const QByteArray& folder) : path_(folder) {
    if (!QDir().mkpath(shown(folder))) {
        throw ZipError(QStringLiteral("Cannot create the folder \"%1\"").arg(shown(folder)), errno);
    }
    root_.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) {
        throw ZipError(QStringLiteral("Cannot open the folder \"%1\"").arg(shown(folder)), errno);
    }
}

QByteArray ExtractionTarget::shownPath(const std::vector<QByteArray>& components,
                                       std::size_t count) const {
    QByteArray path = path_;
    for (std::size_t i = 0; i < count; ++i) {
        path += '/' + components[i];
    }
    return path;
}

std::optional<platform::UniqueFd>
ExtractionTarget::openFolder(const std::vector<QByteArray>& components, std::size_t count) {
    platform::UniqueFd folder(::dup(root_.get()));
    QByteArray relative;
    for (std::size_t i = 0; i < count; ++i) {
        relative += (i == 0 ? QByteArray() : QByteArray("/")) + components[i];
        int fd = openBeneath(root_.get(), relative, O_RDONLY | O_DIRECTORY);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(folder.get(), components[i].constData(), 0777) != 0 && errno != EEXIST) {
                throw ZipError(QStringLiteral("Cannot create the folder \"%1\"")
                                   .arg(shown(shownPath(components, i + 1))),
                               errno);
            }
            fd = openBeneath(root_.get(), relative, O_RDONLY | O_DIRECTORY);
        }
        if (fd < 0) {
            if (errno == EXDEV || errno == ELOOP) {
                return std::nullopt;
            }
            throw ZipError(QStringLiteral("Cannot create the folder \"%1\"")
                               .arg(shown(shownPath(components, i + 1))),
                           errno);
        }
        folder.reset(fd);
    }
    return folder;
}

bool ExtractionTarget::makeFolders(const std::vector<QByteArray>& components) {
    return openFolder(components, components.size()).has_value();
}

std::optional<ExtractionTarget::NewFile>
ExtractionTarget::createFile(const std::vector<QByteArray>& components) {
    std::optional<platform::UniqueFd> folder = openFolder(components, components.size() - 1);
    if (!folder) {
        return std::nullopt;
    }
    NewFile file;
    file.shownPath_ = shownPath(components, components.size());
    file.name_ = components.back();
    for (int attempt = 0; attempt < 100 && !file.file_.valid(); ++attempt) {
        file.tempName_ = QByteArray(".tandrel-") +
                         QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        file.file_.reset(::openat(folder->get(), file.tempName_.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.file_.valid() && errno != EEXIST) {
            throw ZipError(QStringLiteral("Cannot create \"%1\"").arg(shown(file.shownPath_)),
                           errno);
        }
    }
    if (!file.file_.valid()) {
        throw ZipError(QStringLiteral("Cannot create \"%1\"").arg(shown(file.shownPath_)), EEXIST);
    }
    file.folder_ = std::move(*folder);
    return file;
}

ExtractionTarget::NewFile::~NewFile() {
    if (file_.valid()) {
        file_.reset();
        ::unlinkat(folder_.get(), tempName_.constData(), 0);
    }
}

void ExtractionTarget::NewFile::write(const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(file_.get(), p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ZipError(QStringLiteral("Cannot write \"%1\"").arg(shown(shownPath_)), errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ExtractionTarget::NewFile::commit(std::time_t modified, unsigned mode) {
    if (mode != 0) {
        ::fchmod(file_.get(), mode & 0777);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
    ::futimens(file_.get(), times);
    if (::close(file_.release()) != 0) {
        const int error = errno;
        ::unlinkat(folder_.get(), tempName_.constData(), 0);
        throw ZipError(QStringLiteral("Cannot write \"%1\"").arg(shown(shownPath_)), error);
    }
    if (::renameat(folder_.get(), tempName_.constData(), folder_.get(), name_.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder_.get(), tempName_.constData(), 0);
        throw ZipError(QStringLiteral("Cannot create \"%1\"").arg(shown(shownPath_)), error);
    }
}

} // namespace archive
