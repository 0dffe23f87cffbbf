#pragma once
// Renaming that never replaces what is at the new name.
#include "platform/path.h"

#include <fcntl.h>

namespace platform {

// Renames from (in the folder open as fromDir, or AT_FDCWD) to to (in toDir). Returns 0, or an
// errno value: EEXIST when something exists at to. File systems without RENAME_NOREPLACE get a
// look before the rename, which leaves the small window every tool has there.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);
inline int renameNoReplace(const Path& from, const Path& to) {
    return renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

} // namespace platform
