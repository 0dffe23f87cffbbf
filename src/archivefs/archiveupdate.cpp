/*
 * Changes an archive by writing a new copy of it and putting that in the old one's place. run()
 * makes sure the archive is open, then planAdd, planDelete or planFolder turns the request into a
 * RewritePlan of paths to drop and items to add, and write() carries the plan out. Conflict
 * questions are asked during planning, before the output is created, so a cancel there costs no
 * writing. Problems with single items gather in failures_ and are shown together at the end. run()
 * moves its result out, so an object serves one run.
 */
#include "archivefs/archiveupdate.h"

#include "archivefs/archivecache.h"
#include "archivefs/progresspace.h"
#include "archivefs/rewriteplan.h"
#include "archivefs/tarrewrite.h"
#include "archivefs/ziprewrite.h"

#include "platform/replacementfile.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/walker.h"

#include <QDateTime>
#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace archivefs {

namespace {

// An empty folder stands for the top of the archive; joining it with a slash would give "/a.txt",
// which differs from the form "a.txt" that paths at the top have.
QByteArray below(const QByteArray& folder, QByteArrayView name) {
    return folder.isEmpty() ? name.toByteArray() : folder + '/' + name.toByteArray();
}

} // namespace

ArchiveUpdate::ArchiveUpdate(UpdateRequest request, platform::OperationUi& ui)
    : request_(std::move(request)), ui_(ui) {}

// Once cancelled is set it stays set, so every later call returns true even if the source of the
// request is reset. Relaxed loading is enough because no other data is read on the strength of the
// flag.
bool ArchiveUpdate::stopping() {
    if (ui_.cancelRequested() || (stop_ != nullptr && stop_->load(std::memory_order_relaxed))) {
        result_.aborted = result_.cancelled = true;
    }
    return result_.cancelled;
}

// Settles one name clash, without a question once an answer for all exists. Such an answer may be
// Replace even where canReplace would have been false, for example a file against a folder, so
// callers must check both kinds again before they drop anything.
platform::ConflictAnswer ArchiveUpdate::askConflict(const QString& source, const struct stat& st,
                                                    std::uint32_t node) {
    if (conflictForAll_) {
        return *conflictForAll_;
    }
    const OpenArchive& archive = *request_.archive;
    const ArchiveIndex::Node& n = archive.index->node(node);
    platform::Conflict c;
    c.kind = platform::OperationKind::UpdateArchive;
    c.sourcePath = source;
    c.targetPath = archive.shownPathOf(node);
    c.sourceIsFolder = S_ISDIR(st.st_mode);
    c.targetIsFolder = n.isFolder();
    // A folder has no size to show, so -1 goes in its place on either side.
    c.sourceSize = c.sourceIsFolder ? -1 : std::int64_t(st.st_size);
    c.targetSize = n.isFolder() ? -1 : std::int64_t(n.size);
    // Seconds and nanoseconds are joined into milliseconds: 5 s and 250,000,000 ns give 5250.
    c.sourceModified = QDateTime::fromMSecsSinceEpoch(std::int64_t(st.st_mtim.tv_sec) * 1000 +
                                                      st.st_mtim.tv_nsec / 1'000'000);
    c.targetModified = QDateTime::fromMSecsSinceEpoch(n.mtimeMs);
    c.canReplace = !c.sourceIsFolder && !c.targetIsFolder;
    const platform::ConflictAnswer answer = ui_.askConflict(c);
    if (answer.applyToAll) {
        conflictForAll_ = answer;
    }
    return answer;
}

QByteArray ArchiveUpdate::freeName(const QByteArray& folder, const QByteArray& name) const {
    const ArchiveIndex& index = *request_.archive->index;
    // Only the last dot counts, so "a.tar.gz" becomes "a.tar (2).gz". A dot in first place starts
    // no extension: ".profile" becomes ".profile (2)".
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    for (int n = 2;; ++n) {
        QByteArray candidate = stem + " (" + QByteArray::number(n) + ')' + extension;
        const QByteArray path = below(folder, candidate);
        // taken_ holds the paths already planned in this run, which the index does not know yet.
        // Without it two added items could be given the same free name.
        if (!index.find(path) && !taken_.contains(path)) {
            return candidate;
        }
    }
}

