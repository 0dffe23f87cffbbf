#include "platform/folderlisting.h"
#include "platform/attributes.h"
#include "platform/foldernames.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The listing's attributes from the one statx of each entry, the encrypted flag included.
std::uint32_t attributesFromStatx(const char* name, const struct statx& st, bool isDir) {
    std::uint32_t attr = 0;
    if ((st.stx_attributes_mask & STATX_ATTR_ENCRYPTED) &&
        (st.stx_attributes & STATX_ATTR_ENCRYPTED)) {
        attr |= AttrEncrypted;
    }
    if (isDir) {
        attr |= 0x10;
    }
    if (S_ISLNK(st.stx_mode)) {
        attr |= 0x400;
    }
    if (!(st.stx_mode & S_IWUSR)) {
        attr |= 0x1;
    }
    if (name[0] == '.' && !(name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        attr |= 0x2;
    }
    if (S_ISREG(st.stx_mode)) {
        attr |= 0x20;
    }
    return attr;
}

bool isDotDot(const char* name) {
    return name[0] == '.' && name[1] == '.' && name[2] == '\0';
}

// Fills item for name in the folder fd; false when it vanished between readdir and stat.
// With folderPath, the stored attribute bits too.
bool statItem(int fd, const char* name, ListedItem& item, const QByteArray* folderPath) {
    struct statx st;
    if (statx(fd, name, AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME, &st) != 0) {
        return false;
    }
    item.name = name;
    item.isLink = S_ISLNK(st.stx_mode);
    item.isDir = S_ISDIR(st.stx_mode);
    item.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    item.inode = st.stx_ino;
    if (item.isLink) {
        struct stat target;
        item.isDir = fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        if (item.isDir) {
            item.device = target.st_dev;
            item.inode = target.st_ino;
        }
    }
    item.isRegular = S_ISREG(st.stx_mode);
    item.attr = attributesFromStatx(name, st, item.isDir);
    item.size = item.isDir ? 0 : std::int64_t(st.stx_size);
    item.mtimeMs = std::int64_t(st.stx_mtime.tv_sec) * 1000 + st.stx_mtime.tv_nsec / 1000000;
    if (folderPath != nullptr && !isDotDot(name)) {
        item.stored = readStoredAttributesAt(fd, *folderPath, name);
    }
    return true;
}

// Below this many names a second thread costs more than it saves.
constexpr std::size_t ParallelStatMinimum = 4096;
// More threads than this only contend in the kernel for the folder's locks.
constexpr std::size_t MaxStatThreads = 4;

} // namespace

int FolderListing::list(const QString& folder, const std::function<bool(const char*)>& accept,
                        const std::function<void(const ListedItem&)>& sink,
                        const std::function<void(std::size_t)>& reserve, std::size_t storedUpTo) {
    const QByteArray path = fileNameToBytes(folder);
    const UniqueFd dir(open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        return errno;
    }
    const int fd = dir.get();

    // Names first, so the caller can size its list once instead of growing it.
    FolderNames read;
    FolderNames::Options options;
    options.dotDot = path != "/";
    struct stat self;
    if (fstat(fd, &self) == 0 && self.st_size > 0) {
        options.sizeHint = std::min<std::size_t>(std::size_t(self.st_size), 64u << 20);
    }
    if (const int error = read.read(fd, options)) {
        return error;
    }
    std::vector<const char*> names;
    names.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (accept(read.name(i))) {
            names.push_back(read.name(i));
        }
    }
    if (reserve) {
        reserve(names.size());
    }

    // The stat calls (and the stored bits' reads) are most of a big folder's read, nearly all
    // of it time in the kernel: helper threads stat the later parts meanwhile, one part per
    // ParallelStatMinimum names up to MaxStatThreads, and the sink still sees the names in the
    // order they were read.
    const std::size_t count = names.size();
    const QByteArray* storedPath = count <= storedUpTo ? &path : nullptr;
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(count / ParallelStatMinimum, std::thread::hardware_concurrency()), 1,
        MaxStatThreads);
    const std::size_t part = (count + threads - 1) / std::max<std::size_t>(threads, 1);
    const std::size_t first = std::min(count, part);
    std::vector<ListedItem> later(count - first);
    std::vector<char> found(count - first);
    std::vector<std::jthread> helpers;
    for (std::size_t begin = first; begin < count; begin += part) {
        const std::size_t end = std::min(count, begin + part);
        helpers.emplace_back([&, begin, end] {
            for (std::size_t i = begin; i < end; ++i) {
                found[i - first] = statItem(fd, names[i], later[i - first], storedPath);
            }
        });
    }
    for (std::size_t i = 0; i < first; ++i) {
        ListedItem item;
        if (statItem(fd, names[i], item, storedPath)) {
            sink(item);
        }
    }
    helpers.clear(); // joins
    for (std::size_t i = 0; i < later.size(); ++i) {
        if (found[i]) {
            sink(later[i]);
        }
    }
    return 0;
}

bool FolderListing::canOpen(const QString& folder) {
    const int fd =
        open(platform::fileNameToBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

bool FolderListing::canEnumerate(const QString& folder) {
    DirHandle dir(opendir(platform::fileNameToBytes(folder).constData()));
    return dir && readdir(dir.get()) != nullptr;
}

bool FolderListing::isFolder(const QString& path) {
    struct stat st;
    return !path.isEmpty() && stat(platform::fileNameToBytes(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool FolderListing::exists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && lstat(platform::fileNameToBytes(path).constData(), &st) == 0;
}

QString FolderListing::finalPath(const QString& path, int* errorOut) {
    char buffer[PATH_MAX];
    if (!realpath(platform::fileNameToBytes(path).constData(), buffer)) {
        if (errorOut) {
            *errorOut = errno;
        }
        return QString();
    }
    return platform::fileNameFromBytes(buffer);
}

namespace {

QString& recordedCurrentFolder() {
    static QString folder;
    return folder;
}

QString processWorkingFolder() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? platform::fileNameFromBytes(cwd.get()) : QStringLiteral("/");
}

} // namespace

void FolderListing::setCurrentFolder(const QString& folder) {
    recordedCurrentFolder() = folder;
}

QString FolderListing::currentFolder() {
    const QString& folder = recordedCurrentFolder();
    return folder.isEmpty() ? processWorkingFolder() : folder;
}

void FolderListing::leaveStartFolder() {
    recordedCurrentFolder() = processWorkingFolder();
    // "/" always exists; failing would only leave the process where it was.
    [[maybe_unused]] const int result = chdir("/");
}

QString FolderListing::resolve(const QString& path, const QString& base) {
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return path;
    }
    QString resolved = QDir::cleanPath(base + QLatin1Char('/') + path);
    // cleanPath keeps ".." that climb above "/"; the system stays at "/" there.
    while (resolved.startsWith(QLatin1String("/..")) &&
           (resolved.size() == 3 || resolved.at(3) == QLatin1Char('/'))) {
        resolved.remove(0, 3);
    }
    return resolved.isEmpty() ? QStringLiteral("/") : resolved;
}

} // namespace platform
