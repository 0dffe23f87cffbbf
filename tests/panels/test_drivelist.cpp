#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"

#include "panels/drivelist.h"
#include "panels/drivenavigation.h"
#include "panels/panel.h"
#include "panels/panelchangewatch.h"
#include "panels/ui/drivebuttons.h"

#include "platform/drivestates.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/volumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cerrno>

namespace {

class DriveTest : public PanelFixture {
protected:
    DriveTest() {
        makeFolder("usb/sub");
        makeFolder("card");
        makeFile("usb/sub/file.txt");
        addDrive("/", "", platform::SpaceInfo{1000, 4000});
        addDrive(path("usb"), "STICK", platform::SpaceInfo{10, 64});
        addDrive(path("card"), "", std::nullopt); // a card reader without a card
    }

    void addDrive(const QString& point, const QString& label,
                  std::optional<platform::SpaceInfo> space) {
        platform::Volume v;
        v.mountPoint = point;
        v.label = label;
        volumes.list.push_back({v, space});
    }

    QStringList names(const Panel& panel) const {
        QStringList list;
        for (const TFileEntry& e : panel.state().entries) {
            list << e.RealName;
        }
        return list;
    }

    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    PanelServices services{volumes, shell, dialogs, launcher, icons, [] { return true; }};
    Panel left{PanelSide::Left, services};
    Panel right{PanelSide::Right, services};
    platform::DriveStates driveStates{volumes};
    DriveNavigation navigation{volumes, shell, dialogs, driveStates};

    void settle() {
        ASSERT_TRUE(waitForRead(left));
        ASSERT_TRUE(waitForRead(right));
    }
    std::optional<platform::SpaceInfo> spaceOf(const QString& drive) const {
        return volumes.space(drive);
    }
};

} // namespace

TEST_F(DriveTest, DriveListHoldsTheComputerTheDrivesAndThePlaces) {
    DriveList list;
    list.build(volumes, shell, &icons, [this](const QString& d) { return spaceOf(d); });
    struct Expected {
        QString shortText;
        QString display;
        QString parsing;
        std::uint64_t freeBytes;
        std::uint64_t total;
        bool shellNameSpace;
        int number;
    };
    const Expected expected[] = {
        {"+", shell.displayName("::computer"), "::computer", 0, 0, true, 0},
        {"/", "/", "/", 1000, 4000, false, 0},
        {"usb", "STICK (" + path("usb") + ")", path("usb"), 10, 64, false, 0},
        {"card", path("card"), path("card"), 0, 0, false, 0},
        {"-", "Trash", "::trash", 0, 0, true, 1},
        {"-", "Recent", "::recent", 0, 0, true, 2},
        {"-", "Network", "::network", 0, 0, true, 3},
    };
    ASSERT_EQ(list.count(), int(std::size(expected)));
    for (int i = 0; i < list.count(); ++i) {
        const TalapDrivekFileEntry& e = list.at(i);
        SCOPED_TRACE(e.hosszunev.toStdString());
        EXPECT_EQ(e.rovidnev, expected[i].shortText);
        EXPECT_EQ(e.szDisplayName, expected[i].display);
        EXPECT_EQ(e.hosszunev, expected[i].parsing);
        EXPECT_EQ(e.Freesize, expected[i].freeBytes);
        EXPECT_EQ(e.TotalSize, expected[i].total);
        EXPECT_EQ(e.ShellNameSpace, expected[i].shellNameSpace);
        EXPECT_EQ(e.ShellElemszam, expected[i].number);
        EXPECT_EQ(e.ShellDrive, expected[i].shellNameSpace); // drives are existing folders
        EXPECT_GE(e.ImageIndex, 0);
        EXPECT_TRUE(e.date_tim.isValid());
    }
    EXPECT_TRUE(list.isComputer(0));
    EXPECT_EQ(list.indexOfDrive(path("usb")), 2);
    EXPECT_EQ(list.indexOfDrive(path("usb/sub")), -1);
    EXPECT_EQ(list.indexOfPlace("::recent"), 5);
    EXPECT_EQ(list.indexOfPlace(path("usb")), -1);
    EXPECT_EQ(list.driveIndexes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.defaultShellPath(), "::network");
}

