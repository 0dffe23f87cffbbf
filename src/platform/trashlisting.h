#pragma once
// What the freedesktop trash folders hold: the home trash and the trash of every mounted
// volume, each item with its original path and deletion date from its .trashinfo file.
#include "platform/path.h"
#include "platform/volumes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct TrashedItem {
    QString path;         // the item in <trash>/files
    QString originalPath; // where it was deleted from; empty without a readable .trashinfo
    QDateTime deletionDate;
    bool isDir = false;
    std::int64_t size = 0;
    std::int64_t mtimeMs = -1;

    // The original name, or the name in the trash when the original path is unknown.
    QString displayName() const;
};

class TrashListing {
public:
    // The trash folders that exist: dataHome/Trash, then for each drive other than "/"...
    // its .Trash/uid (only when .Trash is a real folder with the sticky bit) and .Trash-uid.
    // "/" itself is included too, for trash folders made there by root.
    static QStringList trashFolders(const Volumes& volumes, const QString& dataHome, unsigned uid);
    // trashFolders with $XDG_DATA_HOME (or ~/.local/share) and the real user id.
    static QStringList trashFolders(const Volumes& volumes);

    // Items of one trash folder. topDir is the folder that relative paths in its .trashinfo
    // files are relative to: the volume's mount point, or empty for the home trash (whose
    // paths are absolute).
    static std::vector<TrashedItem> list(const QString& trashFolder, const QString& topDir);
    static std::vector<TrashedItem> listAll(const Volumes& volumes);
    // $XDG_DATA_HOME/Trash (or ~/.local/share/Trash).
    static Path homeTrash();

    struct Info {
        QByteArray path; // still percent-encoded
        QString deletionDate;
    };
    // The [Trash Info] group of a .trashinfo file.
    static Info parseInfo(const QByteArray& text);
    // Percent-decodes a path to the raw bytes it names.
    static QString decodePath(const QByteArray& encoded);

    // Where an item at the top of a trash folder's files was deleted from, by its .trashinfo:
    // a relative path counts from the volume that holds the trash, and the home trash takes
    // absolute paths only. Nothing when the item is not at the top of a trash, its .trashinfo
    // cannot be read, or the path has ".." steps.
    static std::optional<Path> originOf(const Path& item);
};

} // namespace platform
