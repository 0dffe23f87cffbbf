#pragma once
#include "archive/stream.h"
#include "archive/zipheader.h"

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

    const std::vector<ZipHeader>& entries() const { return m_entries; }
    std::vector<ZipHeader> takeEntries() { return std::move(m_entries); }
    // Position of the entry's stored data, after its local header.
    std::int64_t dataOffset(const ZipHeader& header);

private:
    void readEnd();
    void readDirectory();

    Stream& m_stream;
    std::int64_t m_size = 0;
    std::uint64_t m_entryCount = 0;
    std::uint64_t m_directorySize = 0;
    std::uint64_t m_directoryOffset = 0;
    std::uint64_t m_endOffset = 0; // where the central directory must end
    bool m_zip64 = false;
    std::vector<ZipHeader> m_entries;
};

} // namespace archive
