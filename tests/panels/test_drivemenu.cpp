// The drive menu of Alt+F1 and Alt+F2: every entry of the drive list in its order, numbered for
// the keyboard, separated into the computer, the drives and the places, the shown one marked.
#include "support/fakevolumes.h"

#include "panels/drivelist.h"
#include "panels/drivemenu.h"
#include "platform/shellnamespace.h"
#include "platform/texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DriveMenuTest : public ::testing::Test {
protected:
    DriveMenuTest() {
        add("/", "", platform::SpaceInfo{1024, 4096});
        add(dir.path() + "/usb", "A&B", platform::SpaceInfo{512, 2048});
        add(dir.path() + "/card", "", std::nullopt);
        // As in the window: the list is built before any drive has answered.
        drives.build(volumes, shell, nullptr,
                     [](const QString&) { return std::optional<platform::SpaceInfo>(); });
    }
    // What is known of the drives when the menu opens.
    std::vector<DriveMenuItem> items(int shown, bool english) const {
        return DriveMenu::items(drives, shown, platform::Texts(english),
                                [this](const QString& d) { return volumes.space(d); });
    }
    void add(const QString& point, const QString& label, std::optional<platform::SpaceInfo> space) {
        platform::Volume v;
        v.mountPoint = point;
        v.label = label;
        volumes.list.push_back({v, space});
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    DriveList drives;
};

} // namespace

TEST_F(DriveMenuTest, ListsEveryEntryNumberedWithTheShownOneMarked) {
    const QString usb = dir.path() + "/usb";
    const QString card = dir.path() + "/card";
    const std::vector<DriveMenuItem> items = this->items(drives.indexOfDrive(usb), true);
    struct Expected {
        QString caption;
        bool separatorBefore;
    };
    const Expected expected[] = {
        {"&1  " + shell.displayName("::computer"), false},
        {"&2  /  (1.00 KiB free)", true},
        // The "&" of the label stays a character, not a keyboard mark.
        {"&3  usb  A&&B (" + usb + ")  (512 bytes free)", false},
        // A drive that is not ready says nothing of its space.
        {"&4  card  " + card, false},
        {"&5  Trash", true},
        {"&6  Recent", false},
        {"&7  Network", false},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].index, int(i));
        EXPECT_EQ(items[i].caption.toStdString(), expected[i].caption.toStdString());
        EXPECT_EQ(items[i].separatorBefore, expected[i].separatorBefore);
        EXPECT_EQ(items[i].current, i == 2);
    }

    // In Hungarian, with the trash shown: the list built in English names its places again
    // when the language is read.
    platform::Texts::setCurrent(false);
    drives.renamePlaces(shell);
    platform::Texts::setCurrent(true);
    const std::vector<DriveMenuItem> hungarian = this->items(drives.indexOfPlace("::trash"), false);
    EXPECT_EQ(hungarian[1].caption.toStdString(), "&2  /  (1.00 KiB szabad)");
    EXPECT_EQ(hungarian[4].caption.toStdString(), "&5  Lomtár");
    EXPECT_EQ(hungarian[6].caption.toStdString(), "&7  Hálózat");
    EXPECT_EQ(hungarian[0].caption, "&1  " + shell.displayName("::computer"));
    EXPECT_TRUE(hungarian[4].current);
    EXPECT_FALSE(hungarian[2].current);
}
