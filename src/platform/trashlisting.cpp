#include "platform/trashlisting.h"

#include "platform/ownfile.h"
#include "platform/trash.h"

#include "platform/folderlisting.h"
#include "platform/path.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QDir>
#include <QSet>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Path dataHomeFolder() {
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty() && env.startsWith('/')) {
        return Path::fromBytes(env);
    }
    return Path::fromString(QDir::homePath()).child(".local/share");
}

bool isRealFolder(const Path& path, mode_t* mode = nullptr) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (mode) {
        *mode = st.st_mode;
    }
    return true;
}

// A .trashinfo file: small, so a huge one is not ours to read. Empty when it cannot be read.
QByteArray readInfoFile(const Path& path) {
    const OwnFile::Result read = OwnFile::read(path, 65535, OwnFile::Links::Refuse);
    return read.ok() ? read.bytes : QByteArray();
}

} // namespace

QString TrashedItem::displayName() const {
    return Path::fromString(originalPath.isEmpty() ? path : originalPath).fileName();
}

QStringList TrashListing::trashFolders(const Volumes& volumes, const QString& dataHome,
                                       unsigned uid) {
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const Path& folder) {
        if (!isRealFolder(folder)) {
            return;
        }
        const QString canonical = FolderListing::finalPath(folder.toString());
        if (seen.contains(canonical)) {
            return;
        }
        seen.insert(canonical);
        folders << folder.toString();
    };
    add(Path::fromString(dataHome).child("Trash"));
    const QByteArray id = QByteArray::number(uid);
    for (const Volume& v : volumes.drives()) {
        // A mount that does not answer keeps its trash to itself: the others still list.
        if (volumes.probe(v.mountPoint, std::chrono::milliseconds(200)).health !=
            DriveHealth::Ready) {
            continue;
        }
        const Path mountPoint = Path::fromString(v.mountPoint);
        const Path shared = mountPoint.child(".Trash");
        mode_t mode = 0;
        // A shared trash counts only when nobody can swap it for a link and the sticky bit
        // keeps users from removing each other's folders.
        if (isRealFolder(shared, &mode) && (mode & S_ISVTX)) {
            add(shared.child(id));
        }
        add(mountPoint.child(".Trash-" + id));
    }
    return folders;
}

QStringList TrashListing::trashFolders(const Volumes& volumes) {
    return trashFolders(volumes, dataHomeFolder().toString(), unsigned(getuid()));
}

TrashListing::Info TrashListing::parseInfo(const QByteArray& text) {
    Info info;
    bool inGroup = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup) {
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            continue;
        }
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Path" && info.path.isEmpty()) {
            info.path = value;
        } else if (key == "DeletionDate" && info.deletionDate.isEmpty()) {
            info.deletionDate = QString::fromLatin1(value);
        }
    }
    return info;
}

QString TrashListing::decodePath(const QByteArray& encoded) {
    return fileNameFromBytes(QByteArray::fromPercentEncoding(encoded));
}

std::vector<TrashedItem> TrashListing::list(const QString& trashFolder, const QString& topDir) {
    std::vector<TrashedItem> items;
    const Path trash = Path::fromString(trashFolder);
    const Path files = trash.child("files");
    const Path infoFolder = trash.child("info");
    FolderListing::list(
        files.toString(), [](const char*) { return true; },
        [&](const ListedItem& listed) {
            const QByteArray name(listed.name);
            if (name == "..") {
                return;
            }
            TrashedItem item;
            item.path = files.child(name).toString();
            item.isDir = listed.isDir && !listed.isLink;
            item.size = listed.size;
            item.mtimeMs = listed.mtimeMs;
            const QByteArray infoText = readInfoFile(infoFolder.child(name + ".trashinfo"));
            if (!infoText.isEmpty()) {
                const Info info = parseInfo(infoText);
                QString original = decodePath(info.path);
                if (!original.isEmpty() && !original.startsWith(QLatin1Char('/'))) {
                    original = topDir.isEmpty()
                                   ? QString()
                                   : Path::fromString(topDir).child(original).toString();
                }
                item.originalPath = original;
                item.deletionDate = QDateTime::fromString(info.deletionDate, Qt::ISODate);
            }
            items.push_back(std::move(item));
        });
    return items;
}

std::optional<Path> TrashListing::originOf(const Path& item) {
    const std::optional<TrashPlace> place = trashPlaceOf(item);
    if (!place || place->info.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray text = readInfoFile(place->info);
    const QByteArray encoded = parseInfo(text).path;
    if (encoded.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray raw = QByteArray::fromPercentEncoding(encoded);
    // A path that climbs out with ".." is no place an item was deleted from.
    for (const QByteArray& step : raw.split('/')) {
        if (step == "..") {
            return std::nullopt;
        }
    }
    if (raw.startsWith('/')) {
        const Path origin = Path::fromBytes(raw);
        return origin.hasParent() ? std::optional<Path>(origin) : std::nullopt;
    }
    if (place->trashFolder == homeTrash()) {
        return std::nullopt;
    }
    // <top>/.Trash-uid or <top>/.Trash/uid
    Path top = place->trashFolder.parent();
    if (top.name() == ".Trash") {
        top = top.parent();
    }
    const Path origin = top.child(raw);
    return origin.hasParent() ? std::optional<Path>(origin) : std::nullopt;
}

Path TrashListing::homeTrash() {
    return dataHomeFolder().child("Trash");
}

std::vector<TrashedItem> TrashListing::listAll(const Volumes& volumes) {
    std::vector<TrashedItem> all;
    const Path home = dataHomeFolder().child("Trash");
    for (const QString& folder : trashFolders(volumes)) {
        QString topDir;
        const Path trash = Path::fromString(folder);
        if (trash != home) {
            // <mount>/.Trash-uid or <mount>/.Trash/uid
            Path top = trash.parent();
            if (top.name() == ".Trash") {
                top = top.parent();
            }
            topDir = top.toString();
        }
        std::vector<TrashedItem> items = list(folder, topDir);
        std::move(items.begin(), items.end(), std::back_inserter(all));
    }
    return all;
}

} // namespace platform
