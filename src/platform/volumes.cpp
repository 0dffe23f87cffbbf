#include "platform/volumes.h"

#include "platform/deadline.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

struct MountEntry {
    int id = 0;
    int parent = 0;
    QString mountPoint;
    QString fsType;
    QString source;
};

// Folders whose mounts are drives whatever their file system.
const char* const driveFolders[] = {"/media", "/run/media", "/mnt"};
// System places: disk file systems mounted here are the system's, not the user's.
const char* const systemFolders[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/etc"};

const char* const diskFileSystems[] = {
    "ext2",     "ext3",         "ext4",       "xfs",  "btrfs",   "bcachefs", "f2fs",    "jfs",
    "reiserfs", "nilfs2",       "zfs",        "vfat", "msdos",   "exfat",    "ntfs",    "ntfs3",
    "fuseblk",  "fuse.ntfs-3g", "fuse.exfat", "hfs",  "hfsplus", "apfs",     "iso9660", "udf",
};
const char* const networkFileSystems[] = {
    "nfs",        "nfs4",        "cifs",        "smb3",           "smbfs", "sshfs",
    "fuse.sshfs", "ceph",        "glusterfs",   "fuse.glusterfs", "afs",   "ncpfs",
    "davfs",      "fuse.davfs2", "fuse.rclone", "fuse.s3fs",
};
// gvfs folders of local devices (phones, cameras, audio CDs); the rest are network shares.
const char* const gvfsLocalPrefixes[] = {"mtp:", "gphoto2:", "afc:", "cdda:", "burn:"};

const QLatin1String gvfsType("fuse.gvfsd-fuse");

template <std::size_t N> bool contains(const char* const (&list)[N], const QString& value) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* item) { return value == QLatin1String(item); });
}

// path equals folder or lies below it, on a component boundary ("/mnt/usb2" is not on
// "/mnt/usb").
bool isAtOrUnder(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    return path.startsWith(folder) &&
           (path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/'));
}

template <std::size_t N> bool isAtOrUnderAny(const QString& path, const char* const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* folder) {
        return isAtOrUnder(path, QString::fromLatin1(folder));
    });
}

