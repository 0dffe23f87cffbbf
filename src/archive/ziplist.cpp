#include "archive/ziplist.h"
#include "platform/textdecoding.h"

#include "archive/folderwalker.h"

#include <QFile>

namespace archive {

std::optional<std::uint64_t> ZipList::folderSize(const QString& folder,
                                                 const std::function<bool()>& keepGoing) {
    std::uint64_t total = 0;
    const bool complete =
        FolderWalker::walk(platform::fileNameToBytes(folder), [&](const FolderWalker::Item& item) {
            total += item.size;
            return !keepGoing || keepGoing();
        });
    if (!complete) {
        return std::nullopt;
    }
    return total;
}

ZipList ZipList::build(const QString& folder, const QStringList& selectedNames,
                       const Options& options) {
    ZipList list;
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : selectedNames) {
        if (name == QLatin1String("..")) {
            continue;
        }
        const QString path = base + name;
        if (options.stopAt && options.stopAt(path)) {
            break;
        }
        const std::optional<FolderWalker::Item> info =
            FolderWalker::itemAt(platform::fileNameToBytes(path));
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
