#pragma once
// Copying what belongs to a file besides its data, from one open file to another, for code
// that writes a file's replacement or copy: the extended attributes (the stored attribute
// bits in user.DOSATTRIB among them), the owner, the POSIX ACLs and the mode.
#include <sys/stat.h>

namespace platform {

// Copies every user.* attribute of fromFd to toFd, and the trusted.* ones where the process
// may read them (root). Returns 0 or an errno value. A source without attribute support has
// none to copy, and a target that cannot store them (ENOTSUP) is not an error: there is
// nowhere to keep them.
int copyExtendedAttributes(int fromFd, int toFd);

// Gives toFd who may reach fromFd, as `cp -a` and `mv` do: the owner and group (root; an
// ordinary user keeps the group where they belong to it), the POSIX ACLs
// (system.posix_acl_access, and system.posix_acl_default of a folder; an ACL the target
// inherited from its folder goes where the source has none) and the exact mode.
// Set-user-ID and set-group-ID stay only where the target has the source's owner or group:
// a copy never gains someone else's rights. Returns 0 or an errno value. A target that
// cannot store ACLs (ENOTSUP), an owner or a mode (FAT: EPERM) keeps what it can.
int copyOwnerAndAccess(int fromFd, int toFd);
// The same with the source's status at hand. modeSet: toFd was made with its final mode
// bits, which are then set again only where owner or ACL changes call for it. freshWithoutAcl:
// toFd was just made in a folder without a default ACL, so it has no ACL to remove.
int copyOwnerAndAccess(int fromFd, int toFd, const struct stat& source, bool modeSet,
                       bool freshWithoutAcl = false);
// Whether what is made in the open folder fd inherits an ACL from it (true when that cannot
// be told).
bool hasDefaultAcl(int fd);

// copyExtendedAttributes, then copyOwnerAndAccess: everything but the data and the times.
int copyMetadata(int fromFd, int toFd);

} // namespace platform
