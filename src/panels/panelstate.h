#pragma once
// Everything one panel knows besides its widgets.
#include "panels/entrylist.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace archivefs {
class OpenArchive;
}

enum class PanelSide { Left = 0, Right = 1 };

struct PanelState {
    PanelSide side = PanelSide::Left;
    EntryList entries;

    QString folder;       // listed folder, with a trailing "/" after a read
    QString targetFolder; // where the next read goes
    QString drive;        // mount point of the panel's drive

    bool shellMode = false; // the panel shows a shell place or the root view
    QString shellPath;      // parsing name of the shown place
    QString displayPath;    // what the path label shows in shell mode
    bool rootView = false;
    // The archive the panel shows a folder of ("/x/a.tar.gz/dir/"), and that folder's node in
    // it; none for a folder on disk.
    std::shared_ptr<const archivefs::OpenArchive> archive;
    std::uint32_t archiveNode = 0;
    bool inArchive() const { return archive != nullptr; }

    // Counters of the last read.
    int folderCount = 0; // ".." not counted
    int fileCount = 0;
    double sizeSumKB = 0;
    bool hasExe = false;

    QString filter = QStringLiteral("*");
    bool showHidden = true; // Ctrl+H: false leaves out the names that begin with "."

    int sortColumn = 0; // 0 name, 1 extension, 2 size, 3 date, 4 attributes
    bool ascending = false;
    int previousSortColumn = 0;

    int rememberedRow = 0;
    QString rememberedName; // folder to put the cursor on after the next read
    bool parentNavigation = false;
    bool renaming = false;
    bool changed = false;    // another program changed the folder
    unsigned generation = 0; // counts reads, so work started before a read can tell
};
