#pragma once
// Copying the user extended attributes of one open file to another (the stored attribute bits
// in user.DOSATTRIB among them), for code that writes a file's replacement or copy.

namespace platform {

// Copies every user.* attribute of fromFd to toFd. Returns 0 or an errno value. A source
// without attribute support has none to copy, and a target that cannot store them
// (ENOTSUP) is not an error: there is nowhere to keep them.
int copyExtendedAttributes(int fromFd, int toFd);

} // namespace platform
