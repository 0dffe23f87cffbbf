#include "support/fakevolumes.h"

#include <QDir>
#include <cerrno>

namespace platform {

std::vector<Volume> FakeVolumes::drives() const {
    std::vector<Volume> result;
    result.reserve(list.size());
    for (const Drive& d : list) {
        result.push_back(d.volume);
    }
    return result;
}

const FakeVolumes::Drive* FakeVolumes::find(const QString& drive) const {
    const QString p = drive.startsWith(QLatin1Char('/')) ? QDir::cleanPath(drive) : QString();
    for (const Drive& d : list) {
        if (d.volume.mountPoint == p) {
            return &d;
        }
    }
    return nullptr;
}

std::optional<SpaceInfo> FakeVolumes::space(const QString& drive) const {
    const int asked = ++*spaceAsked;
    const Drive* d = find(drive);
    if (!d || !d->responding || !d->space) {
        return std::nullopt;
    }
    SpaceInfo space = *d->space;
    if (busy) {
        space.freeBytes += std::uint64_t(asked);
    }
    return space;
}

DriveStatus FakeVolumes::probe(const QString& drive, std::chrono::milliseconds deadline) const {
    const Drive* d = find(drive);
    DriveStatus status;
    if (d == nullptr) {
        status.health = DriveHealth::NotReady;
        status.error = ENOENT;
        return status;
    }
    if (!d->responding) {
        status.health = DriveHealth::NotResponding;
        return status;
    }
    return Volumes::probe(drive, deadline);
}

} // namespace platform
