#include "fileops/shelloperations.h"

#include "platform/folderlisting.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"

#include <cerrno>
#include <sys/stat.h>

namespace shellops {

FolderCreation CreateFolderPath(const QString& path) {
    FolderCreation result;
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    if (folder.isEmpty() || folder == QLatin1String("/")) {
        return result;
    }
    if (platform::FolderListing::isFolder(folder)) {
        result.existed = true;
        return result;
    }
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        FolderCreation parent = CreateFolderPath(folder.left(slash));
        if (!parent.error.isEmpty()) {
            return parent;
        }
    }
    if (::mkdir(platform::fileNameToBytes(folder).constData(), 0777) != 0) {
        result.error = platform::systemErrorText(errno);
        return result;
    }
    result.created = true;
    return result;
}

} // namespace shellops
