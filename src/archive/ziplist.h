#pragma once
#include "platform/writecheck.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace archive {

// The items the zip window packs or unpacks: full paths in panel order and the total of their
// sizes, a folder counting with all files below it.
struct ZipList {
    QStringList paths;
    std::uint64_t total = 0;
    bool cancelled = false; // keepGoing said stop during a size walk

    struct Options {
        platform::HeldElsewhere heldElsewhere;
        // Collecting stops at the first path for which this is true (the right panel passes
        // its CD-ROM test; empty for the left panel).
        std::function<bool(const QString& path)> stopAt;
        // Called between the entries of a size walk (it lets events run); false cancels.
        std::function<bool()> keepGoing;
    };

    // selectedNames: the selected entries of the panel in display order. Folders are always
    // taken (".." never), files only when they pass platform::checkExclusiveWrite.
    static ZipList build(const QString& folder, const QStringList& selectedNames,
                         const Options& options);
    // Sum of the sizes of all files below folder that a folder archive packs (links are not
    // followed); nothing when keepGoing stopped the walk.
    static std::optional<std::uint64_t> folderSize(const QString& folder,
                                                   const std::function<bool()>& keepGoing);

    // What a selected path is, a link followed (the user chose it): a folder, or a file with
    // its size; nothing for anything else or a path that cannot be looked at.
    struct Selected {
        bool isFolder = false;
        std::uint64_t size = 0;
    };
    static std::optional<Selected> selected(const QString& path);

    // The files to pack from a list that comes from elsewhere (the search results): the
    // regular files, folders left out; the total counts the files of 1 byte to 2 GiB.
    static ZipList filesAmong(const QStringList& paths);
    // The archives to unpack from such a list: the regular files that are zip archives by
    // their content, whatever their names. A file that cannot be read stays, so that the run
    // says why.
    static ZipList archivesAmong(const QStringList& paths);
};

} // namespace archive
