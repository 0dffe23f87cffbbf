#include "archive/zipfile.h"
#include "platform/textdecoding.h"

#include "archive/deflatestream.h"
#include "archive/extractiontarget.h"
#include "archive/filestream.h"
#include "archive/inflatestream.h"
#include "archive/passthroughstream.h"
#include "archive/rangestream.h"
#include "archive/ziperror.h"
#include "archive/zipnames.h"
#include "archive/zipreader.h"
#include "archive/zipwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace archive {

namespace {

constexpr std::size_t blockSize = 1024 * 1024;
constexpr std::uint16_t extendedTimestampId = 0x5455;

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The methods every zip file knows from the start. A zip file's own decompression hook comes
// before the method's decompressor.
std::map<std::uint16_t, ZipFile::CompressionHandler>& registry() {
    static std::map<std::uint16_t, ZipFile::CompressionHandler> handlers = [] {
        std::map<std::uint16_t, ZipFile::CompressionHandler> defaults;
        defaults[zipmethod::Stored] = {
            [](Stream& target, ZipFile&, ZipHeader&) -> std::unique_ptr<Stream> {
                return std::make_unique<PassThroughStream>(target);
            },
            [](Stream& source, ZipFile& zip, const ZipHeader& header) -> std::unique_ptr<Stream> {
                if (zip.decompressHook()) {
                    return zip.decompressHook()(source, zip, header);
                }
                return std::make_unique<PassThroughStream>(source);
            }};
        defaults[zipmethod::Deflate] = {
            [](Stream& target, ZipFile&, ZipHeader&) -> std::unique_ptr<Stream> {
                return std::make_unique<DeflateStream>(target);
            },
            [](Stream& source, ZipFile& zip, const ZipHeader& header) -> std::unique_ptr<Stream> {
                if (zip.decompressHook()) {
                    return zip.decompressHook()(source, zip, header);
                }
                return std::make_unique<InflateStream>(source);
            }};
        return defaults;
    }();
    return handlers;
}

QByteArray extendedTimestamp(std::time_t modified) {
    QByteArray block;
    if (modified >= INT32_MIN && modified <= INT32_MAX) {
        put16(block, extendedTimestampId);
        put16(block, 5);
        block.append(char(1)); // modification time present
        put32(block, static_cast<std::uint32_t>(static_cast<std::int32_t>(modified)));
    }
    return block;
}

ZipHeader newHeader(const QByteArray& archivedName, std::time_t modified, std::uint16_t method,
                    std::uint32_t unixMode) {
    ZipHeader h;
    h.fileName = encodeEntryName(archivedName, h.flag);
    h.compressionMethod = method;
    toDosDateTime(modified, h.modifiedDate, h.modifiedTime);
    h.extraField = extendedTimestamp(modified);
    h.externalAttributes = unixMode << 16 | (S_ISDIR(unixMode) ? 0x10 : 0);
    return h;
}

QString withName(const QString& name, const ZipError& error) {
    return QStringLiteral("%1: %2").arg(name, error.message());
}

} // namespace

ZipFile::ZipFile() = default;

ZipFile::~ZipFile() {
    discard();
}

void ZipFile::registerCompressionHandler(std::uint16_t method, CompressFactory compress,
                                         DecompressFactory decompress) {
    const std::lock_guard lock(registryMutex());
    registry()[method] = {std::move(compress), std::move(decompress)};
}

ZipFile::CompressionHandler ZipFile::handlerFor(std::uint16_t method) {
    const std::lock_guard lock(registryMutex());
    const auto& handlers = registry();
    const auto it = handlers.find(method);
    if (it == handlers.end()) {
        throw ZipError(QStringLiteral("Unsupported compression method %1").arg(method));
    }
    return it->second;
}

bool ZipFile::isValid(const QString& path) {
    try {
        FileStream file(platform::fileNameToBytes(path), FileStream::Mode::Read);
        ZipReader reader(file);
        return true;
    } catch (const ZipError&) {
        return false;
    }
}

