#pragma once
// One archive a panel or a command works in: the file it is read from (the archive itself, or
// a private copy of an archive found inside another one), its index, and the path panels name
// its root with ("/x/a.zip", "/x/a.zip/in/b.tar").
#include "archivefs/archiveindex.h"
#include "archivefs/privatefolder.h"

#include <QString>
#include <memory>
#include <sys/types.h>

namespace archivefs {

// What a file was when it was listed: a change of any of these means listing it again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;

    bool operator==(const FileIdentity&) const = default;
    // The identity of the file at path now; nothing when it cannot be read.
    static std::optional<FileIdentity> of(const QString& path);
};

class OpenArchive {
public:
    QString file;      // what is read
    QString shownPath; // how panels name its root, without a trailing "/"
    FileIdentity identity;
    std::shared_ptr<const ArchiveIndex> index;
    // The archive this one lies in, and its node there; none for an archive on disk.
    std::shared_ptr<const OpenArchive> parent;
    std::uint32_t nodeInParent = 0;
    // The private copy this one is read from, removed with it.
    std::shared_ptr<PrivateCopy> copy;

    bool nested() const { return parent != nullptr; }
    // The archive on disk at the start of the chain.
    const OpenArchive& outermost() const { return parent ? parent->outermost() : *this; }
    // Changes can be written: a writable format on disk (not inside another archive).
    bool writable() const { return !nested() && index && index->format.writable(); }
    // The shown path of a node: shownPath + "/" + its path.
    QString shownPathOf(std::uint32_t node) const;
};

} // namespace archivefs