TEST_F(DriveTest, DriveButtonOpensTheOtherPanelsFolderOnItsDrive) {
    left.readFolder(path("usb/sub/"));
    settle();
    left.state().rememberedName = "file.txt";
    right.readFolder("/");
    settle();
    QSignalSpy navigated(&right, &Panel::navigated);

    ASSERT_TRUE(navigation.chooseDrive(right, left, path("usb")));
    settle();
    EXPECT_EQ(right.state().folder, path("usb/sub/"));
    EXPECT_EQ(right.state().rememberedName, "file.txt");
    ASSERT_EQ(navigated.count(), 1);
    EXPECT_EQ(navigated[0][0].toString(), path("usb/sub/"));

    // Another drive opens its root; the path box always opens the root.
    ASSERT_TRUE(navigation.chooseDrive(right, left, "/"));
    settle();
    EXPECT_EQ(right.state().folder, "/");
    ASSERT_TRUE(navigation.openDriveRoot(right, path("usb")));
    settle();
    EXPECT_EQ(right.state().folder, path("usb/"));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(DriveTest, DriveThatIsNotReadyShowsTheSystemsMessageAndLeavesThePanel) {
    right.readFolder(path("usb/sub/"));
    settle();
    for (const QString& drive : {path("card"), path("missing-drive")}) {
        SCOPED_TRACE(drive.toStdString());
        dialogs.clear();
        EXPECT_FALSE(navigation.chooseDrive(right, left, drive));
        settle();
        EXPECT_FALSE(navigation.openDriveRoot(right, drive));
        settle();
        EXPECT_EQ(right.state().folder, path("usb/sub/"));
        ASSERT_EQ(dialogs.calls.size(), 2u);
        EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
        EXPECT_EQ(dialogs.last().buttons, platform::Ok);
    }
    // The card reader's folder exists, so the system names no error of its own.
    dialogs.clear();
    navigation.chooseDrive(right, left, path("card"));
    settle();
    EXPECT_EQ(dialogs.last().text, platform::systemErrorText(ENOMEDIUM));
    dialogs.clear();
    navigation.chooseDrive(right, left, path("missing-drive"));
    settle();
    EXPECT_EQ(dialogs.last().text, platform::systemErrorText(ENOENT));
}

TEST_F(DriveTest, ComputerAndPlacesOpenAsShellPlaces) {
    QSignalSpy navigated(&left, &Panel::navigated);
    navigation.openComputer(left);
    settle();
    ASSERT_TRUE(left.state().shellMode);
    EXPECT_EQ(left.state().shellPath, "::computer");
    EXPECT_EQ(navigated.last()[1].toString(), shell.displayName("::computer"));
    QStringList expected{"..", "/", path("usb"), path("card"), "Trash", "Recent", "Network"};
    QStringList listed = names(left);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    // A place inside the computer opens under its own name.
    const QStringList order = names(left);
    left.openEntry(int(order.indexOf("Trash")));
    settle();
    EXPECT_TRUE(left.state().shellMode);
    EXPECT_EQ(left.state().shellPath, "::trash");
    EXPECT_EQ(navigated.last()[0].toString(), "::trash");
    EXPECT_EQ(navigated.last()[1].toString(), "Trash");

    // A drive of the computer view opens as a folder.
    navigation.openComputer(left);
    settle();
    left.openEntry(int(names(left).indexOf(path("usb"))));
    settle();
    EXPECT_FALSE(left.state().shellMode);
    EXPECT_EQ(left.state().folder, path("usb/"));

    navigation.openTab(left, "::network");
    settle();
    EXPECT_EQ(left.state().shellPath, "::network");
    navigation.openTab(left, path("usb/sub"));
    settle();
    EXPECT_FALSE(left.state().shellMode);
    EXPECT_EQ(left.state().folder, path("usb/sub/"));
}

TEST_F(DriveTest, HistoryFolderThatVanishedIsIgnored) {
    left.readFolder(path("usb/"));
    settle();
    QSignalSpy reads(&left, &Panel::readDone);
    std::vector<bool> opened;
    const auto note = [&opened](bool ok) { opened.push_back(ok); };
    navigation.openHistoryFolder(left, path("gone/"), note);
    settle();
    EXPECT_EQ(reads.count(), 0);
    navigation.openHistoryFolder(left, path("usb/sub/"), note);
    settle();
    EXPECT_EQ(opened, (std::vector<bool>{false, true}));
    EXPECT_EQ(left.state().folder, path("usb/sub/"));
}

TEST_F(DriveTest, PanelsFollowDrivesThatComeAndGo) {
    left.readFolder(path("usb/sub/"));
    settle();
    right.readFolder(path("card/"));
    settle();
    ASSERT_EQ(right.state().drive, path("card"));

    // Nothing changed for the left panel; the right one is on a drive that is not ready.
    EXPECT_FALSE(navigation.followDriveChange(left));
    settle();
    EXPECT_TRUE(navigation.followDriveChange(right));
    settle();
    EXPECT_EQ(right.state().folder, "/");

    // The stick is pulled out.
    volumes.list.erase(volumes.list.begin() + 1);
    EXPECT_TRUE(navigation.followDriveChange(left));
    settle();
    EXPECT_EQ(left.state().folder, "/");

    // Something is mounted over the folder a panel shows: it is read again, in place.
    makeFolder("mnt/point");
    left.readFolder(path("mnt/point/"));
    settle();
    ASSERT_EQ(left.state().drive, "/");
    addDrive(path("mnt/point"), "", platform::SpaceInfo{1, 2});
    QSignalSpy reads(&left, &Panel::readDone);
    EXPECT_TRUE(navigation.followDriveChange(left));
    settle();
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(left.state().folder, path("mnt/point/"));
    EXPECT_EQ(left.state().drive, path("mnt/point"));

    // A panel showing a place stays there; the computer is read again to list the drives.
    navigation.openPlace(right, "::recent");
    settle();
    EXPECT_FALSE(navigation.followDriveChange(right));
    settle();
    EXPECT_EQ(right.state().shellPath, "::recent");
    navigation.openComputer(right);
    settle();
    QSignalSpy computerReads(&right, &Panel::readDone);
    EXPECT_TRUE(navigation.followDriveChange(right));
    settle();
    EXPECT_EQ(computerReads.count(), 1);
    EXPECT_EQ(right.state().shellPath, "::computer");
}

TEST_F(DriveTest, ButtonRowsWrapAndGrowTheStrip) {
    for (int i = 0; i < 17; ++i) {
        addDrive(path(QString("d%1").arg(i)), "", platform::SpaceInfo{1, 2});
        makeFolder(QString("d%1").arg(i));
    }
    DriveList list;
    list.build(volumes, shell, nullptr, [this](const QString& d) { return spaceOf(d); });
    DriveButtons strip;
    strip.rebuild(list);
    ASSERT_EQ(strip.buttons(PanelSide::Left).size(), 21u); // 20 drives and the computer
    EXPECT_EQ(strip.computerButton(PanelSide::Left), strip.buttons(PanelSide::Left).back());
    EXPECT_EQ(strip.buttons(PanelSide::Left)[1]->toolTip(), "STICK (" + path("usb") + ")");
    EXPECT_EQ(strip.buttons(PanelSide::Left)[0]->text(), "/");

    int rowWidth = 0;
    for (const QToolButton* b : strip.buttons(PanelSide::Left)) {
        rowWidth += b->width() + 1;
    }
    // Wide enough for one line, then narrow enough for two.
    EXPECT_EQ(strip.heightFor(2 * (rowWidth + 10)), 32);
    EXPECT_EQ(strip.heightFor(2 * (rowWidth / 2 + 60)), 64);
    strip.show();
    strip.resize(2 * (rowWidth / 2 + 60), 32);
    EXPECT_EQ(strip.height(), 64);
    strip.resize(2 * (rowWidth + 10), 64);
    EXPECT_EQ(strip.height(), 32);
}

TEST_F(DriveTest, ButtonsArePressedPerRowAndReportClicks) {
    DriveList list;
    list.build(volumes, shell, nullptr, [this](const QString& d) { return spaceOf(d); });
    DriveButtons strip;
    strip.rebuild(list);
    strip.press(PanelSide::Left, path("usb"));
    strip.press(PanelSide::Right, "/");
    EXPECT_EQ(strip.pressedDrive(PanelSide::Left), path("usb"));
    EXPECT_EQ(strip.pressedDrive(PanelSide::Right), "/");
    strip.press(PanelSide::Left, QString());
    EXPECT_TRUE(strip.computerButton(PanelSide::Left)->isChecked());
    EXPECT_EQ(strip.pressedDrive(PanelSide::Left), "");

    QSignalSpy drives(&strip, &DriveButtons::driveClicked);
    QSignalSpy computer(&strip, &DriveButtons::computerClicked);
    QSignalSpy properties(&strip, &DriveButtons::drivePropertiesRequested);
    strip.buttons(PanelSide::Right)[2]->click();
    strip.computerButton(PanelSide::Right)->click();
    QTest::mouseClick(strip.buttons(PanelSide::Left)[1], Qt::RightButton);
    ASSERT_EQ(drives.count(), 1);
    EXPECT_EQ(drives[0][0].value<PanelSide>(), PanelSide::Right);
    EXPECT_EQ(drives[0][1].toString(), path("card"));
    ASSERT_EQ(computer.count(), 1);
    ASSERT_EQ(properties.count(), 1);
    EXPECT_EQ(properties[0][1].toString(), path("usb"));
    // Only one button of a row is down.
    int down = 0;
    for (const QToolButton* b : strip.buttons(PanelSide::Right)) {
        down += b->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(down, 1);
}

TEST_F(DriveTest, ChangeWatchCountsOnlyItemsOfThePanelsFolder) {
    left.readFolder(path("usb/"));
    settle();
    PanelChangeWatch watch(left.state());
    using platform::daFileAdded;
    watch.handleChange(daFileAdded, path("usb/sub/deeper.txt"));
    EXPECT_FALSE(left.state().changed);
    watch.handleChange(daFileAdded, path("usbx/file"));
    EXPECT_FALSE(left.state().changed);
    watch.handleChange(daFileAdded, path("usb/sub"));
    EXPECT_TRUE(left.state().changed);
    EXPECT_EQ(watch.reportedPath(), path("usb/sub"));

    // The cursor after the re-read: the item's row; the cursor's own row for an item that went
    // away again (an editor's swap file) or when nothing was reported.
    const int subRow = int(names(left).indexOf("sub"));
    EXPECT_EQ(PanelChangeWatch::rowAfterChange(left.state(), path("usb/sub"), 7), subRow);
    EXPECT_EQ(PanelChangeWatch::rowAfterChange(left.state(), path("usb/vanished"), 7), 7);
    EXPECT_EQ(PanelChangeWatch::rowAfterChange(left.state(), QString(), 7), 7);

    PanelState root;
    root.folder = "/";
    PanelChangeWatch rootWatch(root);
    rootWatch.handleChange(daFileAdded, "/newfile");
    EXPECT_TRUE(root.changed);
}

// A panel read again keeps watching its folder without a gap: a change made right after the
// read is seen.
TEST_F(DriveTest, ChangeRightAfterTheFolderIsReadAgainIsSeen) {
    left.readFolder(path("usb/"));
    settle();
    PanelChangeWatch watch(left.state());
    watch.watch(left.state().folder);
    ASSERT_TRUE(waitUntil([&watch] { return watch.monitor().Watching(); }));
    for (const char* name : {"first.txt", "second.txt", "third.txt"}) {
        left.state().changed = false;
        watch.watch(left.state().folder); // as every read of the folder does
        QFile file(path("usb/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        EXPECT_TRUE(waitUntil([this] { return left.state().changed; }, 3000)) << name;
    }
}