void ZipFile::open(const QString& path, OpenMode mode) {
    close();
    const QByteArray native = platform::fileNameToBytes(path);
    if (mode == OpenMode::Read) {
        auto file = std::make_unique<FileStream>(native, FileStream::Mode::Read);
        auto reader = std::make_unique<ZipReader>(*file);
        entries_ = reader->takeEntries();
        reader_ = std::move(reader);
        owned_ = std::move(file);
    } else {
        const QByteArray folder = platform::fileNameToBytes(QFileInfo(path).absolutePath());
        for (int attempt = 0;; ++attempt) {
            const QByteArray temp =
                folder + "/.tandrel-" +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
            try {
                owned_ = std::make_unique<FileStream>(temp, FileStream::Mode::CreateNew);
                tempPath_ = temp;
                break;
            } catch (const ZipError& e) {
                if (e.systemError() != EEXIST || attempt == 100) {
                    throw ZipError(QStringLiteral("Cannot create \"%1\"").arg(path),
                                   e.systemError());
                }
            }
        }
        path_ = native;
        writer_ = std::make_unique<ZipWriter>(*owned_);
    }
    stream_ = owned_.get();
    mode_ = mode;
}

void ZipFile::open(Stream& stream, OpenMode mode) {
    close();
    if (mode == OpenMode::Read) {
        auto reader = std::make_unique<ZipReader>(stream);
        entries_ = reader->takeEntries();
        reader_ = std::move(reader);
    } else {
        stream.seek(0, Stream::Origin::Begin);
        writer_ = std::make_unique<ZipWriter>(stream);
    }
    stream_ = &stream;
    mode_ = mode;
}

void ZipFile::close() {
    if (!stream_) {
        return;
    }
    if (mode_ == OpenMode::Write) {
        try {
            writer_->finish();
            if (auto* file = dynamic_cast<FileStream*>(owned_.get())) {
                file->close();
            }
            if (!tempPath_.isEmpty() && ::rename(tempPath_.constData(), path_.constData()) != 0) {
                throw ZipError(
                    QStringLiteral("Cannot create \"%1\"").arg(platform::fileNameFromBytes(path_)),
                    errno);
            }
            tempPath_.clear();
        } catch (...) {
            discard();
            throw;
        }
    }
    discard();
}

void ZipFile::discard() {
    owned_.reset();
    if (!tempPath_.isEmpty()) {
        ::unlink(tempPath_.constData());
        tempPath_.clear();
    }
    stream_ = nullptr;
    reader_.reset();
    writer_.reset();
    entries_.clear();
    path_.clear();
}

void ZipFile::requireMode(OpenMode mode) const {
    if (!stream_ || mode_ != mode) {
        throw ZipError(mode == OpenMode::Read
                           ? QStringLiteral("The zip archive is not open for reading")
                           : QStringLiteral("The zip archive is not open for writing"));
    }
}

QString ZipFile::fileName(int index) const {
    return entryDisplayName(header(index));
}

void ZipFile::reportProgress(const QString& name, const ZipHeader& header, std::uint64_t position) {
    if (progress_ && !progress_(name, header, position)) {
        throw ZipAbort();
    }
}

void ZipFile::add(const QString& path, const QString& archivedName, std::uint16_t method) {
    add(platform::fileNameToBytes(path), platform::fileNameToBytes(archivedName), method);
}

void ZipFile::add(const QByteArray& path, const QByteArray& archivedName, std::uint16_t method) {
    requireMode(OpenMode::Write);
    FileStream file(path, FileStream::Mode::Read);
    add(file, archivedName, method);
}

void ZipFile::add(FileStream& file, const QByteArray& archivedName, std::uint16_t method) {
    requireMode(OpenMode::Write);
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) {
        throw ZipError(
            QStringLiteral("Cannot open \"%1\"").arg(platform::fileNameFromBytes(file.path())),
            errno);
    }
    ZipHeader h = newHeader(archivedName, st.st_mtime, method, (st.st_mode & 07777) | S_IFREG);
    addEntry(file, std::move(h), static_cast<std::uint64_t>(st.st_size));
}

void ZipFile::add(Stream& data, const QByteArray& archivedName, std::time_t modified,
                  std::uint16_t method, std::uint32_t unixMode) {
    requireMode(OpenMode::Write);
    addEntry(data, newHeader(archivedName, modified, method, unixMode), 0);
}

void ZipFile::addFolder(const QByteArray& archivedName, std::time_t modified,
                        std::uint32_t unixMode) {
    requireMode(OpenMode::Write);
    const QByteArray name = archivedName.endsWith('/') ? archivedName : archivedName + '/';
    ZipHeader h = newHeader(name, modified, zipmethod::Stored, (unixMode & 07777) | S_IFDIR);
    writer_->beginEntry(h, false);
    writer_->endEntry(h);
    entries_.push_back(std::move(h));
}

