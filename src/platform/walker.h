#pragma once
// The one walk over a folder tree: folder size, zip listing and the progress totals of the
// file operation engine use it.
//
// - Each folder is read once, and every entry is looked at with fstatat relative to the
//   folder's descriptor, so neither depth nor PATH_MAX limits the walk. At most
//   WalkOptions::maxOpenFolders descriptors are open; a folder whose descriptor was given up
//   is opened again through ".." of its child, checked by device and inode.
// - The visitor answers each item with Continue, Skip (do not enter this folder) or Quit.
// - Errors are items: an entry that cannot be looked at, a folder that cannot be opened or
//   read, a folder that leads back to one of its ancestors (ELOOP). Such a folder is visited
//   once, as the error item. The walk goes on after them.
// - Stopping: the caller's own atomic flag, checked before every entry, may be set from any
//   thread. An exception thrown by the visitor ends the walk and passes on to the caller.
#include "platform/path.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <sys/stat.h>

namespace platform {

enum class WalkAction { Continue, Skip, Quit };
enum class WalkEnd { Finished, Quit, Stopped };

struct WalkItem {
    enum class Kind { Unknown, File, Folder, Link, Other };

    Kind kind = Kind::Unknown;
    Path path; // full path
    // The stat data of the entry: of the link itself unless links are followed (then of its
    // target; a dangling link stays a Link). Zeroed where the entry could not be looked at.
    struct stat st {};
    int depth = 0;              // 0 for the folder the walk started at
    int error = 0;              // errno; non-zero makes this an error item (see the header comment)
    bool afterContents = false; // a folder's second visit, after everything in it
    bool viaLink = false;       // a link followed to what it points to
    bool excluded = false;      // a folder the walk does not enter (/proc, /sys, /dev)
    bool hasStat = true;        // false: st holds the type bits only (WalkOptions::statFiles)
    // The descriptor of the folder that holds the item and the item's name in it, for
    // openat() during the visit (both are valid only until the visitor returns). For the
    // starting point: the folder and name the walk was given, or -1 and empty.
    int folderFd = -1;
    QByteArrayView name;

    bool isFolder() const { return kind == Kind::Folder; }
    // The path below the starting folder ("sub/file"); empty for the starting folder.
    QByteArrayView relativeBytes() const;
    Path relative() const { return Path::fromBytes(relativeBytes()); }

private:
    friend class Walker;
    qsizetype relativeStart_ = 0;
};

struct WalkOptions {
    // Follow symbolic links to what they point to. Off: a link is a Link item. The starting
    // folder itself is followed either way, as `du` and `find -H` do.
    bool followLinks = false;
    // /proc, /sys and /dev: Auto stays out of them when the walk starts at "/"; Skip never
    // enters them (the starting folder included); Enter walks them like any folder.
    enum class SystemFolders { Auto, Skip, Enter };
    SystemFolders systemFolders = SystemFolders::Auto;
    // Entries of a folder in byte order of their names; otherwise in the folder's own order.
    bool sorted = false;
    // Visit folders before their contents, after them, or both.
    bool foldersBefore = true;
    bool foldersAfter = false;
    bool hidden = true; // names beginning with "."
    // Within each folder, the entries that are not folders come first, then the folders (each
    // group in the order above). The file search lists a folder's files before its subfolders.
    bool foldersLast = false;
    // Off: an entry that the folder listing already names as something other than a folder
    // is visited without being looked at (hasStat false, only the type bits of st_mode set),
    // and the visitor calls fstatat(folderFd, name) for the few it needs. Folders are always
    // looked at.
    bool statFiles = true;
    int maxOpenFolders = 64;
    const std::atomic<bool>* stop = nullptr;
};

class Walker {
public:
    using Visitor = std::function<WalkAction(const WalkItem& item)>;

    explicit Walker(WalkOptions options = {}) : options_(options) {}

    // Visits root and, when it is a folder, everything below it, depth first.
    WalkEnd walk(const Path& root, const Visitor& visit);
    // The same from the entry name in the folder open as folderFd, which stays open during the
    // walk; path is the entry's full path, for the items.
    WalkEnd walk(int folderFd, const char* name, const Path& path, const Visitor& visit);

private:
    class Run;
    // The walk grows and shrinks one path in place instead of building one per entry.
    static QByteArray& bytesOf(Path& path) { return path.bytes_; }
    static void setRelativeStart(WalkItem& item, qsizetype start) { item.relativeStart_ = start; }

    WalkOptions options_;
};

} // namespace platform
