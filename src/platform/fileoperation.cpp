#include "platform/fileoperation.h"
#include "platform/foldernames.h"

#include "platform/renamenoreplace.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/trash.h"
#include "platform/trashlisting.h"
#include "platform/uniquefd.h"
#include "platform/walker.h"
#include "platform/xattrcopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// One copy_file_range call; small enough that Cancel answers within a moment even on slow
// media, large enough that the call count does not matter.
constexpr std::size_t CopyChunk = std::size_t(8) << 20;
// Buffer of the read/write fallback (file systems that cannot copy in the kernel).
constexpr std::size_t BufferSize = std::size_t(1) << 20;
// Read-ahead advice pays only for files that take more than a read or two.
constexpr off_t AdviseFrom = off_t(1) << 20;
constexpr std::int64_t ReportIntervalNs = 15'000'000;
// Sources of a cross-volume move are removed in batches, after the target volume has
// written the batch to disk.
constexpr std::uint64_t RemovalBatchBytes = std::uint64_t(64) << 20;
constexpr std::size_t RemovalBatchItems = 4096;
// Each folder with queued removals holds a descriptor; a batch keeps their number small.
constexpr std::size_t RemovalBatchFolders = 128;

// Reasons of our own, next to errno values (which are positive).
constexpr int ErrorChanged = -1;
constexpr int ErrorLoop = -2;
constexpr int ErrorFolderExists = -3;
constexpr int ErrorSameItem = -4;
constexpr int ErrorInvalidName = -5;
constexpr int ErrorInTrash = -6;
constexpr int ErrorNoOrigin = -7;

QString reasonText(int error, const Texts& texts) {
    switch (error) {
    case ErrorChanged:
        return texts.text("The file changed while it was being moved.");
    case ErrorLoop:
        return texts.text("The folder contains itself.");
    case ErrorFolderExists:
        return texts.text("A folder with this name already exists.");
    case ErrorSameItem:
        return texts.text("The source and the destination are the same item.");
    case ErrorInvalidName:
        return texts.text("The name is not valid.");
    case ErrorInTrash:
        return texts.text("The item is in the trash already.");
    case ErrorNoOrigin:
        return texts.text("The trash does not say where this item was deleted from.");
    default:
        return systemErrorText(error);
    }
}

// Makes folder and the folders above it that are missing, as a new folder is made (the umask
// applies). Returns 0 or the errno of the failing call.
int makeFolders(const Path& folder) {
    std::vector<Path> missing;
    for (Path at = folder; !at.isEmpty(); at = at.parent()) {
        struct stat st;
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                return ENOTDIR;
            }
            break;
        }
        if (errno != ENOENT) {
            return errno;
        }
        missing.push_back(at);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

bool folderIsEmpty(int dirFd, const char* name) {
    UniqueFd dir(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FolderNames entries;
    return dir.valid() && entries.read(dir.get()) == 0 && entries.empty();
}

bool sameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

QDateTime modifiedOf(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1'000'000);
}

// Mode bits a copy keeps: set-user-ID and set-group-ID only while the copy has the same
// owner or group as the source (a copy never gains someone else's rights).
mode_t keptMode(const struct stat& st) {
    mode_t mode = st.st_mode & (0777 | S_ISVTX);
    if ((st.st_mode & S_ISUID) && st.st_uid == ::geteuid()) {
        mode |= S_ISUID;
    }
    if ((st.st_mode & S_ISGID) && st.st_gid == ::getegid()) {
        mode |= S_ISGID;
    }
    return mode;
}

bool notSupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The process's umask, read without changing it: umask() would change it for a moment for
// every thread.
std::optional<mode_t> currentUmask() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) {
        return std::nullopt;
    }
    text[n] = 0;
    const char* line = std::strstr(text, "\nUmask:");
    if (!line) {
        return std::nullopt;
    }
    return mode_t(std::strtoul(line + 7, nullptr, 8));
}

// Owner, ACLs, mode bits (unless the copy was made with them and nothing else changes them)
// and times of an open copy. File systems that cannot represent the mode (FAT) refuse it;
// the copy is still good.
int copyAccessAndTimes(int from, int to, const struct stat& st, bool modeSet = false,
                       bool freshWithoutAcl = false) {
    if (const int error = copyOwnerAndAccess(from, to, st, modeSet, freshWithoutAcl)) {
        return error;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(to, times) != 0) {
        return errno;
    }
    return 0;
}

