/*
 * Plans an extraction first and writes afterwards. The run resolves the chosen names to nodes,
 * asks about clashes and collects one item per entry to be written; only then does it make the
 * folders and let the entry stream drive the writer, which fills files, links and hard links one
 * by one. The item list, the failure list and the per-name incomplete flags are shared between the
 * run and the writer, so the item list must be final before the writer is built. The flags decide
 * at the end which names count as whole.
 */
#include "archivefs/extractionrun.h"

#include "archivefs/entrystream.h"
#include "archivefs/progresspace.h"

#include "archive/extractiontarget.h"
#include "archive/pendingfile.h"
#include "archive/ziperror.h"

#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QDateTime>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace archivefs {

namespace {

// Builds the path relative to the destination: {"a", "b"} gives "a/b", and an empty list gives an
// empty array.
QByteArray joined(const std::vector<QByteArray>& components) {
    QByteArray out;
    for (const QByteArray& c : components) {
        if (!out.isEmpty()) {
            out += '/';
        }
        out += c;
    }
    return out;
}

// A symbolic link at components (below the target) to target leaves the target folder.
bool leadsOut(const std::vector<QByteArray>& components, const QByteArray& target) {
    // An empty target is treated like an absolute one, so such a link is refused as well.
    if (target.isEmpty() || target.startsWith('/')) {
        return true;
    }
    // Starts from the folder that holds the link, as that is where a relative target is resolved.
    // For {"a", "b", "l"} the depth is 2: "../../x" goes 1, 0, 1 and stays inside, while
    // "../../../x" reaches -1 and leads out.
    qsizetype depth = qsizetype(components.size()) - 1;
    // The depth is tested at each step and not just at the end, because "../x" from depth 0 ends
    // at 0 again but has left the folder on its way.
    for (const QByteArray& part : target.split('/')) {
        if (part == "..") {
            if (--depth < 0) {
                return true;
            }
        } else if (!part.isEmpty() && part != ".") {
            ++depth;
        }
    }
    return false;
}

// Joins seconds and nanoseconds to milliseconds, the unit the archive's times have too: 2 s and
// 345678901 ns become 2345.
QDateTime modifiedOf(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1'000'000);
}

} // namespace

// One entry that is to be written. Its place on disk is held apart from its node, since the name
// on disk may differ from the one in the archive after a "keep both" answer.
struct ExtractionRun::Item {
    std::uint32_t node = 0;
    std::vector<QByteArray> components; // below the destination
    bool replace = false;               // an existing file of that name is replaced
    // Set when the entry's turn has come, whether or not it succeeded. What is still unset after a
    // full read was not delivered by the stream.
    bool done = false;
    std::size_t top = 0; // the chosen name it belongs to
};