// Returns false only for a cancel, which stops run() from writing. An item that fails or is
// skipped leaves the result true, so the rest are still added.
bool ArchiveUpdate::planAdd(RewritePlan& plan) {
    const OpenArchive& archive = *request_.archive;
    const ArchiveIndex& index = *archive.index;
    const platform::Texts texts(ui_.english());
    const QByteArray base = index.path(request_.folder);
    const platform::Path sources = platform::Path::fromString(request_.sourceFolder);
    for (const QString& name : request_.names) {
        if (stopping()) {
            return false;
        }
        const platform::Path top = sources.child(name);
        struct stat st {};
        // lstat looks at a link itself, so a link to a folder is added as a link and does not
        // count as a folder in the merge test below.
        if (::lstat(top.c_str(), &st) != 0) {
            failures_.push_back({top.toString(), platform::systemErrorText(errno), errno});
            continue;
        }
        QByteArray target = below(base, platform::fileNameToBytes(name));
        // Set only when a folder meets a folder of the same name. Only then are the items below it
        // looked up in the index for clashes of their own.
        bool merging = false;
        if (const std::optional<std::uint32_t> existing = index.find(target)) {
            if (S_ISDIR(st.st_mode) && index.node(*existing).isFolder()) {
                platform::MergeAnswer merge;
                if (mergeForAll_) {
                    merge = *mergeForAll_;
                } else {
                    platform::Conflict c;
                    c.kind = platform::OperationKind::UpdateArchive;
                    c.sourcePath = top.toString();
                    c.targetPath = archive.shownPathOf(*existing);
                    c.sourceIsFolder = c.targetIsFolder = true;
                    merge = ui_.askMerge(c);
                    if (merge.applyToAll) {
                        mergeForAll_ = merge;
                    }
                }
                if (merge.action == platform::MergeAction::Cancel) {
                    result_.aborted = result_.cancelled = true;
                    return false;
                }
                if (merge.action == platform::MergeAction::Skip) {
                    // aborted without cancelled means that something was left out while the run
                    // goes on.
                    result_.aborted = true;
                    continue;
                }
                merging = true;
            } else {
                const platform::ConflictAnswer answer = askConflict(top.toString(), st, *existing);
                if (answer.action == platform::ConflictAction::Cancel) {
                    result_.aborted = result_.cancelled = true;
                    return false;
                }
                if (answer.action == platform::ConflictAction::KeepBoth) {
                    // The whole item moves to the free name; for a folder, everything below it
                    // follows because the walk builds its paths from target.
                    target = below(base, freeName(base, platform::fileNameToBytes(name)));
                } else if (answer.action == platform::ConflictAction::Replace &&
                           !S_ISDIR(st.st_mode) && !index.node(*existing).isFolder()) {
                    // The old entry is left out of the copy and the walk below plans the new one
                    // under the same path.
                    plan.drop(target, false);
                } else {
                    // Reached by Skip, and also by a Replace where either side is a folder: the
                    // item is passed over and the archive's entry stays.
                    result_.aborted = true;
                    continue;
                }
            }
        }
        platform::WalkOptions options;
        options.sorted = true;
        options.stop = stop_;
        bool cancelled = false;
        platform::Walker(options).walk(top, [&](const platform::WalkItem& item) {
            if (stopping()) {
                cancelled = true;
                return platform::WalkAction::Quit;
            }
            if (item.error != 0) {
                failures_.push_back(
                    {item.path.toString(), platform::systemErrorText(item.error), item.error});
                return platform::WalkAction::Skip;
            }
            const QByteArrayView relative = item.relativeBytes();
            // The top item has an empty relative path and takes target itself. With target "docs",
            // an item at "a/b.txt" becomes "docs/a/b.txt".
            QByteArray path = relative.isEmpty() ? target : target + '/' + relative.toByteArray();
            RewritePlan::Added added{path, item.path, item.st, {}};
            // The top item is not looked up again, since its clash was settled before the walk.
            const std::optional<std::uint32_t> existing =
                merging && !relative.isEmpty() ? index.find(path) : std::nullopt;
            if (item.isFolder()) {
                // A folder the archive has already needs no entry of its own again.
                if (!(merging &&
                      (relative.isEmpty() || (existing && index.node(*existing).isFolder())))) {
                    taken_.insert(path);
                    plan.added.push_back(std::move(added));
                }
                return platform::WalkAction::Continue;
            }
            if (item.kind == platform::WalkItem::Kind::Other) {
                failures_.push_back({item.path.toString(),
                                     texts.text("Devices, pipes and sockets are not added."), 0});
                return platform::WalkAction::Continue;
            }
            if (existing) {
                const platform::ConflictAnswer answer =
                    askConflict(item.path.toString(), item.st, *existing);
                if (answer.action == platform::ConflictAction::Cancel) {
                    cancelled = true;
                    return platform::WalkAction::Quit;
                }
                if (answer.action == platform::ConflictAction::KeepBoth) {
                    // A slash is certain to be found, because existing is only set for items below
                    // target. "docs/a.txt" splits into "docs" and "a.txt" and may come back as
                    // "docs/a (2).txt".
                    const qsizetype slash = path.lastIndexOf('/');
                    const QByteArray folder = path.left(slash);
                    added.path = below(folder, freeName(folder, path.mid(slash + 1)));
                } else if (answer.action == platform::ConflictAction::Replace &&
                           !index.node(*existing).isFolder()) {
                    plan.drop(path, false);
                } else {
                    result_.aborted = true;
                    return platform::WalkAction::Continue;
                }
            }
            if (item.kind == platform::WalkItem::Kind::Link) {
                QByteArray link(4096, Qt::Uninitialized);
                const ssize_t n =
                    ::readlink(item.path.c_str(), link.data(), std::size_t(link.size()));
                if (n < 0) {
                    failures_.push_back(
                        {item.path.toString(), platform::systemErrorText(errno), errno});
                    return platform::WalkAction::Continue;
                }
                // readlink writes no terminating zero, so its return value is the only sign of
                // where the target ends.
                link.truncate(n);
                added.linkTarget = link;
            }
            // added.path is the final path, after any KeepBoth. It has to be recorded before the
            // move on the next line empties added.
            taken_.insert(added.path);
            plan.added.push_back(std::move(added));
            return platform::WalkAction::Continue;
        });
        if (cancelled) {
            result_.aborted = result_.cancelled = true;
            return false;
        }
    }
    return true;
}

