#include "archive/zipreader.h"

#include "archive/ziperror.h"
#include "archive/zipnames.h"
#include "platform/texts.h"

#include <algorithm>
#include <vector>

namespace archive {

namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::int64_t endSize = 22;
constexpr std::int64_t zip64EndSize = 56;
constexpr std::int64_t zip64LocatorSize = 20;
constexpr std::int64_t centralSize = 46;
constexpr std::int64_t localSize = 30;
constexpr std::uint16_t zip64ExtraId = 0x0001;

[[noreturn]] void notZip() {
    throw ZipError(platform::Texts::current().text("Not a zip archive"));
}

[[noreturn]] void damaged() {
    throw ZipError(platform::Texts::current().text(
        "The zip archive is damaged: its central directory is not valid"));
}

std::vector<unsigned char> readAt(Stream& stream, std::int64_t offset, std::int64_t length) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(length));
    stream.seek(offset, Stream::Origin::Begin);
    stream.readExact(buffer.data(), length);
    return buffer;
}

} // namespace

ZipReader::ZipReader(Stream& stream) : stream_(stream) {
    size_ = stream_.seek(0, Stream::Origin::End);
    readEnd();
    readDirectory();
    checkOverlaps();
}

// Entries whose data overlap let a small archive unpack to any size (the same megabytes
// listed under many names): such archives are refused as a whole, as Info-ZIP does. The local
// headers are not read here, so each entry is taken as at least its fixed header and its
// stored data; dataOffset() checks the real extent against the next entry.
void ZipReader::checkOverlaps() {
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    order.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        order.emplace_back(entries_[i].localHeaderOffset, i);
    }
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ZipHeader& h = entries_[order[k].second];
        const std::uint64_t next = k + 1 < order.size()
                                       ? order[k + 1].first
                                       : std::max(directoryOffset_, h.localHeaderOffset);
        const std::uint64_t least = h.localHeaderOffset + localSize + h.compressedSize;
        if (least < h.localHeaderOffset) {
            damaged();
        }
        if (k + 1 < order.size() && least > next) {
            throw ZipError(
                platform::Texts::current()
                    .text("The zip archive is not valid: the entries \"%1\" and \"%2\" overlap")
                    .arg(entryDisplayName(h), entryDisplayName(entries_[order[k + 1].second])));
        }
        limits_[h.localHeaderOffset] = next;
    }
}

void ZipReader::readEnd() {
    if (size_ < endSize) {
        notZip();
    }
    // The end record sits at the end, followed only by its comment of at most 65,535 bytes.
    const std::int64_t tailLength = std::min<std::int64_t>(size_, endSize + 0xffff);
    const std::int64_t tailStart = size_ - tailLength;
    const std::vector<unsigned char> tail = readAt(stream_, tailStart, tailLength);
    std::int64_t found = -1;
    for (std::int64_t i = tailLength - endSize; i >= 0; --i) {
        if (get32(&tail[i]) == endSignature && i + endSize + get16(&tail[i + 20]) <= tailLength) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        notZip();
    }
    const unsigned char* end = &tail[found];
    const std::int64_t endOffset = tailStart + found;
    std::uint32_t disk = get16(end + 4);
    std::uint32_t directoryDisk = get16(end + 6);
    entryCount_ = get16(end + 10);
    directorySize_ = get32(end + 12);
    directoryOffset_ = get32(end + 16);
    endOffset_ = static_cast<std::uint64_t>(endOffset);

    if (endOffset >= zip64LocatorSize) {
        const std::vector<unsigned char> locator =
            readAt(stream_, endOffset - zip64LocatorSize, zip64LocatorSize);
        if (get32(locator.data()) == zip64LocatorSignature) {
            const std::uint64_t recordOffset = get64(&locator[8]);
            const std::int64_t lastStart = endOffset - zip64LocatorSize - zip64EndSize;
            if (lastStart < 0 || recordOffset > static_cast<std::uint64_t>(lastStart)) {
                damaged();
            }
            const std::vector<unsigned char> record =
                readAt(stream_, static_cast<std::int64_t>(recordOffset), zip64EndSize);
            if (get32(record.data()) != zip64EndSignature) {
                damaged();
            }
            disk = get32(&record[16]);
            directoryDisk = get32(&record[20]);
            entryCount_ = get64(&record[32]);
            directorySize_ = get64(&record[40]);
            directoryOffset_ = get64(&record[48]);
            endOffset_ = recordOffset;
            zip64_ = true;
        }
    }
    if (disk != 0 || directoryDisk != 0) {
        throw ZipError(platform::Texts::current().text(
            "Zip archives split into several parts are not supported"));
    }
    if (directoryOffset_ > endOffset_ || directorySize_ > endOffset_ - directoryOffset_) {
        damaged();
    }
}