// Writes the entries as the stream hands them over.
class ExtractionRun::Writer : public EntryConsumer {
public:
    // Indexes the items by node and by archive path. Both maps hold positions in the caller's
    // vector, and find hands out pointers into it, so the vector must not grow or shrink while the
    // writer lives.
    Writer(ExtractionRun& run, archive::ExtractionTarget& target, std::vector<Item>& items,
           std::vector<platform::OperationFailure>& failures, const std::atomic<bool>* stop,
           std::uint64_t totalBytes)
        : run_(run), target_(target), items_(items), failures_(failures), stop_(stop),
          texts_(run.ui_.english()) {
        progress_.kind = platform::OperationKind::Extract;
        progress_.bytesTotal = totalBytes;
        progress_.itemsTotal = items.size();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            byNode_.emplace(items_[i].node, i);
            // The key is the path inside the archive, not the one on disk, so a hard link still
            // finds its file when that file was given another name.
            byPath_.emplace(index().path(items_[i].node), i);
        }
    }

    // Returns true only when a file is open and ready for data. In the other cases the entry is
    // either not wanted, already dealt with as a hard link, or already listed as failed.
    bool begin(std::uint32_t node) override {
        current_ = find(node);
        if (current_ == nullptr) {
            return false;
        }
        Item& item = *current_;
        const ArchiveIndex::Node& n = index().node(node);
        // A hard link is made at once from the file it names, so no file is opened for it and no
        // data is asked for.
        if (n.is(ArchiveIndex::HardLink)) {
            makeHardLink(item);
            return false;
        }
        const std::optional<archive::ExtractionTarget::Place> place = placeOf(item);
        if (!place) {
            return false;
        }
        try {
            // Only the permission bits are passed on: a stored mode of 04755 becomes 0755, so
            // setuid, setgid and sticky bits are dropped.
            file_.emplace(place->folder.get(), mode_t(n.mode & 0777), place->shownPath);
        } catch (const archive::ZipError& error) {
            // Prefers the system's own text when the error carries an errno, and falls back to the
            // exception's message otherwise.
            fail(item,
                 error.systemError() != 0 ? platform::systemErrorText(error.systemError())
                                          : error.message(),
                 error.systemError());
            return false;
        }
        // Kept for end, which gives the file this name once the data is complete.
        place_ = place->name;
        folder_ = ::fcntl(place->folder.get(), F_DUPFD_CLOEXEC, 0);
        report(item);
        return true;
    }

    // Writes one piece of the current file. An offset of zero or more places the piece there and
    // leaves gaps as holes; a negative offset appends at the current position. Returning false
    // ends the reading, either for a cancel or for a failed write, and writeError_ tells the two
    // apart.
    bool data(std::uint32_t, const char* bytes, std::size_t size, std::int64_t offset) override {
        if (cancelled()) {
            return false;
        }
        const int fd = file_->fd();
        // A write may take less than it was given. With 10000 bytes for offset 4096 and 6000
        // taken, the next round writes the remaining 4000 at offset 10096.
        while (size > 0) {
            const ssize_t n =
                offset >= 0 ? ::pwrite(fd, bytes, size, offset) : ::write(fd, bytes, size);
            if (n < 0) {
                // A signal came before anything was written, so the same piece is tried again.
                if (errno == EINTR) {
                    continue;
                }
                // A full disk stops the run: nothing after it could be written either.
                writeError_ = errno;
                return false;
            }
            bytes += n;
            size -= std::size_t(n);
            if (offset >= 0) {
                offset += n;
            }
            progress_.bytesDone += std::uint64_t(n);
        }
        // Checked once per piece and limited by the pace, so that small pieces do not flood the
        // interface with updates.
        if (pace_.due()) {
            run_.ui_.progress(progress_);
        }
        return true;
    }

    // Completes the file begun by begin, in a fixed order: errors first, then size, then times,
    // then the name. Any return before publish leaves the file without its name.
    void end(std::uint32_t node, const QString& error) override {
        Item* item = find(node);
        platform::UniqueFd folder(std::exchange(folder_, -1));
        if (item == nullptr || !file_) {
            return;
        }
        // Moves the file out of the member, so the writer has no open file left whichever way this
        // method returns.
        std::optional<archive::PendingFile> file = std::exchange(file_, std::nullopt);
        // Set even if a check below fails; otherwise the closing sweep in run would list the entry
        // a second time as not found.
        item->done = true;
        ++progress_.itemsDone;
        // Looked at before the stream's own error, because the failed write is the cause and its
        // errno says more than a report that the reading stopped.
        if (writeError_ != 0) {
            fail(*item, platform::systemErrorText(writeError_), writeError_);
            return;
        }
        if (!error.isEmpty()) {
            fail(*item, error);
            return;
        }
        const ArchiveIndex::Node& n = index().node(node);
        // A sparse file's last hole still counts.
        struct stat st {};
        // Holes are never written, so a file that ends in one is too short: with a size of 1048576
        // and the last data ending at 4096, the file is extended from 4096 to 1048576.
        if (::fstat(file->fd(), &st) == 0 && std::uint64_t(st.st_size) < n.size) {
            if (::ftruncate(file->fd(), off_t(n.size)) != 0) {
                fail(*item, platform::systemErrorText(errno), errno);
                return;
            }
        }
        // Access and modification time both get the entry's time: 1500 ms becomes 1 s and
        // 500000000 ns. This has to follow the writes and the truncation, which would set the
        // modification time to now.
        const struct timespec times[2] = {{n.mtimeMs / 1000, (n.mtimeMs % 1000) * 1'000'000},
                                          {n.mtimeMs / 1000, (n.mtimeMs % 1000) * 1'000'000}};
        ::futimens(file->fd(), times);
        // The questions were asked before the first write, so the name can have been taken since.
        // Without permission to replace, that shows up here as EEXIST and gets a text of its own.
        const int published = file->publish(place_, item->replace);
        if (published != 0) {
            fail(*item,
                 published == EEXIST ? texts_.text("A file of this name appeared meanwhile.")
                                     : platform::systemErrorText(published),
                 published);
        }
    }

    // Handles a symbolic link, which carries a target instead of data. The target is judged before
    // the place is looked up, so a refused link touches nothing on disk, not even the file it
    // would have replaced.
    void link(std::uint32_t node, const QByteArray& target) override {
        Item* item = find(node);
        if (item == nullptr) {
            return;
        }
        item->done = true;
        ++progress_.itemsDone;
        if (leadsOut(item->components, target)) {
            fail(*item, texts_.text("The link leads out of the target folder: it was not "
                                    "extracted."));
            return;
        }
        const std::optional<archive::ExtractionTarget::Place> place = placeOf(*item);
        if (!place) {
            return;
        }
        // symlinkat does not overwrite, so the old name has to go first. Flag 0 removes files and
        // links but not a folder.
        if (item->replace) {
            ::unlinkat(place->folder.get(), place->name.constData(), 0);
        }
        if (::symlinkat(target.constData(), place->folder.get(), place->name.constData()) != 0) {
            fail(*item, platform::systemErrorText(errno), errno);
        }
    }

    // Joins the two ways to stop: the user's cancel and the caller's optional flag. Relaxed order
    // is enough, since the flag is read by itself and announces no other data.
    bool cancelled() const {
        return run_.ui_.cancelRequested() ||
               (stop_ != nullptr && stop_->load(std::memory_order_relaxed));
    }
    int writeError() const { return writeError_; }

    // Lists the failure and marks the chosen name the item belongs to, so one failed file deep in
    // a folder keeps the whole folder out of wholeNames.
    void fail(const Item& item, const QString& reason, int error = 0) {
        run_.incomplete_[item.top] = 1;
        failures_.push_back({shownTarget(item), reason, error});
    }

