/*
 * Answers requests for an archive from one shared cache, and lists the archive only when nothing
 * there fits. Both open and openNested look under the lock, do the slow reading without it, and
 * take it again to keep the result. Two threads may therefore list the same archive at once; each
 * gets a usable result and the one kept last is found from then on. Failures are not kept, so the
 * next call tries again, perhaps with a password entered since.
 */
#include "archivefs/archivecache.h"

#include "archivefs/archivelister.h"
#include "archivefs/entrycopy.h"

#include "platform/texts.h"

#include <QHash>
#include <deque>
#include <mutex>

namespace archivefs {

namespace {

struct Cache {
    std::mutex mutex;
    // Weak, so an archive pushed out of recent can still be found while somebody holds it, and is
    // freed when nobody does.
    QHash<QString, std::weak_ptr<const OpenArchive>> byShownPath;
    std::deque<std::shared_ptr<const OpenArchive>> recent;

    // The caller holds the mutex, as for find. An archive already in recent moves to the front
    // instead of taking a second place; a fifth one pushes out the one used longest ago.
    void keep(const std::shared_ptr<const OpenArchive>& archive) {
        byShownPath.insert(archive->shownPath, archive);
        std::erase(recent, archive);
        recent.push_front(archive);
        while (recent.size() > ArchiveCache::Kept) {
            recent.pop_back();
        }
    }

    // Gives null both for an unknown path and for an archive that has been freed since.
    std::shared_ptr<const OpenArchive> find(const QString& shownPath) {
        const auto it = byShownPath.constFind(shownPath);
        return it == byShownPath.constEnd() ? nullptr : it->lock();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// The index is moved in while the archive is still private to the caller; from then on it is
// shared as const. passwordFor is set on success as well as on failure.
Opened fromListing(Listing listing, std::shared_ptr<OpenArchive> archive) {
    Opened out;
    out.passwordFor = archive->shownPath;
    if (!listing.index) {
        out.error = listing.error;
        out.needsPassword = listing.needsPassword;
        out.wrongPassword = listing.wrongPassword;
        return out;
    }
    archive->index = std::move(listing.index);
    out.archive = std::move(archive);
    return out;
}

} // namespace

Opened ArchiveCache::open(const QString& file, const std::atomic<bool>* stop) {
    // Taken before the listing: if the file changes while it is read, the kept identity is the old
    // one and the next open lists it again.
    const std::optional<FileIdentity> identity = FileIdentity::of(file);
    if (!identity) {
        Opened out;
        out.error = platform::Texts::current().text("The archive %1 cannot be read.").arg(file);
        return out;
    }
    Cache& c = cache();
    {
        const std::lock_guard<std::mutex> lock(c.mutex);
        if (std::shared_ptr<const OpenArchive> known = c.find(file);
            known && known->identity == *identity && !known->nested()) {
            c.keep(known);
            Opened out;
            out.archive = std::move(known);
            return out;
        }
    }
    auto archive = std::make_shared<OpenArchive>();
    archive->file = file;
    archive->shownPath = file;
    archive->identity = *identity;
    Opened out =
        fromListing(ArchiveLister::list(file, ArchivePasswords::find(file), stop), archive);
    if (out.archive) {
        const std::lock_guard<std::mutex> lock(c.mutex);
        c.keep(out.archive);
    }
    return out;
}

Opened ArchiveCache::openNested(const std::shared_ptr<const OpenArchive>& parent,
                                std::uint32_t node, const std::atomic<bool>* stop) {
    const QString shown = parent->shownPathOf(node);
    Cache& c = cache();
    {
        const std::lock_guard<std::mutex> lock(c.mutex);
        // The parent is compared as an object, since a node number means something only in the
        // index it came from.
        if (std::shared_ptr<const OpenArchive> known = c.find(shown);
            known && known->parent == parent && known->nodeInParent == node) {
            c.keep(known);
            Opened out;
            out.archive = std::move(known);
            return out;
        }
    }
    Opened out;
    // Up to here a missing password is the parent's, whose entry is being copied out; fromListing
    // then replaces this with the nested archive's own path.
    out.passwordFor = parent->shownPath;
    EntryCopy copy = EntryCopy::make(*parent, node, {}, stop);
    if (!copy.ok()) {
        out.error = copy.error;
        out.needsPassword = copy.needsPassword;
        out.wrongPassword = copy.wrongPassword;
        return out;
    }
    auto archive = std::make_shared<OpenArchive>();
    archive->file = copy.path;
    archive->shownPath = shown;
    archive->identity = FileIdentity::of(copy.path).value_or(FileIdentity());
    // Keeps the parent alive as long as the nested archive is.
    archive->parent = parent;
    archive->nodeInParent = node;
    archive->copy = copy.folder;
    // The data comes from the copy, but the password is looked up under the path the user sees.
    out = fromListing(ArchiveLister::list(copy.path, ArchivePasswords::find(shown), stop, shown),
                      archive);
    if (out.archive) {
        const std::lock_guard<std::mutex> lock(c.mutex);
        c.keep(out.archive);
    }
    return out;
}

void ArchiveCache::forget(const QString& file) {
    Cache& c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    c.byShownPath.remove(file);
    // Archives nested in the file go as well. Their weak entries may stay in byShownPath, but they
    // match only a caller who still holds the old parent.
    std::erase_if(c.recent, [&](const std::shared_ptr<const OpenArchive>& a) {
        return a->outermost().file == file;
    });
}

void ArchiveCache::clear() {
    Cache& c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    c.byShownPath.clear();
    c.recent.clear();
}

} // namespace archivefs
