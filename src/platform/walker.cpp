#include "platform/walker.h"

#include "platform/foldernames.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

WalkItem::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return WalkItem::Kind::File;
    }
    if (S_ISDIR(mode)) {
        return WalkItem::Kind::Folder;
    }
    if (S_ISLNK(mode)) {
        return WalkItem::Kind::Link;
    }
    return WalkItem::Kind::Other;
}

bool isSystemFolder(const QByteArray& path) {
    return path == "/proc" || path == "/sys" || path == "/dev";
}

bool sameIdentity(int fd, const struct stat& expected) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == expected.st_dev && st.st_ino == expected.st_ino;
}

} // namespace

QByteArrayView WalkItem::relativeBytes() const {
    const QByteArray& bytes = path.bytes();
    if (relativeStart_ <= 0 || bytes.size() <= relativeStart_) {
        return {};
    }
    return QByteArrayView(bytes).sliced(relativeStart_);
}

// One run of a walk: the folders from the starting folder down to the one being read.
class Walker::Run {
public:
    Run(const WalkOptions& options, const Visitor& visit) : options_(options), visit_(visit) {
        maxOpen_ = std::max(1, options.maxOpenFolders);
    }

    WalkEnd walk(int startFd, const char* startName, const Path& root);

private:
    struct Frame {
        UniqueFd fd; // invalid while given up for the descriptor limit
        FolderNames names;
        std::size_t next = 0;
        struct stat st {};
        qsizetype pathLength = 0; // of the folder's path in item_.path
        int depth = 0;
        bool viaLink = false;
        bool abandoned = false; // it could not be opened again: the rest of it is left out
    };

    bool stopped() const { return options_.stop && options_.stop->load(std::memory_order_relaxed); }
    // Visits the current item; false when the visitor quits.
    WalkAction visit() { return visit_(item_); }

    void setPath(qsizetype folderLength, std::string_view name);
    bool visitEntry(const Frame& parent, std::size_t index);
    // Opens and reads the folder of the current item; false when that failed (reported).
    bool enter(int parentFd, const char* name, const struct stat& st, bool viaLink, int depth,
               bool& quit);
    int readNames(int fd, Frame& frame);
    bool leave(bool& quit);
    int reopen(std::size_t index);
    void closeBeyondLimit();
    bool isAncestor(const struct stat& st) const;
    bool excluded(const QByteArray& path) const {
        return excludeSystem_ && path.size() <= 5 && isSystemFolder(path);
    }

    const WalkOptions& options_;
    const Visitor& visit_;
    int maxOpen_ = 64;
    bool excludeSystem_ = false;
    WalkItem item_;
    Path root_;
    // Where the walk started: a name in a folder descriptor, or a path in AT_FDCWD.
    int startFd_ = AT_FDCWD;
    QByteArray startName_;
    std::vector<Frame> frames_;
    std::size_t lowestOpen_ = 0; // frames [lowestOpen_, top] hold open descriptors
};

WalkEnd Walker::walk(const Path& root, const Visitor& visit) {
    return Run(options_, visit).walk(AT_FDCWD, root.c_str(), root);
}

WalkEnd Walker::walk(int folderFd, const char* name, const Path& path, const Visitor& visit) {
    return Run(options_, visit).walk(folderFd, name, path);
}

void Walker::Run::setPath(qsizetype folderLength, std::string_view name) {
    QByteArray& bytes = bytesOf(item_.path);
    bytes.resize(folderLength);
    if (!bytes.endsWith('/')) {
        bytes.append('/');
    }
    bytes.append(name.data(), qsizetype(name.size()));
}

WalkEnd Walker::Run::walk(int startFd, const char* startName, const Path& root) {
    root_ = root;
    startFd_ = startFd;
    startName_ = startName;
    excludeSystem_ = options_.systemFolders == WalkOptions::SystemFolders::Skip ||
                     (options_.systemFolders == WalkOptions::SystemFolders::Auto && root.isRoot());
    item_.path = root;
    setRelativeStart(item_, root.isRoot() ? 1 : root.bytes().size() + 1);
    if (startFd != AT_FDCWD) {
        item_.folderFd = startFd;
        item_.name = startName_;
    }
    if (stopped()) {
        return WalkEnd::Stopped;
    }
    // The starting folder is followed when it is a link.
    struct stat st;
    int error = 0;
    if (startName_.isEmpty()) {
        error = ENOENT;
    } else if (::fstatat(startFd, startName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::fstatat(startFd, startName, &target, 0) == 0) {
            st = target;
            item_.viaLink = true;
        }
    }
    if (error != 0) {
        item_.error = error;
        return visit() == WalkAction::Quit ? WalkEnd::Quit : WalkEnd::Finished;
    }
    item_.st = st;
    item_.kind = kindOf(st.st_mode);
    if (item_.kind != WalkItem::Kind::Folder) {
        return visit() == WalkAction::Quit ? WalkEnd::Quit : WalkEnd::Finished;
    }
    bool quit = false;
    if (!enter(startFd, startName_.constData(), st, item_.viaLink, 0, quit)) {
        return quit ? WalkEnd::Quit : WalkEnd::Finished;
    }
    while (!frames_.empty()) {
        Frame& top = frames_.back();
        if (top.next == top.names.size()) {
            if (!leave(quit)) {
                return WalkEnd::Quit;
            }
            continue;
        }
        if (stopped()) {
            return WalkEnd::Stopped;
        }
        if (!visitEntry(top, top.next++)) {
            return WalkEnd::Quit;
        }
    }
    return WalkEnd::Finished;
}

