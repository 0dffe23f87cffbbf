#include "archive/ziplist.h"

#include "platform/path.h"
#include "platform/walker.h"

#include <sys/stat.h>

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

} // namespace archive
