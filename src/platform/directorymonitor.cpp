#include "platform/directorymonitor.h"

#include "platform/textdecoding.h"
#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Report {
    TDirectoryMonitorAction action = daUnknown;
    QString path;
    bool operator==(const Report&) const = default;
};

struct RawEvent {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    QByteArray name;
    bool consumed = false;
};

// Reports waiting for the owning thread beyond this are dropped, as an overflowing kernel
// queue drops them: the folder has changed either way.
constexpr std::size_t maxPendingReports = 65536;
// How long a move-out waits for the move-in that would make it a rename.
constexpr int renamePairingMs = 10;

constexpr std::uint32_t nameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

TActionsToWatch actionSet(std::initializer_list<TActionToWatch> actions) {
    TActionsToWatch set;
    for (TActionToWatch a : actions) {
        set.set(std::size_t(a));
    }
    return set;
}

struct TDirectoryMonitor::Channel {
    std::mutex mutex;
    std::vector<Report> pending;
    std::atomic<bool> closed{false};
    std::atomic<bool> watching{false};
    // Read on the main thread only: the worker hands it back there with each batch.
    QPointer<TDirectoryMonitor> owner;
};

struct TDirectoryMonitor::Worker {
    Worker(std::shared_ptr<Channel> channel, const QString& directory, TActionsToWatch actions,
           bool subtree)
        : channel(std::move(channel)), actions(actions), subtree(subtree) {
        root = fileNameToBytes(directory);
        if (!root.endsWith('/')) {
            root.append('/');
        }
        wake.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }

    // Asks the thread to end without waiting for it: setting up the watches touches the
    // folder, which may sit on a mount that does not answer.
    void wakeUp() {
        const std::uint64_t one = 1;
        while (wake.get() >= 0 && ::write(wake.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // On the worker thread: adds the watches, then waits for changes. Without a watch on the
    // folder the thread ends at once; when that is because the folder is gone (deleted between
    // the panel's read and now), it says so, as it would had it gone a moment later.
    static void begin(const std::shared_ptr<Worker>& self) {
        WorkerThreads::detach([self] {
            self->inotify.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
            if (self->inotify.get() < 0 || self->wake.get() < 0) {
                return;
            }
            self->rootWd = self->addWatch(QByteArray(), false, IN_MOVE_SELF | IN_DELETE_SELF);
            const int error = errno;
            if (self->channel->closed) {
                return;
            }
            if (self->rootWd < 0) {
                if (error == ENOENT || error == ENOTDIR) {
                    self->post(daFolderGone, QByteArray());
                }
                return;
            }
            if (self->subtree) {
                self->addSubfolders(QByteArray());
            }
            self->channel->watching = true;
            self->run();
        });
    }

    std::uint32_t watchMask() const {
        std::uint32_t mask = inotifyMask(actions) | IN_EXCL_UNLINK | IN_ONLYDIR;
        if (subtree) {
            mask |= nameEvents; // needed to follow folders coming and going
        }
        return mask;
    }

    int addWatch(const QByteArray& relative, bool dontFollow, std::uint32_t extra = 0) {
        const QByteArray path = root + relative;
        const int wd = inotify_add_watch(inotify.get(), path.constData(),
                                         watchMask() | extra | (dontFollow ? IN_DONT_FOLLOW : 0));
        if (wd >= 0) {
            folders[wd] = relative;
        }
        return wd;
    }

    // Watches every folder below relative (which ends with "/" or is empty), never
    // following links.
    void addSubfolders(const QByteArray& relative) {
        std::vector<QByteArray> stack{relative};
        while (!stack.empty()) {
            const QByteArray folder = stack.back();
            stack.pop_back();
            DIR* dir = opendir((root + folder).constData());
            if (!dir) {
                continue;
            }
            while (const dirent* d = readdir(dir)) {
                if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) {
                    continue;
                }
                bool isDir = d->d_type == DT_DIR;
                if (d->d_type == DT_UNKNOWN) {
                    struct stat st;
                    isDir = fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(st.st_mode);
                }
                if (!isDir) {
                    continue;
                }
                const QByteArray sub = folder + d->d_name + '/';
                if (addWatch(sub, true) >= 0) {
                    stack.push_back(sub);
                }
            }
            closedir(dir);
        }
    }

    void forgetFoldersUnder(const QByteArray& relative) {
        for (auto it = folders.begin(); it != folders.end();) {
            if (it->second.startsWith(relative)) {
                inotify_rm_watch(inotify.get(), it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void renameFolders(const QByteArray& from, const QByteArray& to) {
        for (auto& [wd, relative] : folders) {
            if (relative.startsWith(from)) {
                relative = to + relative.mid(from.size());
            }
        }
    }

    void post(TDirectoryMonitorAction action, const QByteArray& relative) {
        // An empty relative path stands for the watched folder itself.
        const QByteArray full =
            relative.isEmpty() && root.size() > 1 ? root.chopped(1) : root + relative;
        Report report{action, fileNameFromBytes(full)};
        bool first = false;
        {
            const std::lock_guard<std::mutex> lock(channel->mutex);
            auto& pending = channel->pending;
            if (pending.size() >= maxPendingReports ||
                (!pending.empty() && pending.back() == report)) {
                return;
            }
            first = pending.empty();
            pending.push_back(std::move(report));
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (first && app != nullptr) {
            std::shared_ptr<Channel> c = channel;
            QMetaObject::invokeMethod(
                app,
                [c] {
                    if (TDirectoryMonitor* target = c->owner.data()) {
                        target->deliver(c);
                    }
                },
                Qt::QueuedConnection);
        }
    }

    // Reads what is queued; false when nothing could be read.
    bool readInto(std::vector<RawEvent>& events) {
        alignas(inotify_event) char buffer[65536];
        const ssize_t n = ::read(inotify.get(), buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + offset);
            RawEvent raw;
            raw.wd = e->wd;
            raw.mask = e->mask;
            raw.cookie = e->cookie;
            if (e->len > 0) {
                raw.name = QByteArray(e->name, qsizetype(strnlen(e->name, e->len)));
            }
            events.push_back(std::move(raw));
            offset += ssize_t(sizeof(inotify_event)) + e->len;
        }
        return true;
    }

    static bool hasLonelyMoveOut(const std::vector<RawEvent>& events) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (!(events[i].mask & IN_MOVED_FROM)) {
                continue;
            }
            const bool paired = std::any_of(
                events.begin() + std::ptrdiff_t(i) + 1, events.end(), [&](const RawEvent& e) {
                    return (e.mask & IN_MOVED_TO) && e.cookie == events[i].cookie;
                });
            if (!paired) {
                return true;
            }
        }
        return false;
    }

    bool wants(bool isDir) const {
        return actions.test(isDir ? awChangeDirName : awChangeFileName);
    }

    // Turns one batch into reports; false when the watched folder itself is gone.
    bool handle(std::vector<RawEvent>& events) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            RawEvent& e = events[i];
            if (e.consumed || (e.mask & IN_Q_OVERFLOW)) {
                continue;
            }
            if (e.wd == rootWd && (e.mask & (IN_IGNORED | IN_MOVE_SELF | IN_DELETE_SELF))) {
                // The folder itself went away (or moved out of its path): watching ends.
                post(daFolderGone, QByteArray());
                return false;
            }
            if (e.mask & IN_IGNORED) {
                folders.erase(e.wd);
                continue;
            }
            const auto folder = folders.find(e.wd);
            if (folder == folders.end() || e.name.isEmpty()) {
                continue; // a folder's own changes are its parent's business
            }
            const QByteArray relative = folder->second + e.name;
            const bool isDir = (e.mask & IN_ISDIR) != 0;
            if (e.mask & IN_MOVED_FROM) {
                RawEvent* partner = nullptr;
                for (std::size_t j = i + 1; j < events.size(); ++j) {
                    if ((events[j].mask & IN_MOVED_TO) && events[j].cookie == e.cookie) {
                        partner = &events[j];
                        break;
                    }
                }
                const auto partnerFolder = partner ? folders.find(partner->wd) : folders.end();
                if (partnerFolder != folders.end()) {
                    partner->consumed = true;
                    const QByteArray to = partnerFolder->second + partner->name;
                    // The watches follow first: once the report is seen, changes below the
                    // new name are reported under it.
                    if (isDir && subtree) {
                        renameFolders(relative + '/', to + '/');
                    }
                    if (wants(isDir)) {
                        post(daFileRenamedOldName, relative);
                        post(daFileRenamedNewName, to);
                    }
                } else {
                    if (wants(isDir)) {
                        post(daFileRemoved, relative);
                    }
                    if (isDir && subtree) {
                        forgetFoldersUnder(relative + '/');
                    }
                }
            } else if (e.mask & (IN_MOVED_TO | IN_CREATE)) {
                // Watched before it is reported: once the report is seen, changes inside the
                // new folder are reported too.
                if (isDir && subtree && addWatch(relative + '/', true) >= 0) {
                    addSubfolders(relative + '/');
                }
                if (wants(isDir)) {
                    post(daFileAdded, relative);
                }
            } else if (e.mask & IN_DELETE) {
                if (wants(isDir)) {
                    post(daFileRemoved, relative);
                }
            } else if (e.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
                if (actions.test(awChangeSize) || actions.test(awChangeLastWrite)) {
                    post(daFileModified, relative);
                }
            } else if (e.mask & IN_ATTRIB) {
                if (actions.test(awChangeAttributes) || actions.test(awChangeSecurity)) {
                    post(daFileModified, relative);
                }
            } else if (e.mask & IN_ACCESS) {
                if (actions.test(awChangeLastAccess)) {
                    post(daFileModified, relative);
                }
            }
        }
        return true;
    }

    void run() {
        pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 || fds[1].revents != 0) {
                return;
            }
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                return;
            }
            std::vector<RawEvent> events;
            if (!readInto(events)) {
                continue;
            }
            // A rename's two halves may straddle two reads: give the second one a moment.
            if (hasLonelyMoveOut(events)) {
                if (::poll(fds, 2, renamePairingMs) > 0) {
                    if (fds[1].revents != 0) {
                        return;
                    }
                    readInto(events);
                }
            }
            if (!handle(events)) {
                return;
            }
        }
    }

    std::shared_ptr<Channel> channel;
    QByteArray root;
    TActionsToWatch actions;
    bool subtree;
    UniqueFd inotify;
    UniqueFd wake;
    int rootWd = -1;
    std::unordered_map<int, QByteArray> folders; // watch -> folder below root, "" or "a/b/"
};