private:
    const ArchiveIndex& index() const { return *run_.request_.archive->index; }

    // Gives null for a node that is not among the items; the callers then ignore the entry.
    Item* find(std::uint32_t node) {
        const auto it = byNode_.find(node);
        return it == byNode_.end() ? nullptr : &items_[it->second];
    }

    QString shownTarget(const Item& item) const {
        return platform::fileNameFromBytes(
            target_.shownPath(item.components, item.components.size()));
    }

    // Turns both kinds of refusal, a place outside the target and an exception, into an empty
    // result. The failure is already recorded by then, so callers just return without adding
    // another.
    std::optional<archive::ExtractionTarget::Place> placeOf(Item& item) {
        try {
            std::optional<archive::ExtractionTarget::Place> place = target_.place(item.components);
            if (!place) {
                fail(item, texts_.text("A link in the target folder leads out of it: nothing was "
                                       "written there."));
            }
            return place;
        } catch (const archive::ZipError& error) {
            fail(item, error.message(), error.systemError());
            return std::nullopt;
        }
    }

    // A hard link is made to the file it names when that file was extracted in this run.
    void makeHardLink(Item& item) {
        // begin returns false after this, so the bookkeeping that end does for a file is done
        // here.
        item.done = true;
        ++progress_.itemsDone;
        const QByteArray targetPath = index().linkTarget(item.node);
        const auto to = byPath_.find(targetPath);
        // The named file must belong to this run and have had its turn already. A link whose file
        // comes later in the stream is therefore reported as failed.
        if (to == byPath_.end() || !items_[to->second].done) {
            fail(item, texts_.text("The file this hard link names is not extracted with it."));
            return;
        }
        const std::optional<archive::ExtractionTarget::Place> from = placeOf(items_[to->second]);
        const std::optional<archive::ExtractionTarget::Place> place = placeOf(item);
        if (!from || !place) {
            return;
        }
        // linkat fails when the name exists, so an agreed replacement is removed first, and only
        // after both places are known.
        if (item.replace) {
            ::unlinkat(place->folder.get(), place->name.constData(), 0);
        }
        // With flag 0 a source that is itself a symbolic link is linked as such and not followed.
        if (::linkat(from->folder.get(), from->name.constData(), place->folder.get(),
                     place->name.constData(), 0) != 0) {
            fail(item, platform::systemErrorText(errno), errno);
        }
    }

    // The name is stored even when no update is due, so the next one sent from data shows the
    // right file.
    void report(const Item& item) {
        progress_.currentName = shownTarget(item);
        if (pace_.due()) {
            run_.ui_.progress(progress_);
        }
    }

    ExtractionRun& run_;
    archive::ExtractionTarget& target_;
    std::vector<Item>& items_;
    std::vector<platform::OperationFailure>& failures_;
    const std::atomic<bool>* stop_;
    platform::Texts texts_;
    std::unordered_map<std::uint32_t, std::size_t> byNode_;
    std::unordered_map<QByteArray, std::size_t> byPath_;
    // The item found by the latest begin; null when that node was not among the items.
    Item* current_ = nullptr;
    std::optional<archive::PendingFile> file_;
    int folder_ = -1;
    QByteArray place_;
    // The errno of the write that stopped the run. It is not cleared again, so it also tells run
    // why the reading ended.
    int writeError_ = 0;
    platform::OperationProgress progress_;
    ProgressPace pace_;
};

