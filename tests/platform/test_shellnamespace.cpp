#include "platform/shellnamespace.h"
#include "support/fakevolumes.h"

#include <QSysInfo>
#include <gtest/gtest.h>

using namespace platform;

namespace {

FakeVolumes sampleDrives() {
    FakeVolumes volumes;
    auto add = [&](const char* point, const char* device, const char* fs, const char* label,
                   bool network, std::optional<SpaceInfo> space) {
        Volume v;
        v.mountPoint = QString::fromUtf8(point);
        v.device = QString::fromUtf8(device);
        v.fsType = QString::fromUtf8(fs);
        v.label = QString::fromUtf8(label);
        v.network = network;
        volumes.list.push_back({v, space});
    };
    add("/", "/dev/sda2", "ext4", "", false, SpaceInfo{10, 1000});
    add("/media/usb", "/dev/sdb1", "vfat", "DATA", false, SpaceInfo{1, 64});
    add("/media/cdrom", "/dev/sr0", "iso9660", "DISC", false, std::nullopt);
    add("/srv/share", "nas:/share", "nfs4", "", true, SpaceInfo{5, 500});
    return volumes;
}

} // namespace

TEST(ShellNamespace, ComputerListsTheDrives) {
    const FakeVolumes volumes = sampleDrives();
    const ShellNamespace shell(volumes);
    EXPECT_EQ(shell.displayName(ShellNamespace::computer()), QSysInfo::machineHostName());

    const std::vector<ShellItem> items = shell.rootItems();
    struct Expected {
        const char* path;
        const char* display;
        double size;
        const char* icon;
    };
    const Expected expected[] = {
        {"/", "/", 1000, "drive-harddisk"},
        {"/media/usb", "DATA (/media/usb)", 64, "drive-harddisk"},
        {"/media/cdrom", "DISC (/media/cdrom)", -1, "media-optical"}, // not ready: size unknown
        {"/srv/share", "/srv/share", 500, "folder-remote"},
    };
    // The drives come first; the places (Trash, Recent, Network) follow them.
    ASSERT_EQ(items.size(), std::size(expected) + 3);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(items[i].parsingName, expected[i].path);
        EXPECT_EQ(items[i].path, expected[i].path);
        EXPECT_EQ(items[i].displayName, expected[i].display);
        EXPECT_TRUE(items[i].container);
        EXPECT_EQ(items[i].size, expected[i].size);
        EXPECT_EQ(items[i].iconName, expected[i].icon);
        EXPECT_TRUE(items[i].modified.isValid());
    }
    const auto children = shell.children(ShellNamespace::computer());
    ASSERT_TRUE(children.has_value());
    EXPECT_EQ(children->size(), items.size());
}

TEST(ShellNamespace, NamesAndResolution) {
    const FakeVolumes volumes = sampleDrives();
    const ShellNamespace shell(volumes);
    EXPECT_TRUE(ShellNamespace::isPlace("::trash"));
    EXPECT_FALSE(ShellNamespace::isPlace("/home"));
    EXPECT_FALSE(ShellNamespace::isPlace(":relative"));

    EXPECT_EQ(shell.displayName("::trash"), "Trash");
    EXPECT_EQ(shell.displayName("::recent"), "Recent");
    EXPECT_EQ(shell.displayName("::network"), "Network");

    EXPECT_FALSE(shell.children("::nothing").has_value());
    EXPECT_FALSE(shell.children("/home").has_value());

    EXPECT_EQ(shell.resolve("/home/anna/a.txt"), "/home/anna/a.txt");
    EXPECT_EQ(shell.resolve("::computer"), "");
}

TEST(ShellNamespace, DriveIcons) {
    Volume v;
    v.fsType = "udf";
    EXPECT_EQ(ShellNamespace::driveIconName(v), "media-optical");
    v.fsType = "vfat";
    v.device = "/dev/sr1";
    EXPECT_EQ(ShellNamespace::driveIconName(v), "media-optical");
    v.device = "/dev/sdb1";
    EXPECT_EQ(ShellNamespace::driveIconName(v), "drive-harddisk");
    v.network = true;
    EXPECT_EQ(ShellNamespace::driveIconName(v), "folder-remote");
}