// Looks at one entry of the top folder, visits it and enters it when it is a folder. False
// when the visitor quits.
bool Walker::Run::visitEntry(const Frame& parent, std::size_t index) {
    const char* name = parent.names.name(index);
    const unsigned char type = parent.names.type(index);
    const int parentFd = parent.fd.get();
    const int depth = parent.depth + 1;
    setPath(parent.pathLength, name);
    item_.depth = depth;
    item_.error = 0;
    item_.afterContents = false;
    item_.excluded = false;
    item_.folderFd = parentFd;
    item_.name = QByteArrayView(name, qsizetype(std::strlen(name)));

    struct stat st;
    bool viaLink = false;
    int error = 0;
    const bool mayBeLink = type == DT_LNK || type == DT_UNKNOWN;
    if (!options_.statFiles && type != DT_UNKNOWN && type != DT_DIR &&
        !(options_.followLinks && mayBeLink)) {
        item_.viaLink = false;
        item_.hasStat = false;
        item_.st = {};
        item_.st.st_mode = DTTOIF(type);
        item_.kind = kindOf(item_.st.st_mode);
        return visit() != WalkAction::Quit;
    }
    if (options_.followLinks && mayBeLink) {
        if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
        } else if (S_ISLNK(st.st_mode)) {
            struct stat target;
            // A dangling link, or a chain of links that never ends, stays a link.
            if (::fstatat(parentFd, name, &target, 0) == 0) {
                st = target;
                viaLink = true;
            }
        }
    } else if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    }
    item_.viaLink = viaLink;
    item_.hasStat = true;
    if (error != 0) {
        item_.kind = WalkItem::Kind::Unknown;
        item_.st = {};
        item_.error = error;
        return visit() != WalkAction::Quit;
    }
    item_.st = st;
    item_.kind = kindOf(st.st_mode);
    if (item_.kind != WalkItem::Kind::Folder) {
        return visit() != WalkAction::Quit;
    }
    bool quit = false;
    enter(parentFd, name, st, viaLink, depth, quit);
    return !quit;
}

bool Walker::Run::isAncestor(const struct stat& st) const {
    return std::any_of(frames_.begin(), frames_.end(), [&](const Frame& frame) {
        return frame.st.st_dev == st.st_dev && frame.st.st_ino == st.st_ino;
    });
}

// The current item is a folder: opens and reads it, visits it, and makes it the new top
// frame. False when it is not entered (skipped, excluded, a loop, or it could not be read).
bool Walker::Run::enter(int parentFd, const char* name, const struct stat& st, bool viaLink,
                        int depth, bool& quit) {
    if (isAncestor(st)) {
        item_.error = ELOOP;
        quit = visit() == WalkAction::Quit;
        return false;
    }
    if (excluded(item_.path.bytes())) {
        item_.excluded = true;
        item_.afterContents = !options_.foldersBefore;
        quit = visit() == WalkAction::Quit;
        return false;
    }
    // Read before the visit, so that a folder that cannot be read is one error item.
    const int flags = FolderFlags | (viaLink || depth == 0 ? 0 : O_NOFOLLOW);
    UniqueFd fd(::openat(parentFd, name, flags));
    Frame frame;
    frame.st = st;
    int error = fd.valid() ? readNames(fd.get(), frame) : errno;
    if (error == 0 && !sameIdentity(fd.get(), st)) {
        error = ENOENT; // replaced since it was looked at
    }
    if (error != 0) {
        item_.error = error;
        quit = visit() == WalkAction::Quit;
        return false;
    }
    if (options_.foldersBefore) {
        const WalkAction action = visit();
        if (action != WalkAction::Continue) {
            quit = action == WalkAction::Quit;
            return false;
        }
    }
    frame.fd = std::move(fd);
    frame.pathLength = item_.path.bytes().size();
    frame.depth = depth;
    frame.viaLink = viaLink;
    frames_.push_back(std::move(frame));
    closeBeyondLimit();
    return true;
}