// mountinfo writes space, tab, newline and backslash in paths as "\ooo".
QByteArray unescapeOctal(QByteArrayView field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char((a - '0') << 6 | (b - '0') << 3 | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

std::vector<MountEntry> parseMountInfo(const QByteArray& text) {
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        QList<QByteArrayView> fields;
        for (qsizetype start = 0; start < line.size();) {
            qsizetype end = line.indexOf(' ', start);
            if (end < 0) {
                end = line.size();
            }
            if (end > start) {
                fields.append(QByteArrayView(line).sliced(start, end - start));
            }
            start = end + 1;
        }
        // id parent major:minor root mount-point options [optional...] - type source super
        const qsizetype dash = fields.indexOf(QByteArrayView("-"), 6);
        if (dash < 0 || dash + 1 >= fields.size()) {
            continue;
        }
        bool idOk = false;
        bool parentOk = false;
        MountEntry e;
        e.id = fields[0].toInt(&idOk);
        e.parent = fields[1].toInt(&parentOk);
        if (!idOk || !parentOk) {
            continue;
        }
        e.mountPoint = fileNameFromBytes(unescapeOctal(fields[4]));
        e.fsType = QString::fromUtf8(unescapeOctal(fields[dash + 1]));
        if (dash + 2 < fields.size()) {
            e.source = fileNameFromBytes(unescapeOctal(fields[dash + 2]));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// A mount is visible when nothing is mounted over it and the mount it sits in is visible
// (an over-mount of a parent hides everything mounted inside that parent).
std::vector<bool> visibleMounts(const std::vector<MountEntry>& entries) {
    const std::size_t n = entries.size();
    QHash<int, std::size_t> byId;
    for (std::size_t i = 0; i < n; ++i) {
        byId.insert(entries[i].id, i);
    }
    std::vector<bool> covered(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const auto it = byId.constFind(entries[i].parent);
        if (it != byId.constEnd() && *it != i && entries[*it].mountPoint == entries[i].mountPoint) {
            covered[*it] = true;
        }
    }
    std::vector<bool> visible(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (covered[i]) {
            continue;
        }
        // Walk up; an over-mount does not depend on the mount it covers being visible.
        bool ok = true;
        std::size_t cur = i;
        for (std::size_t guard = 0; guard < n; ++guard) {
            const auto it = byId.constFind(entries[cur].parent);
            if (it == byId.constEnd() || *it == cur) {
                break;
            }
            const std::size_t parent = *it;
            if (entries[parent].mountPoint != entries[cur].mountPoint && covered[parent]) {
                ok = false;
                break;
            }
            cur = parent;
        }
        visible[i] = ok;
    }
    return visible;
}

bool isNetworkGvfsFolder(const QString& name) {
    return !std::any_of(std::begin(gvfsLocalPrefixes), std::end(gvfsLocalPrefixes),
                        [&](const char* prefix) { return name.startsWith(QLatin1String(prefix)); });
}

QString cleanAbsolute(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        return QString();
    }
    return QDir::cleanPath(path);
}

// udev writes unsafe bytes of a label as "\xNN".
QString unescapeUdev(const QString& name) {
    const QByteArray raw = fileNameToBytes(name);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

QString canonicalDevice(const QString& device) {
    char buffer[PATH_MAX];
    if (realpath(fileNameToBytes(device).constData(), buffer)) {
        return fileNameFromBytes(buffer);
    }
    return device;
}

} // namespace

// ---- Volumes ----

QString Volumes::driveOf(const QString& path) const {
    const QString p = cleanAbsolute(path);
    QString best = defaultDrive();
    if (p.isEmpty()) {
        return best;
    }
    for (const Volume& v : drives()) {
        if (v.mountPoint.size() > best.size() && isAtOrUnder(p, v.mountPoint)) {
            best = v.mountPoint;
        }
    }
    return best;
}

QString Volumes::driveRoot(const QString& path) const {
    const QString drive = driveOf(path);
    return drive.endsWith(QLatin1Char('/')) ? drive : drive + QLatin1Char('/');
}

std::optional<Volume> Volumes::volume(const QString& drive) const {
    const QString p = cleanAbsolute(drive);
    if (p.isEmpty()) {
        return std::nullopt;
    }
    for (const Volume& v : drives()) {
        if (v.mountPoint == p) {
            return v;
        }
    }
    return std::nullopt;
}

DriveStatus Volumes::probe(const QString& drive, std::chrono::milliseconds) const {
    DriveStatus status;
    status.space = space(drive);
    status.health = status.space ? DriveHealth::Ready : DriveHealth::NotReady;
    status.error = status.space ? 0 : ENOMEDIUM;
    return status;
}

bool Volumes::isDrive(const QString& drive) const {
    return volume(drive).has_value();
}

bool Volumes::isCdRom(const QString& drive) const {
    const std::optional<Volume> v = volume(drive);
    return v && isCdRom(*v);
}

bool Volumes::isCdRom(const Volume& v) {
    return v.fsType == QLatin1String("iso9660") || v.fsType == QLatin1String("udf") ||
           v.device.startsWith(QLatin1String("/dev/sr"));
}

QString Volumes::caption(const Volume& v) {
    if (v.mountPoint == QLatin1String("/")) {
        return v.mountPoint;
    }
    return v.mountPoint.mid(v.mountPoint.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Volumes::displayName(const Volume& v) {
    if (v.label.isEmpty()) {
        return v.mountPoint;
    }
    return v.label + QStringLiteral(" (") + v.mountPoint + QLatin1Char(')');
}

bool Volumes::isTopLevel(const QString& path) {
    return cleanAbsolute(path) == QLatin1String("/");
}

// ---- SystemVolumes ----

SystemVolumes::SystemVolumes() = default;

SystemVolumes::~SystemVolumes() {
    if (mountInfoFd_ >= 0) {
        close(mountInfoFd_);
    }
}

std::vector<Volume> SystemVolumes::drivesFromMountInfo(const QByteArray& mountinfo,
                                                       const FolderLister& listFolder) {
    const std::vector<MountEntry> entries = parseMountInfo(mountinfo);
    const std::vector<bool> visible = visibleMounts(entries);

    // The visible mount of each point; a later one wins should the ids not tell.
    QHash<QString, std::size_t> byPoint;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (visible[i]) {
            byPoint.insert(entries[i].mountPoint, i);
        }
    }

    std::vector<Volume> result;
    bool haveRoot = false;
    for (auto it = byPoint.constBegin(); it != byPoint.constEnd(); ++it) {
        const MountEntry& e = entries[it.value()];
        const QString& point = e.mountPoint;
        if (e.fsType == gvfsType) {
            // Each folder of the gvfs FUSE mount is one mounted location.
            if (!listFolder) {
                continue;
            }
            for (const QString& name : listFolder(point)) {
                Volume v;
                v.mountPoint = point + QLatin1Char('/') + name;
                v.device = name;
                v.fsType = e.fsType;
                v.network = isNetworkGvfsFolder(name);
                result.push_back(std::move(v));
            }
            continue;
        }
        bool drive = false;
        if (point == QLatin1String("/")) {
            drive = haveRoot = true;
        } else if (isAtOrUnderAny(point, driveFolders)) {
            drive = true;
        } else if (!isAtOrUnderAny(point, systemFolders)) {
            drive = contains(diskFileSystems, e.fsType) || contains(networkFileSystems, e.fsType);
        }
        if (!drive) {
            continue;
        }
        Volume v;
        v.mountPoint = point;
        v.device = e.source;
        v.fsType = e.fsType;
        v.network = contains(networkFileSystems, e.fsType);
        result.push_back(std::move(v));
    }
    if (!haveRoot) {
        Volume root;
        root.mountPoint = defaultDrive();
        result.push_back(std::move(root));
    }
    std::sort(result.begin(), result.end(), [](const Volume& a, const Volume& b) {
        const bool aRoot = a.mountPoint == QLatin1String("/");
        const bool bRoot = b.mountPoint == QLatin1String("/");
        if (aRoot != bRoot) {
            return aRoot;
        }
        return a.mountPoint < b.mountPoint;
    });
    return result;
}

QHash<QString, QString> SystemVolumes::labelsByDevice(const QString& byLabelFolder) {
    QHash<QString, QString> labels;
    const QDir dir(byLabelFolder);
    const QFileInfoList links =
        dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (!link.isSymLink()) {
            continue;
        }
        labels.insert(canonicalDevice(link.symLinkTarget()), unescapeUdev(link.fileName()));
    }
    return labels;
}

void SystemVolumes::assignLabels(std::vector<Volume>& drives, const QString& byLabelFolder) {
    const QHash<QString, QString> labels = labelsByDevice(byLabelFolder);
    if (labels.isEmpty()) {
        return;
    }
    for (Volume& v : drives) {
        if (v.device.startsWith(QLatin1Char('/'))) {
            v.label = labels.value(canonicalDevice(v.device));
        }
    }
}

QStringList SystemVolumes::listFolders(const QString& folder) {
    // The gvfs FUSE folder is served by a process that may hang.
    auto names = std::make_shared<QStringList>();
    runWithDeadline(folder, SpaceDeadline, [names, folder] {
        *names =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    });
    return *names;
}

bool SystemVolumes::mountTableChanged() const {
    if (mountInfoFd_ < 0) {
        mountInfoFd_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        return true;
    }
    // The kernel flags the file with POLLPRI|POLLERR when the mount table changes; reading
    // it again from the start clears the flag.
    pollfd p{mountInfoFd_, POLLPRI, 0};
    return poll(&p, 1, 0) != 0 || !cached_;
}

QByteArray SystemVolumes::readMountInfo() const {
    QByteArray text;
    if (mountInfoFd_ < 0 || lseek(mountInfoFd_, 0, SEEK_SET) < 0) {
        return text;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(mountInfoFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, n);
    }
    return text;
}

void SystemVolumes::refresh() const {
    if (!mountTableChanged()) {
        return;
    }
    const QByteArray text = readMountInfo();
    std::vector<Volume> list = drivesFromMountInfo(text, &listFolders);
    assignLabels(list, QStringLiteral("/dev/disk/by-label"));
    cached_ = std::move(list);
    const std::vector<MountEntry> entries = parseMountInfo(text);
    const std::vector<bool> visible = visibleMounts(entries);
    mountPoints_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (visible[i]) {
            mountPoints_.append(entries[i].mountPoint);
        }
    }
}

std::vector<Volume> SystemVolumes::drives() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    return *cached_;
}

QString SystemVolumes::mountPointOf(const QString& path) const {
    const QString p = cleanAbsolute(path);
    QString best = defaultDrive();
    const std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    for (const QString& point : std::as_const(mountPoints_)) {
        if (point.size() > best.size() && isAtOrUnder(p, point)) {
            best = point;
        }
    }
    return best;
}

std::optional<SpaceInfo> SystemVolumes::space(const QString& drive) const {
    return probe(drive, SpaceDeadline).space;
}

DriveStatus SystemVolumes::probe(const QString& drive, std::chrono::milliseconds deadline) const {
    DriveStatus status;
    if (drive.isEmpty()) {
        status.health = DriveHealth::NotReady;
        status.error = ENOENT;
        return status;
    }
    auto answer = std::make_shared<DriveStatus>();
    const QByteArray path = fileNameToBytes(drive);
    if (!runWithDeadline(drive, deadline, [answer, path] {
            struct statvfs s;
            if (statvfs(path.constData(), &s) != 0) {
                answer->health = DriveHealth::NotReady;
                answer->error = errno;
                return;
            }
            answer->health = DriveHealth::Ready;
            answer->space = SpaceInfo{std::uint64_t(s.f_bavail) * s.f_frsize,
                                      std::uint64_t(s.f_blocks) * s.f_frsize};
        })) {
        status.health = DriveHealth::NotResponding;
        return status;
    }
    return *answer;
}

} // namespace platform
