#pragma once
// What the properties window shows of one item and of a drive, read with one statx per
// item (birth time where the file system keeps it) and statvfs for a drive.
#include "platform/volumes.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

struct ItemProperties {
    QString path;
    QString name;
    QString location;   // the folder that holds it
    QString mimeType;   // "inode/directory" for folders
    QString typeName;   // the MIME type's description
    QString linkTarget; // for a symbolic link, what it points to
    bool isFolder = false;
    bool isLink = false;
    std::uint64_t size = 0; // of the item itself (a folder's contents are summed elsewhere)
    QDateTime modified;
    QDateTime accessed;
    QDateTime changed;
    QDateTime created; // invalid where the file system does not say
    std::uint32_t mode = 0;
    QString owner;
    QString group;
    int error = 0; // errno when the item could not be read

    // Reads path without following a final link (the link is described, its target named).
    static ItemProperties read(const QString& path);
    // "rwxr-xr-x" with the file type left out.
    static QString permissionText(std::uint32_t mode);
};

struct DriveProperties {
    Volume volume;
    std::optional<SpaceInfo> space; // absent when the drive did not answer
};

} // namespace platform
