#pragma once
#include "archive/stream.h"
#include "archive/zipheader.h"
#include "platform/operationui.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace archive {

class FileStream;
class ZipReader;
class ZipWriter;

// A zip archive opened for reading (list, read, extract) or for writing (add entries, close).
// Compression methods are plugged in per process through a compression factory and a
// decompression factory; the stored and Deflate methods are there from the start.
class ZipFile {
public:
    enum class OpenMode { Read, Write };

    // Called for every block of every entry written or read, with the entry's name, its
    // header and the count of uncompressed bytes done; returning false stops the operation
    // with ZipAbort.
    using ProgressHandler =
        std::function<bool(const QString& name, const ZipHeader& header, std::uint64_t position)>;
    // Called for an entry that is not extracted because its path would lead outside the target
    // folder (absolute name, ".." component, symbolic link entry, or a link on the way).
    using RefusedHandler = std::function<void(const QString& name)>;
    // Gives the stream that entry data is written into; it writes the stored form to target.
    // It may update header (flag and CRC) until its finish() returns.
    using CompressFactory =
        std::function<std::unique_ptr<Stream>(Stream& target, ZipFile& zip, ZipHeader& header)>;
    // Gives the stream that reads the uncompressed data from the entry's stored data.
    using DecompressFactory = std::function<std::unique_ptr<Stream>(Stream& source, ZipFile& zip,
                                                                    const ZipHeader& header)>;
    // Asked when an entry would be extracted onto an existing item. Without a handler the
    // entry fails with "exists" and the item stays as it is.
    using ConflictHandler = std::function<platform::ConflictAnswer(const platform::Conflict&)>;

    ZipFile();
    // An archive opened for writing and not closed is removed.
    virtual ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Installs the handler of a method for every zip file of the process.
    static void registerCompressionHandler(std::uint16_t method, CompressFactory compress,
                                           DecompressFactory decompress);
    // True when path is a file whose central directory can be read.
    static bool isValid(const QString& path);

    // Writing goes to a temporary file next to path, which close() puts in place of path.
    void open(const QString& path, OpenMode mode);
    // An archive in a stream that the caller owns.
    void open(Stream& stream, OpenMode mode);
    // Finishes an archive being written; then, and for reading, closes it.
    void close();
    bool isOpen() const { return stream_ != nullptr; }

    int count() const { return static_cast<int>(entries_.size()); }
    const ZipHeader& header(int index) const {
        return entries_.at(static_cast<std::size_t>(index));
    }
    QString fileName(int index) const;

    // Adds the file at path (file system bytes) under archivedName, with the file's time and
    // permissions.
    void add(const QByteArray& path, const QByteArray& archivedName,
             std::uint16_t method = zipmethod::Deflate);
    void add(const QString& path, const QString& archivedName,
             std::uint16_t method = zipmethod::Deflate);
    // Adds a file opened for reading (FileStream), with the file's time and permissions.
    void add(FileStream& file, const QByteArray& archivedName,
             std::uint16_t method = zipmethod::Deflate);
    // Adds the content of data under archivedName.
    void add(Stream& data, const QByteArray& archivedName, std::time_t modified,
             std::uint16_t method = zipmethod::Deflate, std::uint32_t unixMode = 0100644);
    // Adds a folder entry; a "/" is appended to the name when missing.
    void addFolder(const QByteArray& archivedName, std::time_t modified,
                   std::uint32_t unixMode = 040755);
    // Copies an entry of another archive as it is stored, compressed and, when it is,
    // encrypted: nothing is decompressed or decrypted, the password is not needed. header is
    // the entry's record in that archive, dataOffset where its data starts in source. The
    // progress handler is told the stored bytes copied.
    void copyStored(Stream& source, std::int64_t dataOffset, ZipHeader header);

    // Passes the uncompressed content of an entry to sink block by block, checking its size
    // and CRC-32.
    void read(int index, const std::function<void(const char* data, std::size_t size)>& sink);
    // Extracts every entry below folder. A bad entry (damaged data, unsupported method, a
    // full disk) does not stop the others: the failures are returned, each with the entry's
    // name. Refused entries go to the refused handler; Cancel in a conflict and the progress
    // handler's stop throw ZipAbort.
    [[nodiscard]] std::vector<platform::OperationFailure> extractAll(const QString& folder);

    void setProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }
    void setRefusedHandler(RefusedHandler handler) { refused_ = std::move(handler); }
    void setConflictHandler(ConflictHandler handler) { conflict_ = std::move(handler); }
    // The file being written (device and inode), so that a walk can leave it out.
    std::optional<std::pair<dev_t, ino_t>> writtenFile() const { return writtenFile_; }
    // A decompression hook of this zip file; the installed handlers give it precedence.
    void setDecompressHook(DecompressFactory hook) { decompressHook_ = std::move(hook); }
    const DecompressFactory& decompressHook() const { return decompressHook_; }

    struct CompressionHandler {
        CompressFactory compress;
        DecompressFactory decompress;
    };

protected:
    // True when the compression layer of header needs the entry's CRC-32 before its first
    // byte (traditional encryption puts a check byte in front of the data). The data is then
    // read twice: once for the CRC, once to compress it.
    virtual bool needsCrcFirst(const ZipHeader& /*header*/) const { return false; }

private:
    static CompressionHandler handlerFor(std::uint16_t method);

    void requireMode(OpenMode mode) const;
    void addEntry(Stream& source, ZipHeader header, std::uint64_t expectedSize);
    void extractOne(class ExtractionTarget& target, int index);
    std::uint32_t crcOf(Stream& source, const QString& name, const ZipHeader& header,
                        std::uint64_t& size);
    void reportProgress(const QString& name, const ZipHeader& header, std::uint64_t position);
    void discard();

    std::unique_ptr<Stream> owned_;
    Stream* stream_ = nullptr;
    OpenMode mode_ = OpenMode::Read;
    std::unique_ptr<ZipReader> reader_;
    std::unique_ptr<ZipWriter> writer_;
    std::vector<ZipHeader> entries_;
    QByteArray path_; // archive being written: its final name
    std::vector<char> buffer_;
    ProgressHandler progress_;
    RefusedHandler refused_;
    ConflictHandler conflict_;
    std::optional<std::pair<dev_t, ino_t>> archiveFile_; // the archive being read
    std::optional<std::pair<dev_t, ino_t>> writtenFile_; // the archive being written
    std::vector<std::pair<dev_t, ino_t>> extracted_;     // files this extraction wrote
    std::unique_ptr<class PendingFile> pending_;
    DecompressFactory decompressHook_;
};

} // namespace archive