// Looks each name up as a direct child of the request's folder. A name that is not found becomes a
// failure, and the others are still dropped.
void ArchiveUpdate::planDelete(RewritePlan& plan) {
    const OpenArchive& archive = *request_.archive;
    const ArchiveIndex& index = *archive.index;
    const platform::Texts texts(ui_.english());
    for (const QString& name : request_.names) {
        const std::optional<std::uint32_t> node =
            index.child(request_.folder, platform::fileNameToBytes(name));
        if (!node) {
            failures_.push_back({archive.shownPathOf(request_.folder) + QLatin1Char('/') + name,
                                 texts.text("The entry was not found in the archive."), ENOENT});
            continue;
        }
        // The entry's Unsafe mark goes along with its path, and run() passes the same pair to
        // drops() when it works out the total.
        plan.drop(index.path(*node), index.node(*node).is(ArchiveIndex::Unsafe));
    }
}

// Takes the first name as a path that may have several parts and plans an entry for each part that
// is missing. If "a" exists, "a/b/c" adds "a/b" and "a/b/c". With no name, or when every part is
// already a folder, the plan stays empty and run() writes nothing.
void ArchiveUpdate::planFolder(RewritePlan& plan) {
    const ArchiveIndex& index = *request_.archive->index;
    QByteArray path = index.path(request_.folder);
    struct stat st {};
    // The new folders have no source on disk, so their mode and time are made up here and shared
    // by all of them.
    st.st_mode = S_IFDIR | 0755;
    st.st_mtim.tv_sec = std::time(nullptr);
    for (const QString& part :
         request_.names.value(0).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = below(path, platform::fileNameToBytes(part));
        const std::optional<std::uint32_t> existing = index.find(path);
        if (existing && index.node(*existing).isFolder()) {
            continue;
        }
        if (existing) {
            failures_.push_back(
                {request_.archive->shownPath + QLatin1Char('/') + platform::fileNameFromBytes(path),
                 platform::systemErrorText(EEXIST), EEXIST});
            // Something other than a folder is in the way, so the parts planned before it are
            // dropped too and no half of the path is created.
            plan.added.clear();
            return;
        }
        plan.added.push_back({path, {}, st, {}});
    }
}