void ZipFile::addEntry(Stream& source, ZipHeader header, std::uint64_t expectedSize) {
    const CompressionHandler handler = handlerFor(header.compressionMethod);
    const bool wide = expectedSize >= ZipWriter::wideSizeThreshold;
    header.uncompressedSize = expectedSize;
    // Until the data is written, the uncompressed size is a hint for the compression layer.
    const std::int64_t dataStart = writer_->beginEntry(header, wide);
    const QString name = entryDisplayName(header);
    buffer_.resize(blockSize);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    reportProgress(name, header, 0);
    {
        std::unique_ptr<Stream> out = handler.compress(*stream_, *this, header);
        for (;;) {
            const std::int64_t n =
                source.read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
            if (n <= 0) {
                break;
            }
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer_.data()),
                          static_cast<std::size_t>(n));
            out->write(buffer_.data(), n);
            total += static_cast<std::uint64_t>(n);
            reportProgress(name, header, total);
        }
        out->finish();
    }
    header.crc32 = static_cast<std::uint32_t>(crc);
    header.uncompressedSize = total;
    header.compressedSize = static_cast<std::uint64_t>(stream_->position() - dataStart);
    writer_->endEntry(header);
    entries_.push_back(std::move(header));
}

void ZipFile::read(int index, const std::function<void(const char* data, std::size_t size)>& sink) {
    requireMode(OpenMode::Read);
    const ZipHeader& h = header(index);
    const QString name = entryDisplayName(h);
    std::unique_ptr<RangeStream> range;
    std::unique_ptr<Stream> in;
    try {
        if (h.flag & zipflag::StrongEncryption) {
            throw ZipError(QStringLiteral("Unsupported encryption method"));
        }
        const CompressionHandler handler = handlerFor(h.compressionMethod);
        const std::int64_t start = reader_->dataOffset(h);
        range = std::make_unique<RangeStream>(*stream_, start,
                                              static_cast<std::int64_t>(h.compressedSize));
        in = handler.decompress(*range, *this, h);
    } catch (const ZipError& e) {
        throw ZipError(withName(name, e), e.systemError());
    }
    // A small entry needs no large buffer.
    buffer_.resize(
        std::max(buffer_.size(), std::clamp<std::size_t>(h.uncompressedSize + 1, 4096, blockSize)));
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    reportProgress(name, h, 0);
    for (;;) {
        std::int64_t n = 0;
        try {
            n = in->read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
        } catch (const ZipError& e) {
            throw ZipError(withName(name, e), e.systemError());
        }
        if (n <= 0) {
            break;
        }
        total += static_cast<std::uint64_t>(n);
        if (total > h.uncompressedSize) {
            throw ZipError(
                QStringLiteral("%1: the data is larger than the archive says").arg(name));
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer_.data()),
                      static_cast<std::size_t>(n));
        sink(buffer_.data(), static_cast<std::size_t>(n));
        reportProgress(name, h, total);
    }
    if (total != h.uncompressedSize) {
        throw ZipError(QStringLiteral("%1: the data is smaller than the archive says").arg(name));
    }
    if (crc != h.crc32) {
        throw ZipError(QStringLiteral("%1: CRC error, the data is damaged").arg(name));
    }
}

void ZipFile::extract(int index, const QString& folder) {
    requireMode(OpenMode::Read);
    ExtractionTarget target(platform::fileNameToBytes(folder));
    extractOne(target, index);
}

void ZipFile::extractAll(const QString& folder) {
    requireMode(OpenMode::Read);
    ExtractionTarget target(platform::fileNameToBytes(folder));
    for (int i = 0; i < count(); ++i) {
        extractOne(target, i);
    }
}

void ZipFile::extractOne(ExtractionTarget& target, int index) {
    const ZipHeader& h = header(index);
    const QString name = entryDisplayName(h);
    const auto components = entryPathComponents(h);
    const auto refuse = [&] {
        if (refused_) {
            refused_(name);
        }
    };
    if (!components || h.isSymbolicLink()) {
        refuse();
        return;
    }
    if (isFolderEntry(h)) {
        if (!target.makeFolders(*components)) {
            refuse();
        }
        return;
    }
    if (components->empty()) {
        refuse();
        return;
    }
    std::optional<ExtractionTarget::NewFile> file = target.createFile(*components);
    if (!file) {
        refuse();
        return;
    }
    read(index, [&](const char* data, std::size_t size) { file->write(data, size); });
    file->commit(h.modified(), h.unixMode() & 0777);
}

} // namespace archive
