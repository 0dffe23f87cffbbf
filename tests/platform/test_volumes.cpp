#include "platform/textdecoding.h"
#include "platform/volumes.h"
#include "support/fakevolumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>

using platform::FakeVolumes;
using platform::SystemVolumes;
using platform::Volume;
using platform::Volumes;

namespace {

// A desktop with the usual pseudo file systems, a gvfs mount, removable media, RAM disks,
// network shares, an over-mounted point and a container's bind-mounted file.
const char* const desktopMountInfo =
    R"(21 27 0:20 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
22 27 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw
23 27 0:6 / /dev rw,nosuid,relatime shared:3 - devtmpfs udev rw,size=8041228k,mode=755
24 23 0:23 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw
25 27 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1614716k,mode=755
26 22 0:25 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:6 - cgroup2 cgroup2 rw
27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro
28 27 8:1 / /boot/efi rw,relatime shared:7 - vfat /dev/sda1 rw,fmask=0077
29 27 8:3 / /home rw,relatime shared:8 - ext4 /dev/sda3 rw
30 25 0:26 / /run/user/1000 rw,nosuid,nodev,relatime shared:9 - tmpfs tmpfs rw,mode=700,uid=1000
31 30 0:27 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:10 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000,group_id=1000
32 27 8:17 / /media/anna/USB\040STICK rw,nosuid,nodev,relatime shared:11 - vfat /dev/sdb1 rw,fmask=0022
33 27 0:28 / /mnt/ram rw,relatime shared:12 - tmpfs tmpfs rw,size=1048576k
34 27 0:29 / /srv/share rw,relatime shared:13 - nfs4 nas:/export/share rw,vers=4.2
35 27 0:30 / /var/lib/docker/overlay2/abc/merged rw,relatime - overlay overlay rw,lowerdir=/x
36 27 7:0 / /snap/core22/1033 ro,nodev,relatime shared:14 - squashfs /dev/loop0 ro
37 27 11:0 / /media/cdrom ro,nosuid,nodev,relatime shared:15 - iso9660 /dev/sr0 ro
38 27 8:2 /var/lib/docker/containers/abc/hosts /etc/hosts rw,relatime - ext4 /dev/sda2 rw
39 29 0:31 / /home/anna/remote rw,nosuid,nodev,relatime shared:16 - fuse.sshfs anna@host:/ rw,user_id=1000
40 22 0:32 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu
50 27 8:48 / /mnt/old rw,relatime shared:20 - ext4 /dev/sdd1 rw
51 50 8:49 / /mnt/old/inner rw,relatime shared:21 - ext4 /dev/sdd2 rw
52 50 8:50 / /mnt/old rw,relatime shared:22 - xfs /dev/sdd3 rw
53 52 8:51 / /mnt/old/new rw,relatime shared:23 - ext4 /dev/sdd4 rw
54 27 0:33 / /home/anna/share rw,relatime shared:24 - cifs //nas/share rw,vers=3.1.1
55 25 0:34 / /run/media/anna/CARD rw,nosuid,nodev shared:25 - exfat /dev/mmcblk0p1 rw
)";

QStringList mountPoints(const std::vector<Volume>& drives) {
    QStringList points;
    for (const Volume& v : drives) {
        points << v.mountPoint;
    }
    return points;
}

const Volume* find(const std::vector<Volume>& drives, const QString& point) {
    for (const Volume& v : drives) {
        if (v.mountPoint == point) {
            return &v;
        }
    }
    return nullptr;
}

QStringList gvfsFolders(const QString& folder) {
    if (folder == QLatin1String("/run/user/1000/gvfs")) {
        return {QStringLiteral("smb-share:server=nas,share=music"),
                QStringLiteral("mtp:host=Phone_1234")};
    }
    return {};
}

} // namespace

TEST(Volumes, DrivesFromMountInfoFollowTheDriveRules) {
    const std::vector<Volume> drives =
        SystemVolumes::drivesFromMountInfo(QByteArray(desktopMountInfo), gvfsFolders);
    const QStringList expected{
        QStringLiteral("/"),
        QStringLiteral("/home"),
        QStringLiteral("/home/anna/remote"),
        QStringLiteral("/home/anna/share"),
        QStringLiteral("/media/anna/USB STICK"),
        QStringLiteral("/media/cdrom"),
        QStringLiteral("/mnt/old"),
        QStringLiteral("/mnt/old/new"),
        QStringLiteral("/mnt/ram"),
        QStringLiteral("/run/media/anna/CARD"),
        QStringLiteral("/run/user/1000/gvfs/mtp:host=Phone_1234"),
        QStringLiteral("/run/user/1000/gvfs/smb-share:server=nas,share=music"),
        QStringLiteral("/srv/share"),
    };
    EXPECT_EQ(mountPoints(drives), expected);
}

