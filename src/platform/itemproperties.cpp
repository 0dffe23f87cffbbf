#include "platform/itemproperties.h"

#include "platform/path.h"

#include <QMimeDatabase>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

QDateTime timeOf(const struct statx_timestamp& t) {
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

QString userName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

QString groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->gr_name);
    }
    return QString::number(gid);
}

} // namespace

QString ItemProperties::permissionText(std::uint32_t mode) {
    QString text(9, QLatin1Char('-'));
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & (0400u >> i)) {
            text[i] = QLatin1Char(letters[i]);
        }
    }
    if (mode & S_ISUID) {
        text[2] = (mode & S_IXUSR) ? QLatin1Char('s') : QLatin1Char('S');
    }
    if (mode & S_ISGID) {
        text[5] = (mode & S_IXGRP) ? QLatin1Char('s') : QLatin1Char('S');
    }
    if (mode & S_ISVTX) {
        text[8] = (mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
    }
    return text;
}

ItemProperties ItemProperties::read(const QString& text) {
    ItemProperties p;
    const Path path = Path::fromString(text);
    p.path = path.toString();
    p.name = path.isRoot() ? QStringLiteral("/") : path.fileName();
    p.location = path.parent().toString();
    struct statx stx {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &stx) !=
        0) {
        p.error = errno;
        return p;
    }
    p.mode = stx.stx_mode;
    p.size = stx.stx_size;
    p.isLink = S_ISLNK(stx.stx_mode);
    p.modified = timeOf(stx.stx_mtime);
    p.accessed = timeOf(stx.stx_atime);
    p.changed = timeOf(stx.stx_ctime);
    if (stx.stx_mask & STATX_BTIME) {
        p.created = timeOf(stx.stx_btime);
    }
    p.owner = userName(stx.stx_uid);
    p.group = groupName(stx.stx_gid);
    if (p.isLink) {
        std::vector<char> target(4096);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n > 0) {
            p.linkTarget = Path::fromBytes(QByteArrayView(target.data(), n)).toString();
        }
        struct stat st {};
        p.isFolder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        p.isFolder = S_ISDIR(stx.stx_mode);
    }
    const QMimeDatabase mimes;
    const QMimeType type = p.isFolder
                               ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                               : mimes.mimeTypeForFile(p.path, QMimeDatabase::MatchExtension);
    p.mimeType = type.name();
    p.typeName = type.comment();
    return p;
}

} // namespace platform
