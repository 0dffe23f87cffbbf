#pragma once
// Fills a panel's entry list from a folder inside an archive: the five columns as for a folder
// on disk (name, extension, size, date, attributes), the panel's filter and hidden-name rule,
// its sort, and "[..]" always, which at the archive's root leads to the folder holding the
// archive. Safe on any thread, like FolderReader.
#include "panels/panelstate.h"

#include <QString>
#include <atomic>
#include <memory>

namespace archivefs {
class PrivateCopy;
struct Location;
} // namespace archivefs

namespace platform {
class Volumes;
}

class ArchiveFolderReader {
public:
    struct Outcome {
        bool handled = false; // the path leads into an archive
        bool refused = false; // nothing was listed
        QString reason;       // the message to show, when there is one
        // The path named a file of the archive: its private copy, to open.
        QString openCopy;
        std::shared_ptr<archivefs::PrivateCopy> copyHolder;
        // The archive (or the entry it lies in) needs a password not known yet.
        bool needsPassword = false;
        bool wrongPassword = false;
        QString passwordFor;
        // The archive could not be read: list this folder on disk (the one holding it).
        QString fallback;
    };

    // Lists the archive folder path leads to into panel. openFiles: a path naming a file of an
    // archive gives a private copy of it; otherwise the folder holding it is listed. An archive
    // that cannot be read refuses the read when openFiles is set (the panel stays where it
    // was), and otherwise names the folder on disk holding it as the fallback.
    static Outcome read(PanelState& panel, const QString& path, const platform::Volumes& volumes,
                        bool openFiles, const std::atomic<bool>* stop = nullptr);

    // Fills panel with the entries of the folder the location reached.
    static void list(PanelState& panel, const archivefs::Location& location,
                     const platform::Volumes& volumes);
};
