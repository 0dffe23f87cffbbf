#include "platform/diskspace.h"

#include "platform/textdecoding.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

TDiskSpace::TDiskSpace(const Volumes& volumes, const QString& root, QObject* parent, int intervalMs)
    : QObject(parent), volumes_(volumes), root_(root) {
    readQuietly();
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &TDiskSpace::poll);
    timer_.start();
}

void TDiskSpace::setDiskRoot(const QString& root) {
    if (root == root_) {
        return;
    }
    root_ = root;
    readQuietly();
}

void TDiskSpace::readQuietly() {
    const std::optional<SpaceInfo> space = volumes_.space(root_);
    free_ = space ? std::int64_t(space->freeBytes) : -1;
    total_ = space ? std::int64_t(space->totalBytes) : -1;
}

void TDiskSpace::poll() {
    const std::optional<SpaceInfo> space = volumes_.space(root_);
    if (!space) {
        free_ = total_ = -1;
        return;
    }
    const auto freeBytes = std::int64_t(space->freeBytes);
    const auto totalBytes = std::int64_t(space->totalBytes);
    if (freeBytes == free_ && totalBytes == total_) {
        return;
    }
    free_ = freeBytes;
    total_ = totalBytes;
    if (OnSpaceChange) {
        OnSpaceChange(*this, freeBytes, totalBytes);
    }
}

int driveReadyError(const QString& mountPoint) {
    struct statvfs s;
    if (statvfs(fileNameToBytes(mountPoint).constData(), &s) == 0) {
        return 0;
    }
    return errno;
}

} // namespace platform
