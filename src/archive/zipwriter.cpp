#include "archive/zipwriter.h"

#include "archive/ziperror.h"
#include "archive/zipnames.h"
#include "platform/texts.h"

namespace archive {

namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t zip64ExtraId = 0x0001;
constexpr std::uint32_t max32 = 0xffffffffu;
constexpr std::uint16_t max16 = 0xffffu;
// Made on Unix, by a writer of version 6.3 of the note.
constexpr std::uint16_t madeBy = ziphost::Unix << 8 | 63;

// The fixed part of the local header after the signature, up to the extra field length.
QByteArray localFixedPart(const ZipHeader& h, std::uint16_t version, bool wide,
                          std::uint16_t extraLength) {
    QByteArray out;
    put16(out, version);
    put16(out, h.flag);
    put16(out, h.compressionMethod);
    put16(out, h.modifiedTime);
    put16(out, h.modifiedDate);
    put32(out, h.crc32);
    put32(out, wide ? max32 : static_cast<std::uint32_t>(h.compressedSize));
    put32(out, wide ? max32 : static_cast<std::uint32_t>(h.uncompressedSize));
    put16(out, static_cast<std::uint16_t>(h.fileName.size()));
    put16(out, extraLength);
    return out;
}

} // namespace

ZipWriter::ZipWriter(Stream& out) : out_(out) {}

std::uint16_t ZipWriter::requiredVersion(const ZipHeader& header, bool wide) {
    if (wide) {
        return 45;
    }
    if (header.compressionMethod == zipmethod::Deflate || (header.flag & zipflag::Encrypted) ||
        header.fileName.endsWith('/')) {
        return 20;
    }
    return 10;
}

std::int64_t ZipWriter::beginEntry(ZipHeader& header, bool wide) {
    if (header.fileName.size() > max16 || header.extraField.size() > max16 - 20) {
        throw ZipError(platform::Texts::current()
                           .text("The name of \"%1\" is too long for a zip archive")
                           .arg(QString::fromUtf8(header.fileName)));
    }
    header.madeByVersion = madeBy;
    header.localHeaderOffset = static_cast<std::uint64_t>(out_.position());
    currentWide_ = wide;
    QByteArray extra;
    if (wide) {
        put16(extra, zip64ExtraId);
        put16(extra, 16);
        put64(extra, header.uncompressedSize);
        put64(extra, header.compressedSize);
    }
    extra += header.extraField;
    QByteArray out;
    put32(out, localSignature);
    out += localFixedPart(header, requiredVersion(header, wide), wide,
                          static_cast<std::uint16_t>(extra.size()));
    out += header.fileName;
    out += extra;
    out_.write(out.constData(), out.size());
    return static_cast<std::int64_t>(header.localHeaderOffset) + out.size();
}

void ZipWriter::endEntry(ZipHeader& header) {
    const bool wide = currentWide_;
    if (!wide && (header.compressedSize >= max32 || header.uncompressedSize >= max32)) {
        throw ZipError(platform::Texts::current()
                           .text("\"%1\" grew beyond 4 GiB while it was being packed")
                           .arg(entryDisplayName(header)));
    }
    const std::int64_t end = out_.position();
    const auto offset = static_cast<std::int64_t>(header.localHeaderOffset);
    const std::uint16_t extraLength =
        static_cast<std::uint16_t>(header.extraField.size() + (wide ? 20 : 0));
    const QByteArray fixed =
        localFixedPart(header, requiredVersion(header, wide), wide, extraLength);
    out_.seek(offset + 4, Stream::Origin::Begin);
    out_.write(fixed.constData(), fixed.size());
    if (wide) {
        QByteArray sizes;
        put64(sizes, header.uncompressedSize);
        put64(sizes, header.compressedSize);
        out_.seek(offset + 30 + header.fileName.size() + 4, Stream::Origin::Begin);
        out_.write(sizes.constData(), sizes.size());
    }
    out_.seek(end, Stream::Origin::Begin);
    entries_.push_back({header, wide});
}

void ZipWriter::finish() {
    const auto directoryOffset = static_cast<std::uint64_t>(out_.position());
    QByteArray directory;
    for (const Written& entry : entries_) {
        const ZipHeader& h = entry.header;
        const bool wideUncompressed = h.uncompressedSize >= max32;
        const bool wideCompressed = h.compressedSize >= max32;
        const bool wideOffset = h.localHeaderOffset >= max32;
        QByteArray extra;
        if (wideUncompressed || wideCompressed || wideOffset) {
            put16(extra, zip64ExtraId);
            put16(extra,
                  static_cast<std::uint16_t>(8 * (wideUncompressed + wideCompressed + wideOffset)));
            if (wideUncompressed) {
                put64(extra, h.uncompressedSize);
            }
            if (wideCompressed) {
                put64(extra, h.compressedSize);
            }
            if (wideOffset) {
                put64(extra, h.localHeaderOffset);
            }
        }
        extra += h.extraField;
        const bool wide = entry.wideLocal || wideUncompressed || wideCompressed || wideOffset;
        put32(directory, centralSignature);
        put16(directory, h.madeByVersion);
        put16(directory, requiredVersion(h, wide));
        put16(directory, h.flag);
        put16(directory, h.compressionMethod);
        put16(directory, h.modifiedTime);
        put16(directory, h.modifiedDate);
        put32(directory, h.crc32);
        put32(directory, wideCompressed ? max32 : static_cast<std::uint32_t>(h.compressedSize));
        put32(directory, wideUncompressed ? max32 : static_cast<std::uint32_t>(h.uncompressedSize));
        put16(directory, static_cast<std::uint16_t>(h.fileName.size()));
        put16(directory, static_cast<std::uint16_t>(extra.size()));
        put16(directory, static_cast<std::uint16_t>(h.fileComment.size()));
        put16(directory, 0);
        put16(directory, h.internalAttributes);
        put32(directory, h.externalAttributes);
        put32(directory, wideOffset ? max32 : static_cast<std::uint32_t>(h.localHeaderOffset));
        directory += h.fileName;
        directory += extra;
        directory += h.fileComment;
    }
    const auto directorySize = static_cast<std::uint64_t>(directory.size());
    const std::uint64_t count = entries_.size();
    const bool wideEnd = count >= max16 || directorySize >= max32 || directoryOffset >= max32;
    if (wideEnd) {
        const std::uint64_t recordOffset = directoryOffset + directorySize;
        put32(directory, zip64EndSignature);
        put64(directory, 44); // size of the rest of the record
        put16(directory, madeBy);
        put16(directory, 45);
        put32(directory, 0); // this disk
        put32(directory, 0); // disk of the central directory
        put64(directory, count);
        put64(directory, count);
        put64(directory, directorySize);
        put64(directory, directoryOffset);
        put32(directory, zip64LocatorSignature);
        put32(directory, 0);
        put64(directory, recordOffset);
        put32(directory, 1); // number of disks
    }
    const std::uint16_t shortCount = count >= max16 ? max16 : static_cast<std::uint16_t>(count);
    put32(directory, endSignature);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, shortCount);
    put16(directory, shortCount);
    put32(directory, directorySize >= max32 ? max32 : static_cast<std::uint32_t>(directorySize));
    put32(directory,
          directoryOffset >= max32 ? max32 : static_cast<std::uint32_t>(directoryOffset));
    put16(directory, 0); // comment length
    out_.write(directory.constData(), directory.size());
}

} // namespace archive
