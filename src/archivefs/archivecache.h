#pragma once
// The archives listed in this run, so that walking around inside one reads it once: an archive
// on disk is listed again only when the file changed (another identity), an archive inside an
// archive only when its parent was listed again. The few archives used last stay listed after
// the panels left them. Safe from any thread.
#include "archivefs/archivepasswords.h"
#include "archivefs/openarchive.h"

#include <QString>
#include <atomic>
#include <memory>

namespace archivefs {

struct [[nodiscard]] Opened {
    std::shared_ptr<const OpenArchive> archive; // none when it could not be opened
    QString error;
    // Its names (or the entry it is in) are encrypted and no right password is known.
    bool needsPassword = false;
    bool wrongPassword = false;
    QString passwordFor; // the shown path the password belongs to
};

class ArchiveCache {
public:
    // How many archives stay listed after nothing uses them.
    static constexpr std::size_t Kept = 4;

    // The archive file at path (a real path).
    static Opened open(const QString& file, const std::atomic<bool>* stop = nullptr);
    // The archive that is the file node of parent; read from a private copy.
    static Opened openNested(const std::shared_ptr<const OpenArchive>& parent, std::uint32_t node,
                             const std::atomic<bool>* stop = nullptr);
    // Lists file again at the next open (after a change written here).
    static void forget(const QString& file);
    static void clear();
};

} // namespace archivefs
