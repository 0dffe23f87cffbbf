#pragma once
// The Windows attribute bits, computed from the file system: directory and reparse point from
// the file type, read-only from the owner write bit, hidden from a leading "." ("." and ".."
// excepted), hidden/system/archive from the stored bits, archive for regular files that have
// none stored, encrypted from the file system's flag.
#include "platform/path.h"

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

// Attributes of folderPath/name (raw bytes; folderPath with or without a trailing "/") whose
// lstat result is st. For a link, targetIsDir tells whether it points to a folder. Costs one
// lgetxattr of user.DOSATTRIB (not followed for links). A stat result carries no encryption
// flag; the statx form reports it (STATX_ATTR_ENCRYPTED) at no extra cost.
std::uint32_t attributesAt(const QByteArray& folderPath, const char* name, const struct stat& st,
                           bool targetIsDir);
std::uint32_t attributesAt(const QByteArray& folderPath, const char* name, const struct statx& stx,
                           bool targetIsDir);
// Attributes of a path (statx without following a link); -1 when it cannot be read.
std::int64_t attributesOf(const Path& path);
std::int64_t attributesOf(const QString& path);

// Stored bits: "0x" + hex in user.DOSATTRIB (not followed for links). Nothing stored, or a
// value that is not such a text, gives -1. Only hidden, system and archive of them count.
std::int64_t readStoredAttributes(const Path& path);
std::int64_t readStoredAttributes(const QString& path);
// The same for folder + name (folder ends with "/"), where folderFd is that folder opened: the
// name is looked up from it (getxattrat, Linux 6.13) instead of walked from the root. Where the
// kernel lacks that call, a filter refuses it, or folderFd is -1, through the whole path.
std::int64_t readStoredAttributesAt(int folderFd, const QString& folder, const QString& name);
// The same with raw bytes: name in the folder folderFd, whose path is folderPath.
std::int64_t readStoredAttributesAt(int folderFd, const QByteArray& folderPath, const char* name);
// Writes bits as "0x" + hex. Returns 0 or the errno of the failing call (ENOTSUP where the
// file system has no user extended attributes, EPERM for a symbolic link).
int writeStoredAttributes(const Path& path, std::uint32_t bits);
int writeStoredAttributes(const QString& path, std::uint32_t bits);
// Removes the stored bits. Returns 0 (also when none were stored) or an errno value.
int clearStoredAttributes(const QString& path);

} // namespace platform
