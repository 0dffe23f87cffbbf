#include "support/fakevolumes.h"

#include <QDir>

namespace platform {

std::vector<Volume> FakeVolumes::drives() const {
    std::vector<Volume> result;
    result.reserve(list.size());
    for (const Drive& d : list) {
        result.push_back(d.volume);
    }
    return result;
}

std::optional<SpaceInfo> FakeVolumes::space(const QString& drive) const {
    const QString p = drive.startsWith(QLatin1Char('/')) ? QDir::cleanPath(drive) : QString();
    for (const Drive& d : list) {
        if (d.volume.mountPoint == p) {
            return d.space;
        }
    }
    return std::nullopt;
}

} // namespace platform