// commit() is reached only after the rewrite has finished without a stop or an error and the old
// file still has its recorded identity; every earlier return comes before it. total serves the
// progress display only.
void ArchiveUpdate::write(const RewritePlan& plan, std::uint64_t total) {
    const OpenArchive& archive = *request_.archive;
    const platform::Texts texts(ui_.english());
    const QString changed =
        texts.text("The archive changed on disk after it was read: it was not written.");
    // The plan rests on the index read from that file. If the file has changed since, the paths
    // and entries in the plan may no longer match it.
    if (FileIdentity::of(archive.file) != archive.identity) {
        failures_.push_back({archive.shownPath, changed, 0});
        return;
    }
    struct stat old {};
    if (::stat(platform::fileNameToBytes(archive.file).constData(), &old) != 0) {
        failures_.push_back({archive.shownPath, platform::systemErrorText(errno), errno});
        return;
    }
    platform::ReplacementFile out;
    // The file starts out open to its owner alone and gets the old archive's mode before any
    // content goes in. The mask 07777 used for that cuts the file type bits from st_mode.
    if (const int error = out.create(platform::Path::fromString(archive.file), 0600); error != 0) {
        failures_.push_back({archive.shownPath, platform::systemErrorText(error), error});
        return;
    }
    // The new archive keeps the old one's permissions.
    ::fchmod(out.fd(), old.st_mode & 07777);

    platform::OperationProgress progress;
    progress.kind = platform::OperationKind::UpdateArchive;
    progress.bytesTotal = total;
    progress.itemsTotal = 1;
    ProgressPace pace;
    const RewriteProgress report = [&](const QString& name, std::uint64_t bytes) {
        // total is computed beforehand from recorded sizes, and a source file may have grown
        // since, so the count is capped to keep it from passing the end.
        progress.bytesDone = std::min(bytes, total);
        if (pace.due()) {
            progress.currentName = name;
            ui_.progress(progress);
        }
        // Display updates are held back by pace, but a stop is checked on every call. Returning
        // false asks the rewriter to end.
        return !stopping();
    };
    const RewriteResult written =
        archive.index->format.container == Container::Zip
            ? ZipRewrite::write(archive.file, plan, out.fd(), report)
            : TarRewrite::write(archive.file, archive.index->format, plan, out.fd(), report);
    // Items the rewriter skipped are reported as failures but do not keep the new archive from
    // being committed.
    failures_.insert(failures_.end(), written.skipped.begin(), written.skipped.end());
    if (written.stopped) {
        result_.aborted = result_.cancelled = true;
        return;
    }
    if (!written.error.isEmpty()) {
        failures_.push_back({archive.shownPath, written.error, written.systemError});
        return;
    }
    // Someone else's change in the meantime is not overwritten.
    if (FileIdentity::of(archive.file) != archive.identity) {
        failures_.push_back({archive.shownPath, changed, 0});
        return;
    }
    if (const int error = out.commit(); error != 0) {
        failures_.push_back({archive.shownPath, platform::systemErrorText(error), error});
        return;
    }
    // The cached index describes the file just replaced, so it is discarded once the commit has
    // succeeded; the next open must read the new one.
    ArchiveCache::forget(archive.file);
    progress.bytesDone = total;
    progress.itemsDone = 1;
    ui_.progress(progress);
}

