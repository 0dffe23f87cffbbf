#pragma once
// When two entries of one name, one in each of the folders compared, count as equal, and which
// of them is newer. Sizes and dates decide, optionally the contents; kinds are never mixed (a
// file is not compared with a folder); links are compared as links, by where they point, as the
// file operation engine copies them.
#include <cstdint>

namespace compare {

enum class EntryKind : std::uint8_t { None, File, Folder, Link, Special };

// What a comparison knows of the entry on one side; kind None where that side has none.
struct EntryFacts {
    // A file's bytes, a link's length; for a folder whose contents are not compared (it is on
    // one side only, or the other side holds no folder), the bytes of the files in it.
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // since the epoch
    std::uint64_t device = 0;    // the device a device file stands for
    std::uint32_t mode = 0;      // the type and permission bits
    std::uint32_t items = 0;     // entries in a folder whose contents are not compared
    int error = 0;               // errno: the entry, or the folder, could not be read
    EntryKind kind = EntryKind::None;
};

enum class Status : std::uint8_t {
    Equal,
    LeftOnly,
    RightOnly,
    LeftNewer,
    RightNewer,
    // The dates are the same and the sizes or the contents are not: which one is newer
    // cannot be told.
    Differs,
    // A file on one side, a folder, link or special file of the same name on the other.
    KindsDiffer,
    Unreadable,
};

struct CompareRules {
    // Dates that differ by up to this many seconds are one date (FAT keeps two-second steps).
    // Dates are compared in whole seconds.
    int toleranceSeconds = 0;
    // Two files of one size are compared by their contents; their dates then do not matter
    // when the contents are equal.
    bool byContent = false;

    // Whether classify needs to know if the data of the two are equal: the contents of two
    // files of one size when comparing by content, the targets of two links.
    bool needsData(const EntryFacts& left, const EntryFacts& right) const;
    // The status of the two; sameData answers needsData and is not looked at otherwise.
    Status classify(const EntryFacts& left, const EntryFacts& right, bool sameData = false) const;
    bool sameDate(std::int64_t leftNs, std::int64_t rightNs) const;
};

} // namespace compare
