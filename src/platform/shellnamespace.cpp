#include "platform/shellnamespace.h"

#include "platform/folderlisting.h"
#include "platform/recentlisting.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/trashlisting.h"

#include <QSysInfo>
#include <sys/stat.h>

namespace platform {

namespace {

const QLatin1String separator("/");

struct Place {
    QString name;
    const char* display; // in English; shown in the interface language
    const char* icon;
};

std::vector<Place> placeTable() {
    return {
        {ShellNamespace::trash(), "Trash", "user-trash"},
        {ShellNamespace::recent(), "Recent", "document-open-recent"},
        {ShellNamespace::network(), "Network", "network-workgroup"},
    };
}

} // namespace

ShellNamespace::ShellNamespace(const Volumes& volumes) : volumes_(volumes) {}

std::vector<ShellItem> ShellNamespace::places() {
    const Texts texts = Texts::current();
    std::vector<ShellItem> items;
    for (const Place& place : placeTable()) {
        ShellItem item;
        item.parsingName = place.name;
        item.displayName = texts.text(place.display);
        item.container = true;
        item.iconName = QString::fromLatin1(place.icon);
        items.push_back(std::move(item));
    }
    return items;
}

QString ShellNamespace::canonicalPlace(const QString& parsingName) const {
    if (!isPlace(parsingName)) {
        return QString();
    }
    QString name = parsingName;
    while (name.size() > 2 && name.endsWith(separator)) {
        name.chop(1);
    }
    if (name == computer()) {
        return name;
    }
    for (const ShellItem& place : places()) {
        if (place.parsingName == name) {
            return name;
        }
    }
    // A path of display names: each step must be a pathless child of the step before.
    const int cut = name.lastIndexOf(separator);
    if (cut <= 2) {
        return QString();
    }
    const QString parent = canonicalPlace(name.left(cut));
    if (parent != computer()) {
        return QString();
    }
    // A path typed or kept in either language names the same place.
    const QString child = name.mid(cut + 1);
    for (const Place& place : placeTable()) {
        if (child == QLatin1String(place.display) || child == Texts(false).text(place.display)) {
            return place.name;
        }
    }
    return QString();
}

QString ShellNamespace::displayName(const QString& parsingName) const {
    const QString place = canonicalPlace(parsingName);
    if (place == computer()) {
        const QString host = QSysInfo::machineHostName();
        return host.isEmpty() ? Texts::current().text("Computer") : host;
    }
    for (const ShellItem& item : places()) {
        if (item.parsingName == place) {
            return item.displayName;
        }
    }
    return parsingName;
}

std::vector<ShellItem> ShellNamespace::driveItems(bool networkOnly,
                                                  const SpaceLookup& space) const {
    std::vector<ShellItem> items;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Volume& v : volumes_.drives()) {
        if (networkOnly && !v.network) {
            continue;
        }
        ShellItem item;
        item.parsingName = v.mountPoint;
        item.displayName = Volumes::displayName(v);
        item.path = v.mountPoint;
        item.container = true;
        // Sizes only: a drive that does not answer soon is listed without one.
        const std::optional<SpaceInfo> known =
            space ? space(v.mountPoint)
                  : volumes_.probe(v.mountPoint, std::chrono::milliseconds(300)).space;
        if (known) {
            item.size = double(known->totalBytes);
        }
        item.modified = now;
        item.iconName = driveIconName(v);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ShellItem> ShellNamespace::trashItems() const {
    std::vector<ShellItem> items;
    for (const TrashedItem& trashed : TrashListing::listAll(volumes_)) {
        ShellItem item;
        item.parsingName = trashed.path;
        item.path = trashed.path;
        item.displayName = trashed.displayName();
        item.container = trashed.isDir;
        item.size = trashed.isDir ? -1 : double(trashed.size);
        item.modified = trashed.deletionDate.isValid()
                            ? trashed.deletionDate
                            : QDateTime::fromMSecsSinceEpoch(trashed.mtimeMs);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ShellItem> ShellNamespace::recentItems() const {
    std::vector<ShellItem> items;
    for (const RecentFile& recent : RecentListing::existing()) {
        struct stat st;
        if (stat(fileNameToBytes(recent.path).constData(), &st) != 0) {
            continue;
        }
        ShellItem item;
        item.parsingName = recent.path;
        item.path = recent.path;
        item.displayName = recent.path.mid(recent.path.lastIndexOf(separator) + 1);
        item.container = S_ISDIR(st.st_mode);
        item.size = item.container ? -1 : double(st.st_size);
        item.modified = QDateTime::fromMSecsSinceEpoch(std::int64_t(st.st_mtim.tv_sec) * 1000 +
                                                       st.st_mtim.tv_nsec / 1000000);
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::vector<ShellItem>> ShellNamespace::children(const QString& parsingName) const {
    const QString place = canonicalPlace(parsingName);
    if (place == computer()) {
        std::vector<ShellItem> items = driveItems(false);
        for (ShellItem& item : places()) {
            items.push_back(std::move(item));
        }
        return items;
    }
    if (place == trash()) {
        return trashItems();
    }
    if (place == recent()) {
        return recentItems();
    }
    if (place == network()) {
        return driveItems(true);
    }
    return std::nullopt;
}

std::vector<ShellItem> ShellNamespace::rootItems(const SpaceLookup& space) const {
    std::vector<ShellItem> items = driveItems(false, space);
    for (ShellItem& item : places()) {
        items.push_back(std::move(item));
    }
    return items;
}

QString ShellNamespace::resolve(const QString& parsingName) const {
    if (!isPlace(parsingName)) {
        return parsingName;
    }
    const int cut = parsingName.lastIndexOf(separator);
    if (cut <= 2 || !canonicalPlace(parsingName).isEmpty()) {
        return QString();
    }
    const std::optional<std::vector<ShellItem>> items = children(parsingName.left(cut));
    if (!items) {
        return QString();
    }
    const QString name = parsingName.mid(cut + 1);
    QString found;
    for (const ShellItem& item : *items) {
        if (item.displayName != name || item.path.isEmpty()) {
            continue;
        }
        if (!found.isEmpty()) {
            return QString(); // two items of that name: which one is meant cannot be told
        }
        found = item.path;
    }
    return found;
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