void ZipReader::readDirectory() {
    const std::vector<unsigned char> directory =
        readAt(stream_, static_cast<std::int64_t>(directoryOffset_),
               static_cast<std::int64_t>(directorySize_));
    const std::size_t size = directory.size();
    if (entryCount_ > size / centralSize) {
        damaged();
    }
    entries_.reserve(static_cast<std::size_t>(entryCount_));
    std::size_t pos = 0;
    while (pos + centralSize <= size && get32(&directory[pos]) == centralSignature) {
        const unsigned char* p = &directory[pos];
        const std::size_t nameLength = get16(p + 28);
        const std::size_t extraLength = get16(p + 30);
        const std::size_t commentLength = get16(p + 32);
        if (pos + centralSize + nameLength + extraLength + commentLength > size) {
            damaged();
        }
        ZipHeader h;
        h.madeByVersion = get16(p + 4);
        h.requiredVersion = get16(p + 6);
        h.flag = get16(p + 8);
        h.compressionMethod = get16(p + 10);
        h.modifiedTime = get16(p + 12);
        h.modifiedDate = get16(p + 14);
        h.crc32 = get32(p + 16);
        h.compressedSize = get32(p + 20);
        h.uncompressedSize = get32(p + 24);
        h.diskNumberStart = get16(p + 34);
        h.internalAttributes = get16(p + 36);
        h.externalAttributes = get32(p + 38);
        h.localHeaderOffset = get32(p + 42);
        const char* text = reinterpret_cast<const char*>(p + centralSize);
        h.fileName = QByteArray(text, static_cast<qsizetype>(nameLength));
        h.extraField = QByteArray(text + nameLength, static_cast<qsizetype>(extraLength));
        h.fileComment =
            QByteArray(text + nameLength + extraLength, static_cast<qsizetype>(commentLength));

        // The Zip64 field holds, in this order, the values whose 32-bit field is saturated.
        const bool wideUncompressed = h.uncompressedSize == 0xffffffffu;
        const bool wideCompressed = h.compressedSize == 0xffffffffu;
        const bool wideOffset = h.localHeaderOffset == 0xffffffffu;
        const bool wideDisk = h.diskNumberStart == 0xffffu;
        if (wideUncompressed || wideCompressed || wideOffset || wideDisk) {
            const auto block = findExtraBlock(h.extraField, zip64ExtraId);
            if (!block) {
                damaged();
            }
            const auto* q = reinterpret_cast<const unsigned char*>(block->data());
            const qsizetype length = block->size();
            qsizetype at = 0;
            auto take64 = [&](std::uint64_t& field) {
                if (at + 8 > length) {
                    damaged();
                }
                field = get64(q + at);
                at += 8;
            };
            if (wideUncompressed) {
                take64(h.uncompressedSize);
            }
            if (wideCompressed) {
                take64(h.compressedSize);
            }
            if (wideOffset) {
                take64(h.localHeaderOffset);
            }
            if (wideDisk) {
                if (at + 4 > length) {
                    damaged();
                }
                h.diskNumberStart = get32(q + at);
            }
        }
        entries_.push_back(std::move(h));
        pos += centralSize + nameLength + extraLength + commentLength;
    }
    // Some writers keep only the low 16 bits of the count when it overflows without Zip64.
    const std::uint64_t found = entries_.size();
    if (zip64_ ? found != entryCount_ : (found & 0xffff) != entryCount_) {
        damaged();
    }
}

std::int64_t ZipReader::dataOffset(const ZipHeader& header) {
    const auto size = static_cast<std::uint64_t>(size_);
    if (header.localHeaderOffset > size || size - header.localHeaderOffset < localSize) {
        throw ZipError(platform::Texts::current()
                           .text("The zip archive is damaged: \"%1\" has no local header")
                           .arg(entryDisplayName(header)));
    }
    const std::vector<unsigned char> local =
        readAt(stream_, static_cast<std::int64_t>(header.localHeaderOffset), localSize);
    if (get32(local.data()) != localSignature) {
        throw ZipError(platform::Texts::current()
                           .text("The zip archive is damaged: \"%1\" has no local header")
                           .arg(entryDisplayName(header)));
    }
    const std::uint64_t start =
        header.localHeaderOffset + localSize + get16(&local[26]) + get16(&local[28]);
    const auto limit = limits_.find(header.localHeaderOffset);
    if (limit != limits_.end() &&
        (start > limit->second || header.compressedSize > limit->second - start)) {
        throw ZipError(platform::Texts::current()
                           .text("The zip archive is not valid: the data of \"%1\" overlaps "
                                 "the next entry")
                           .arg(entryDisplayName(header)));
    }
    if (start > size || header.compressedSize > size - start) {
        throw ZipError(platform::Texts::current()
                           .text("The zip archive is truncated: the data of \"%1\" is incomplete")
                           .arg(entryDisplayName(header)));
    }
    return static_cast<std::int64_t>(start);
}

} // namespace archive
