// The window with a mount that does not answer: it comes up, shows the mount as not
// responding, and every key and command keeps working while the mount keeps silent.
#include "mainformfixture.h"

#include "fileops/filecommands.h"
#include "panels/ui/drivebuttons.h"
#include "platform/drivestates.h"
#include "platform/systemerror.h"
#include "platform/workerthreads.h"
#include "support/slowmount.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// The machine's own drives plus the slow mount, which is asked like any real drive.
class DrivesWithMount : public platform::SystemVolumes {
public:
    explicit DrivesWithMount(QString mountPoint) : mountPoint_(std::move(mountPoint)) {}
    std::vector<platform::Volume> drives() const override {
        std::vector<platform::Volume> list{root()};
        platform::Volume slow;
        slow.mountPoint = mountPoint_;
        slow.fsType = QStringLiteral("fuse.tandrel-slowfs");
        slow.network = true;
        list.push_back(slow);
        return list;
    }

private:
    static platform::Volume root() {
        platform::Volume v;
        v.mountPoint = QStringLiteral("/");
        return v;
    }
    QString mountPoint_;
};

// How long the slow mount keeps silent: far longer than any step below may take.
constexpr int SilentMs = 30000;

class SlowMountTest : public MainFormFixture {
protected:
    void SetUp() override {
        if (!mount.whyNot().isEmpty()) {
            GTEST_SKIP() << "no FUSE mount for this test: " << mount.whyNot().toStdString();
        }
        threadsBefore = platform::WorkerThreads::running();
        makeTree({"left/", "left/a.txt"});
    }

    void TearDown() override {
        // The server goes away: everything still waiting on the mount fails and ends.
        mount.unmount();
        EXPECT_TRUE(waitUntil(
            [this] { return platform::WorkerThreads::running() <= threadsBefore; }, 20000))
            << platform::WorkerThreads::running() << " threads left";
    }

    std::unique_ptr<MainForm> startWith(const QString& rightFolder) {
        leftFolder = path("left");
        this->rightFolder = rightFolder;
        rightDrive = "/";
        writeConfig();
        auto form = std::make_unique<MainForm>(MainFormServices{drives, dialogs, launcher});
        form->show();
        return form;
    }

    SlowMount mount;
    DrivesWithMount drives{mount.mountPoint()};
    int threadsBefore = 0;
};

} // namespace

TEST_F(SlowMountTest, TheWindowComesUpAndShowsTheMountAsNotResponding) {
    mount.setDelay(SilentMs);
    QElapsedTimer clock;
    clock.start();
    auto form = startWith(mount.mountPoint());
    // The left panel lists its folder while the right one waits for the mount.
    ASSERT_TRUE(waitUntil([&] { return rowOf(form->leftPanel(), "a.txt") >= 0; }));
    EXPECT_LT(clock.elapsed(), SilentMs / 3) << "start-up waited for the mount";

    PanelWidget* right = form->rightPanel();
    ASSERT_TRUE(waitUntil([&] { return right->panel().isReadingSlowly(); }));
    EXPECT_TRUE(right->statusLabel()->text().contains("Reading"))
        << right->statusLabel()->text().toStdString();
    EXPECT_EQ(right->pathLabel()->text(), mount.mountPoint() + "/");

    // Its drive button says so once the drive has been asked.
    QToolButton* button = form->driveButtons()->buttons(PanelSide::Right)[1];
    EXPECT_TRUE(waitUntil([&] { return button->toolTip().contains("not responding"); }))
        << button->toolTip().toStdString();
    EXPECT_EQ(form->driveStates().status(mount.mountPoint()).health,
              platform::DriveHealth::NotResponding);
}

TEST_F(SlowMountTest, KeysAndTheOtherPanelWorkWhileTheMountIsRead) {
    auto form = startWith(path("left"));
    settle(*form);
    PanelWidget* left = form->leftPanel();
    PanelWidget* right = form->rightPanel();
    mount.setDelay(SilentMs);

    // Entering the mount shows the reading state at once; the old rows stay.
    right->panel().navigateTo(mount.mountPoint());
    ASSERT_TRUE(waitUntil([&] { return right->panel().isReadingSlowly(); }));
    EXPECT_GE(rowOf(right, "a.txt"), 0);

    // Tab goes to the other panel, which reads folders as usual.
    form->setActivePanel(right);
    right->list()->setFocus();
    QTest::keyClick(right->list(), Qt::Key_Tab);
    EXPECT_EQ(form->activePanel(), left);
    makeTree({"other/", "other/b.txt"});
    left->panel().navigateTo(path("other"));
    ASSERT_TRUE(waitForRead(left->panel()));
    EXPECT_GE(rowOf(left, "b.txt"), 0);

    // Esc on the waiting panel leaves the mount alone and keeps what the panel showed.
    right->list()->setFocus();
    QTest::keyClick(right->list(), Qt::Key_Escape);
    EXPECT_FALSE(right->panel().isReading());
    EXPECT_EQ(right->panel().state().folder, path("left/"));
    EXPECT_EQ(right->pathLabel()->text(), path("left/"));

    // Backspace while a read waits goes up from where it waits.
    right->panel().navigateTo(mount.mountPoint() + "/folder");
    ASSERT_TRUE(right->panel().isReading());
    QTest::keyClick(right->list(), Qt::Key_Backspace);
    EXPECT_EQ(right->panel().readingTarget(), mount.mountPoint() + "/");
    QTest::keyClick(right->list(), Qt::Key_Escape);
}

