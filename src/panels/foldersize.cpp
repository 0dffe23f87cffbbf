#include "panels/foldersize.h"
#include "platform/textdecoding.h"

#include "platform/events.h"
#include "platform/folderlisting.h"

#include <QFile>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

FolderSize::Result FolderSize::sum(const QString& folder, const std::atomic<bool>& abort) {
    Result result;
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
    struct stat st;
    if (stat(platform::fileNameToBytes(folder).constData(), &st) == 0) {
        visited.emplace(st.st_dev, st.st_ino);
    }
    std::vector<QString> pending{folder.endsWith(QLatin1Char('/')) ? folder
                                                                   : folder + QLatin1Char('/')};
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();
        platform::FolderListing::list(
            current,
            [](const char* name) { return !(name[0] == '.' && name[1] == '.' && name[2] == '\0'); },
            [&](const platform::ListedItem& item) {
                if (item.isDir) {
                    if (visited.emplace(item.device, item.inode).second) {
                        pending.push_back(current + platform::fileNameFromBytes(item.name) +
                                          QLatin1Char('/'));
                    }
                } else {
                    result.bytes += double(item.size);
                }
            });
        platform::pumpEvents();
        if (abort.load()) {
            result.stopped = true;
            break;
        }
    }
    return result;
}
