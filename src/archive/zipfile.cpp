#include "archive/zipfile.h"
#include "platform/path.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include "archive/deflatestream.h"
#include "archive/extractiontarget.h"
#include "archive/filestream.h"
#include "archive/inflatestream.h"
#include "archive/passthroughstream.h"
#include "archive/pendingfile.h"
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
#include <fcntl.h>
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
    h.extraField = extendedTimestamp(modified) + unicodePathField(h.fileName, h.flag);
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
    if (method == zipmethod::Aes) {
        throw ZipError(platform::Texts::current().text("AES-encrypted entries are not supported"));
    }
    if (it == handlers.end()) {
        throw ZipError(
            platform::Texts::current().text("Unsupported compression method %1").arg(method));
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
        struct stat st {};
        if (::fstat(static_cast<FileStream&>(*owned_).handle(), &st) == 0) {
            archiveFile_ = std::make_pair(st.st_dev, st.st_ino);
        }
    } else {
        const platform::Path target = platform::Path::fromBytes(native);
        const QByteArray parent = target.parent().bytes();
        const platform::UniqueFd folder(::open(parent.isEmpty() ? "." : parent.constData(),
                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid()) {
            throw ZipError(platform::Texts::current().text("Cannot create \"%1\"").arg(path),
                           errno);
        }
        pending_ = std::make_unique<PendingFile>(folder.get(), 0666, native);
        owned_ = std::make_unique<FileStream>(
            platform::UniqueFd(::fcntl(pending_->fd(), F_DUPFD_CLOEXEC, 0)), native);
        struct stat st {};
        if (::fstat(pending_->fd(), &st) == 0) {
            writtenFile_ = std::make_pair(st.st_dev, st.st_ino);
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
    if (auto* file = dynamic_cast<FileStream*>(&stream)) {
        struct stat st {};
        if (::fstat(file->handle(), &st) == 0) {
            (mode == OpenMode::Read ? archiveFile_ : writtenFile_) =
                std::make_pair(st.st_dev, st.st_ino);
        }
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
            if (pending_) {
                const int error = pending_->publish(platform::Path::fromBytes(path_).name(), true);
                pending_.reset();
                if (error != 0) {
                    throw ZipError(platform::Texts::current()
                                       .text("Cannot create \"%1\"")
                                       .arg(platform::fileNameFromBytes(path_)),
                                   error);
                }
            }
        } catch (...) {
            discard();
            throw;
        }
    }
    discard();
}

void ZipFile::discard() {
    owned_.reset();
    pending_.reset();
    archiveFile_.reset();
    writtenFile_.reset();
    extracted_.clear();
    stream_ = nullptr;
    reader_.reset();
    writer_.reset();
    entries_.clear();
    path_.clear();
}

void ZipFile::requireMode(OpenMode mode) const {
    if (!stream_ || mode_ != mode) {
        throw ZipError(
            mode == OpenMode::Read
                ? platform::Texts::current().text("The zip archive is not open for reading")
                : platform::Texts::current().text("The zip archive is not open for writing"));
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
        throw ZipError(platform::Texts::current()
                           .text("Cannot open \"%1\"")
                           .arg(platform::fileNameFromBytes(file.path())),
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

void ZipFile::copyStored(Stream& source, std::int64_t dataOffset, ZipHeader header) {
    requireMode(OpenMode::Write);
    // The writer puts in a Zip64 block of its own where the sizes need one.
    constexpr std::uint16_t zip64ExtraId = 0x0001;
    QByteArray extra;
    for (qsizetype at = 0; at + 4 <= header.extraField.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(header.extraField.constData() + at);
        const qsizetype length = 4 + get16(p + 2);
        if (get16(p) != zip64ExtraId) {
            extra += header.extraField.mid(at, length);
        }
        at += length;
    }
    header.extraField = extra;
    const std::uint16_t madeBy = header.madeByVersion;
    const bool wide = header.compressedSize >= ZipWriter::wideSizeThreshold ||
                      header.uncompressedSize >= ZipWriter::wideSizeThreshold;
    writer_->beginEntry(header, wide);
    // The system that made the entry says how its attributes are read.
    header.madeByVersion = madeBy;
    const QString name = entryDisplayName(header);
    buffer_.resize(blockSize);
    source.seek(dataOffset, Stream::Origin::Begin);
    std::uint64_t done = 0;
    reportProgress(name, header, 0);
    while (done < header.compressedSize) {
        const auto n = static_cast<std::int64_t>(
            std::min<std::uint64_t>(buffer_.size(), header.compressedSize - done));
        source.readExact(buffer_.data(), n);
        stream_->write(buffer_.data(), n);
        done += static_cast<std::uint64_t>(n);
        reportProgress(name, header, done);
    }
    if (header.flag & zipflag::DataDescriptor) {
        // Kept with its descriptor: with the traditional encryption the flag decides which
        // check byte the password is tested against.
        QByteArray descriptor;
        put32(descriptor, 0x08074b50);
        put32(descriptor, header.crc32);
        if (wide) {
            put64(descriptor, header.compressedSize);
            put64(descriptor, header.uncompressedSize);
        } else {
            put32(descriptor, static_cast<std::uint32_t>(header.compressedSize));
            put32(descriptor, static_cast<std::uint32_t>(header.uncompressedSize));
        }
        stream_->write(descriptor.constData(), descriptor.size());
    }
    writer_->endEntry(header);
    entries_.push_back(std::move(header));
}

std::uint32_t ZipFile::crcOf(Stream& source, const QString& name, const ZipHeader& header,
                             std::uint64_t& size) {
    uLong crc = crc32(0, nullptr, 0);
    size = 0;
    for (;;) {
        const std::int64_t n =
            source.read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
        if (n <= 0) {
            break;
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer_.data()),
                      static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
        // The first of the two passes is the first half of the entry's progress.
        reportProgress(name, header, std::min(size, header.uncompressedSize) / 2);
    }
    return static_cast<std::uint32_t>(crc);
}

void ZipFile::addEntry(Stream& source, ZipHeader header, std::uint64_t expectedSize) {
    const CompressionHandler handler = handlerFor(header.compressionMethod);
    const bool wide = expectedSize >= ZipWriter::wideSizeThreshold;
    header.uncompressedSize = expectedSize;
    const QString name = entryDisplayName(header);
    buffer_.resize(blockSize);
    reportProgress(name, header, 0);
    // A layer that needs the CRC first gets it from a pass of its own over the data; the
    // second pass must then read the very same bytes, or the check byte would be wrong.
    const bool twoPasses = needsCrcFirst(header);
    std::uint64_t firstSize = 0;
    std::uint32_t firstCrc = 0;
    if (twoPasses) {
        const std::int64_t start = source.position();
        firstCrc = crcOf(source, name, header, firstSize);
        source.seek(start, Stream::Origin::Begin);
        header.crc32 = firstCrc;
    }
    // Until the data is written, the uncompressed size is a hint for the compression layer.
    const std::int64_t dataStart = writer_->beginEntry(header, wide);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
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
            reportProgress(
                name, header,
                twoPasses ? (std::min(total, header.uncompressedSize) + header.uncompressedSize) / 2
                          : total);
        }
        out->finish();
    }
    if (twoPasses && (total != firstSize || crc != firstCrc)) {
        throw ZipError(
            platform::Texts::current().text("\"%1\" changed while it was being packed").arg(name));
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
            throw ZipError(platform::Texts::current().text("Unsupported encryption method"));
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
            throw ZipError(platform::Texts::current()
                               .text("%1: the data is larger than the archive says")
                               .arg(name));
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer_.data()),
                      static_cast<std::size_t>(n));
        sink(buffer_.data(), static_cast<std::size_t>(n));
        reportProgress(name, h, total);
    }
    if (total != h.uncompressedSize) {
        throw ZipError(platform::Texts::current()
                           .text("%1: the data is smaller than the archive says")
                           .arg(name));
    }
    if (crc != h.crc32) {
        throw ZipError(
            platform::Texts::current().text("%1: CRC error, the data is damaged").arg(name));
    }
}

