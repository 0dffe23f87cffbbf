#pragma once
// Where a panel path leads when it goes into an archive: "/x/a.tar.gz/dir/" is the folder dir
// of the archive /x/a.tar.gz, "/x/a.zip/in/b.tar/" the root of the archive b.tar inside a.zip.
// Paths of folders on disk are left alone. All of it touches files: call it on a worker.
#include "archivefs/archivecache.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>
#include <utility>

namespace archivefs {

struct Location {
    std::shared_ptr<const OpenArchive> archive; // the innermost archive reached
    std::uint32_t node = ArchiveIndex::Root;    // the folder reached, or the file
    bool file = false;     // the path names a file in the archive that is no archive
    bool fellBack = false; // the path named nothing there: node is the nearest folder above
    // Why nothing could be listed (archive is then none or the one holding the failure).
    QString error;
    bool needsPassword = false;
    bool wrongPassword = false;
    QString passwordFor;

    // The panel folder of node: its shown path with a trailing "/".
    QString folderPath() const;
};

class ArchiveLocation {
public:
    // The archive file path lies in (or is) and the rest of path below it; nothing when path
    // is a folder on disk, leads through no archive, or names nothing.
    static std::optional<std::pair<QString, QByteArray>> split(const QString& path);
    static std::optional<Location> locate(const QString& path,
                                          const std::atomic<bool>* stop = nullptr);
    // The node a link leads to inside its archive; nothing when it leads out of it or to
    // nothing there.
    static std::optional<std::uint32_t> resolveLink(const ArchiveIndex& index, std::uint32_t link);
};

} // namespace archivefs
