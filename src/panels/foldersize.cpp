#include "panels/foldersize.h"

#include "platform/systemerror.h"
#include "platform/walker.h"

#include <cerrno>
#include <set>
#include <utility>

FolderSize::Result FolderSize::sum(const platform::Path& folder, const std::atomic<bool>& stop) {
    using platform::WalkItem;
    Result result;
    // Files with more than one name, by device and inode: each counts once.
    std::set<std::pair<dev_t, ino_t>> linked;
    platform::WalkOptions options;
    options.systemFolders = platform::WalkOptions::SystemFolders::Skip;
    options.stop = &stop;
    const platform::WalkEnd end = platform::Walker(options).walk(folder, [&](const WalkItem& item) {
        if (item.error != 0) {
            // An entry that went away meanwhile is no loss (the folder itself missing is);
            // a loop was counted already.
            if ((item.error != ENOENT || item.depth == 0) && item.error != ELOOP) {
                if (result.unreadable++ == 0) {
                    result.firstUnreadable = item.path;
                    result.firstReason = platform::systemErrorText(item.error);
                }
            }
        } else if (item.excluded) {
            result.systemFoldersLeftOut = true;
        } else if (item.kind == WalkItem::Kind::File &&
                   (item.st.st_nlink < 2 ||
                    linked.emplace(item.st.st_dev, item.st.st_ino).second)) {
            result.bytes += std::uint64_t(item.st.st_size);
        }
        return platform::WalkAction::Continue;
    });
    result.stopped = end == platform::WalkEnd::Stopped;
    return result;
}

FolderSize::Result FolderSize::sum(const QString& folder, const std::atomic<bool>& stop) {
    return sum(platform::Path::fromString(folder), stop);
}