std::vector<platform::OperationFailure> ZipFile::extractAll(const QString& folder) {
    requireMode(OpenMode::Read);
    ExtractionTarget target(platform::fileNameToBytes(folder));
    std::vector<platform::OperationFailure> failures;
    extracted_.clear();
    for (int i = 0; i < count(); ++i) {
        try {
            extractOne(target, i);
        } catch (const ZipError& e) {
            failures.push_back({fileName(i), e.message(), e.systemError()});
        }
    }
    target.finishFolders();
    return failures;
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
        if (components->empty()) {
            return;
        }
        const mode_t mode = h.unixMode() & 0777;
        switch (target.makeFolders(*components, mode != 0 ? mode : 0755)) {
        case ExtractionTarget::FolderResult::Outside:
            refuse();
            break;
        case ExtractionTarget::FolderResult::Created:
            target.setFolderAttributes(*components, mode, h.modified());
            break;
        case ExtractionTarget::FolderResult::Existing:
            break;
        }
        return;
    }
    if (components->empty()) {
        refuse();
        return;
    }
    std::optional<ExtractionTarget::Place> place = target.place(*components);
    if (!place) {
        refuse();
        return;
    }
    const int folderFd = place->folder.get();
    QByteArray targetName = place->name;
    bool replace = false;
    // Decides about an existing item of the name; false: leave the entry out.
    const auto decide = [&](const struct stat& existing) {
        const auto id = std::make_pair(existing.st_dev, existing.st_ino);
        platform::Conflict c;
        c.kind = platform::OperationKind::Unzip;
        c.sourcePath = name;
        c.targetPath = platform::fileNameFromBytes(
            target.shownPath(*components, components->size() - 1) + '/' + targetName);
        c.targetIsFolder = S_ISDIR(existing.st_mode);
        c.sourceSize = static_cast<std::int64_t>(h.uncompressedSize);
        c.targetSize = S_ISREG(existing.st_mode) ? existing.st_size : -1;
        c.sourceModified = QDateTime::fromSecsSinceEpoch(h.modified());
        c.targetModified = QDateTime::fromSecsSinceEpoch(existing.st_mtime);
        // Never the archive being read, never a folder, and never a file that an earlier
        // entry of this archive wrote (two names that land on one file).
        c.canReplace = !c.targetIsFolder && archiveFile_ != id &&
                       std::find(extracted_.begin(), extracted_.end(), id) == extracted_.end();
        if (!conflict_) {
            throw ZipError(
                platform::Texts::current().text("\"%1\" already exists").arg(c.targetPath), EEXIST);
        }
        const platform::ConflictAnswer answer = conflict_(c);
        switch (answer.action) {
        case platform::ConflictAction::Cancel:
            throw ZipAbort();
        case platform::ConflictAction::Skip:
            return false;
        case platform::ConflictAction::KeepBoth:
            targetName = ExtractionTarget::freeName(folderFd, targetName);
            replace = false;
            return true;
        case platform::ConflictAction::Replace:
            if (!c.canReplace) {
                return false;
            }
            replace = true;
            return true;
        }
        return false;
    };
    struct stat existing {};
    if (::fstatat(folderFd, targetName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !decide(existing)) {
        return;
    }
    const unsigned mode = h.unixMode() & 0777;
    // Created with its final permissions, so that it is never readable by more people than
    // the archive says, not even while it is written.
    PendingFile file(folderFd, mode != 0 ? mode : 0666, place->shownPath);
    const auto write = [&](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(file.fd(), data, size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw ZipError(platform::Texts::current()
                                   .text("Cannot write \"%1\"")
                                   .arg(platform::fileNameFromBytes(place->shownPath)),
                               errno);
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    };
    read(index, write);
    if (mode != 0) {
        ::fchmod(file.fd(), mode);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {h.modified(), 0}};
    ::futimens(file.fd(), times);
    struct stat written {};
    ::fstat(file.fd(), &written);
    for (;;) {
        const int error = file.publish(targetName, replace);
        if (error == 0) {
            extracted_.emplace_back(written.st_dev, written.st_ino);
            return;
        }
        // The name was taken meanwhile: the same question again.
        if (error != EEXIST ||
            ::fstatat(folderFd, targetName.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            throw ZipError(platform::Texts::current()
                               .text("Cannot create \"%1\"")
                               .arg(platform::fileNameFromBytes(place->shownPath)),
                           error);
        }
        if (!decide(existing)) {
            return;
        }
    }
}

} // namespace archive
