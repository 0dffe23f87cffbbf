#pragma once
// What kind of archive a file is: the container and its compression, told from the MIME type
// (the file's name and its first bytes) and, once opened, from what libarchive found.
#include <QString>

namespace archivefs {

enum class Container { Zip, Tar, SevenZip, Rar, Iso, Cpio, Ar, Rpm, Other };
enum class Compression { None, Gzip, Bzip2, Xz, Zstd, Lzip, Lzma, Compress, Lz4, Other };

struct ArchiveFormat {
    Container container = Container::Other;
    Compression compression = Compression::None;

    // Changes are written for zip and for tar with the compressions tar itself offers.
    bool writable() const;
    bool operator==(const ArchiveFormat&) const = default;
};

// The MIME types that open as folders. Office documents, Java archives and the like are zip
// archives too, but they open with their programs.
bool isArchiveMimeType(const QString& mimeType);
// The MIME type of a file by its name and content (reads its first bytes: call on a worker).
QString mimeTypeOfFile(const QString& path);
// The MIME type by the name alone.
QString mimeTypeOfName(const QString& name);
// A regular file whose MIME type is an archive's (by name and content). Worker only.
bool isArchiveFile(const QString& path);

} // namespace archivefs
