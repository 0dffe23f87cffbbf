/*
 * Identifies a regular file by one stat call, with its time in nanoseconds, and builds the path
 * panels show for a node inside an archive.
 */
#include "archivefs/openarchive.h"

#include "platform/textdecoding.h"

#include <sys/stat.h>

namespace archivefs {

std::optional<FileIdentity> FileIdentity::of(const QString& path) {
    struct stat st {};
    if (::stat(platform::fileNameToBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

QString OpenArchive::shownPathOf(std::uint32_t node) const {
    // Without an index, any node shows as the archive's own path.
    if (node == ArchiveIndex::Root || !index) {
        return shownPath;
    }
    return shownPath + QLatin1Char('/') + platform::fileNameFromBytes(index->path(node));
}

} // namespace archivefs
