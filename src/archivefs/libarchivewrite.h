#pragma once
// One archive written through libarchive onto a descriptor the caller owns, freed with the
// object. The kind (zip, 7z, tar with a compression) and the level are set before open();
// entries are a header and then the data of a file. Names are taken as UTF-8 while the object
// lives on its thread (Utf8Locale). libarchive's own types stay out of this header: its
// `struct archive` and the zip code's namespace of that name meet in the pack run.
#include "archivefs/archiveformat.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/stat.h>

struct archive_entry;

namespace archivefs {

class LibarchiveWrite {
public:
    LibarchiveWrite();
    ~LibarchiveWrite();
    LibarchiveWrite(const LibarchiveWrite&) = delete;
    LibarchiveWrite& operator=(const LibarchiveWrite&) = delete;

    // zip, 7z or tar with no compression, gzip, bzip2, xz, zstd or lzip. level: the
    // compression's own scale (0 stores for zip and 7z); below 0 the library's default.
    // threads > 1 lets xz and zstd compress on that many threads.
    bool setKind(const ArchiveFormat& format, int level, int threads = 1);
    // zip only: the traditional zip encryption or AES-256.
    enum class ZipEncryption { Traditional, Aes256 };
    bool setPassword(const QByteArray& password, ZipEncryption encryption);
    // Starts writing onto fd, which stays open and the caller's.
    bool open(int fd);

    // false with error() set; fatal() tells whether the archive can take no more entries.
    // An entry of path as st describes it (a symbolic link with its target).
    bool writeHeader(const QByteArray& path, const struct stat& st,
                     const QByteArray& linkTarget = QByteArray());
    // An entry as given (one copied from another archive).
    bool writeHeader(archive_entry* entry);
    // The data size the last header announced: what the archive takes of the entry.
    std::int64_t announcedSize() const;
    bool writeData(const char* data, std::size_t size);
    // Writes what the compressor still holds and the archive's end (the zip directory).
    bool close();

    QString error() const { return error_; }
    // The errno behind the error, 0 when the library gave none.
    int systemError() const { return systemError_; }
    bool fatal() const { return fatal_; }

private:
    bool fail(int status);

    struct State;
    std::unique_ptr<State> state_;
    bool opened_ = false;
    bool closed_ = false;
    bool fatal_ = false;
    int systemError_ = 0;
    QString error_;
};

} // namespace archivefs