TEST_F(SlowMountTest, CommandsOnTheMountDoNotHoldUpTheWindow) {
    auto form = startWith(mount.mountPoint());
    settle(*form);
    PanelWidget* right = form->rightPanel();
    ASSERT_GE(rowOf(right, "folder"), 0);
    mount.setDelay(SilentMs);

    // F7 in it: the folder is made by a job, the window goes on.
    form->setActivePanel(right);
    dialogs.inputAnswers = {QString("new")};
    form->newFolderAction->trigger();
    EXPECT_TRUE(form->jobs().anyRunning());

    // Space on a folder of it: the sum waits on a job of its own.
    right->selectRow(rowOf(right, "folder"));
    right->list()->setFocus();
    QTest::keyClick(right->list(), Qt::Key_Space);
    EXPECT_EQ(form->jobs().running({platform::JobKind::FolderSize}).size(), 1u);

    // F5 onto it from the left panel: the copy waits, its progress window shows that.
    selectInLeftPanel(*form, {"a.txt"});
    dialogs.messageAnswers = {platform::Yes};
    form->copyAction->trigger();
    ASSERT_EQ(form->jobs().running({platform::JobKind::Copy}).size(), 1u);
    QElapsedTimer clock;
    clock.start();
    bool progressShown = false;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            progressShown =
                progressShown || (w->objectName() == "operationProgress" && w->isVisible());
        }
        return progressShown;
    }));
    EXPECT_LT(clock.elapsed(), SilentMs / 3);

    // The close question knows the copy still runs.
    dialogs.messageAnswers = {platform::Ok};
    EXPECT_FALSE(form->fileCommands()->mayClose());
}

TEST_F(SlowMountTest, QuittingWhileAReadWaitsDoesNotWaitForIt) {
    auto form = startWith(path("left"));
    settle(*form);
    mount.setDelay(SilentMs);
    form->rightPanel()->panel().navigateTo(mount.mountPoint());
    ASSERT_TRUE(waitUntil([&] { return form->rightPanel()->panel().isReadingSlowly(); }));
    QElapsedTimer clock;
    clock.start();
    form.reset();
    EXPECT_LT(clock.elapsed(), SilentMs / 3);
}

TEST_F(SlowMountTest, AMountThatVanishesWhileItIsReadLeavesThePanelUsable) {
    auto form = startWith(path("left"));
    settle(*form);
    PanelWidget* right = form->rightPanel();
    mount.setDelay(SilentMs);
    right->panel().navigateTo(mount.mountPoint());
    ASSERT_TRUE(waitUntil([&] { return right->panel().isReadingSlowly(); }));
    mount.unmount();
    ASSERT_TRUE(waitForRead(right->panel(), 20000));
    // The panel lists what is there now, or stays where it was and says why.
    EXPECT_FALSE(right->panel().state().entries.empty());
    EXPECT_TRUE(right->panel().state().folder == mount.mountPoint() + "/" ||
                (right->panel().state().folder == path("left/") && dialogs.calls.size() == 1))
        << right->panel().state().folder.toStdString();
}

TEST_F(SlowMountTest, AFolderThatCannotBeListedWhenTheAnswerComesKeepsThePanelWhereItWas) {
    auto form = startWith(path("left"));
    settle(*form);
    PanelWidget* right = form->rightPanel();
    mount.setDelay(300);
    mount.setError(EACCES);
    dialogs.clear();
    right->panel().navigateTo(mount.mountPoint());
    ASSERT_TRUE(waitForRead(right->panel(), 20000));
    EXPECT_EQ(right->panel().state().folder, path("left/"));
    EXPECT_GE(rowOf(right, "a.txt"), 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().text,
              mount.mountPoint() + "/\r\n" + platform::systemErrorText(EACCES));
}
