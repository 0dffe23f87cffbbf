#pragma once
// A zip archive listed from its central directory alone, with our own zip reader: the entries'
// data is not read, and an archive whose entries overlap (a zip bomb) is refused. Kept apart
// from libarchive's headers, whose "struct archive" is also our zip code's namespace.
#include "archivefs/archivelister.h"

#include <optional>

namespace archivefs {

class ZipListing {
public:
    // Nothing when the file is no zip archive after all (libarchive looks at it then).
    static std::optional<Listing> list(const QString& file, const QString& shown);
};

} // namespace archivefs
