#pragma once
// Drives on Linux: mounted volumes. "/" is always a drive and the default drive.
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

struct Volume {
    QString mountPoint; // the drive text: "/" or "/media/usb"
    QString device;     // mount source, e.g. "/dev/sdb1"
    QString fsType;     // e.g. "ext4", "vfat", "iso9660"
    QString label;      // volume label when known, else empty
    bool network = false;
};

struct SpaceInfo {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    bool operator==(const SpaceInfo&) const = default;
};

// What asking a drive for its free space found out.
enum class DriveHealth {
    Unknown,       // not asked yet
    Ready,         // statvfs of the mount point worked
    NotReady,      // it failed (no medium, gone, no access): error says why
    NotResponding, // it did not answer within its deadline (a dead network mount)
};

struct DriveStatus {
    DriveHealth health = DriveHealth::Unknown;
    std::optional<SpaceInfo> space;
    int error = 0; // errno when NotReady
};

class Volumes {
public:
    virtual ~Volumes() = default;

    // The drives, "/" first, then the others in mount-point order.
    virtual std::vector<Volume> drives() const = 0;
    // statvfs of the mount point; nothing when the drive is not ready or does not answer
    // within a second. May wait that long: never call it on the main thread (DriveStates
    // keeps the answers for the windows).
    virtual std::optional<SpaceInfo> space(const QString& drive) const = 0;
    // Asks the drive, waiting at most deadline.
    virtual DriveStatus probe(const QString& drive, std::chrono::milliseconds deadline) const;

    // The drive whose mount point is the longest prefix of path ("/" at least).
    QString driveOf(const QString& path) const;
    // driveOf(path) with a trailing "/".
    QString driveRoot(const QString& path) const;
    // Whether drive is a mount point of a present drive.
    bool isDrive(const QString& drive) const;
    bool isCdRom(const QString& drive) const;
    // A CD-ROM: file system iso9660 or udf, or a device /dev/sr*.
    static bool isCdRom(const Volume& v);
    std::optional<Volume> volume(const QString& drive) const;
    // Caption of a drive button: "/" or the last component of the mount point.
    static QString caption(const Volume& v);
    // Hint of a drive button and the drive's display name: "LABEL (/media/usb)", or the
    // mount point alone when there is no label.
    static QString displayName(const Volume& v);

    static QString defaultDrive() { return QStringLiteral("/"); }
    // A path with no parent: only "/".
    static bool isTopLevel(const QString& path);
};

// The real mount table from /proc/self/mountinfo. The list is kept until the kernel flags a
// change of the mount table, so asking for it often is cheap. Thread-safe.
class SystemVolumes : public Volumes {
public:
    SystemVolumes();
    ~SystemVolumes() override;
    SystemVolumes(const SystemVolumes&) = delete;
    SystemVolumes& operator=(const SystemVolumes&) = delete;

    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;
    // The mount point of the mount that holds path, whether or not it is a drive: "/" at
    // least.
    QString mountPointOf(const QString& path) const;
    DriveStatus probe(const QString& drive, std::chrono::milliseconds deadline) const override;

    // How long space() waits for a drive.
    static constexpr std::chrono::milliseconds SpaceDeadline{1000};

    // Names of the folders in a folder (the gvfs FUSE mount lists one folder per location).
    using FolderLister = std::function<QStringList(const QString& folder)>;
    // Parses mountinfo text into drives by the drive rules (exposed for tests). The folders
    // of a gvfs FUSE mount become drives through listFolder; without it they are left out.
    static std::vector<Volume> drivesFromMountInfo(const QByteArray& mountinfo,
                                                   const FolderLister& listFolder = {});
    // Labels by canonical device path, from the links of a folder like /dev/disk/by-label.
    static QHash<QString, QString> labelsByDevice(const QString& byLabelFolder);
    // Fills the label of every drive whose device has a link in byLabelFolder.
    static void assignLabels(std::vector<Volume>& drives, const QString& byLabelFolder);

private:
    static QStringList listFolders(const QString& folder);
    bool mountTableChanged() const;
    QByteArray readMountInfo() const;
    // Reads the mount table again when the kernel says it changed; mutex_ held.
    void refresh() const;

    mutable std::mutex mutex_;
    mutable int mountInfoFd_ = -1;
    mutable std::optional<std::vector<Volume>> cached_;
    mutable QStringList mountPoints_;
};

} // namespace platform
