#include "mainformfixture.h"

#include "panels/ui/drivebuttons.h"
#include "panels/ui/panelchrome.h"
#include "settings/inifile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the event loop until done() or a generous limit.

} // namespace

class MainFormDrivesTest : public MainFormFixture {
protected:
    MainFormDrivesTest() {
        makeTree({"left/sub/", "usb/stuff/", "card/", "left/a.txt", "usb/stuff/s.txt"});
        addVolume("/");
        addVolume(path("usb"), platform::SpaceInfo{2048, 8192}, "STICK");
        leftFolder = path("left");
        rightDrive = path("usb");
        rightFolder = path("usb/stuff");
    }

    std::unique_ptr<MainForm> start() { return startForm(); }

    static QStringList captions(const std::vector<QToolButton*>& buttons) {
        QStringList list;
        for (const QToolButton* b : buttons) {
            list << (b->isChecked() ? "*" : "") + b->text();
        }
        return list;
    }
};

TEST_F(MainFormDrivesTest, ButtonsAndPathBoxesFollowTheMountTable) {
    writeConfig();
    auto form = start();
    DriveButtons* buttons = form->driveButtons();
    EXPECT_EQ(captions(buttons->buttons(PanelSide::Left)), (QStringList{"*/", "usb", ""}));
    EXPECT_EQ(captions(buttons->buttons(PanelSide::Right)), (QStringList{"/", "*usb", ""}));
    EXPECT_EQ(buttons->buttons(PanelSide::Right)[1]->toolTip(), "STICK (" + path("usb") + ")");

    QComboBox* box = form->rightPanel()->pathBox();
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"+", "/", "usb", "-", "-", "-"}));
    EXPECT_EQ(box->currentText(), "usb");
    EXPECT_EQ(box->itemData(2, Qt::ToolTipRole).toString(), "STICK (" + path("usb") + ")");

    // A card is plugged in, then the stick is pulled out.
    addVolume(path("card"), platform::SpaceInfo{1, 2});
    form->rebuildDrives();
    settle(*form);
    EXPECT_EQ(captions(buttons->buttons(PanelSide::Left)), (QStringList{"*/", "usb", "card", ""}));
    EXPECT_EQ(form->rightPanel()->panel().state().folder, path("usb/stuff/"));

    volumes.list.erase(volumes.list.begin() + 1);
    form->rebuildDrives();
    settle(*form);
    EXPECT_EQ(captions(buttons->buttons(PanelSide::Right)), (QStringList{"*/", "card", ""}));
    EXPECT_EQ(form->rightPanel()->panel().state().folder, "/");
    EXPECT_EQ(box->currentText(), "/");
    EXPECT_EQ(box->count(), 6);
    EXPECT_EQ(form->leftPanel()->panel().state().folder, path("left/"));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormDrivesTest, DriveButtonClicks) {
    addVolume(path("card"), std::nullopt); // a reader without a card
    writeConfig();
    auto form = start();
    DriveButtons* buttons = form->driveButtons();
    PanelWidget* right = form->rightPanel();

    // "/" is the drive the left panel shows: the right panel opens the left panel's folder.
    buttons->buttons(PanelSide::Right)[0]->click();
    settle(*form);
    EXPECT_EQ(right->panel().state().folder, path("left/"));
    EXPECT_EQ(form->activePanel(), right);
    EXPECT_EQ(right->pathBox()->currentText(), "/");

    // The card reader is not ready: the system's message, and "/" stays pressed.
    buttons->buttons(PanelSide::Right)[2]->click();
    settle(*form);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(right->panel().state().folder, path("left/"));
    EXPECT_EQ(buttons->pressedDrive(PanelSide::Right), "/");

    buttons->buttons(PanelSide::Right)[1]->click();
    settle(*form);
    EXPECT_EQ(right->panel().state().folder, path("usb/"));
    EXPECT_EQ(right->driveSizeLabel()->text().left(5), "STICK");

    buttons->computerButton(PanelSide::Right)->click();
    settle(*form);
    EXPECT_TRUE(right->panel().state().shellMode);
    EXPECT_EQ(right->pathBox()->currentIndex(), 0);
    EXPECT_TRUE(buttons->computerButton(PanelSide::Right)->isChecked());
}

TEST_F(MainFormDrivesTest, PathBoxOpensDriveRootsAndPlaces) {
    writeConfig();
    auto form = start();
    PanelWidget* left = form->leftPanel();
    PanelChrome* chrome = form->chrome(left);
    const DriveList& list = form->driveList();

    chrome->choosePathBoxEntry(list.indexOfDrive(path("usb")));
    settle(*form);
    EXPECT_EQ(left->panel().state().folder, path("usb/"));
    EXPECT_EQ(left->pathBox()->currentText(), "usb");

    chrome->choosePathBoxEntry(list.indexOfPlace("::trash"));
    settle(*form);
    EXPECT_TRUE(left->panel().state().shellMode);
    EXPECT_EQ(left->panel().state().shellPath, "::trash");
    EXPECT_EQ(left->pathBox()->currentIndex(), list.indexOfPlace("::trash"));
    EXPECT_TRUE(form->driveButtons()->computerButton(PanelSide::Left)->isChecked());

    // Even with the other panel on the same drive, the path box opens the root.
    chrome->choosePathBoxEntry(list.indexOfDrive("/"));
    settle(*form);
    EXPECT_EQ(left->panel().state().folder, "/");
}