TEST(Volumes, DriveDetailsComeFromTheVisibleMount) {
    const std::vector<Volume> drives =
        SystemVolumes::drivesFromMountInfo(QByteArray(desktopMountInfo), gvfsFolders);
    struct Case {
        const char* point;
        const char* device;
        const char* fsType;
        bool network;
    };
    const Case cases[] = {
        {"/", "/dev/sda2", "ext4", false},
        {"/media/anna/USB STICK", "/dev/sdb1", "vfat", false},
        {"/media/cdrom", "/dev/sr0", "iso9660", false},
        {"/mnt/old", "/dev/sdd3", "xfs", false}, // the over-mount, once
        {"/mnt/ram", "tmpfs", "tmpfs", false},
        {"/srv/share", "nas:/export/share", "nfs4", true},
        {"/home/anna/remote", "anna@host:/", "fuse.sshfs", true},
        {"/home/anna/share", "//nas/share", "cifs", true},
        {"/run/user/1000/gvfs/smb-share:server=nas,share=music", "smb-share:server=nas,share=music",
         "fuse.gvfsd-fuse", true},
        {"/run/user/1000/gvfs/mtp:host=Phone_1234", "mtp:host=Phone_1234", "fuse.gvfsd-fuse",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const Volume* v = find(drives, QString::fromUtf8(c.point));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->device, QString::fromUtf8(c.device));
        EXPECT_EQ(v->fsType, QString::fromUtf8(c.fsType));
        EXPECT_EQ(v->network, c.network);
        EXPECT_TRUE(v->label.isEmpty());
    }
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(),
                            [](const Volume& v) { return v.mountPoint == "/mnt/old"; }),
              1);
}

TEST(Volumes, GvfsMountWithoutListerGivesNoDrives) {
    const std::vector<Volume> drives =
        SystemVolumes::drivesFromMountInfo(QByteArray(desktopMountInfo));
    for (const Volume& v : drives) {
        EXPECT_FALSE(v.mountPoint.startsWith("/run/user")) << v.mountPoint.toStdString();
    }
}