TDirectoryMonitor::TDirectoryMonitor(QObject* parent) : QObject(parent) {}

TDirectoryMonitor::~TDirectoryMonitor() {
    OnChange = nullptr;
    Stop();
}

std::uint32_t TDirectoryMonitor::inotifyMask(TActionsToWatch actions) {
    std::uint32_t mask = 0;
    if (actions.test(awChangeFileName) || actions.test(awChangeDirName)) {
        mask |= nameEvents;
    }
    if (actions.test(awChangeAttributes) || actions.test(awChangeSecurity)) {
        mask |= IN_ATTRIB;
    }
    if (actions.test(awChangeSize) || actions.test(awChangeLastWrite)) {
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    }
    if (actions.test(awChangeLastAccess)) {
        mask |= IN_ACCESS;
    }
    return mask;
}

void TDirectoryMonitor::setDirectory(const QString& directory) {
    if (directory != directory_) {
        directory_ = directory;
        restartIfActive();
    }
}

void TDirectoryMonitor::setActions(TActionsToWatch actions) {
    if (actions != actions_) {
        actions_ = actions;
        restartIfActive();
    }
}

void TDirectoryMonitor::setSubdirectories(bool subdirectories) {
    if (subdirectories != subdirectories_) {
        subdirectories_ = subdirectories;
        restartIfActive();
    }
}

void TDirectoryMonitor::restartIfActive() {
    if (Active()) {
        Start();
    }
}

void TDirectoryMonitor::Start() {
    Stop();
    channel_ = std::make_shared<Channel>();
    channel_->owner = this;
    worker_ = std::make_shared<Worker>(channel_, directory_, actions_, subdirectories_);
    Worker::begin(worker_);
}

void TDirectoryMonitor::Stop() {
    if (channel_) {
        channel_->closed = true;
    }
    if (worker_) {
        worker_->wakeUp();
    }
    worker_.reset();
    channel_.reset();
}

bool TDirectoryMonitor::Watching() const {
    return channel_ && channel_->watching;
}

void TDirectoryMonitor::deliver(const std::shared_ptr<Channel>& channel) {
    std::vector<Report> reports;
    {
        const std::lock_guard<std::mutex> lock(channel->mutex);
        reports.swap(channel->pending);
    }
    for (const Report& report : reports) {
        // The handler may stop or restart this monitor; the rest of the batch is stale then.
        if (channel != channel_ || channel->closed) {
            return;
        }
        if (OnChange) {
            OnChange(*this, report.action, report.path);
        }
    }
}

} // namespace platform
