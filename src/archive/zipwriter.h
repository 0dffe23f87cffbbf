#pragma once
#include "archive/stream.h"
#include "archive/zipheader.h"

#include <vector>

namespace archive {

// Writes the structure of an archive: a local header in front of each entry's data, patched
// in place once the data is written (so no data descriptors), then the central directory and
// the end records, with Zip64 records where sizes, offsets or the entry count need them.
class ZipWriter {
public:
    explicit ZipWriter(Stream& out);

    // Writes the local header at the current position, which becomes the header's
    // localHeaderOffset; wide reserves room for 64-bit sizes. Returns where the data starts.
    std::int64_t beginEntry(ZipHeader& header, bool wide);
    // Rewrites the local header with the final flag, CRC and sizes and keeps the record for
    // the central directory. The stream is left at the end of the data.
    void endEntry(ZipHeader& header);
    // Writes the central directory and the end records.
    void finish();

    // Entries from this size on get 64-bit sizes in their local header: deflate and the
    // encryption header can make the stored data a little larger than the file.
    static constexpr std::uint64_t wideSizeThreshold = 0xff000000u;

private:
    struct Written {
        ZipHeader header;
        bool wideLocal;
    };
    static std::uint16_t requiredVersion(const ZipHeader& header, bool wide);

    Stream& out_;
    std::vector<Written> entries_;
    bool currentWide_ = false;
};

} // namespace archive