// As root, a link or special file made anew gets the source's owner, as `cp -a` does.
int copyOwnerAt(int dir, const char* name, const struct stat& st) {
    if (::geteuid() != 0 || ::fchownat(dir, name, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno == EPERM || errno == EINVAL) {
        return 0;
    }
    return errno;
}

std::int64_t monotonicNs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What to do with a name that exists in the target folder.
enum class Decision { Retry, Replace, KeepBoth, Merge, Skip, Cancel, Failed };

// Where a new entry went in the target folder.
struct Placement {
    enum Kind { Created, Merge, Skipped, Cancelled, Failed };
    Kind kind = Failed;
    std::string name;      // the entry made (a temporary name while replacing)
    std::string finalName; // the name it must carry in the end
    bool replacing = false;
    // Made under a temporary name while the name was free (FileOperation::setWholeFiles): it
    // takes the name at the end, unless something has taken it meanwhile.
    bool aside = false;
};

class Engine {
public:
    Engine(OperationUi& ui, const std::atomic<bool>* stop, const FileOperation::FaultHook& hook,
           OperationKind kind)
        : ui_(ui), stop_(stop), hook_(hook), kind_(kind), texts_(ui.english()) {}

    void setWholeFiles(bool on) { wholeFiles_ = on; }

    // newName, when not empty, is the name the one item of items gets in destination.
    OperationResult transfer(const ItemSet& items, const Path& destination,
                             const std::string& newName = {});
    // toTrash: to the trash where there is one (asking before deleting for good where there
    // is none); otherwise for good at once.
    OperationResult remove(const std::vector<Path>& items, bool toTrash);
    // Everything in the trash folders for good, with the records; then the records left
    // without an item.
    OperationResult emptyTrash(const std::vector<Path>& trashFolders);
    OperationResult rename(const Path& path, const QString& newName);
    OperationResult restore(const std::vector<Path>& trashedItems);

private:
    // An entry by its name in a folder descriptor that neighbouring entries share, so that it
    // can be removed later without its path, which may be longer than PATH_MAX.
    struct HeldEntry {
        std::shared_ptr<UniqueFd> folder;
        std::string name;
        Path path; // for messages, and in place of the descriptor should holding one fail

        int dir() const { return folder && folder->valid() ? folder->get() : AT_FDCWD; }
        const char* entry() const {
            return folder && folder->valid() ? name.c_str() : path.c_str();
        }
    };
    // A copied item whose source goes once its copy is on disk.
    struct Removal {
        HeldEntry source;
        HeldEntry target;
        bool folder = false;
        bool targetCreated = false;
        struct stat copied {}; // the source as it was copied and checked
    };
    // The last folder whose descriptor removals hold.
    struct HeldFolder {
        Path path;
        std::shared_ptr<UniqueFd> fd;
    };

    bool moving() const { return kind_ == OperationKind::Move || kind_ == OperationKind::Restore; }
    OperationResult finish();
    bool cancelled();
    void cancelNow();
    void skipped() { result_.aborted = true; }
    void fail(const Path& path, int error);
    void failText(const QString& path, const QString& reason);
    int fault(IoStep step, const Path& path);
    void report(const Path& current, bool force = false);

    void scan(int dirFd, const char* name, const struct stat& st);
    void transferItem(int parentFd, const std::string& name, const struct stat& st, bool counted);

    Decision onExisting(const Path& sourcePath, const struct stat& source, int dstDir,
                        const std::string& name);
    template <typename Create>
    Placement place(const Path& sourcePath, const struct stat& source, int dstDir,
                    const std::string& name, Create create);
    std::string freeName(int dir, const std::string& name, bool folder);
    std::string temporaryName();

    void copyEntry(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                   const std::string& dstName);
    void copyChild(int srcDir, const std::string& name, unsigned char type, int dstDir);
    void copyFile(int srcDir, const std::string& name, int dstDir, const std::string& dstName);
    void copyFolder(int srcDir, const std::string& name, int dstDir, const std::string& dstName);
    void copyLink(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                  const std::string& dstName);
    void copySpecial(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                     const std::string& dstName);
    int copyData(int in, int out, const struct stat& st, const Path& path);
    int copyRange(int in, int out, off_t& offset, off_t end, const Path& path);
    int copySparse(int in, int out, const struct stat& st, const Path& path);
    bool finishPlaced(int srcDir, const std::string& name, int dstDir, const Placement& placed,
                      const Path& sourcePath, const struct stat& st, int error);

    void moveEntry(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                   const std::string& dstName, bool counted);
    HeldEntry held(HeldFolder& last, int dirFd, const Path& folder, const std::string& name);
    void queueRemoval(int srcDir, const std::string& name, int dstDir, const std::string& dstName,
                      Removal removal, std::uint64_t bytes);
    void flushRemovals();

    void restoreItem(const Path& item);
    void removeForGood(const Path& path, const std::optional<TrashPlace>& inTrash);
    bool removeEntry(int dirFd, const std::string& name, bool folder);

    OperationUi& ui_;
    const std::atomic<bool>* stop_;
    const FileOperation::FaultHook& hook_;
    const OperationKind kind_;
    const Texts texts_;
    OperationResult result_;
    bool cancelled_ = false;
    bool wholeFiles_ = false;

    std::optional<ConflictAction> conflictForAll_;
    std::optional<MergeAction> mergeForAll_;
    std::optional<PermanentDeleteAction> permanentForAll_;

    std::uint64_t bytesDone_ = 0;
    std::uint64_t bytesTotal_ = 0;
    std::uint64_t itemsDone_ = 0;
    std::uint64_t itemsTotal_ = 0;
    std::int64_t lastReport_ = 0;
    Path lastName_; // an item the throttle kept from the window

    // Full paths of the folders being read and written.
    Path srcDir_;
    Path dstDir_;
    // What is made in dstDir_ inherits an ACL from it (it has a default ACL, or may have).
    bool dstInherits_ = true;
    UniqueFd destination_;
    // Folders on the way from the item being copied to the entry at hand; a folder seen
    // twice (a bind mount of an ancestor) would never end.
    std::vector<std::pair<dev_t, ino_t>> open_;
    // Copies of files with more than one name, by the source's device and inode.
    std::map<std::pair<dev_t, ino_t>, Path> linkedCopies_;

    std::vector<Removal> removals_;
    std::uint64_t removalBytes_ = 0;
    HeldFolder heldSource_;
    HeldFolder heldTarget_;
    std::size_t heldFolders_ = 0;

    // The name the one item of a transfer gets, when it is not its own.
    std::string targetName_;
    std::unique_ptr<char[]> buffer_;
    std::optional<mode_t> umask_ = currentUmask();
    unsigned temporaryCounter_ = 0;
};

bool Engine::cancelled() {
    if (!cancelled_ && (ui_.cancelRequested() || (stop_ && stop_->load()))) {
        cancelNow();
    }
    return cancelled_;
}

void Engine::cancelNow() {
    cancelled_ = true;
    result_.cancelled = true;
    result_.aborted = true;
}

void Engine::fail(const Path& path, int error) {
    result_.failures.push_back({path.toString(), reasonText(error, texts_), error > 0 ? error : 0});
    result_.aborted = true;
}

void Engine::failText(const QString& path, const QString& reason) {
    result_.failures.push_back({path, reason, 0});
    result_.aborted = true;
}

int Engine::fault(IoStep step, const Path& path) {
    return hook_ ? hook_(step, path.toString()) : 0;
}

void Engine::report(const Path& current, bool force) {
    const std::int64_t now = monotonicNs();
    if (!force && now - lastReport_ < ReportIntervalNs) {
        lastName_ = current;
        return;
    }
    lastName_ = Path();
    lastReport_ = now;
    OperationProgress p;
    p.kind = kind_;
    p.currentName = current.toString();
    p.bytesDone = bytesDone_;
    p.bytesTotal = std::max(bytesTotal_, bytesDone_);
    p.itemsDone = itemsDone_;
    p.itemsTotal = std::max(itemsTotal_, itemsDone_);
    ui_.progress(p);
}

OperationResult Engine::finish() {
    // The final counts, whatever the last report left out.
    if (!lastName_.isEmpty()) {
        const Path last = lastName_;
        report(last, true);
    }
    if (!result_.failures.empty()) {
        ui_.showFailures(result_.failures);
    }
    ui_.finished();
    return std::move(result_);
}

// Adds an item and everything below it to the totals of the progress window. What cannot be
// read is left to the copy, which reports it.
void Engine::scan(int dirFd, const char* name, const struct stat& st) {
    ++itemsTotal_;
    if (S_ISREG(st.st_mode)) {
        bytesTotal_ += std::uint64_t(st.st_size);
        return;
    }
    if (!S_ISDIR(st.st_mode) || cancelled()) {
        return;
    }
    WalkOptions options;
    options.systemFolders = WalkOptions::SystemFolders::Enter;
    Walker(options).walk(dirFd, name, srcDir_.child(name), [this](const WalkItem& item) {
        if (item.depth == 0 || item.kind == WalkItem::Kind::Unknown) {
            return WalkAction::Continue;
        }
        ++itemsTotal_;
        if (item.kind == WalkItem::Kind::File) {
            bytesTotal_ += std::uint64_t(item.st.st_size);
        } else if (item.isFolder()) {
            if (cancelled()) {
                return WalkAction::Quit;
            }
            report(srcDir_);
        }
        return WalkAction::Continue;
    });
}

OperationResult Engine::transfer(const ItemSet& items, const Path& destPath,
                                 const std::string& newName) {
    ui_.started(kind_);
    targetName_ = items.count() == 1 ? newName : std::string();
    const QString destination = destPath.toString();
    destination_.reset(::open(destPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat destSt;
    if (!destination_.valid() || ::fstat(destination_.get(), &destSt) != 0) {
        result_.destinationMissing = true;
        fail(destPath, errno);
        return finish();
    }

    // The destination and every folder above it: an item among them would be copied into
    // itself. Walking up by ".." sees through links and bind mounts.
    std::vector<std::pair<dev_t, ino_t>> destAncestors{{destSt.st_dev, destSt.st_ino}};
    {
        UniqueFd at(::dup(destination_.get()));
        while (at.valid()) {
            UniqueFd up(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat upSt;
            if (!up.valid() || ::fstat(up.get(), &upSt) != 0) {
                break;
            }
            const std::pair<dev_t, ino_t> id{upSt.st_dev, upSt.st_ino};
            if (id == destAncestors.back()) {
                break; // the root is its own parent
            }
            destAncestors.push_back(id);
            at = std::move(up);
        }
    }

    struct Item {
        Path parent;
        std::string name;
        struct stat st;
        bool counted;
    };
    std::vector<Item> work;
    Path openParent;
    UniqueFd parentFd;
    for (const Path& path : items.paths()) {
        Path parent = path.parent();
        std::string name = path.name().toStdString();
        if (parent != openParent || !parentFd.valid()) {
            parentFd.reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openParent = parent;
        }
        struct stat st;
        struct stat parentSt;
        if (!parentFd.valid() ||
            ::fstatat(parentFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstat(parentFd.get(), &parentSt) != 0) {
            fail(path, errno);
            continue;
        }
        const QString shownName = fileNameFromBytes(name.c_str());
        if (S_ISDIR(st.st_mode) &&
            std::find(destAncestors.begin(), destAncestors.end(),
                      std::pair<dev_t, ino_t>{st.st_dev, st.st_ino}) != destAncestors.end()) {
            ui_.showMessage(
                texts_
                    .text(moving() ? "Cannot move \"%1\" into \"%2\": the destination folder is "
                                     "inside the source folder."
                                   : "Cannot copy \"%1\" into \"%2\": the destination folder is "
                                     "inside the source folder.")
                    .arg(shownName, destination));
            skipped();
            continue;
        }
        if (moving() && sameInode(parentSt, destSt) &&
            (targetName_.empty() || targetName_ == name)) {
            ui_.showMessage(texts_.text("Cannot move \"%1\": it is already in \"%2\".")
                                .arg(shownName, destination));
            skipped();
            continue;
        }
        srcDir_ = parent;
        // A move within the volume is a rename: nothing to count.
        const bool counted = !moving() || st.st_dev != destSt.st_dev;
        if (counted) {
            scan(parentFd.get(), name.c_str(), st);
        } else {
            ++itemsTotal_;
        }
        work.push_back({std::move(parent), std::move(name), st, counted});
    }

    const bool destinationInherits = hasDefaultAcl(destination_.get());
    for (const Item& item : work) {
        if (cancelled()) {
            break;
        }
        if (item.parent != openParent || !parentFd.valid()) {
            parentFd.reset(::open(item.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openParent = item.parent;
            if (!parentFd.valid()) {
                fail(item.parent, errno);
                continue;
            }
        }
        srcDir_ = item.parent;
        dstDir_ = destPath;
        dstInherits_ = destinationInherits;
        transferItem(parentFd.get(), item.name, item.st, item.counted);
    }
    flushRemovals();
    return finish();
}

void Engine::transferItem(int parentFd, const std::string& name, const struct stat& st,
                          bool counted) {
    const std::string& target = targetName_.empty() ? name : targetName_;
    if (moving()) {
        moveEntry(parentFd, name, st, destination_.get(), target, counted);
    } else {
        copyEntry(parentFd, name, st, destination_.get(), target);
    }
}

Decision Engine::onExisting(const Path& sourcePath, const struct stat& source, int dstDir,
                            const std::string& name) {
    const Path targetPath = dstDir_.child(name);
    struct stat target;
    if (::fstatat(dstDir, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return Decision::Retry; // gone meanwhile
        }
        fail(targetPath, errno);
        return Decision::Failed;
    }
    Conflict c;
    c.kind = kind_;
    c.sourcePath = sourcePath.toString();
    c.targetPath = targetPath.toString();
    c.sourceIsFolder = S_ISDIR(source.st_mode);
    c.targetIsFolder = S_ISDIR(target.st_mode);
    c.sourceSize = S_ISREG(source.st_mode) ? source.st_size : -1;
    c.targetSize = S_ISREG(target.st_mode) ? target.st_size : -1;
    c.sourceModified = modifiedOf(source);
    c.targetModified = modifiedOf(target);
    c.sameItem = sameInode(source, target);
    c.canReplace = !c.sameItem && !(c.targetIsFolder && !c.sourceIsFolder);

    if (c.sourceIsFolder && c.targetIsFolder && !c.sameItem) {
        MergeAction action;
        if (mergeForAll_) {
            action = *mergeForAll_;
        } else {
            const MergeAnswer answer = ui_.askMerge(c);
            action = answer.action;
            if (answer.applyToAll && action != MergeAction::Cancel) {
                mergeForAll_ = action;
            }
        }
        switch (action) {
        case MergeAction::Merge:
            return Decision::Merge;
        case MergeAction::Skip:
            skipped();
            return Decision::Skip;
        case MergeAction::Cancel:
            cancelNow();
            return Decision::Cancel;
        }
    }

    ConflictAction action;
    if (conflictForAll_ && (c.canReplace || *conflictForAll_ != ConflictAction::Replace)) {
        action = *conflictForAll_;
    } else {
        const ConflictAnswer answer = ui_.askConflict(c);
        action = answer.action;
        if (answer.applyToAll && action != ConflictAction::Cancel) {
            conflictForAll_ = action;
        }
    }
    switch (action) {
    case ConflictAction::Replace:
        if (!c.canReplace) {
            fail(sourcePath, c.sameItem ? ErrorSameItem : ErrorFolderExists);
            return Decision::Failed;
        }
        return Decision::Replace;
    case ConflictAction::KeepBoth:
        return Decision::KeepBoth;
    case ConflictAction::Skip:
        skipped();
        return Decision::Skip;
    case ConflictAction::Cancel:
        cancelNow();
        return Decision::Cancel;
    }
    return Decision::Failed;
}

// Creates the entry `name` in dstDir with create(name) -> 0 or errno, settling a name that
// exists already: Replace makes a temporary entry that finishPlaced renames over the old
// one (a folder replacing a non-folder removes it first), Keep both picks a free name.
template <typename Create>
Placement Engine::place(const Path& sourcePath, const struct stat& source, int dstDir,
                        const std::string& name, Create create) {
    // A new file is made whole under a temporary name first (FileOperation::setWholeFiles).
    const bool aside = wholeFiles_ && S_ISREG(source.st_mode);
    Placement placed;
    std::string target = name;
    // The entry under a temporary name, to become target at the end.
    const auto temporarily = [&](bool replacing) {
        for (;;) {
            const std::string temporary = temporaryName();
            const int tempError = create(temporary.c_str());
            if (tempError == EEXIST) {
                continue;
            }
            if (tempError != 0) {
                fail(dstDir_.child(target), tempError);
                return placed;
            }
            placed.kind = Placement::Created;
            placed.name = temporary;
            placed.finalName = target;
            placed.replacing = replacing;
            placed.aside = !replacing;
            return placed;
        }
    };
    for (;;) {
        struct stat existing;
        if (aside && ::fstatat(dstDir, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            return temporarily(false);
        }
        const int error = create(target.c_str());
        if (error == 0) {
            placed.kind = Placement::Created;
            placed.name = placed.finalName = target;
            return placed;
        }
        if (error != EEXIST) {
            fail(dstDir_.child(target), error);
            return placed;
        }
        switch (onExisting(sourcePath, source, dstDir, target)) {
        case Decision::Retry:
            break;
        case Decision::Merge:
            placed.kind = Placement::Merge;
            placed.name = placed.finalName = target;
            return placed;
        case Decision::KeepBoth:
            target = freeName(dstDir, target, S_ISDIR(source.st_mode));
            break;
        case Decision::Replace:
            if (S_ISDIR(source.st_mode)) {
                if (::unlinkat(dstDir, target.c_str(), 0) != 0 && errno != ENOENT) {
                    fail(dstDir_.child(target), errno);
                    return placed;
                }
                break;
            }
            return temporarily(true);
        case Decision::Skip:
            placed.kind = Placement::Skipped;
            return placed;
        case Decision::Cancel:
            placed.kind = Placement::Cancelled;
            return placed;
        case Decision::Failed:
            return placed;
        }
    }
}

// "name (2).ext", "name (3).ext", ...; "name (4).ext" continues from 5. Folders keep their
// dots.
std::string Engine::freeName(int dir, const std::string& name, bool folder) {
    std::string stem = name;
    std::string extension;
    if (!folder) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) {
            stem = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    unsigned long number = 2;
    if (stem.size() > 4 && stem.back() == ')') {
        const std::size_t open = stem.rfind(" (");
        if (open != std::string::npos) {
            const std::string digits = stem.substr(open + 2, stem.size() - open - 3);
            if (!digits.empty() && digits.size() < 9 &&
                std::all_of(digits.begin(), digits.end(),
                            [](char ch) { return ch >= '0' && ch <= '9'; })) {
                number = std::stoul(digits) + 1;
                stem.resize(open);
            }
        }
    }
    for (;; ++number) {
        std::string candidate = stem;
        candidate += " (";
        candidate += std::to_string(number);
        candidate += ")";
        candidate += extension;
        struct stat st;
        if (::fstatat(dir, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            return candidate;
        }
    }
}

std::string Engine::temporaryName() {
    return ".tandrel-" + std::to_string(::getpid()) + "-" + std::to_string(++temporaryCounter_) +
           ".part";
}

void Engine::copyEntry(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                       const std::string& dstName) {
    if (S_ISREG(st.st_mode)) {
        copyFile(srcDir, name, dstDir, dstName);
    } else if (S_ISDIR(st.st_mode)) {
        copyFolder(srcDir, name, dstDir, dstName);
    } else if (S_ISLNK(st.st_mode)) {
        copyLink(srcDir, name, st, dstDir, dstName);
    } else {
        copySpecial(srcDir, name, st, dstDir, dstName);
    }
}

void Engine::copyChild(int srcDir, const std::string& name, unsigned char type, int dstDir) {
    if (type == DT_REG) {
        copyFile(srcDir, name, dstDir, name);
        return;
    }
    if (type == DT_DIR) {
        copyFolder(srcDir, name, dstDir, name);
        return;
    }
    struct stat st;
    if (::fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(srcDir_.child(name), errno);
        return;
    }
    copyEntry(srcDir, name, st, dstDir, name);
}

void Engine::copyFile(int srcDir, const std::string& name, int dstDir, const std::string& dstName) {
    const Path sourcePath = srcDir_.child(name);
    report(sourcePath);
    if (const int error = fault(IoStep::OpenSource, sourcePath)) {
        fail(sourcePath, error);
        return;
    }
    // O_NONBLOCK: should the entry have become a FIFO since it was listed, opening it must
    // not wait for a writer.
    UniqueFd in(
        ::openat(srcDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!in.valid()) {
        if (errno == ELOOP && ::fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            copyLink(srcDir, name, st, dstDir, dstName);
            return;
        }
        fail(sourcePath, errno);
        return;
    }
    if (::fstat(in.get(), &st) != 0) {
        fail(sourcePath, errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        in.reset();
        copyEntry(srcDir, name, st, dstDir, dstName);
        return;
    }

    // Made with its final mode where the umask lets it and the owner may write: one call
    // less per file. Otherwise owner-only until the end.
    const mode_t wanted = keptMode(st);
    const bool modeAtCreation = umask_ && (wanted & S_IWUSR) && (wanted & ~mode_t(0777)) == 0 &&
                                (wanted & ~*umask_) == wanted;
    // A file with more names, one of which this operation copied already: this name becomes
    // another name of that copy, as with `cp -a`. Where that cannot be (a path beyond
    // PATH_MAX, a link limit), the file is copied on its own.
    const Path* firstCopy = nullptr;
    if (st.st_nlink > 1) {
        const auto found = linkedCopies_.find({st.st_dev, st.st_ino});
        if (found != linkedCopies_.end()) {
            firstCopy = &found->second;
        }
    }
    bool linked = false;
    UniqueFd out;
    const Placement placed = place(sourcePath, st, dstDir, dstName, [&](const char* target) {
        if (firstCopy) {
            if (::linkat(AT_FDCWD, firstCopy->c_str(), dstDir, target, 0) == 0) {
                linked = true;
                return 0;
            }
            if (errno == EEXIST) {
                return EEXIST;
            }
            firstCopy = nullptr;
        }
        const int fd =
            ::openat(dstDir, target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     modeAtCreation ? wanted : mode_t(0600));
        if (fd < 0) {
            return errno;
        }
        out = UniqueFd(fd);
        return 0;
    });
    if (placed.kind != Placement::Created) {
        if (placed.kind == Placement::Skipped) {
            ++itemsDone_;
            bytesDone_ += std::uint64_t(st.st_size);
        }
        return;
    }

    if (linked) {
        bytesDone_ += std::uint64_t(st.st_size);
        finishPlaced(srcDir, name, dstDir, placed, sourcePath, st, 0);
        return;
    }
    int error = copyData(in.get(), out.get(), st, sourcePath);
    if (error == 0) {
        error = copyExtendedAttributes(in.get(), out.get());
    }
    if (error == 0) {
        // A copy of its own (not another name of a copy) made in a folder without a default
        // ACL has no ACL to remove.
        error = copyAccessAndTimes(in.get(), out.get(), st, modeAtCreation, !dstInherits_);
    }
    struct stat after {};
    if (error == 0 && moving()) {
        // The copy is checked against the source before the source may go.
        struct stat written;
        if (::fstat(in.get(), &after) != 0 || ::fstat(out.get(), &written) != 0) {
            error = errno;
        } else if (after.st_size != st.st_size || !sameTime(after.st_mtim, st.st_mtim) ||
                   written.st_size != st.st_size) {
            error = ErrorChanged;
        }
    }
    if (error == 0) {
        error = out.close();
    }
    if (finishPlaced(srcDir, name, dstDir, placed, sourcePath, moving() ? after : st, error) &&
        st.st_nlink > 1) {
        linkedCopies_.emplace(std::pair{st.st_dev, st.st_ino}, dstDir_.child(placed.finalName));
    }
}

// Renames a finished temporary entry over the one it replaces, or removes what was made when
// the copy failed; then counts the item and, for a move, queues its source for removal.
bool Engine::finishPlaced(int srcDir, const std::string& name, int dstDir, const Placement& placed,
                          const Path& sourcePath, const struct stat& st, int error) {
    if (error == 0 && placed.replacing) {
        if (::renameat(dstDir, placed.name.c_str(), dstDir, placed.finalName.c_str()) != 0) {
            error = errno;
        } else {
            // rename leaves both names where they were names of one file already.
            ::unlinkat(dstDir, placed.name.c_str(), 0);
        }
    }
    if (error == 0 && placed.aside) {
        error = renameNoReplace(dstDir, placed.name.c_str(), dstDir, placed.finalName.c_str());
    }
    if (error != 0) {
        ::unlinkat(dstDir, placed.name.c_str(), 0);
        if (error != ECANCELED) {
            fail(sourcePath, error);
        }
        return false;
    }
    ++itemsDone_;
    if (moving()) {
        Removal removal;
        removal.targetCreated = !placed.replacing;
        removal.copied = st;
        queueRemoval(srcDir, name, dstDir, placed.finalName, std::move(removal),
                     S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0);
    }
    return true;
}

int Engine::copyData(int in, int out, const struct stat& st, const Path& path) {
    if (st.st_size >= AdviseFrom) {
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    if (st.st_size > 0 && std::int64_t(st.st_blocks) * 512 < std::int64_t(st.st_size)) {
        const int error = copySparse(in, out, st, path);
        if (error != EINVAL && error != ENXIO && !notSupported(error)) {
            return error;
        }
        // No SEEK_DATA here: copy it whole.
    }
    // Up to the size at opening (a file that grows meanwhile is copied as it was then; a move
    // notices the change). A size of 0 may be a file that does not tell: read to the end.
    off_t offset = 0;
    return copyRange(in, out, offset,
                     st.st_size > 0 ? st.st_size : std::numeric_limits<off_t>::max(), path);
}

// Copies [offset, end) or up to the end of the file, at the same offsets in both files.
int Engine::copyRange(int in, int out, off_t& offset, off_t end, const Path& path) {
    bool kernelCopy = true;
    while (offset < end) {
        if (const int error = fault(IoStep::CopyChunk, path)) {
            return error;
        }
        if (cancelled()) {
            return ECANCELED;
        }
        const std::size_t length = std::size_t(std::min<off_t>(end - offset, CopyChunk));
        ssize_t n;
        if (kernelCopy) {
            loff_t from = offset;
            loff_t to = offset;
            n = ::copy_file_range(in, &from, out, &to, length, 0);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EBADF ||
                    errno == ETXTBSY || notSupported(errno)) {
                    kernelCopy = false;
                    continue;
                }
                return errno;
            }
            if (n == 0 && offset == 0) {
                // Some files report no size to the kernel copy (proc-like file systems);
                // a plain read tells whether the file is really empty.
                kernelCopy = false;
                continue;
            }
        } else {
            if (!buffer_) {
                buffer_ = std::make_unique<char[]>(BufferSize);
            }
            n = ::pread(in, buffer_.get(), std::min(length, BufferSize), offset);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            for (ssize_t written = 0; written < n;) {
                const ssize_t w = ::pwrite(out, buffer_.get() + written, std::size_t(n - written),
                                           offset + written);
                if (w < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    return errno;
                }
                if (w == 0) {
                    return ENOSPC;
                }
                written += w;
            }
        }
        if (n == 0) {
            return 0; // end of file
        }
        offset += n;
        bytesDone_ += std::uint64_t(n);
        report(path);
    }
    return 0;
}

// Copies only the data extents of a file with holes, so the copy keeps its holes.
int Engine::copySparse(int in, int out, const struct stat& st, const Path& path) {
    off_t position = 0;
    while (position < st.st_size) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break; // only a hole is left
            }
            return errno;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            hole = st.st_size;
        }
        bytesDone_ += std::uint64_t(data - position);
        off_t offset = data;
        if (const int error = copyRange(in, out, offset, hole, path)) {
            return error;
        }
        if (offset < hole) {
            break; // the file shrank
        }
        position = hole;
    }
    bytesDone_ += std::uint64_t(std::max<off_t>(0, st.st_size - position));
    if (::ftruncate(out, st.st_size) != 0) {
        return errno;
    }
    return 0;
}

void Engine::copyFolder(int srcDir, const std::string& name, int dstDir,
                        const std::string& dstName) {
    const Path sourcePath = srcDir_.child(name);
    report(sourcePath);
    UniqueFd in(::openat(srcDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!in.valid() || ::fstat(in.get(), &st) != 0) {
        fail(sourcePath, errno);
        return;
    }
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (std::find(open_.begin(), open_.end(), id) != open_.end()) {
        fail(sourcePath, ErrorLoop);
        return;
    }
    const Placement placed = place(sourcePath, st, dstDir, dstName, [&](const char* target) {
        return ::mkdirat(dstDir, target, 0700) == 0 ? 0 : errno;
    });
    if (placed.kind != Placement::Created && placed.kind != Placement::Merge) {
        if (placed.kind == Placement::Skipped) {
            ++itemsDone_;
        }
        return;
    }
    const bool created = placed.kind == Placement::Created;
    UniqueFd out(
        ::openat(dstDir, placed.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.valid()) {
        fail(dstDir_.child(placed.name), errno);
        if (created) {
            ::unlinkat(dstDir, placed.name.c_str(), AT_REMOVEDIR);
        }
        return;
    }
    FolderNames entries;
    FolderNames::Options options;
    options.sizeHint = std::size_t(std::max<off_t>(st.st_size, 0));
    if (const int error = entries.read(in.get(), options)) {
        fail(sourcePath, error);
        if (created) {
            ::unlinkat(dstDir, placed.name.c_str(), AT_REMOVEDIR);
        }
        return;
    }
    ++itemsDone_;

    const Path srcParent = srcDir_;
    const Path dstParent = dstDir_;
    const bool parentInherits = dstInherits_;
    srcDir_ = sourcePath;
    dstDir_ = dstDir_.child(placed.name);
    // A folder made here took its parent's default ACL; one that was there has its own.
    if (!created) {
        dstInherits_ = hasDefaultAcl(out.get());
    }
    open_.push_back(id);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (cancelled()) {
            break;
        }
        copyChild(in.get(), entries.name(i), entries.type(i), out.get());
    }
    open_.pop_back();
    srcDir_ = srcParent;
    dstDir_ = dstParent;
    dstInherits_ = parentInherits;

    // Times last: every entry made inside changed the folder's modification time.
    if (created) {
        int error = copyExtendedAttributes(in.get(), out.get());
        if (error == 0) {
            error = copyAccessAndTimes(in.get(), out.get(), st);
        }
        if (error != 0) {
            fail(dstDir_.child(placed.name), error);
        }
    }
    if (moving()) {
        Removal removal;
        removal.folder = true;
        removal.targetCreated = created;
        queueRemoval(srcDir, name, dstDir, placed.name, std::move(removal), 0);
    }
}

void Engine::copyLink(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                      const std::string& dstName) {
    const Path sourcePath = srcDir_.child(name);
    report(sourcePath);
    std::string target(std::size_t(std::max<off_t>(st.st_size, 255)) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(srcDir, name.c_str(), target.data(), target.size());
        if (n < 0) {
            fail(sourcePath, errno);
            return;
        }
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    const Placement placed = place(sourcePath, st, dstDir, dstName, [&](const char* entry) {
        return ::symlinkat(target.c_str(), dstDir, entry) == 0 ? 0 : errno;
    });
    if (placed.kind != Placement::Created) {
        if (placed.kind == Placement::Skipped) {
            ++itemsDone_;
        }
        return;
    }
    // Link times are kept where the file system allows it; a link has no mode of its own.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(dstDir, placed.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    finishPlaced(srcDir, name, dstDir, placed, sourcePath, st,
                 copyOwnerAt(dstDir, placed.name.c_str(), st));
}

// FIFOs, sockets and device files are made anew, never opened: reading a FIFO or a device
// would wait or never end. Devices need the right to create them; without it they fail.
void Engine::copySpecial(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                         const std::string& dstName) {
    const Path sourcePath = srcDir_.child(name);
    report(sourcePath);
    const Placement placed = place(sourcePath, st, dstDir, dstName, [&](const char* entry) {
        return ::mknodat(dstDir, entry, (st.st_mode & S_IFMT) | 0600, st.st_rdev) == 0 ? 0 : errno;
    });
    if (placed.kind != Placement::Created) {
        if (placed.kind == Placement::Skipped) {
            ++itemsDone_;
        }
        return;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    int error = copyOwnerAt(dstDir, placed.name.c_str(), st);
    if (error == 0 && ::fchmodat(dstDir, placed.name.c_str(), keptMode(st), 0) != 0 &&
        errno != EPERM && !notSupported(errno)) {
        error = errno;
    } else if (error == 0 &&
               ::utimensat(dstDir, placed.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    }
    finishPlaced(srcDir, name, dstDir, placed, sourcePath, st, error);
}

// counted: the item is in the progress totals already.
void Engine::moveEntry(int srcDir, const std::string& name, const struct stat& st, int dstDir,
                       const std::string& dstName, bool counted) {
    const Path sourcePath = srcDir_.child(name);
    report(sourcePath);
    std::string target = dstName;
    for (;;) {
        if (cancelled()) {
            return;
        }
        const int error = renameNoReplace(srcDir, name.c_str(), dstDir, target.c_str());
        if (error == 0) {
            ++itemsDone_;
            return;
        }
        if (error == EXDEV) {
            // Another volume (or another mount of this one): copy, check, then remove.
            if (!counted) {
                scan(srcDir, name.c_str(), st);
            }
            copyEntry(srcDir, name, st, dstDir, target);
            return;
        }
        if (error != EEXIST && error != ENOTEMPTY) {
            fail(sourcePath, error);
            return;
        }
        switch (onExisting(sourcePath, st, dstDir, target)) {
        case Decision::Retry:
            break;
        case Decision::KeepBoth:
            target = freeName(dstDir, target, S_ISDIR(st.st_mode));
            break;
        case Decision::Replace:
            if (S_ISDIR(st.st_mode)) {
                if (::unlinkat(dstDir, target.c_str(), 0) != 0 && errno != ENOENT) {
                    fail(dstDir_.child(target), errno);
                    return;
                }
                break;
            }
            // rename replaces the old entry in one step.
            if (::renameat(srcDir, name.c_str(), dstDir, target.c_str()) != 0) {
                if (errno == EXDEV) {
                    copyEntry(srcDir, name, st, dstDir, target);
                    return;
                }
                fail(sourcePath, errno);
                return;
            }
            ++itemsDone_;
            return;
        case Decision::Merge: {
            UniqueFd from(
                ::openat(srcDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!from.valid()) {
                fail(sourcePath, errno);
                return;
            }
            UniqueFd into(
                ::openat(dstDir, target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!into.valid()) {
                fail(dstDir_.child(target), errno);
                return;
            }
            FolderNames entries;
            if (const int readError = entries.read(from.get())) {
                fail(sourcePath, readError);
                return;
            }
            ++itemsDone_;
            itemsTotal_ += entries.size();
            const Path srcParent = srcDir_;
            const Path dstParent = dstDir_;
            srcDir_ = sourcePath;
            dstDir_ = dstDir_.child(target);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (cancelled()) {
                    break;
                }
                const std::string child = entries.name(i);
                struct stat st;
                if (::fstatat(from.get(), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    fail(srcDir_.child(child), errno);
                    continue;
                }
                moveEntry(from.get(), child, st, into.get(), child, false);
            }
            srcDir_ = srcParent;
            dstDir_ = dstParent;
            // Whatever was skipped or failed keeps the source folder; that is reported already.
            if (::unlinkat(srcDir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
                errno != EEXIST) {
                fail(sourcePath, errno);
            }
            return;
        }
        case Decision::Skip:
        case Decision::Cancel:
        case Decision::Failed:
            return;
        }
    }
}

// The entry name in the folder open as dirFd (whose path is folder), holding a duplicate of
// the descriptor that it shares with the entries of the same folder queued before it.
Engine::HeldEntry Engine::held(HeldFolder& last, int dirFd, const Path& folder,
                               const std::string& name) {
    if (!last.fd || last.path != folder) {
        last.path = folder;
        last.fd = std::make_shared<UniqueFd>(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
        ++heldFolders_;
    }
    return {last.fd, name, folder.child(name)};
}

// Queues the source of a copied item (name in srcDir) for removal; its copy is dstName in
// dstDir.
void Engine::queueRemoval(int srcDir, const std::string& name, int dstDir,
                          const std::string& dstName, Removal removal, std::uint64_t bytes) {
    removal.source = held(heldSource_, srcDir, srcDir_, name);
    removal.target = held(heldTarget_, dstDir, dstDir_, dstName);
    removals_.push_back(std::move(removal));
    removalBytes_ += bytes;
    if (removalBytes_ >= RemovalBatchBytes || removals_.size() >= RemovalBatchItems ||
        heldFolders_ >= RemovalBatchFolders) {
        flushRemovals();
    }
}

// Removes the sources of copied items once the target volume has their copies on disk.
// A source that changed since it was copied, or that cannot be removed, stays; its copy is
// taken back so the item is where it was. Every entry is reached through its folder's
// descriptor, so depth is no limit.
void Engine::flushRemovals() {
    if (removals_.empty()) {
        return;
    }
    const bool written = ::syncfs(destination_.get()) == 0;
    const int syncError = errno;
    for (const Removal& r : removals_) {
        const int sourceDir = r.source.dir();
        const char* source = r.source.entry();
        if (r.folder) {
            // Emptied by now unless a child stayed behind, which was skipped or reported on
            // its own; only an empty folder that cannot go is worth a report.
            if (::unlinkat(sourceDir, source, AT_REMOVEDIR) != 0) {
                const int error = errno;
                if (error != ENOTEMPTY && error != EEXIST && error != ENOENT &&
                    folderIsEmpty(sourceDir, source)) {
                    fail(r.source.path, error);
                }
                if (r.targetCreated) {
                    ::unlinkat(r.target.dir(), r.target.entry(), AT_REMOVEDIR);
                }
            }
            continue;
        }
        int error = written ? fault(IoStep::RemoveSource, r.source.path) : syncError;
        struct stat now;
        if (error == 0) {
            if (::fstatat(sourceDir, source, &now, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
            } else if (!sameInode(now, r.copied) || now.st_size != r.copied.st_size ||
                       !sameTime(now.st_mtim, r.copied.st_mtim)) {
                error = ErrorChanged;
            } else if (::unlinkat(sourceDir, source, 0) != 0) {
                error = errno;
            }
        }
        if (error != 0) {
            fail(r.source.path, error);
            if (r.targetCreated) {
                ::unlinkat(r.target.dir(), r.target.entry(), 0);
            }
        }
    }
    removals_.clear();
    removalBytes_ = 0;
    heldSource_ = {};
    heldTarget_ = {};
    heldFolders_ = 0;
}

OperationResult Engine::remove(const std::vector<Path>& items, bool toTrash) {
    ui_.started(kind_);
    itemsTotal_ = std::uint64_t(items.size());
    for (const Path& path : items) {
        if (cancelled()) {
            break;
        }
        report(path, true);
        // An item in a trash already can only go for good, with its .trashinfo.
        const std::optional<TrashPlace> inTrash = trashPlaceOf(path);
        if (!toTrash) {
            removeForGood(path, inTrash);
            continue;
        }
        TrashResult trashed;
        if (inTrash) {
            trashed.status = TrashResult::NoTrash;
            trashed.reason = reasonText(ErrorInTrash, texts_);
        } else {
            trashed = moveToTrash(path);
        }
        if (trashed.status == TrashResult::Trashed) {
            ++itemsDone_;
            continue;
        }
        if (trashed.status == TrashResult::Failed) {
            failText(path.toString(), texts_.translate(trashed.reason));
            continue;
        }
        PermanentDeleteAction action;
        if (permanentForAll_) {
            action = *permanentForAll_;
        } else {
            const PermanentDeleteAnswer answer =
                ui_.askPermanentDelete(path.toString(), texts_.translate(trashed.reason));
            action = answer.action;
            if (answer.applyToAll && action != PermanentDeleteAction::Cancel) {
                permanentForAll_ = action;
            }
        }
        if (action == PermanentDeleteAction::Cancel) {
            cancelNow();
            break;
        }
        if (action == PermanentDeleteAction::Skip) {
            skipped();
            continue;
        }
        removeForGood(path, inTrash);
    }
    return finish();
}

OperationResult Engine::emptyTrash(const std::vector<Path>& trashFolders) {
    std::vector<Path> items;
    for (const Path& folder : trashFolders) {
        const Path files = folder.child("files");
        UniqueFd fd(::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        FolderNames names;
        if (!fd.valid() || names.read(fd.get()) != 0) {
            continue; // a trash without items
        }
        names.sortByName();
        for (std::size_t i = 0; i < names.size(); ++i) {
            items.push_back(files.child(names.name(i)));
        }
    }
    OperationResult result = remove(items, false);
    if (result.cancelled) {
        return result;
    }
    for (const Path& folder : trashFolders) {
        const Path info = folder.child("info");
        UniqueFd fd(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        FolderNames names;
        if (!fd.valid() || names.read(fd.get()) != 0) {
            continue;
        }
        const Path files = folder.child("files");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QByteArray record(names.name(i));
            if (!record.endsWith(".trashinfo")) {
                continue;
            }
            const Path item = files.child(record.chopped(int(sizeof ".trashinfo") - 1));
            struct stat st;
            if (::lstat(item.c_str(), &st) != 0 && errno == ENOENT) {
                ::unlinkat(fd.get(), names.name(i), 0);
            }
        }
    }
    return result;
}

OperationResult Engine::restore(const std::vector<Path>& trashedItems) {
    ui_.started(kind_);
    itemsTotal_ = std::uint64_t(trashedItems.size());
    for (const Path& item : trashedItems) {
        if (cancelled()) {
            break;
        }
        restoreItem(item);
    }
    return finish();
}

// Moves one item of a trash's files back to where its .trashinfo says it came from, making
// the folders on the way that are gone; the .trashinfo goes once the item has left the trash.
// Whatever fails leaves the item in the trash with its .trashinfo.
void Engine::restoreItem(const Path& item) {
    report(item, true);
    const std::optional<TrashPlace> place = trashPlaceOf(item);
    const std::optional<Path> origin = TrashListing::originOf(item);
    if (!place || !origin) {
        fail(item, ErrorNoOrigin);
        return;
    }
    const Path folder = origin->parent();
    const std::string name = item.name().toStdString();
    UniqueFd sourceFd(::open(item.parent().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!sourceFd.valid() ||
        ::fstatat(sourceFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(item, errno);
        return;
    }
    if (const int error = makeFolders(folder)) {
        fail(folder, error);
        return;
    }
    destination_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat destSt;
    if (!destination_.valid() || ::fstat(destination_.get(), &destSt) != 0) {
        fail(folder, errno);
        return;
    }
    srcDir_ = item.parent();
    dstDir_ = folder;
    const bool counted = st.st_dev != destSt.st_dev;
    if (counted) {
        --itemsTotal_; // scan counts the item again
        scan(sourceFd.get(), name.c_str(), st);
    }
    moveEntry(sourceFd.get(), name, st, destination_.get(), origin->name().toStdString(), counted);
    flushRemovals();
    struct stat left;
    if (::fstatat(sourceFd.get(), name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT) {
        return; // skipped, cancelled or failed: it stays in the trash, as its record does
    }
    if (::unlink(place->info.c_str()) != 0 && errno != ENOENT) {
        fail(place->info, errno);
    }
}

void Engine::removeForGood(const Path& path, const std::optional<TrashPlace>& inTrash) {
    const Path parent = path.parent();
    const std::string name = path.name().toStdString();
    UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!parentFd.valid() ||
        ::fstatat(parentFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(path, errno);
        return;
    }
    srcDir_ = parent;
    if (removeEntry(parentFd.get(), name, S_ISDIR(st.st_mode))) {
        ++itemsDone_;
        if (inTrash && !inTrash->info.isEmpty() && ::unlink(inTrash->info.c_str()) != 0 &&
            errno != ENOENT) {
            fail(inTrash->info, errno);
        }
    }
}

// Deletes an entry for good; a folder with everything in it. Links are removed, never
// followed. Returns whether the entry is gone.
bool Engine::removeEntry(int dirFd, const std::string& name, bool folder) {
    const Path path = srcDir_.child(name);
    report(path);
    if (!folder) {
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) {
            return true;
        }
        fail(path, errno);
        return false;
    }
    UniqueFd dir(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FolderNames entries;
    int error = dir.valid() ? entries.read(dir.get()) : errno;
    if (error != 0) {
        fail(path, error);
        return false;
    }
    bool complete = true;
    const Path parent = srcDir_;
    srcDir_ = path;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (cancelled()) {
            complete = false;
            break;
        }
        const char* child = entries.name(i);
        bool childFolder = entries.type(i) == DT_DIR;
        if (entries.type(i) == DT_UNKNOWN) {
            struct stat st;
            childFolder =
                ::fstatat(dir.get(), child, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        complete = removeEntry(dir.get(), child, childFolder) && complete;
    }
    srcDir_ = parent;
    if (!complete) {
        return false; // what stayed inside is reported already
    }
    if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
        fail(path, errno);
        return false;
    }
    return true;
}

OperationResult Engine::rename(const Path& rawPath, const QString& newName) {
    ui_.started(kind_);
    itemsTotal_ = 1;
    const Path parent = rawPath.parent();
    const std::string name = rawPath.name().toStdString();
    const std::string wanted = fileNameToBytes(newName).toStdString();
    if (wanted.empty() || wanted == "." || wanted == ".." ||
        wanted.find('/') != std::string::npos || wanted.find('\0') != std::string::npos) {
        fail(rawPath, ErrorInvalidName);
        return finish();
    }
    if (wanted == name) {
        return finish();
    }
    UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!dir.valid() || ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(rawPath, errno);
        return finish();
    }
    srcDir_ = parent;
    dstDir_ = parent;
    report(rawPath, true);
    std::string target = wanted;
    for (;;) {
        int error = renameNoReplace(dir.get(), name.c_str(), dir.get(), target.c_str());
        if (error == EEXIST || error == ENOTEMPTY) {
            struct stat existing;
            // Only the case differs on a file system that ignores case: the same entry, which a
            // plain rename would leave as it is.
            if (::fstatat(dir.get(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameEntry(existing, st)) {
                error = renameThroughTemporary(dir.get(), name.c_str(), target.c_str());
            }
        }
        if (error == 0) {
            ++itemsDone_;
            break;
        }
        if (error != EEXIST && error != ENOTEMPTY) {
            fail(rawPath, error);
            break;
        }
        struct stat existing;
        if (S_ISDIR(st.st_mode) &&
            ::fstatat(dir.get(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(existing.st_mode)) {
            // Renaming onto another folder would be a merge, which is a move's business.
            fail(rawPath, ErrorFolderExists);
            break;
        }
        const Decision decision = onExisting(rawPath, st, dir.get(), target);
        if (decision == Decision::KeepBoth) {
            target = freeName(dir.get(), target, S_ISDIR(st.st_mode));
            continue;
        }
        if (decision == Decision::Replace) {
            if (::renameat(dir.get(), name.c_str(), dir.get(), target.c_str()) != 0) {
                fail(rawPath, errno);
            } else {
                ++itemsDone_;
            }
            break;
        }
        if (decision != Decision::Retry) {
            break;
        }
    }
    return finish();
}

} // namespace

bool FileOperation::isTemporaryName(QByteArrayView name) {
    // ".tandrel-" pid "-" counter ".part", as Engine::temporaryName makes them.
    constexpr QByteArrayView prefix(".tandrel-");
    constexpr QByteArrayView suffix(".part");
    if (!name.startsWith(prefix) || !name.endsWith(suffix)) {
        return false;
    }
    const QByteArrayView middle =
        name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
    const qsizetype dash = middle.indexOf('-');
    const auto digits = [](QByteArrayView part) {
        return !part.isEmpty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash > 0 && digits(middle.first(dash)) && digits(middle.sliced(dash + 1));
}

OperationResult FileOperation::copy(const ItemSet& items, const Path& destinationFolder) {
    Engine engine(ui_, stop_, hook_, OperationKind::Copy);
    engine.setWholeFiles(wholeFiles_);
    return engine.transfer(items, destinationFolder);
}

OperationResult FileOperation::copy(const ItemSet& items, const QString& destinationFolder) {
    return copy(items, Path::fromString(destinationFolder));
}

OperationResult FileOperation::move(const ItemSet& items, const Path& destinationFolder) {
    return Engine(ui_, stop_, hook_, OperationKind::Move).transfer(items, destinationFolder);
}

OperationResult FileOperation::move(const ItemSet& items, const QString& destinationFolder) {
    return move(items, Path::fromString(destinationFolder));
}

OperationResult FileOperation::transferAs(OperationKind kind, const ItemSet& items,
                                          const Path& destinationFolder, const QString& name) {
    if (items.count() != 1 || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name == QLatin1String(".") || name == QLatin1String("..")) {
        OperationResult result;
        result.aborted = true;
        const Texts texts(ui_.english());
        result.failures.push_back(
            {destinationFolder.child(name).toString(), texts.text("The name is not valid."), 0});
        ui_.showFailures(result.failures);
        return result;
    }
    return Engine(ui_, stop_, hook_, kind)
        .transfer(items, destinationFolder, fileNameToBytes(name).toStdString());
}

OperationResult FileOperation::copyAs(const ItemSet& items, const Path& destinationFolder,
                                      const QString& name) {
    return transferAs(OperationKind::Copy, items, destinationFolder, name);
}

OperationResult FileOperation::moveAs(const ItemSet& items, const Path& destinationFolder,
                                      const QString& name) {
    return transferAs(OperationKind::Move, items, destinationFolder, name);
}

OperationResult FileOperation::removePermanently(const ItemSet& items) {
    return Engine(ui_, stop_, hook_, OperationKind::Delete).remove(items.paths(), false);
}

OperationResult FileOperation::remove(const ItemSet& items) {
    return Engine(ui_, stop_, hook_, OperationKind::Delete).remove(items.paths(), true);
}

OperationResult FileOperation::emptyTrash(const std::vector<Path>& trashFolders) {
    return Engine(ui_, stop_, hook_, OperationKind::Delete).emptyTrash(trashFolders);
}

OperationResult FileOperation::restoreFromTrash(const std::vector<Path>& trashedItems) {
    return Engine(ui_, stop_, hook_, OperationKind::Restore).restore(trashedItems);
}

OperationResult FileOperation::rename(const Path& path, const QString& newName) {
    return Engine(ui_, stop_, hook_, OperationKind::Rename).rename(path, newName);
}

OperationResult FileOperation::rename(const QString& path, const QString& newName) {
    return rename(Path::fromString(path), newName);
}

} // namespace platform
