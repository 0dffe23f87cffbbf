#pragma once
// Renaming that never replaces what is at the new name.
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// Renames from (in the folder open as fromDir, or AT_FDCWD) to to (in toDir). Returns 0, or an
// errno value: EEXIST when something exists at to. File systems without RENAME_NOREPLACE get a
// look before the rename, which leaves the small window every tool has there.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);
inline int renameNoReplace(const Path& from, const Path& to) {
    return renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

// Whether two names in one folder, whose status is a and b, are one entry: a file system that
// ignores case (FAT, exFAT) finds "Report.txt" under "report.txt". Names of one file with more
// than one link are different entries.
bool sameEntry(const struct stat& a, const struct stat& b);

// Renames from to to in the folder open as dir by way of a free temporary name: the change of
// case of one entry, which a plain rename leaves as it was. Returns 0 or an errno value; on
// failure the entry keeps its old name.
int renameThroughTemporary(int dir, const char* from, const char* to);

} // namespace platform
