#pragma once
// Trees that ordinary paths cannot reach, and access as an ordinary user for tests that run
// as root.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filetrees {

// Makes depth nested folders named name below base, each made relative to the one above, and
// a file "bottom.txt" with content in the deepest. Returns the length of the deepest folder's
// path, or -1 when making it failed.
inline long makeDeepTree(const QByteArray& base, int depth, const char* name,
                         const QByteArray& content) {
    int fd = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    long length = long(base.size());
    for (int i = 0; i < depth && fd >= 0; ++i) {
        if (::mkdirat(fd, name, 0755) != 0 && errno != EEXIST) {
            ::close(fd);
            return -1;
        }
        const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        length += 1 + long(std::char_traits<char>::length(name));
    }
    if (fd < 0) {
        return -1;
    }
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = file >= 0 && ::write(file, content.constData(),
                                              std::size_t(content.size())) == content.size();
    if (file >= 0) {
        ::close(file);
    }
    ::close(fd);
    return written ? length : -1;
}

// Removes everything inside the folder open as dirFd, at any depth.
inline void removeContents(int dirFd) {
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) {
            continue;
        }
        const int child =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            removeContents(child);
            ::close(child);
        }
        ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes a tree deeper than PATH_MAX, which QDir::removeRecursively cannot reach.
inline void removeTree(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeContents(fd);
        ::close(fd);
    }
    ::rmdir(path.constData());
}

// For its lifetime, the calling thread's file access is checked as user and group 65534's, so
// that a folder with mode 0 cannot be read even when the tests run as root (a file-system
// user id other than 0 drops the capabilities that bypass permissions). The rest of the
// process keeps its rights.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0) {
            oldGid_ = ::setfsgid(65534);
            oldUid_ = ::setfsuid(65534);
            active_ = true;
        }
    }
    ~AsOrdinaryUser() {
        if (active_) {
            ::setfsuid(uid_t(oldUid_));
            ::setfsgid(gid_t(oldGid_));
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Whether path is really closed to this thread now.
    static bool cannotOpen(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return false;
        }
        return true;
    }

private:
    int oldUid_ = 0;
    int oldGid_ = 0;
    bool active_ = false;
};

// Sets FS_IMMUTABLE_FL for its lifetime: nothing may be created in, removed from or
// written to the entry, not even by root.
class Immutable {
public:
    explicit Immutable(const QString& path) : path_(path) { ok_ = set(true); }
    ~Immutable() {
        if (ok_) {
            set(false);
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return ok_; }

private:
    bool set(bool on) {
        const int fd =
            ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path_;
    bool ok_ = false;
};

} // namespace filetrees
