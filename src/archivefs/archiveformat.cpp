/*
 * Decides by MIME type whether a file opens as an archive, and by container and compression
 * whether it can be changed. isArchiveFile chains the steps: file kind, then MIME type, then the
 * list of known types.
 */
#include "archivefs/archiveformat.h"

#include <QMimeDatabase>
#include <QStringList>
#include <sys/stat.h>

#include "platform/textdecoding.h"

namespace archivefs {

bool ArchiveFormat::writable() const {
    // A zip compresses its entries itself; one wrapped in a further compression is read-only.
    if (container == Container::Zip) {
        return compression == Compression::None;
    }
    if (container != Container::Tar) {
        return false;
    }
    switch (compression) {
    case Compression::None:
    case Compression::Gzip:
    case Compression::Bzip2:
    case Compression::Xz:
    case Compression::Zstd:
    case Compression::Lzip:
        return true;
    // Lzma, Compress, Lz4 and Other can be read as tar compressions but are not written.
    default:
        return false;
    }
}

bool isArchiveMimeType(const QString& mimeType) {
    // Names are compared exactly, so the different names in use for one format, such as the two
    // for rar, each need their own line. A type missing here is treated as an ordinary file.
    static const QStringList types = {
        QStringLiteral("application/zip"),
        QStringLiteral("application/x-zip-compressed"),
        QStringLiteral("application/x-tar"),
        QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-bzip-compressed-tar"),
        QStringLiteral("application/x-bzip2-compressed-tar"),
        QStringLiteral("application/x-xz-compressed-tar"),
        QStringLiteral("application/x-zstd-compressed-tar"),
        QStringLiteral("application/x-lzip-compressed-tar"),
        QStringLiteral("application/x-lzma-compressed-tar"),
        QStringLiteral("application/x-lz4-compressed-tar"),
        QStringLiteral("application/x-tarz"),
        QStringLiteral("application/x-7z-compressed"),
        QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-rar"),
        QStringLiteral("application/x-cd-image"),
        QStringLiteral("application/x-iso9660-image"),
        QStringLiteral("application/x-cpio"),
        QStringLiteral("application/x-cpio-compressed"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/x-rpm"),
    };
    return types.contains(mimeType);
}

QString mimeTypeOfFile(const QString& path) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path).name();
}

QString mimeTypeOfName(const QString& name) {
    static const QMimeDatabase database;
    // Matching by extension does not open the file, so the name may belong to something not on
    // disk, such as an entry of an archive.
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

bool isArchiveFile(const QString& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to an archive counts as one. Folders, pipes, devices
    // and missing files are turned away before the content is looked at.
    if (::stat(platform::fileNameToBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    return isArchiveMimeType(mimeTypeOfFile(path));
}

} // namespace archivefs