TEST_F(MainFormDrivesTest, AnAmpersandInAFolderNameIsShownInItsTab) {
    makeTree({"left/Tom & Jerry/"});
    writeConfig();
    auto form = start();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    form->addTabAction->trigger();
    left->selectRow(left->panel().findFolderRow("Tom & Jerry"));
    QTest::keyClick(left->list(), Qt::Key_Return);
    settle(*form);
    QTabBar* bar = left->tabBar();
    ASSERT_EQ(bar->count(), 1);
    EXPECT_EQ(form->chrome(left)->tabs().at(0).caption, "Tom & Jerry");
    // The strip draws "&&" as "&"; a single "&" would underline the " " and take Alt+Space.
    EXPECT_EQ(bar->tabText(0), "Tom && Jerry");
    EXPECT_TRUE(QKeySequence::mnemonic(bar->tabText(0)).isEmpty());
}

TEST_F(MainFormDrivesTest, TabsFollowNavigationAndSurviveARestart) {
    writeConfig();
    {
        auto form = start();
        PanelWidget* left = form->leftPanel();
        PanelChrome* chrome = form->chrome(left);
        QTabBar* bar = left->tabBar();
        ASSERT_EQ(chrome->tabMenu()->actions().size(), 3);
        EXPECT_EQ(chrome->tabMenu()->actions()[0]->text(), "Add file tab");

        chrome->tabMenu()->actions()[0]->trigger(); // add
        ASSERT_EQ(bar->count(), 1);
        EXPECT_EQ(bar->tabText(0), "left");
        form->setActivePanel(left);
        form->addTabAction->trigger(); // a copy of the active tab
        ASSERT_EQ(bar->count(), 2);
        EXPECT_EQ(bar->currentIndex(), 0);

        // Navigation rewrites the active tab only.
        left->selectRow(left->panel().findFolderRow("sub"));
        QTest::keyClick(left->list(), Qt::Key_Return);
        settle(*form);
        EXPECT_EQ(chrome->tabs().targets(), (QStringList{path("left/sub/"), path("left/")}));
        EXPECT_EQ(bar->tabText(0), "sub");

        // A click on the other tab lists its folder; a place can be a tab too.
        chrome->openTab(1);
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("left/"));
        EXPECT_EQ(bar->currentIndex(), 1);
        chrome->choosePathBoxEntry(form->driveList().indexOfPlace("::recent"));
        settle(*form);
        EXPECT_EQ(chrome->tabs().at(1).target, "::recent");
        EXPECT_EQ(bar->tabText(1), "Recent");
        chrome->openTab(0);
        settle(*form);
        chrome->openTab(1);
        settle(*form);
        EXPECT_EQ(left->panel().state().shellPath, "::recent");
        form->driveButtons()->buttons(PanelSide::Left)[0]->click();
        settle(*form);
        EXPECT_EQ(chrome->tabs().at(1).target, "/");
    }
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.keys("balfilefulek"), (QStringList{path("left/sub"), "/"}));
    EXPECT_EQ(ini.readInt("F1ActPage", "BPC", -1), 1);

    auto form = start();
    PanelChrome* chrome = form->chrome(form->leftPanel());
    EXPECT_EQ(form->leftPanel()->tabBar()->count(), 2);
    EXPECT_EQ(form->leftPanel()->tabBar()->tabText(0), "sub");
    EXPECT_EQ(chrome->tabs().active(), 1);

    chrome->removeActiveTab();
    settle(*form);
    EXPECT_EQ(form->leftPanel()->tabBar()->count(), 1);
    EXPECT_EQ(form->leftPanel()->panel().state().folder, path("left/sub/"));
    chrome->removeAllTabs();
    EXPECT_EQ(form->leftPanel()->tabBar()->count(), 0);
    EXPECT_EQ(form->leftPanel()->panel().state().folder, path("left/sub/"));
}

