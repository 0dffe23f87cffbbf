#pragma once
// Drives on Linux: mounted volumes. "/" is always a drive and the default drive.
#include <QString>
#include <cstdint>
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
};

class Volumes {
public:
    virtual ~Volumes() = default;

    // The drives, "/" first, then the others in mount-point order.
    virtual std::vector<Volume> drives() const = 0;
    // statvfs of the mount point; nothing when the drive is not ready.
    virtual std::optional<SpaceInfo> space(const QString& drive) const = 0;

    // The drive whose mount point is the longest prefix of path ("/" at least).
    QString driveOf(const QString& path) const;
    // driveOf(path) with a trailing "/".
    QString driveRoot(const QString& path) const;
    // Whether drive is a mount point of a present drive.
    bool isDrive(const QString& drive) const;
    bool isReady(const QString& drive) const { return space(drive).has_value(); }
    bool isCdRom(const QString& drive) const;
    std::optional<Volume> volume(const QString& drive) const;
    // Caption of a drive button: "/" or the last component of the mount point.
    static QString caption(const Volume& v);
    // Hint of a drive button and the drive's display name: label and mount point.
    static QString displayName(const Volume& v);

    static QString defaultDrive() { return QStringLiteral("/"); }
    // A path with no parent: only "/".
    static bool isTopLevel(const QString& path);
};

// The real mount table from /proc/self/mountinfo.
class SystemVolumes : public Volumes {
public:
    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;

    // Parses mountinfo text into drives by the drive rules (exposed for tests).
    static std::vector<Volume> drivesFromMountInfo(const QByteArray& mountinfo);
};

// Test double: a fixed list of drives and their sizes.
class FakeVolumes : public Volumes {
public:
    struct Drive {
        Volume volume;
        std::optional<SpaceInfo> space;
    };
    std::vector<Drive> list;

    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;
};

} // namespace platform
