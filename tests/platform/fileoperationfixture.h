#pragma once
// Helpers of the file operation tests: files with given contents and times, a private
// tmpfs (another volume, optionally a tiny one to fill up), the immutable flag (the one
// permission that binds root too, and tests run as root).
#include "platform/fileoperation.h"
#include "support/filetrees.h"
#include "support/scriptedoperationui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotest {

using filetrees::Immutable;

inline QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

inline bool entryExists(const QString& path) {
    struct stat st;
    return ::lstat(bytes(path).constData(), &st) == 0;
}

inline struct stat lstatOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(bytes(path).constData(), &st), 0) << path.toStdString();
    return st;
}

inline void setTimes(const QString& path, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds - 100, 0}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, bytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A big file whose content tells where every block came from.
inline QByteArray patterned(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = char((i * 7 + i / 4096) & 0xff);
    }
    return data;
}

// Every entry below root (links not followed) as "relative path" -> "kind:content".
inline std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> out;
    const QDir base(root);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString path = dir + QLatin1Char('/') + name;
            const struct stat st = lstatOf(path);
            const QString rel = base.relativeFilePath(path);
            if (S_ISDIR(st.st_mode)) {
                out[rel] = "dir";
                walk(path);
            } else if (S_ISLNK(st.st_mode)) {
                char target[4096];
                const ssize_t n = ::readlink(bytes(path).constData(), target, sizeof target);
                out[rel] = "link:" + QByteArray(target, n < 0 ? 0 : int(n));
            } else if (S_ISREG(st.st_mode)) {
                out[rel] = "file:" + readFile(path);
            } else {
                out[rel] = "special";
            }
        }
    };
    walk(root);
    return out;
}

// A tmpfs of its own: another volume than /tmp. Tests that need it skip where mounting is
// not allowed.
class Tmpfs {
public:
    explicit Tmpfs(const char* size = "64m") {
        if (!dir_.isValid()) {
            return;
        }
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        mounted_ =
            ::mount("tmpfs", bytes(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Tmpfs() {
        if (mounted_) {
            ::umount2(bytes(dir_.path()).constData(), MNT_DETACH);
        }
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

inline platform::ItemSet itemsOf(const QStringList& paths) {
    platform::ItemSetResult built = platform::ItemSet::fromPaths(paths);
    EXPECT_TRUE(built.items.has_value()) << built.error.toStdString();
    return built.items.value_or(platform::ItemSet());
}

inline QStringList failedPaths(const platform::OperationResult& result) {
    QStringList out;
    for (const platform::OperationFailure& f : result.failures) {
        out << f.path;
    }
    return out;
}

} // namespace fotest