TEST_F(MainFormDrivesTest, HistoryIsRecordedFromTheFirstRead) {
    QDir().mkpath(path("left/Rock & Roll"));
    writeConfig();
    {
        auto form = start();
        PanelWidget* left = form->leftPanel();
        PanelChrome* chrome = form->chrome(left);
        left->selectRow(left->panel().findFolderRow("sub"));
        QTest::keyClick(left->list(), Qt::Key_Return);
        settle(*form);
        QTest::keyClick(left->list(), Qt::Key_Backspace);
        settle(*form);
        // The folders before the first press of "H" are there, each once.
        EXPECT_EQ(chrome->history().entries(), (QStringList{path("left/sub/"), path("left/")}));

        ASSERT_EQ(left->historyButton()->menu(), chrome->historyMenu());
        chrome->showHistory();
        EXPECT_EQ(chrome->historyMenu()->actions().size(), 2);
        chrome->historyMenu()->hide();
        left->selectRow(left->panel().findFolderRow("Rock & Roll"));
        QTest::keyClick(left->list(), Qt::Key_Return);
        settle(*form);
        EXPECT_EQ(chrome->history().entries().first(), path("left/Rock & Roll/"));

        chrome->showHistory();
        const QList<QAction*> actions = chrome->historyMenu()->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), path("left/Rock && Roll/"));
        chrome->historyMenu()->hide();
        QTest::keyClick(left->list(), Qt::Key_Backspace);
        settle(*form);
        actions[0]->trigger();
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("left/Rock & Roll/"));
    }
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    const QStringList stored{path("left/"), path("left/Rock & Roll/"), path("left/sub/")};
    EXPECT_EQ(ini.keys("hist1"), stored);

    auto form = start();
    // The stored list first; the start's own read finds its folder there already.
    EXPECT_EQ(form->chrome(form->leftPanel())->history().entries(), stored);
}

TEST_F(MainFormDrivesTest, ChangedFolderIsReadOnActivationWithTheCursorOnTheItem) {
    writeConfig("[Kivalasztott]\nKivalasztottFIL=1\n");
    auto form = start();
    PanelWidget* left = form->leftPanel();
    PanelState& state = left->panel().state();
    ASSERT_EQ(state.folder, path("left/"));
    ASSERT_FALSE(state.changed);

    // A change in a subfolder is none of the panel's business.
    writeFile(path("left/sub/deeper.txt"));
    pump(150);
    EXPECT_FALSE(state.changed);

    writeFile(path("left/new.txt"));
    ASSERT_TRUE(waitUntil([&] { return state.changed; }));
    form->refreshChangedPanels();
    settle(*form);
    ASSERT_GE(left->currentRow(), 0);
    EXPECT_EQ(state.entries[size_t(left->currentRow())].RealName, "new.txt");
    EXPECT_FALSE(state.changed);

    ASSERT_TRUE(QFile::rename(path("left/new.txt"), path("left/renamed.txt")));
    ASSERT_TRUE(waitUntil([&] { return state.changed; }));
    pump(50);
    form->refreshChangedPanels();
    settle(*form);
    EXPECT_EQ(state.entries[size_t(left->currentRow())].RealName, "renamed.txt");
}

TEST_F(MainFormDrivesTest, DriveSizeLabelFollowsFreeSpace) {
    writeConfig();
    auto form = start();
    QLabel* label = form->rightPanel()->driveSizeLabel();
    // The drive answers on a worker; the label shows the answer when it comes.
    ASSERT_TRUE(waitUntil([label] { return label->text().contains("2.00"); }))
        << label->text().toStdString();
    volumes.list[1].space = platform::SpaceInfo{4096, 8192};
    form->chrome(form->rightPanel())->diskSpace().poll();
    EXPECT_TRUE(waitUntil([label] { return label->text().contains("4.00"); }))
        << label->text().toStdString();
}

TEST_F(MainFormDrivesTest, AnIdleWindowAsksItsDrivesOnlyByItsTimers) {
    // A disk whose free space changes all the time: each answer must not ask again.
    volumes.busy = true;
    writeConfig();
    auto form = start();
    pump(300);
    const int before = volumes.spaceAsked->load();
    pump(600);
    // Two panels, each asking once every two seconds.
    EXPECT_LE(volumes.spaceAsked->load() - before, 2);

    // Not in use: nothing is asked at all; back in use: asked at once.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    pump(100);
    const int inactive = volumes.spaceAsked->load();
    pump(2200);
    EXPECT_EQ(volumes.spaceAsked->load(), inactive);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&] { return volumes.spaceAsked->load() > inactive; }));
}

TEST_F(MainFormDrivesTest, MountTableChangesMoveOnlyPanelsWhoseDriveWent) {
    writeConfig();
    auto form = start();
    PanelWidget* left = form->leftPanel();
    form->chrome(left)->choosePathBoxEntry(form->driveList().indexOfPlace("::trash"));
    settle(*form);
    ASSERT_EQ(left->panel().state().shellPath, "::trash");

    // The mount table changed, the drives did not (a container started): nothing is read.
    QSignalSpy leftReads(&left->panel(), &Panel::readDone);
    QSignalSpy rightReads(&form->rightPanel()->panel(), &Panel::readDone);
    form->rebuildDrives();
    settle(*form);
    EXPECT_EQ(leftReads.count() + rightReads.count(), 0);

    // A card comes: the place stays, and so does the panel on the stick.
    addVolume(path("card"), platform::SpaceInfo{1, 2});
    form->rebuildDrives();
    settle(*form);
    EXPECT_EQ(left->panel().state().shellPath, "::trash");
    EXPECT_EQ(form->rightPanel()->panel().state().folder, path("usb/stuff/"));
    EXPECT_GE(form->driveList().indexOfDrive(path("card")), 0);
}
