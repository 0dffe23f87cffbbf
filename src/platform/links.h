#pragma once
// Making links: a symbolic link that names its target by the path given, or a hard link, a
// second name of the same file. Neither ever replaces what is at the link's name.
#include "platform/path.h"

namespace platform {

// Makes a symbolic link at link whose content is target. Returns 0 or the errno of the
// failing call (EEXIST when the name is taken).
int makeSymbolicLink(const Path& target, const Path& link);
// Makes link a second name of the file at target (a link at target itself, not what it
// points to). Returns 0 or the errno: EPERM for a folder, EXDEV across volumes, EEXIST.
int makeHardLink(const Path& target, const Path& link);

} // namespace platform
