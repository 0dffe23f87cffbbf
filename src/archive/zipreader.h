#pragma once
#include "archive/stream.h"
#include "archive/zipheader.h"

#include <map>
#include <vector>

namespace archive {

// Reads the structure of an archive: the end records (Zip64 ones included), the central
// directory, and the local header in front of an entry's data. Every offset and length is
// checked against the archive's size before it is used.
class ZipReader {
public:
    // Reads the central directory; throws ZipError when the stream is not a zip archive or its
    // directory is damaged.
    explicit ZipReader(Stream& stream);

    const std::vector<ZipHeader>& entries() const { return entries_; }
    std::vector<ZipHeader> takeEntries() { return std::move(entries_); }
    // Position of the entry's stored data, after its local header.
    std::int64_t dataOffset(const ZipHeader& header);

private:
    void readEnd();
    void readDirectory();
    void checkOverlaps();

    Stream& stream_;
    std::int64_t size_ = 0;
    std::uint64_t entryCount_ = 0;
    std::uint64_t directorySize_ = 0;
    std::uint64_t directoryOffset_ = 0;
    std::uint64_t endOffset_ = 0; // where the central directory must end
    bool zip64_ = false;
    std::vector<ZipHeader> entries_;
    // Local header offset of each entry -> where the next entry (or the directory) begins.
    std::map<std::uint64_t, std::uint64_t> limits_;
};

} // namespace archive
