#include "fileops/shelloperations.h"

#include "platform/fileoperation.h"
#include "platform/folderlisting.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"

#include <cerrno>
#include <sys/stat.h>

namespace shellops {

bool mydlgCopyFiles(const platform::ItemSet& items, const QString& destination,
                    platform::OperationUi& ui, const std::atomic<bool>* stop) {
    platform::FileOperation operation(ui);
    operation.setStopFlag(stop);
    const platform::OperationResult result = operation.copy(items, destination);
    return !result.aborted && !result.destinationMissing;
}

int mydlgMoveFiles(const platform::ItemSet& items, const QString& destination,
                   platform::OperationUi& ui, const std::atomic<bool>* stop) {
    platform::FileOperation operation(ui);
    operation.setStopFlag(stop);
    const platform::OperationResult result = operation.move(items, destination);
    if (result.destinationMissing) {
        return -1;
    }
    return result.aborted ? 0 : 1;
}

int mydlgDeleteFiles(const platform::ItemSet& items, platform::OperationUi& ui,
                     const std::atomic<bool>* stop) {
    platform::FileOperation operation(ui);
    operation.setStopFlag(stop);
    (void)operation.remove(items);
    return -1;
}

bool mydlgRenameFiles(const QString& path, const QString& newName, platform::OperationUi& ui) {
    platform::FileOperation operation(ui);
    return !operation.rename(path, newName).aborted;
}

bool CreateFolderPath(const QString& path, const std::function<void(const QString&)>& report) {
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    if (folder.size() < 3 || platform::FolderListing::isFolder(folder)) {
        return false;
    }
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        CreateFolderPath(folder.left(slash), report);
    }
    if (::mkdir(platform::fileNameToBytes(folder).constData(), 0777) != 0) {
        const int error = errno;
        if (report) {
            report(platform::systemErrorText(error));
        }
        return false;
    }
    return true;
}

} // namespace shellops
