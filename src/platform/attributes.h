#pragma once
// The five Windows attribute bits, computed from the file system.
#include <QString>
#include <cstdint>
#include <sys/stat.h>

namespace platform {

enum FileAttribute : std::uint32_t {
    AttrReadOnly = 0x1,
    AttrHidden = 0x2,
    AttrSystem = 0x4,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
    AttrReparsePoint = 0x400,
    AttrEncrypted = 0x4000,
};

// Attributes of dirfd/name whose lstat result is st. For a link, targetIsDir tells whether
// it points to a folder. Reads the stored bits of user.DOSATTRIB (not followed for links).
std::uint32_t attributesAt(int dirfd, const char* name, const struct stat& st, bool targetIsDir);
// Attributes of a path (lstat); -1 when it cannot be read.
std::int64_t attributesOf(const QString& path);

// Stored bits: "0x" + hex in user.DOSATTRIB. Nothing stored gives -1.
std::int64_t readStoredAttributes(const QString& path);
// Returns 0 or the errno of the failing call.
int writeStoredAttributes(const QString& path, std::uint32_t bits);

} // namespace platform