// All names of a folder but "." and "..", read at once. Returns 0 or an errno value.
int Walker::Run::readNames(int fd, Frame& frame) {
    FolderNames::Options options;
    options.hidden = options_.hidden;
    options.sizeHint = std::size_t(std::max<off_t>(frame.st.st_size, 0));
    if (const int error = frame.names.read(fd, options)) {
        return error;
    }
    if (options_.sorted) {
        frame.names.sortByName();
    }
    if (options_.foldersLast) {
        frame.names.foldersLast(fd);
    }
    return 0;
}

// Keeps at most maxOpen_ descriptors: the shallowest open folder gives its descriptor up.
void Walker::Run::closeBeyondLimit() {
    while (frames_.size() - lowestOpen_ > std::size_t(maxOpen_)) {
        frames_[lowestOpen_].fd.reset();
        ++lowestOpen_;
    }
}

// Opens the folder of frames_[index] again, which gave its descriptor up: through ".." of the
// child just read (one call), or else down from the starting folder by names. Either way the
// folder must still be the one that was read. Returns 0 or an errno value.
int Walker::Run::reopen(std::size_t index) {
    Frame& frame = frames_[index];
    if (index + 1 < frames_.size() && frames_[index + 1].fd.valid()) {
        UniqueFd up(::openat(frames_[index + 1].fd.get(), "..", FolderFlags));
        if (up.valid() && sameIdentity(up.get(), frame.st)) {
            frame.fd = std::move(up);
            return 0;
        }
    }
    const QByteArray& path = item_.path.bytes();
    UniqueFd at(::openat(startFd_, startName_.constData(), FolderFlags));
    if (!at.valid()) {
        return errno;
    }
    if (!sameIdentity(at.get(), frames_[0].st)) {
        return ENOENT;
    }
    for (std::size_t i = 1; i <= index; ++i) {
        const qsizetype start = frames_[i - 1].pathLength + (i == 1 && root_.isRoot() ? 0 : 1);
        const QByteArray name = path.sliced(start, frames_[i].pathLength - start);
        const int flags = FolderFlags | (frames_[i].viaLink ? 0 : O_NOFOLLOW);
        UniqueFd next(::openat(at.get(), name.constData(), flags));
        if (!next.valid()) {
            return errno;
        }
        if (!sameIdentity(next.get(), frames_[i].st)) {
            return ENOENT;
        }
        at = std::move(next);
    }
    frame.fd = std::move(at);
    return 0;
}

// The top folder is done: its parent gets its descriptor back when it gave it up, then the
// folder is visited after its contents. False when the visitor quits.
bool Walker::Run::leave(bool& quit) {
    const std::size_t top = frames_.size() - 1;
    int parentError = 0;
    if (top > 0 && !frames_[top - 1].fd.valid() && !frames_[top - 1].abandoned) {
        parentError = reopen(top - 1);
        if (parentError == 0) {
            lowestOpen_ = top - 1;
        }
    }
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    lowestOpen_ = std::min(lowestOpen_, frames_.empty() ? 0 : frames_.size() - 1);
    QByteArray& bytes = bytesOf(item_.path);
    if (options_.foldersAfter && !done.abandoned) {
        bytes.resize(done.pathLength);
        item_.kind = WalkItem::Kind::Folder;
        item_.st = done.st;
        item_.depth = done.depth;
        item_.error = 0;
        item_.afterContents = true;
        item_.excluded = false;
        item_.hasStat = true;
        item_.viaLink = done.viaLink;
        item_.folderFd = -1;
        item_.name = {};
        if (frames_.empty() && startFd_ != AT_FDCWD) {
            item_.folderFd = startFd_;
            item_.name = startName_;
        } else if (!frames_.empty()) {
            const Frame& parent = frames_.back();
            item_.folderFd = parent.fd.get();
            const qsizetype start =
                parent.pathLength + (parent.depth == 0 && root_.isRoot() ? 0 : 1);
            item_.name = QByteArrayView(bytes).sliced(start);
        }
        if (visit() == WalkAction::Quit) {
            quit = true;
            return false;
        }
    }
    if (parentError != 0) {
        // The parent moved or went away meanwhile: what is left of it cannot be read.
        Frame& parent = frames_.back();
        parent.next = parent.names.size();
        parent.abandoned = true;
        bytes.resize(parent.pathLength);
        item_.kind = WalkItem::Kind::Folder;
        item_.st = parent.st;
        item_.depth = parent.depth;
        item_.error = parentError;
        item_.afterContents = false;
        item_.excluded = false;
        item_.hasStat = true;
        item_.viaLink = parent.viaLink;
        item_.folderFd = -1;
        item_.name = {};
        if (visit() == WalkAction::Quit) {
            quit = true;
            return false;
        }
    }
    return true;
}

} // namespace platform