// Keeps a reference to the interface, which must outlive the run; the request is taken over whole.
ExtractionRun::ExtractionRun(ExtractionRequest request, platform::OperationUi& ui,
                             PasswordPrompt prompt)
    : request_(std::move(request)), ui_(ui), prompt_(std::move(prompt)) {}

// Looks up the direct children of the folder and keeps the order of names. Names that are not
// there go to missing if the caller passed a list and are dropped silently if it is null.
std::vector<std::uint32_t> ExtractionRun::nodesOf(const ArchiveIndex& index, std::uint32_t folder,
                                                  const QStringList& names, QStringList* missing) {
    std::vector<std::uint32_t> nodes;
    for (const QString& name : names) {
        const std::optional<std::uint32_t> node =
            index.child(folder, platform::fileNameToBytes(name));
        if (node) {
            nodes.push_back(*node);
        } else if (missing != nullptr) {
            missing->push_back(name);
        }
    }
    return nodes;
}

// Works in phases: resolve names, open the destination, ask, make folders, stream the entries,
// then settle the result. A cancel during the questions ends the run before anything is created.
platform::OperationResult ExtractionRun::run(const std::atomic<bool>* stop) {
    platform::OperationResult result;
    const platform::Texts texts(ui_.english());
    std::vector<platform::OperationFailure> failures;
    ui_.started(platform::OperationKind::Extract);
    // Ends the run on each path after the start was announced, so started is matched by finished.
    // The result and the failures are moved out here, which means nothing may use them afterwards.
    const auto finish = [&]() -> platform::OperationResult {
        if (!failures.empty()) {
            result.aborted = true;
            ui_.showFailures(failures);
        }
        result.failures = std::move(failures);
        ui_.finished();
        return std::move(result);
    };
    const OpenArchive& archive = *request_.archive;
    const ArchiveIndex& index = *archive.index;
    const QString folderShown = archive.shownPathOf(request_.folder);

    QStringList missing;
    const std::vector<std::uint32_t> tops =
        nodesOf(index, request_.folder, request_.names, &missing);
    // A missing name is listed but does not stop the others from being extracted.
    for (const QString& name : missing) {
        failures.push_back({folderShown + QLatin1Char('/') + name,
                            texts.text("The entry was not found in the archive."), ENOENT});
    }
    // Optional because the constructor can throw and the target is still needed after the try
    // block.
    std::optional<archive::ExtractionTarget> target;
    try {
        target.emplace(platform::fileNameToBytes(request_.destination));
    } catch (const archive::ZipError& error) {
        failures.push_back({request_.destination, error.message(), error.systemError()});
        result.destinationMissing = true;
        return finish();
    }
    // Serves the checks for existing and free names, which are made relative to this descriptor.
    const platform::UniqueFd root(
        ::open(platform::fileNameToBytes(request_.destination).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    // What goes where, with the questions about names that exist asked before anything is
    // written.
    std::vector<Item> items;
    std::optional<platform::ConflictAnswer> conflictForAll;
    std::optional<platform::MergeAnswer> mergeForAll;
    bool cancelled = false;
    // Does not follow links, so a symbolic link counts as an existing name even if it points
    // nowhere. It also fills st, which the callers use for the question that follows.
    const auto existing = [&](const QByteArray& relative, struct stat& st) {
        return ::fstatat(root.get(), relative.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const auto askConflict = [&](std::uint32_t node, const QByteArray& relative,
                                 const struct stat& st) {
        // An earlier answer for all clashes is reused without asking, even where it does not fit
        // the entry; the callers handle that case.
        if (conflictForAll) {
            return *conflictForAll;
        }
        const ArchiveIndex::Node& n = index.node(node);
        platform::Conflict c;
        c.kind = platform::OperationKind::Extract;
        c.sourcePath = archive.shownPathOf(node);
        c.targetPath =
            request_.destination + QLatin1Char('/') + platform::fileNameFromBytes(relative);
        c.sourceIsFolder = n.isFolder();
        c.targetIsFolder = S_ISDIR(st.st_mode);
        // -1 stands for a folder on either side, which has no size to compare.
        c.sourceSize = n.isFolder() ? -1 : std::int64_t(n.size);
        c.targetSize = S_ISDIR(st.st_mode) ? -1 : std::int64_t(st.st_size);
        c.sourceModified = QDateTime::fromMSecsSinceEpoch(n.mtimeMs);
        c.targetModified = modifiedOf(st);
        c.canReplace = !c.sourceIsFolder && !c.targetIsFolder;
        const platform::ConflictAnswer answer = ui_.askConflict(c);
        if (answer.applyToAll) {
            conflictForAll = answer;
        }
        return answer;
    };
    incomplete_.assign(tops.size(), 0);
    for (std::size_t t = 0; t < tops.size(); ++t) {
        const std::uint32_t top = tops[t];
        const ArchiveIndex::Node& n = index.node(top);
        // Whatever is left out below marks the name incomplete; a name that goes in whole
        // clears it at the end.
        incomplete_[t] = 1;
        QByteArray name = index.name(top).toByteArray();
        if (n.is(ArchiveIndex::Unsafe)) {
            failures.push_back({archive.shownPathOf(top),
                                texts.text("The name is absolute or climbs out with \"..\": it "
                                           "was not extracted."),
                                0});
            continue;
        }
        if (n.is(ArchiveIndex::Special)) {
            failures.push_back({archive.shownPathOf(top),
                                texts.text("Devices, pipes and sockets are not extracted."), 0});
            continue;
        }
        bool replace = false;
        struct stat st {};
        if (existing(name, st)) {
            // Only two real folders can be merged. A link on disk that points to a folder is not
            // followed by the check, so it goes to the conflict question instead.
            if (n.isFolder() && S_ISDIR(st.st_mode)) {
                platform::MergeAnswer merge;
                if (mergeForAll) {
                    merge = *mergeForAll;
                } else {
                    platform::Conflict c;
                    c.kind = platform::OperationKind::Extract;
                    c.sourcePath = archive.shownPathOf(top);
                    c.targetPath =
                        request_.destination + QLatin1Char('/') + platform::fileNameFromBytes(name);
                    c.sourceIsFolder = c.targetIsFolder = true;
                    c.sourceModified = QDateTime::fromMSecsSinceEpoch(n.mtimeMs);
                    c.targetModified = modifiedOf(st);
                    merge = ui_.askMerge(c);
                    if (merge.applyToAll) {
                        mergeForAll = merge;
                    }
                }
                // Leaves the loop over the names; since nothing has been written yet, there is
                // nothing to undo.
                if (merge.action == platform::MergeAction::Cancel) {
                    cancelled = true;
                    break;
                }
                if (merge.action == platform::MergeAction::Skip) {
                    result.aborted = true;
                    continue;
                }
            } else {
                const platform::ConflictAnswer answer = askConflict(top, name, st);
                if (answer.action == platform::ConflictAction::Cancel) {
                    cancelled = true;
                    break;
                }
                // Replacing is possible only between two non-folders. A "replace all" given for a
                // file can arrive here with a folder on one side, and it is then treated as a
                // skip.
                if (answer.action == platform::ConflictAction::Skip ||
                    (answer.action == platform::ConflictAction::Replace &&
                     (n.isFolder() || S_ISDIR(st.st_mode)))) {
                    result.aborted = true;
                    continue;
                }
                // The new name becomes the first component of the entries below as well, so a
                // folder's contents move with it.
                if (answer.action == platform::ConflictAction::KeepBoth) {
                    name = archive::ExtractionTarget::freeName(root.get(), name);
                } else {
                    replace = true;
                }
            }
        }
        // From here on the name counts as whole until something below it is skipped or fails.
        incomplete_[t] = 0;
        items.push_back({top, {name}, replace, false, t});
        if (!n.isFolder()) {
            continue;
        }
        const QByteArray base = index.path(top);
        for (const std::uint32_t below : index.subtree(top)) {
            const ArchiveIndex::Node& b = index.node(below);
            Item item{below, {name}, false, false, t};
            // Cuts the chosen entry's path and the slash after it: with "a/docs" and
            // "a/docs/x/y.txt", mid(7) leaves "x/y.txt", and the components become the name on
            // disk, "x" and "y.txt".
            const QByteArray relative = index.path(below).mid(base.size() + 1);
            for (const QByteArray& part : relative.split('/')) {
                item.components.push_back(part);
            }
            if (b.is(ArchiveIndex::Special)) {
                incomplete_[t] = 1;
                failures.push_back({archive.shownPathOf(below),
                                    texts.text("Devices, pipes and sockets are not extracted."),
                                    0});
                continue;
            }
            // Folders below the chosen one are not asked about; an existing one is simply merged
            // into.
            if (!b.isFolder() && existing(joined(item.components), st)) {
                const platform::ConflictAnswer answer =
                    askConflict(below, joined(item.components), st);
                if (answer.action == platform::ConflictAction::Cancel) {
                    cancelled = true;
                    break;
                }
                if (answer.action == platform::ConflictAction::Skip ||
                    (answer.action == platform::ConflictAction::Replace && S_ISDIR(st.st_mode))) {
                    incomplete_[t] = 1;
                    result.aborted = true;
                    continue;
                }
                if (answer.action == platform::ConflictAction::KeepBoth) {
                    item.components.back() =
                        archive::ExtractionTarget::freeName(root.get(), item.components.back());
                } else {
                    item.replace = true;
                }
            }
            items.push_back(std::move(item));
        }
        // The break above leaves only the inner loop, so the cancel has to be passed on to the
        // outer one.
        if (cancelled) {
            break;
        }
    }
    if (cancelled) {
        result.aborted = result.cancelled = true;
        return finish();
    }

    // Folders first, parents before their children; their modes and times at the end.
    std::uint64_t totalBytes = 0;
    std::vector<std::uint32_t> streamed;
    for (Item& item : items) {
        const ArchiveIndex::Node& n = index.node(item.node);
        // Everything but folders goes through the stream. Their sizes are summed here, which gives
        // the progress display its total before the first byte.
        if (!n.isFolder()) {
            totalBytes += n.size;
            streamed.push_back(item.node);
            continue;
        }
        // Folders are not handed to the stream, so they must be marked here or the closing sweep
        // would report them as not found.
        item.done = true;
        try {
            const archive::ExtractionTarget::FolderResult made =
                target->makeFolders(item.components, n.mode & 0777);
            if (made == archive::ExtractionTarget::FolderResult::Outside) {
                incomplete_[item.top] = 1;
                failures.push_back({platform::fileNameFromBytes(
                                        target->shownPath(item.components, item.components.size())),
                                    texts.text("A link in the target folder leads out of it: "
                                               "nothing was written there."),
                                    0});
            } else if (made == archive::ExtractionTarget::FolderResult::Created) {
                target->setFolderAttributes(item.components, n.mode & 0777,
                                            std::time_t(n.mtimeMs / 1000));
            }
        } catch (const archive::ZipError& error) {
            incomplete_[item.top] = 1;
            failures.push_back({platform::fileNameFromBytes(
                                    target->shownPath(item.components, item.components.size())),
                                error.message(), error.systemError()});
        }
    }

    // Built only now, when the items are complete, because the writer keeps positions and pointers
    // into them.
    Writer writer(*this, *target, items, failures, stop, totalBytes);
    const StreamResult read = EntryStream::read(archive, streamed, writer, prompt_, stop);
    if (!read.error.isEmpty()) {
        failures.push_back({archive.shownPath, read.error, 0});
    }
    if (writer.writeError() != 0) {
        result.aborted = true;
    }
    // A stop caused by a failed write is not a cancel by the user, so cancelled is set only if no
    // write failed.
    if (read.stopped || writer.cancelled()) {
        result.aborted = result.cancelled = writer.writeError() == 0;
    } else if (read.error.isEmpty()) {
        // Only a reading that reached its end without error proves that an item still open was
        // absent from the stream.
        for (const Item& item : items) {
            if (!item.done) {
                writer.fail(item, texts.text("The entry was not found in the archive."), ENOENT);
            }
        }
    }
    // Runs after a cancel or an error too, so folders already made do not stay without their final
    // attributes. It must follow the writing, which changes the folders' times.
    target->finishFolders();
    // After an early end the flags of names not yet reached are still 0, so they prove nothing;
    // the list then stays empty and a move deletes nothing from the archive.
    if (!result.cancelled && read.error.isEmpty() && writer.writeError() == 0) {
        for (std::size_t t = 0; t < tops.size(); ++t) {
            if (incomplete_[t] == 0) {
                whole_ << platform::fileNameFromBytes(index.name(tops[t]).toByteArray());
            }
        }
    }
    return finish();
}

} // namespace archivefs
