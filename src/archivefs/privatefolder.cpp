/*
 * Keeps one temporary folder per process and hands out subfolders of it. root() makes the folder
 * on first use, under a mutex, and registers its removal at exit; makeFolder() and remove() both
 * go through it. The process id in the folder's name lets removeLeftovers() tell which folders
 * belong to processes that have ended.
 */
#include "archivefs/privatefolder.h"

#include "platform/textdecoding.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace archivefs {

namespace {

const char* const Prefix = "tandrel-archives-";

QString temporaryRoot() {
    const QByteArray env = qgetenv("TMPDIR");
    return env.isEmpty() ? QStringLiteral("/tmp") : platform::fileNameFromBytes(env);
}

// Removes what is in the folder open as dirFd, without following links out of it. Entries an
// archive made read-only go too: the folders are made writable first.
void removeContents(int dirFd) {
    // closedir() closes the duplicate, so dirFd stays open for the calls below and remains the
    // caller's to close.
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (dir == nullptr) {
        return;
    }
    // Names are collected before anything is deleted, as removing entries while readdir() runs
    // could disturb the listing.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.emplace_back(e->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(dirFd, name.c_str(), 0700, 0);
            // O_NOFOLLOW makes the open fail if the name has become a link since fstatat() looked
            // at it.
            const int sub =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                removeContents(sub);
                ::close(sub);
            }
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

void removeTree(const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    // Owner rights come first, since a folder without them could not be opened and emptied, and
    // rmdir() takes only an empty folder.
    const QByteArray path = platform::fileNameToBytes(folder);
    ::chmod(path.constData(), 0700);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeContents(fd);
        ::close(fd);
    }
    ::rmdir(path.constData());
}

struct Root {
    std::mutex mutex;
    QString path;
    bool tried = false;
};

// Never destroyed: copies held by other static objects go after it. The folder itself goes
// at exit, before those objects (an exit handler runs before the objects made earlier).
Root& theRoot() {
    static Root* const root = new Root;
    return *root;
}

} // namespace

QString PrivateFolder::root() {
    Root& r = theRoot();
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.tried) {
        // Set before the attempt, so a failure is final too: later calls return the empty path
        // without trying again.
        r.tried = true;
        // Process 4711 gets "tandrel-archives-4711-" and six characters that mkdtemp() fills in
        // within the buffer.
        QByteArray pattern = platform::fileNameToBytes(temporaryRoot()) + '/' + Prefix +
                             QByteArray::number(::getpid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            r.path = platform::fileNameFromBytes(pattern);
            std::atexit([] { removeTree(theRoot().path); });
        }
    }
    return r.path;
}

QString PrivateFolder::makeFolder() {
    const QString base = root();
    if (base.isEmpty()) {
        return QString();
    }
    QByteArray pattern = platform::fileNameToBytes(base) + "/XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return QString();
    }
    return platform::fileNameFromBytes(pattern);
}

void PrivateFolder::remove(const QString& folder) {
    const QString base = root();
    // The added "/" keeps the root itself and siblings that merely share its prefix from matching;
    // the empty path of a failed PrivateCopy does not match either.
    if (!base.isEmpty() && folder.startsWith(base + QLatin1Char('/'))) {
        removeTree(folder);
    }
}

void PrivateFolder::removeLeftovers() {
    QDir dir(temporaryRoot());
    const QStringList names = dir.entryList({QLatin1String(Prefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        const QString rest = name.mid(int(std::strlen(Prefix)));
        bool ok = false;
        // "tandrel-archives-4711-AbC123" leaves "4711-AbC123", whose first section gives 4711.
        const pid_t pid = pid_t(rest.section(QLatin1Char('-'), 0, 0).toInt(&ok));
        // Zero and negative ids must not reach kill(), where they mean process groups.
        if (!ok || pid <= 0 || pid == ::getpid()) {
            continue;
        }
        // Only our own folders of processes that are gone.
        struct stat st {};
        const QString path = dir.filePath(name);
        if (::lstat(platform::fileNameToBytes(path).constData(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            continue;
        }
        // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
        // process, means the id is in use and the folder stays.
        if (::kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        removeTree(path);
    }
}

} // namespace archivefs