TEST(Volumes, MountInfoEscapesAndOddInput) {
    struct Case {
        const char* name;
        QByteArray mountinfo;
        QList<QByteArray> points; // raw bytes of the expected mount points, in order
    };
    const std::vector<Case> cases = {
        {"empty table still has the root", "", {"/"}},
        {"root missing from the table",
         "40 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n",
         {"/", "/media/usb"}},
        {"octal escapes for space, tab, backslash and newline",
         "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
         "40 27 8:17 / /media/a\\040b\\011c\\134d\\012e rw - vfat /dev/sdb1 rw\n",
         {"/", "/media/a b\tc\\d\ne"}},
        {"a mount point that is not valid UTF-8 keeps its bytes",
         "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
         "40 27 8:17 / /mnt/caf\xe9 rw - vfat /dev/sdb1 rw\n",
         {"/", "/mnt/caf\xe9"}},
        {"optional fields before the separator, blank and broken lines",
         "27 1 8:2 / / rw shared:1 master:2 propagate_from:3 - ext4 /dev/sda2 rw\n\n"
         "garbage line\n"
         "41 27 8:18 / /data rw shared:4 - btrfs /dev/sdc1 rw,subvol=/\n",
         {"/", "/data"}},
        {"a mount on a path that only starts like a drive folder",
         "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
         "40 27 0:40 / /mntx/ram rw - tmpfs tmpfs rw\n"
         "41 27 0:41 / /media2 rw - tmpfs tmpfs rw\n",
         {"/"}},
        {"same point mounted twice without parent link: the later one counts once",
         "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
         "40 27 8:17 / /mnt/x rw - vfat /dev/sdb1 rw\n"
         "41 27 8:18 / /mnt/x rw - ext4 /dev/sdb2 rw\n",
         {"/", "/mnt/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Volume> drives = SystemVolumes::drivesFromMountInfo(c.mountinfo);
        QList<QByteArray> points;
        for (const Volume& v : drives) {
            points << platform::fileNameToBytes(v.mountPoint);
        }
        EXPECT_EQ(points, c.points);
    }
}

TEST(Volumes, LabelsFromByLabelLinks) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkpath("dev/disk/by-label"));
    ASSERT_TRUE(dir.mkpath("dev/mapper"));
    for (const char* device : {"dev/sdb1", "dev/sdc1", "dev/dm-0"}) {
        QFile f(dir.filePath(device));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // udev's links: relative targets, unsafe label bytes escaped as \xNN.
    ASSERT_TRUE(QFile::link("../../sdb1", dir.filePath("dev/disk/by-label/DATA")));
    ASSERT_TRUE(QFile::link("../../sdc1", dir.filePath("dev/disk/by-label/MY\\x20DISK")));
    ASSERT_TRUE(QFile::link("../../dm-0", dir.filePath("dev/disk/by-label/CRYPT")));
    ASSERT_TRUE(QFile::link("../dm-0", dir.filePath("dev/mapper/home")));

    std::vector<Volume> drives(4);
    drives[0].mountPoint = "/media/data";
    drives[0].device = dir.filePath("dev/sdb1");
    drives[1].mountPoint = "/media/disk";
    drives[1].device = dir.filePath("dev/sdc1");
    drives[2].mountPoint = "/home";
    drives[2].device = dir.filePath("dev/mapper/home"); // reached through another link
    drives[3].mountPoint = "/mnt/ram";
    drives[3].device = "tmpfs";
    SystemVolumes::assignLabels(drives, dir.filePath("dev/disk/by-label"));
    EXPECT_EQ(drives[0].label, "DATA");
    EXPECT_EQ(drives[1].label, "MY DISK");
    EXPECT_EQ(drives[2].label, "CRYPT");
    EXPECT_EQ(drives[3].label, "");

    // A missing folder leaves everything as it was.
    std::vector<Volume> none(1);
    none[0].device = dir.filePath("dev/sdb1");
    SystemVolumes::assignLabels(none, dir.filePath("nowhere"));
    EXPECT_EQ(none[0].label, "");
}

namespace {

FakeVolumes fakeDrives() {
    FakeVolumes volumes;
    auto add = [&](const char* point, const char* device, const char* fs,
                   std::optional<platform::SpaceInfo> space) {
        Volume v;
        v.mountPoint = QString::fromUtf8(point);
        v.device = QString::fromUtf8(device);
        v.fsType = QString::fromUtf8(fs);
        volumes.list.push_back({v, space});
    };
    add("/", "/dev/sda2", "ext4", platform::SpaceInfo{100, 1000});
    add("/home", "/dev/sda3", "ext4", platform::SpaceInfo{5, 50});
    add("/media/a b", "/dev/sdb1", "vfat", platform::SpaceInfo{1, 2});
    add("/mnt/usb", "/dev/sdc1", "vfat", std::nullopt);
    add("/mnt/usb2", "/dev/sdd1", "exfat", platform::SpaceInfo{0, 0});
    add("/media/cdrom", "/dev/sr0", "iso9660", platform::SpaceInfo{0, 700});
    add("/media/dvd", "/dev/sr1", "auto", platform::SpaceInfo{0, 4700});
    add("/media/bluray", "/dev/loop3", "udf", platform::SpaceInfo{0, 25000});
    return volumes;
}

} // namespace

TEST(Volumes, DriveOfTakesTheLongestMountPointOnComponentBoundaries) {
    const FakeVolumes volumes = fakeDrives();
    struct Case {
        const char* path;
        const char* drive;
        const char* root;
    };
    const Case cases[] = {
        {"/", "/", "/"},
        {"/etc/passwd", "/", "/"},
        {"/home", "/home", "/home/"},
        {"/home/", "/home", "/home/"},
        {"/home/anna/doc.txt", "/home", "/home/"},
        {"/homework", "/", "/"},
        {"/mnt/usb", "/mnt/usb", "/mnt/usb/"},
        {"/mnt/usb/x", "/mnt/usb", "/mnt/usb/"},
        {"/mnt/usb2/x", "/mnt/usb2", "/mnt/usb2/"},
        {"/mnt/usbx/y", "/", "/"},
        {"/mnt//usb/./a", "/mnt/usb", "/mnt/usb/"},
        {"/media/a b/c", "/media/a b", "/media/a b/"},
        {"relative/path", "/", "/"},
        {"", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(volumes.driveOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.drive));
        EXPECT_EQ(volumes.driveRoot(QString::fromUtf8(c.path)), QString::fromUtf8(c.root));
    }
}

TEST(Volumes, DriveQueries) {
    const FakeVolumes volumes = fakeDrives();
    EXPECT_TRUE(volumes.isDrive("/"));
    EXPECT_TRUE(volumes.isDrive("/mnt/usb"));
    EXPECT_TRUE(volumes.isDrive("/mnt/usb/"));
    EXPECT_FALSE(volumes.isDrive("/mnt"));
    EXPECT_FALSE(volumes.isDrive("/mnt/usb/x"));
    EXPECT_FALSE(volumes.isDrive(""));

    using platform::DriveHealth;
    EXPECT_EQ(volumes.probe("/home", std::chrono::milliseconds(10)).health, DriveHealth::Ready);
    EXPECT_EQ(volumes.probe("/mnt/usb", std::chrono::milliseconds(10)).health,
              DriveHealth::NotReady);
    EXPECT_EQ(volumes.probe("/not/a/drive", std::chrono::milliseconds(10)).error, ENOENT);
    EXPECT_EQ(volumes.space("/home/")->freeBytes, 5u);

    EXPECT_TRUE(volumes.isCdRom("/media/cdrom"));  // iso9660
    EXPECT_TRUE(volumes.isCdRom("/media/dvd"));    // on /dev/sr1
    EXPECT_TRUE(volumes.isCdRom("/media/bluray")); // udf
    EXPECT_FALSE(volumes.isCdRom("/mnt/usb"));
    EXPECT_FALSE(volumes.isCdRom("/nothing"));

    ASSERT_TRUE(volumes.volume("/media/a b").has_value());
    EXPECT_EQ(volumes.volume("/media/a b")->device, "/dev/sdb1");
    EXPECT_FALSE(volumes.volume("/media").has_value());

    for (const char* top : {"/", "//", "/."}) {
        EXPECT_TRUE(Volumes::isTopLevel(top)) << top;
    }
    for (const char* notTop : {"/home", "/home/", "", "home"}) {
        EXPECT_FALSE(Volumes::isTopLevel(notTop)) << notTop;
    }
}

TEST(Volumes, CaptionAndDisplayName) {
    struct Case {
        const char* point;
        const char* label;
        const char* caption;
        const char* display;
    };
    const Case cases[] = {
        {"/", "", "/", "/"},
        {"/", "System", "/", "System (/)"},
        {"/media/usb", "DATA", "usb", "DATA (/media/usb)"},
        {"/media/anna/USB STICK", "", "USB STICK", "/media/anna/USB STICK"},
        {"/home", "", "home", "/home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        Volume v;
        v.mountPoint = QString::fromUtf8(c.point);
        v.label = QString::fromUtf8(c.label);
        EXPECT_EQ(Volumes::caption(v), QString::fromUtf8(c.caption));
        EXPECT_EQ(Volumes::displayName(v), QString::fromUtf8(c.display));
    }
}

TEST(Volumes, SystemVolumesOnThisMachine) {
    const SystemVolumes volumes;
    const std::vector<Volume> drives = volumes.drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().mountPoint, "/");
    EXPECT_EQ(mountPoints(volumes.drives()), mountPoints(drives)); // cached copy is the same

    const std::optional<platform::SpaceInfo> root = volumes.space("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_GT(root->totalBytes, 0u);
    EXPECT_LE(root->freeBytes, root->totalBytes);
    const platform::DriveStatus ready = volumes.probe("/", std::chrono::seconds(5));
    EXPECT_EQ(ready.health, platform::DriveHealth::Ready);
    ASSERT_TRUE(ready.space.has_value());
    EXPECT_EQ(ready.space->totalBytes, root->totalBytes); // free space moves with other writers

    QTemporaryDir tmp;
    const platform::DriveStatus missing =
        volumes.probe(tmp.path() + "/missing", std::chrono::seconds(5));
    EXPECT_EQ(missing.health, platform::DriveHealth::NotReady);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(volumes.driveOf(tmp.path()).isEmpty(), false);
}
