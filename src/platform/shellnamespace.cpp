#include "shellnamespace.h"

#include <QSysInfo>

namespace platform {

ShellNamespace::ShellNamespace(const Volumes& volumes) : volumes_(volumes) {}

QString ShellNamespace::displayName(const QString& parsingName) const {
    if (parsingName == computer()) {
        const QString host = QSysInfo::machineHostName();
        return host.isEmpty() ? QStringLiteral("Computer") : host;
    }
    if (parsingName == QLatin1String("::trash")) {
        return QStringLiteral("Trash");
    }
    if (parsingName == QLatin1String("::recent")) {
        return QStringLiteral("Recent");
    }
    if (parsingName == QLatin1String("::network")) {
        return QStringLiteral("Network");
    }
    return parsingName;
}

std::optional<std::vector<ShellItem>> ShellNamespace::children(const QString& parsingName) const {
    if (parsingName != computer()) {
        return std::nullopt;
    }
    std::vector<ShellItem> items;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Volume& v : volumes_.drives()) {
        ShellItem item;
        item.parsingName = v.mountPoint;
        item.displayName = Volumes::displayName(v);
        item.path = v.mountPoint;
        item.container = true;
        if (const std::optional<SpaceInfo> space = volumes_.space(v.mountPoint)) {
            item.size = double(space->totalBytes);
        }
        item.modified = now;
        item.iconName = driveIconName(v);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ShellItem> ShellNamespace::rootItems() const {
    return children(computer()).value_or(std::vector<ShellItem>());
}

QString ShellNamespace::resolve(const QString& parsingName) const {
    return isPlace(parsingName) ? QString() : parsingName;
}

QString ShellNamespace::driveIconName(const Volume& v) {
    if (v.network) {
        return QStringLiteral("folder-remote");
    }
    if (Volumes::isCdRom(v)) {
        return QStringLiteral("media-optical");
    }
    return QStringLiteral("drive-harddisk");
}

} // namespace platform
