#include "archive/ziplist.h"

#include "archive/encryptedzipfile.h"
#include "archive/ziperror.h"

#include "platform/path.h"
#include "platform/walker.h"

#include "platform/uniquefd.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

std::optional<std::uint64_t> ZipList::folderSize(const QString& folder,
                                                 const std::function<bool()>& keepGoing) {
    std::uint64_t total = 0;
    platform::WalkOptions options;
    options.foldersBefore = false;
    const platform::WalkEnd end = platform::Walker(options).walk(
        platform::Path::fromString(folder), [&](const platform::WalkItem& item) {
            if (item.kind == platform::WalkItem::Kind::File && item.depth > 0 && item.error == 0) {
                total += std::uint64_t(item.st.st_size);
            }
            return !keepGoing || keepGoing() ? platform::WalkAction::Continue
                                             : platform::WalkAction::Quit;
        });
    if (end != platform::WalkEnd::Finished) {
        return std::nullopt;
    }
    return total;
}

std::optional<ZipList::Selected> ZipList::selected(const QString& path) {
    struct stat st {};
    if (::stat(platform::Path::fromString(path).c_str(), &st) != 0 ||
        !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
        return std::nullopt;
    }
    Selected item;
    item.isFolder = S_ISDIR(st.st_mode);
    item.size = item.isFolder ? 0 : std::uint64_t(st.st_size);
    return item;
}

ZipList ZipList::build(const QString& folder, const QStringList& selectedNames,
                       const Options& options) {
    ZipList list;
    const platform::Path base = platform::Path::fromString(folder);
    for (const QString& name : selectedNames) {
        if (name == QLatin1String("..")) {
            continue;
        }
        const QString path = base.child(name).toString();
        if (options.stopAt && options.stopAt(path)) {
            break;
        }
        const std::optional<Selected> info = selected(path);
        if (!info) {
            continue;
        }
        if (info->isFolder) {
            const std::optional<std::uint64_t> size = folderSize(path, options.keepGoing);
            if (!size) {
                list.cancelled = true;
                return list;
            }
            list.paths.append(path);
            list.total += *size;
        } else if (platform::checkExclusiveWrite(path, options.heldElsewhere).ok()) {
            list.paths.append(path);
            list.total += info->size;
        }
    }
    return list;
}

namespace {

// A damaged archive still begins like one; the run then says what is wrong with it.
bool beginsLikeAnArchive(const QString& path) {
    const platform::UniqueFd fd(
        ::open(platform::Path::fromString(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    char head[4] = {};
    if (!fd.valid() || ::read(fd.get(), head, sizeof head) != ssize_t(sizeof head)) {
        return false;
    }
    return std::memcmp(head, "PK\x03\x04", 4) == 0 || std::memcmp(head, "PK\x05\x06", 4) == 0;
}

bool isRegularFile(const QString& path, struct stat& st) {
    return ::stat(platform::Path::fromString(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ZipList ZipList::filesAmong(const QStringList& paths) {
    ZipList list;
    for (const QString& path : paths) {
        struct stat st {};
        if (isRegularFile(path, st)) {
            list.paths.append(path);
            if (st.st_size >= 1 && st.st_size <= 2'147'483'648LL) {
                list.total += std::uint64_t(st.st_size);
            }
        }
    }
    return list;
}

ZipList ZipList::archivesAmong(const QStringList& paths) {
    ZipList list;
    for (const QString& path : paths) {
        struct stat st {};
        if (!isRegularFile(path, st)) {
            continue;
        }
        try {
            TEncryptedZipFile zip{QString()};
            zip.open(path, ZipFile::OpenMode::Read);
        } catch (const ZipError& e) {
            if (e.systemError() == 0 && !beginsLikeAnArchive(path)) {
                continue; // not an archive
            }
        }
        list.paths.append(path);
    }
    return list;
}

} // namespace archive