// Used when the request carries no open archive. The folder is found by path because a node number
// has meaning only within its own index. A failed open and a folder that no longer exists both end
// here with one failure, the open's own error being preferred.
bool ArchiveUpdate::reopen() {
    const Opened opened = ArchiveCache::open(request_.archiveFile, stop_);
    const std::optional<std::uint32_t> folder =
        opened.archive ? opened.archive->index->find(request_.folderPath) : std::nullopt;
    if (!folder) {
        failures_.push_back(
            {request_.archiveFile,
             !opened.error.isEmpty()
                 ? opened.error
                 : platform::Texts(ui_.english()).text("The entry was not found in the archive."),
             0});
        return false;
    }
    request_.archive = opened.archive;
    request_.folder = *folder;
    return true;
}

platform::OperationResult ArchiveUpdate::run(const std::atomic<bool>* stop) {
    stop_ = stop;
    ui_.started(platform::OperationKind::UpdateArchive);
    if (request_.replace) {
        // With replace requested, the answer for all is set beforehand, so askConflict() never
        // opens a question. Folder merges are still asked about, as they have their own answer.
        conflictForAll_ = platform::ConflictAnswer{platform::ConflictAction::Replace, true};
    }
    RewritePlan plan;
    bool go = request_.archive != nullptr || reopen();
    if (go && !request_.archive->writable()) {
        failures_.push_back(
            {request_.archive->shownPath,
             platform::Texts(ui_.english()).text("Archives of this kind cannot be changed here."),
             0});
        go = false;
    } else if (go && request_.change == UpdateRequest::Change::Add) {
        go = planAdd(plan);
    } else if (go && request_.change == UpdateRequest::Change::Delete) {
        planDelete(plan);
    } else if (go) {
        planFolder(plan);
    }
    // A plan without changes, as when every item was skipped or failed, leaves the archive
    // unwritten.
    if (go && (plan.dropsAnything() || !plan.added.empty())) {
        const ArchiveIndex& index = *request_.archive->index;
        // Estimates the content of the new archive: the old total, less dropped files, plus added
        // regular files. With 1000 bytes, 300 dropped and 50 added, it is 750. Folders and links
        // add nothing.
        std::uint64_t total = index.totalSize;
        for (std::uint32_t id = 1; id < index.count(); ++id) {
            const ArchiveIndex::Node& n = index.node(id);
            if (!n.isFolder() && plan.drops(index.path(id), n.is(ArchiveIndex::Unsafe))) {
                // The sizes are unsigned, so the subtraction is limited to what is left; otherwise
                // an entry larger than the remaining total would wrap it to a huge number.
                total -= std::min(total, n.size);
            }
        }
        for (const RewritePlan::Added& item : plan.added) {
            if (S_ISREG(item.st.st_mode)) {
                total += std::uint64_t(item.st.st_size);
            }
        }
        write(plan, total);
    }
    if (!failures_.empty()) {
        // One failure is enough to mark the run aborted, even when the archive was written with
        // the other changes.
        result_.aborted = true;
        ui_.showFailures(failures_);
    }
    // The move comes after showFailures(), which still needs the list.
    result_.failures = std::move(failures_);
    ui_.finished();
    return std::move(result_);
}

} // namespace archivefs
