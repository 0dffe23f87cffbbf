#include "platform/diskspace.h"

namespace platform {

TDiskSpace::TDiskSpace(DriveStates& drives, const QString& root, QObject* parent, int intervalMs)
    : QObject(parent), drives_(drives), root_(root) {
    connect(&drives_, &DriveStates::changed, this, [this](const QString& drive) {
        if (drive == root_) {
            take(drives_.status(drive));
        }
    });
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
    quiet_ = true;
    const DriveStatus known = drives_.status(root_);
    free_ = known.space ? std::int64_t(known.space->freeBytes) : -1;
    total_ = known.space ? std::int64_t(known.space->totalBytes) : -1;
    if (known.health != DriveHealth::Unknown) {
        quiet_ = false;
    }
    drives_.refresh(root_);
}

void TDiskSpace::poll() {
    drives_.refresh(root_);
}

void TDiskSpace::pause() {
    timer_.stop();
}

void TDiskSpace::resume() {
    if (!timer_.isActive()) {
        poll();
        timer_.start();
    }
}

void TDiskSpace::take(const DriveStatus& status) {
    const bool quiet = std::exchange(quiet_, false);
    if (!status.space) {
        free_ = total_ = -1;
        return;
    }
    const auto freeBytes = std::int64_t(status.space->freeBytes);
    const auto totalBytes = std::int64_t(status.space->totalBytes);
    if (freeBytes == free_ && totalBytes == total_) {
        return;
    }
    free_ = freeBytes;
    total_ = totalBytes;
    if (!quiet && OnSpaceChange) {
        OnSpaceChange(*this, freeBytes, totalBytes);
    }
}

} // namespace platform
