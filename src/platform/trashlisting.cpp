#include "platform/trashlisting.h"

#include "platform/folderlisting.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString dataHomeFolder() {
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty() && env.startsWith('/')) {
        return fileNameFromBytes(env);
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool isRealFolder(const QString& path, mode_t* mode = nullptr) {
    struct stat st;
    if (lstat(fileNameToBytes(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (mode) {
        *mode = st.st_mode;
    }
    return true;
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString TrashedItem::displayName() const {
    const QString& p = originalPath.isEmpty() ? path : originalPath;
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList TrashListing::trashFolders(const Volumes& volumes, const QString& dataHome,
                                       unsigned uid) {
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const QString& folder) {
        if (!isRealFolder(folder)) {
            return;
        }
        const QString canonical = FolderListing::finalPath(folder);
        if (seen.contains(canonical)) {
            return;
        }
        seen.insert(canonical);
        folders << folder;
    };
    add(joined(dataHome, QStringLiteral("Trash")));
    const QString id = QString::number(uid);
    for (const Volume& v : volumes.drives()) {
        const QString shared = joined(v.mountPoint, QStringLiteral(".Trash"));
        mode_t mode = 0;
        // A shared trash counts only when nobody can swap it for a link and the sticky bit
        // keeps users from removing each other's folders.
        if (isRealFolder(shared, &mode) && (mode & S_ISVTX)) {
            add(joined(shared, id));
        }
        add(joined(v.mountPoint, QStringLiteral(".Trash-") + id));
    }
    return folders;
}

QStringList TrashListing::trashFolders(const Volumes& volumes) {
    return trashFolders(volumes, dataHomeFolder(), unsigned(getuid()));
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
    const QString files = joined(trashFolder, QStringLiteral("files"));
    const QString infoFolder = joined(trashFolder, QStringLiteral("info"));
    FolderListing::list(
        files, [](const char*) { return true; },
        [&](const ListedItem& listed) {
            const QString name = fileNameFromBytes(listed.name);
            if (name == QLatin1String("..")) {
                return;
            }
            TrashedItem item;
            item.path = joined(files, name);
            item.isDir = listed.isDir && !listed.isLink;
            item.size = listed.size;
            item.mtimeMs = listed.mtimeMs;
            QFile infoFile(joined(infoFolder, name + QStringLiteral(".trashinfo")));
            // .trashinfo files are small; a huge one is not ours to read.
            if (infoFile.open(QIODevice::ReadOnly) && infoFile.size() < 65536) {
                const Info info = parseInfo(infoFile.readAll());
                QString original = decodePath(info.path);
                if (!original.isEmpty() && !original.startsWith(QLatin1Char('/'))) {
                    original = topDir.isEmpty() ? QString() : joined(topDir, original);
                }
                item.originalPath = original;
                item.deletionDate = QDateTime::fromString(info.deletionDate, Qt::ISODate);
            }
            items.push_back(std::move(item));
        });
    return items;
}

std::vector<TrashedItem> TrashListing::listAll(const Volumes& volumes) {
    std::vector<TrashedItem> all;
    const QString home = joined(dataHomeFolder(), QStringLiteral("Trash"));
    for (const QString& folder : trashFolders(volumes)) {
        QString topDir;
        if (folder != home) {
            // <mount>/.Trash-uid or <mount>/.Trash/uid
            topDir = folder.left(folder.lastIndexOf(QLatin1Char('/')));
            if (topDir.endsWith(QLatin1String("/.Trash"))) {
                topDir.chop(7);
            }
            if (topDir.isEmpty()) {
                topDir = QStringLiteral("/");
            }
        }
        std::vector<TrashedItem> items = list(folder, topDir);
        std::move(items.begin(), items.end(), std::back_inserter(all));
    }
    return all;
}

} // namespace platform
