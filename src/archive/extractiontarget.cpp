#include "archive/extractiontarget.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include "archive/ziperror.h"

#include <QDir>
#include <algorithm>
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

QByteArray relativePath(const std::vector<QByteArray>& components, std::size_t count) {
    QByteArray relative;
    for (std::size_t i = 0; i < count; ++i) {
        relative += (i == 0 ? QByteArray() : QByteArray("/")) + components[i];
    }
    return relative;
}

} // namespace

ExtractionTarget::ExtractionTarget(const QByteArray& folder) : path_(folder) {
    if (!QDir().mkpath(shown(folder))) {
        throw ZipError(
            platform::Texts::current().text("Cannot create the folder \"%1\"").arg(shown(folder)),
            errno);
    }
    root_.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) {
        throw ZipError(
            platform::Texts::current().text("Cannot open the folder \"%1\"").arg(shown(folder)),
            errno);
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
ExtractionTarget::openFolder(const std::vector<QByteArray>& components, std::size_t count,
                             mode_t lastMode, bool* created) {
    platform::UniqueFd folder(::dup(root_.get()));
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArray relative = relativePath(components, i + 1);
        int fd = openBeneath(root_.get(), relative, O_RDONLY | O_DIRECTORY);
        if (fd < 0 && errno == ENOENT) {
            const mode_t mode = i + 1 == count ? (lastMode & 0777) | 0700 : 0777;
            if (::mkdirat(folder.get(), components[i].constData(), mode) == 0) {
                if (created != nullptr && i + 1 == count) {
                    *created = true;
                }
            } else if (errno != EEXIST) {
                throw ZipError(platform::Texts::current()
                                   .text("Cannot create the folder \"%1\"")
                                   .arg(shown(shownPath(components, i + 1))),
                               errno);
            }
            fd = openBeneath(root_.get(), relative, O_RDONLY | O_DIRECTORY);
        }
        if (fd < 0) {
            if (errno == EXDEV || errno == ELOOP) {
                return std::nullopt;
            }
            throw ZipError(platform::Texts::current()
                               .text("Cannot create the folder \"%1\"")
                               .arg(shown(shownPath(components, i + 1))),
                           errno);
        }
        folder.reset(fd);
    }
    return folder;
}

std::optional<ExtractionTarget::Place>
ExtractionTarget::place(const std::vector<QByteArray>& components) {
    std::optional<platform::UniqueFd> folder = openFolder(components, components.size() - 1, 0777);
    if (!folder) {
        return std::nullopt;
    }
    return Place{std::move(*folder), components.back(), shownPath(components, components.size())};
}

ExtractionTarget::FolderResult
ExtractionTarget::makeFolders(const std::vector<QByteArray>& components, mode_t mode) {
    bool created = false;
    if (!openFolder(components, components.size(), mode, &created)) {
        return FolderResult::Outside;
    }
    return created ? FolderResult::Created : FolderResult::Existing;
}

void ExtractionTarget::setFolderAttributes(const std::vector<QByteArray>& components, mode_t mode,
                                           std::time_t modified) {
    folders_.push_back({components, mode, modified});
}

void ExtractionTarget::finishFolders() {
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const FolderAttributes& a, const FolderAttributes& b) {
                         return a.components.size() > b.components.size();
                     });
    for (const FolderAttributes& f : folders_) {
        const platform::UniqueFd fd(openBeneath(
            root_.get(), relativePath(f.components, f.components.size()), O_RDONLY | O_DIRECTORY));
        if (!fd.valid()) {
            continue;
        }
        if (f.mode != 0) {
            ::fchmod(fd.get(), f.mode & 0777);
        }
        const timespec times[2] = {{0, UTIME_OMIT}, {f.modified, 0}};
        ::futimens(fd.get(), times);
    }
    folders_.clear();
}

QByteArray ExtractionTarget::freeName(int folderFd, const QByteArray& name) {
    QByteArray stem = name;
    QByteArray extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    for (int number = 2;; ++number) {
        QByteArray candidate = stem + " (" + QByteArray::number(number) + ")" + extension;
        struct stat st {};
        if ((::fstatat(folderFd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
             errno == ENOENT) ||
            number > 100000) {
            return candidate;
        }
    }
}

} // namespace archive
