#pragma once
// What a change writes into a new copy of an archive: the entries of the old one left out
// (with everything below them) and the entries that come in new, after the kept ones. The
// writers of each format (ZipRewrite, TarRewrite) follow it.
#include "platform/operationui.h"
#include "platform/path.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace archivefs {

class RewritePlan {
public:
    struct Added {
        QByteArray path;       // in the archive, "a/b"
        platform::Path source; // on disk; empty for a folder made in the archive
        struct stat st {};     // of the source: type, mode, time, size
        QByteArray linkTarget; // of a symbolic link
    };

    // Leaves out the entry filed at path (ArchiveIndex::placeOf) and everything below it.
    void drop(const QByteArray& path, bool unsafe);
    bool drops(QByteArrayView path, bool unsafe) const;
    bool dropsAnything() const { return !dropped_.empty() || !droppedUnsafe_.empty(); }

    std::vector<Added> added;

private:
    std::unordered_set<QByteArray> dropped_;
    std::unordered_set<QByteArray> droppedUnsafe_;
};

// Told the name being written and the bytes done of the whole change; false stops it.
using RewriteProgress = std::function<bool(const QString& name, std::uint64_t bytes)>;

struct [[nodiscard]] RewriteResult {
    bool stopped = false;
    QString error; // the new archive could not be written; empty when it was
    int systemError = 0;
    // Added items that could not be read (the rest went in).
    std::vector<platform::OperationFailure> skipped;
};

} // namespace archivefs
