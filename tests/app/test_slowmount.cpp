// The window with a mount that does not answer: it comes up, shows the mount as not
// responding, and every key and command keeps working while the mount keeps silent.
#include "mainformfixture.h"

#include "app/consolecommands.h"
#include "app/quickviewcommand.h"
#include "app/searchcommands.h"
#include "app/shellcommands.h"
#include "archive/ui/zipform.h"
#include "checksum/ui/checksumform.h"
#include "console/ui/outputarea.h"
#include "console/ui/redirectionwindow.h"
#include "console/ui/toolsbar.h"
#include "console/vxsthread.h"
#include "encryption/ui/encryptedform.h"
#include "encryption/ui/passwordpanel.h"
#include "fileops/filecommands.h"
#include "fileops/ui/propertiesdialog.h"
#include "fileops/ui/renameeditor.h"
#include "fileops/ui/renamer.h"
#include "panels/ui/drivebuttons.h"
#include "platform/deadline.h"
#include "platform/deadlinecall.h"
#include "platform/drivestates.h"
#include "platform/launcher.h"
#include "platform/systemerror.h"
#include "platform/threadpools.h"
#include "platform/workerthreads.h"
#include "search/resultmodel.h"
#include "search/ui/picturesearchform.h"
#include "search/ui/searchform.h"
#include "support/processsignals.h"
#include "support/slowmount.h"
#include "support/ziptestsupport.h"
#include "viewer/ui/imageform.h"
#include "viewer/ui/quickviewpanel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <functional>
#include <signal.h>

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

// How long the window's thread may be away from its events while a command waits.
constexpr qint64 ShortMs = 400;
// A stall just past the commands' deadline, for the tables of commands.
constexpr int PastDeadlineMs = int(platform::DeadlineCall::Deadline.count()) + 600;
// How long the slow mount keeps silent: far longer than any step below may take.
constexpr int SilentMs = 30000;
// How long the mount keeps silent while a command waits for it: past the commands' deadline.
constexpr int StallMs = 4000;
// A mount that answers, slowly: each call longer than the window may wait, and the calls for
// one drive one after another (the drive's other askers, such as its free space, go first)
// still well within the commands' deadline.
constexpr int SlowMs = 600;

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

    // The window with the right panel on rightFolder; it opens files and starts programs
    // through opener (the fixture's recording launcher unless told).
    std::unique_ptr<MainForm> startWith(const QString& rightFolder,
                                        platform::Launcher* opener = nullptr) {
        leftFolder = path("left");
        this->rightFolder = rightFolder;
        rightDrive = "/";
        writeConfig();
        auto form = std::make_unique<MainForm>(
            MainFormServices{drives, dialogs, opener != nullptr ? *opener : launcher});
        form->show();
        return form;
    }

    // The active panel is the right one, on the mount, its cursor on name; then every call of
    // the mount waits stallMs, and its log starts anew.
    std::unique_ptr<MainForm> stallOn(const QString& name, platform::Launcher* opener = nullptr,
                                      int stallMs = StallMs) {
        auto form = startWith(mount.mountPoint(), opener);
        settle(*form);
        // The right panel is the one read last: programs start in its folder.
        form->rightPanel()->panel().reread();
        EXPECT_TRUE(waitForRead(form->rightPanel()->panel()));
        PanelWidget* right = form->rightPanel();
        form->setActivePanel(right);
        right->list()->setFocus();
        right->selectRow(rowOf(right, name));
        dialogs.clear();
        mount.forgetCalls();
        mount.setDelay(stallMs);
        return form;
    }

    // A command of a table: its name, and what a hand does for it.
    struct Command {
        const char* name;
        std::function<void(MainForm& form)> run;
    };

    // Runs each command of a table on a mount that keeps silent a little past the commands'
    // deadline: the window goes on with its events, never asks the mount itself, and says the
    // drive does not answer; nothing is started. Each starts when the stall of the one before
    // has ended, so that it waits for the drive itself.
    void expectEachSaysTheDriveDoesNotAnswer(const std::vector<Command>& commands,
                                             const QString& row = QStringLiteral("file.txt")) {
        for (const Command& command : commands) {
            SCOPED_TRACE(command.name);
            auto form = stallOn(row, &systemLauncher, PastDeadlineMs);
            EXPECT_LT(longestStall([&] { command.run(*form); }, [&] { return toldNotAnswering(); }),
                      ShortMs);
            EXPECT_TRUE(toldNotAnswering()) << dialogs.messages().join(" | ").toStdString();
            EXPECT_FALSE(form->jobs().anyRunning());
            EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
            mount.setDelay(0);
            EXPECT_TRUE(waitUntil([] { return platform::stuckCalls() == 0; }, StallMs));
        }
    }

    // Runs command, then the event loop until done holds (or StallMs pass); the longest time
    // the window's thread was away from its event loop meanwhile.
    static qint64 longestStall(const std::function<void()>& command,
                               const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start();
        command();
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        waitUntil(done, StallMs);
        return std::max(longest, clock.elapsed() - last);
    }

    // The message of a command whose drive did not answer, once, after the command's own
    // questions if any.
    bool toldNotAnswering() const {
        const QString text = platform::DeadlineCall::notAnsweringText(mount.mountPoint(), true);
        return dialogs.messages().count(text) == 1 && dialogs.last().text == text;
    }

    SlowMount mount;
    DrivesWithMount drives{mount.mountPoint()};
    // Opens and starts for real: what it looks at first waits for the mount.
    platform::SystemLauncher systemLauncher;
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
    // The copy starts once its destination has been looked at on a worker.
    ASSERT_TRUE(
        waitUntil([&] { return form->jobs().running({platform::JobKind::Copy}).size() == 1u; }));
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

// Commands on a file of a mount that keeps silent: the window goes on with its events, never
// asks the mount itself, and says the drive does not answer once the command's deadline is
// past; the file is left as it was.
TEST_F(SlowMountTest, F3OnAFileOfASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt");
    // A viewer that opens after all is closed again, and counted.
    int viewers = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            ++viewers;
            window->close();
        }
    });
    closer.start();
    EXPECT_LT(
        longestStall([&] { form->viewAction->trigger(); }, [&] { return !dialogs.calls.empty(); }),
        ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_EQ(viewers, 0);
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, F2OnAFileOfASilentMountOpensTheWindowThatSaysSo) {
    auto form = stallOn("file.txt");
    PropertiesDialog* window = nullptr;
    const auto found = [&] {
        window = form->findChild<PropertiesDialog*>();
        return window != nullptr && !window->value("error").isEmpty();
    };
    EXPECT_LT(longestStall([&] { form->propertiesAction->trigger(); }, found), ShortMs);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->value("error"), "(the drive does not answer)");
    EXPECT_EQ(window->windowTitle(), "Properties of file.txt");
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
    window->close();
}

TEST_F(SlowMountTest, CancelEndsASearchThatWaitsForASilentMount) {
    auto form = stallOn("file.txt");
    QTest::keyClick(form.get(), Qt::Key_F7, Qt::AltModifier);
    SearchForm* window = form->searchCommands()->window();
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>("KeresesButton")->click();
    ASSERT_TRUE(window->isSearching());
    pump(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_LT(longestStall([&] { window->findChild<QPushButton*>("MegsemButton")->click(); },
                           [&] { return !window->isSearching(); }),
              ShortMs);
    // The search ends at once, not when the stuck call comes back.
    EXPECT_LT(clock.elapsed(), ShortMs);
    EXPECT_FALSE(window->isSearching());
    EXPECT_TRUE(window->findChild<QPushButton*>("KeresesButton")->isEnabled());
    window->close();
}

TEST_F(SlowMountTest, EnterOnAFileOfASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt", &systemLauncher);
    QWidget* list = form->rightPanel()->list();
    EXPECT_LT(longestStall([&] { QTest::keyClick(list, Qt::Key_Return); },
                           [&] { return !dialogs.calls.empty(); }),
              ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, ACommandLineCommandInAFolderOfASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt", &systemLauncher);
    QLineEdit* edit = form->commandLine()->lineEdit();
    edit->setFocus();
    edit->setText("true");
    EXPECT_LT(longestStall([&] { QTest::keyClick(edit, Qt::Key_Return); },
                           [&] { return !dialogs.calls.empty(); }),
              ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    // The typed command stays for another try.
    EXPECT_EQ(edit->text(), "true");
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, ACommandOfTheConsoleWindowInASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt");
    qint64 stall = -1;
    QString left;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        window->output()->setFirstLine("true");
        window->output()->setFocus();
        stall = longestStall([&] { QTest::keyClick(window->output(), Qt::Key_Return); },
                             [&] { return !dialogs.calls.empty(); });
        left = window->output()->firstLine();
        window->close();
    });
    poll.start();
    form->redirectionAction->trigger();
    EXPECT_GE(stall, 0);
    EXPECT_LT(stall, ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_EQ(left, "true");
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, PastingFilesOfASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(mount.mountPoint() + "/file.txt")});
    QGuiApplication::clipboard()->setMimeData(data);
    form->setActivePanel(form->leftPanel());
    EXPECT_LT(longestStall([&] { form->clipboardPasteAction->trigger(); },
                           [&] { return !dialogs.calls.empty(); }),
              ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_FALSE(form->jobs().anyRunning());
    // The clipboard still holds the file.
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), 1);
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, TheZipWindowOfFilesOfASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt");
    EXPECT_LT(
        longestStall([&] { form->zipAction->trigger(); }, [&] { return !dialogs.calls.empty(); }),
        ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

// The quick view of files on a mount that keeps silent: each waits on a thread of its own, the
// window goes on, the cursor moves on to what does answer, and the view follows at once.
TEST_F(SlowMountTest, TheQuickViewOfFilesOnASilentMountHoldsUpNothing) {
    auto form = stallOn("file.txt");
    auto* quick = form->findChild<QuickViewCommand*>();
    ASSERT_NE(quick, nullptr);
    EXPECT_LT(longestStall([quick] { quick->action()->trigger(); },
                           [quick] {
                               return quick->view() &&
                                      quick->view()->message()->text() == "Reading...";
                           }),
              ShortMs);
    ASSERT_TRUE(quick->isOn());
    EXPECT_TRUE(quick->view()->loading());
    PanelWidget* right = form->rightPanel();
    EXPECT_LT(longestStall([right] { right->setCursorRow(rowOf(right, "picture.png")); },
                           [quick] { return quick->view()->shownPath().endsWith("picture.png"); }),
              ShortMs);
    // Past the folder: a folder says so at once, whatever its drive does.
    right->setCursorRow(rowOf(right, "folder"));
    EXPECT_EQ(quick->view()->message()->text(), "Folder");
    EXPECT_FALSE(quick->view()->loading());
    quick->action()->trigger();
    EXPECT_FALSE(quick->isOn());
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, ClosingTheViewerWhileItWaitsForTheFilesContentLeavesNothingBehind) {
    // The mount answers until the command is under way: a call made meanwhile by a timer of
    // the window's must not wait out a stall.
    auto form = stallOn("file.txt", nullptr, 0);
    mount.setReadDelay(1500);
    bool closed = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TImageForm*>(QApplication::activeModalWidget());
        // Esc once the text is being read: the read waits for the mount.
        if (!window || !window->busy()) {
            return;
        }
        poll.stop();
        QTest::keyClick(window, Qt::Key_Escape);
        closed = true;
    });
    poll.start();
    // The viewer opens once the file's drive has answered: at once, or from the event loop
    // when that takes more than a moment.
    form->viewAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(form->findChild<TImageForm*>(), nullptr);
    // The read comes back to a window that is gone: nothing runs for it, nothing is shown.
    EXPECT_TRUE(
        waitUntil([] { return platform::ThreadPools::work().activeThreadCount() == 0; }, StallMs));
    pump(100);
    EXPECT_TRUE(dialogs.calls.empty());
    mount.setReadDelay(0);
}

TEST_F(SlowMountTest, ClosingThePictureSearchWhileItsPreviewWaitsForTheMountLeavesNothingBehind) {
    // The mount answers until the command is under way: a call made meanwhile by a timer of
    // the window's must not wait out a stall.
    auto form = stallOn("file.txt", nullptr, 0);
    bool closed = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TkepkeresoForm*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        window->startOrStop();
        EXPECT_TRUE(waitUntil([&] { return !window->searching(); }));
        if (window->model().count() == 1) {
            // The preview of the picture found waits for its content; Esc meanwhile.
            mount.setReadDelay(300);
            QListView* list = window->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(window->model().index(0)).center());
            closed = window->previewBusy();
        }
        QTest::keyClick(window, Qt::Key_Escape);
    });
    poll.start();
    form->pictureSearchAction->trigger();
    poll.stop();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(
        waitUntil([] { return platform::ThreadPools::work().activeThreadCount() == 0; }, 20000));
    pump(100);
    EXPECT_TRUE(dialogs.calls.empty());
    mount.setReadDelay(0);
}

// R (Run) on a picture found on a mount that keeps silent: the file and what opens it are
// looked at on a worker, and the window says that the drive does not answer.
TEST_F(SlowMountTest, RunningAPictureFoundOnASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt", nullptr, 0);
    qint64 stall = -1;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TkepkeresoForm*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        window->startOrStop();
        EXPECT_TRUE(waitUntil([&] { return !window->searching(); }));
        if (window->model().count() == 1) {
            QListView* list = window->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(window->model().index(0)).center());
            EXPECT_TRUE(waitUntil([&] { return !window->previewBusy(); }));
            dialogs.clear();
            mount.forgetCalls();
            mount.setDelay(StallMs);
            stall = longestStall([&] { QTest::keyClick(window, Qt::Key_R); },
                                 [&] { return !dialogs.calls.empty(); });
        }
        QTest::keyClick(window, Qt::Key_Escape);
    });
    poll.start();
    form->pictureSearchAction->trigger();
    poll.stop();
    EXPECT_GE(stall, 0);
    EXPECT_LT(stall, ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_TRUE(launcher.openedAs.isEmpty()) << launcher.openedAs.join(" | ").toStdString();
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

TEST_F(SlowMountTest, RenamingAFileOfASilentMountSaysTheDriveDoesNotAnswer) {
    // The mount answers until the command is under way: a call made meanwhile by a timer of
    // the window's must not wait out a stall.
    auto form = stallOn("file.txt", nullptr, 0);
    form->renameAction->trigger();
    RenameEditor* editor = form->renamer()->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->isHidden(); }));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "new.txt");
    mount.forgetCalls();
    mount.setDelay(StallMs);
    EXPECT_LT(longestStall([&] { QTest::keyClick(editor, Qt::Key_Return); },
                           [&] { return !dialogs.calls.empty(); }),
              ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_FALSE(form->rightPanel()->panel().state().renaming);
    EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
}

// The commands on the current file of a silent mount that say so at once, through their
// actions and keys.
TEST_F(SlowMountTest, CommandsOnAFileOfASilentMountSayTheDriveDoesNotAnswer) {
    const auto trigger = [](QAction* MainForm::*action) {
        return [action](MainForm& form) { (form.*action)->trigger(); };
    };
    expectEachSaysTheDriveDoesNotAnswer({
        {"F4", trigger(&MainForm::editAction)},
        {"F5", trigger(&MainForm::copyAction)},
        {"F6", trigger(&MainForm::moveAction)},
        {"F8", trigger(&MainForm::deleteAction)},
        {"F9", trigger(&MainForm::renameAction)},
        {"F10", trigger(&MainForm::associateAction)},
        {"get association",
         [](MainForm& form) { form.shellCommands()->getAssocAction->trigger(); }},
        {"run as administrator",
         [](MainForm& form) { form.shellCommands()->runAsAdministratorAction->trigger(); }},
        {"terminal", trigger(&MainForm::consoleAction)},
        {"a tool",
         [](MainForm& form) {
             form.consoleCommands()->toolsBar()->button("GodModeToolButton")->click();
         }},
    });
}

// The search window's commands on a result of a silent mount.
TEST_F(SlowMountTest, TheSearchWindowsCommandsOnAResultOfASilentMountSayTheDriveDoesNotAnswer) {
    // saveAs: the name given to the save dialog, if any.
    const auto onResult = [this](const char* button, const QString& saveAs = QString()) {
        return [this, button, saveAs](MainForm& form) {
            form.setActivePanel(form.rightPanel());
            mount.setDelay(0);
            QTest::keyClick(&form, Qt::Key_F7, Qt::AltModifier);
            SearchForm* window = form.searchCommands()->window();
            window->findChild<QLineEdit*>("KeresoFormEdit")->setText("file.txt");
            window->findChild<QPushButton*>("KeresesButton")->click();
            ASSERT_TRUE(waitUntil([&] { return !window->isSearching(); }));
            ASSERT_EQ(window->results().count(), 1);
            auto* list = window->findChild<QListView*>("ListBox1");
            list->setCurrentIndex(list->model()->index(0, 0));
            dialogs.clear();
            dialogs.defaultAnswer = platform::Yes;
            if (!saveAs.isEmpty()) {
                dialogs.saveFileAnswers = {saveAs};
            }
            mount.forgetCalls();
            mount.setDelay(PastDeadlineMs);
            if (std::string(button) == "double click") {
                // As a hand gives it: press, release, press, double click, release.
                const QPoint at = list->visualRect(list->currentIndex()).center();
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                window->findChild<QPushButton*>(button)->click();
            }
        };
    };
    expectEachSaysTheDriveDoesNotAnswer({
        {"double click", onResult("double click")},
        {"delete", onResult("TorlesButton")},
        {"jump to the file", onResult("FajlhozUgrasButton")},
        // The name gets its extension after the dialog, and is looked at before it is used.
        {"save, the extension added", onResult("MentesButton", mount.mountPoint() + "/found")},
        {"save", onResult("MentesButton", mount.mountPoint() + "/found.mnts")},
    });
    dialogs.defaultAnswer = platform::NoButton;
}

// The Save button beside a password, in the windows that have one, into a folder of a mount
// that keeps silent: the window's files are on a drive that answers.
TEST_F(SlowMountTest, SavingAPasswordOntoASilentMountSaysTheDriveDoesNotAnswer) {
    const auto saveFrom = [this](QAction* MainForm::*action) {
        return [this, action](MainForm& form) {
            selectInLeftPanel(form, {"a.txt"});
            // The window may open from the event loop, once its files have been looked at.
            auto* poll = new QTimer(&form);
            poll->setInterval(0);
            QObject::connect(poll, &QTimer::timeout, &form, [this, poll] {
                QWidget* window = QApplication::activeModalWidget();
                PasswordPanel* panel = nullptr;
                if (auto* encryption = qobject_cast<TEcryptedForm*>(window)) {
                    panel = &encryption->passwordPanel();
                } else if (auto* zip = qobject_cast<TZipForm*>(window)) {
                    panel = &zip->passwordPanel();
                }
                if (panel == nullptr) {
                    return;
                }
                poll->stop();
                poll->deleteLater();
                panel->edit()->setText("abcdefg");
                dialogs.saveFileAnswers = {mount.mountPoint() + "/folder/keys"};
                panel->saveButton()->click();
                waitUntil([this] { return toldNotAnswering(); }, StallMs);
                window->close();
            });
            poll->start();
            (form.*action)->trigger();
        };
    };
    expectEachSaysTheDriveDoesNotAnswer({
        {"encryption", saveFrom(&MainForm::encryptAction)},
        {"zip", saveFrom(&MainForm::zipAction)},
    });
}

TEST_F(SlowMountTest, TheChecksumWindowOfAFileOfASilentMountOpensAtOnceAndSaysSo) {
    auto form = stallOn("file.txt");
    QString size;
    QElapsedTimer open;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TCheckSumForm*>(QApplication::activeModalWidget());
        if (window && !open.isValid()) {
            open.start();
        }
        if (window && (!window->sizeLabel()->text().isEmpty() || open.elapsed() > StallMs)) {
            poll.stop();
            size = window->sizeLabel()->text();
            window->close();
        }
    });
    poll.start();
    EXPECT_LT(longestStall([&] { form->checksumAction->trigger(); }, [] { return true; }), ShortMs);
    EXPECT_EQ(size, "(the drive does not answer)");
    EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
}

TEST_F(SlowMountTest, TheViewerOfATextFileOfASilentMountComesUpAtOnce) {
    auto form = stallOn("file.txt");
    const ViewerServices services{form->dialogs(),    form->launcher(), form->language(), true,
                                  form->configPath(), QString()};
    TImageForm window(mount.mountPoint() + "/file.txt", services, form.get());
    EXPECT_LT(longestStall([&] { window.show(); }, [&] { return window.busy(); }), ShortMs);
    EXPECT_TRUE(window.busy());
    EXPECT_EQ(window.windowTitle(), mount.mountPoint() + "/file.txt");
    EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
    window.close();
}

// A command of the console window that opens in a terminal (diskpart is cfdisk there): the
// program is looked for on PATH and the terminal started in the folder on a worker, and the
// window says that the drive does not answer.
TEST_F(SlowMountTest, AConsoleCommandThatOpensATerminalInASilentMountSaysTheDriveDoesNotAnswer) {
    auto form = stallOn("file.txt");
    qint64 stall = -1;
    std::atomic<bool> lookedUpOnWindowThread{false};
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        window->findProgram = [&lookedUpOnWindowThread](const QString&) {
            if (QThread::currentThread() == qApp->thread()) {
                lookedUpOnWindowThread = true;
            }
            return QStringLiteral("/usr/sbin/cfdisk");
        };
        window->output()->setFirstLine("diskpart");
        window->output()->setFocus();
        stall = longestStall([&] { QTest::keyClick(window->output(), Qt::Key_Return); },
                             [&] { return !dialogs.calls.empty(); });
        window->close();
    });
    poll.start();
    form->redirectionAction->trigger();
    EXPECT_GE(stall, 0);
    EXPECT_LT(stall, ShortMs);
    EXPECT_TRUE(toldNotAnswering())
        << (dialogs.calls.empty() ? "" : dialogs.last().text.toStdString());
    EXPECT_FALSE(lookedUpOnWindowThread);
    EXPECT_TRUE(launcher.commands.isEmpty()) << launcher.commands.join(" | ").toStdString();
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
}

// A folder of a mount that answers, slowly: the console window's command starts there without
// holding the window while the folder is entered.
TEST_F(SlowMountTest, ACommandOfTheConsoleWindowInASlowFolderNeverHoldsTheWindow) {
    auto form = stallOn("file.txt", nullptr, SlowMs);
    qint64 stall = -1;
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        bool finished = false;
        QObject::connect(window, &TWindow::commandFinished, [&] { finished = true; });
        window->output()->setFirstLine("pwd");
        window->output()->setFocus();
        stall = longestStall([&] { QTest::keyClick(window->output(), Qt::Key_Return); },
                             [&] { return finished; });
        ran = window->output()->text().text().contains(mount.mountPoint());
        window->close();
    });
    poll.start();
    form->redirectionAction->trigger();
    EXPECT_TRUE(ran);
    EXPECT_GE(stall, 0);
    EXPECT_LT(stall, ShortMs);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join(" | ").toStdString();
    EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
}

// F5 and F6 from a drive that answers into a folder typed in the question, on a mount that
// keeps silent.
TEST_F(SlowMountTest, CopyingOrMovingIntoATypedFolderOfASilentMountSaysTheDriveDoesNotAnswer) {
    const auto into = [this](QAction* MainForm::*action) {
        return [this, action](MainForm& form) {
            selectInLeftPanel(form, {"a.txt"});
            dialogs.messageAnswers = {platform::Yes};
            dialogs.targetAnswers = {mount.mountPoint() + "/folder/"};
            (form.*action)->trigger();
        };
    };
    expectEachSaysTheDriveDoesNotAnswer({
        {"F5", into(&MainForm::copyAction)},
        {"F6", into(&MainForm::moveAction)},
    });
    EXPECT_TRUE(QFileInfo::exists(path("left/a.txt")));
}

// F5 out of an archive into a folder typed in the question, on a mount that keeps silent.
TEST_F(SlowMountTest, ExtractingIntoATypedFolderOfASilentMountSaysTheDriveDoesNotAnswer) {
    makeTree({"src/", "src/b.txt"});
    const ziptest::ToolResult packed =
        ziptest::runTool("tar", {"czf", path("left/t.tar.gz"), "b.txt"}, path("src"));
    ASSERT_EQ(packed.exitCode, 0) << packed.output.toStdString();
    auto form = stallOn("file.txt", nullptr, 0);
    form->leftPanel()->panel().readFolder(path("left/t.tar.gz/"));
    settle(*form);
    ASSERT_TRUE(form->leftPanel()->panel().state().inArchive());
    selectInLeftPanel(*form, {"b.txt"});
    dialogs.clear();
    dialogs.messageAnswers = {platform::Yes};
    dialogs.targetAnswers = {mount.mountPoint() + "/folder/"};
    mount.forgetCalls();
    mount.setDelay(PastDeadlineMs);
    EXPECT_LT(
        longestStall([&] { form->copyAction->trigger(); }, [&] { return toldNotAnswering(); }),
        ShortMs);
    EXPECT_TRUE(toldNotAnswering()) << dialogs.messages().join(" | ").toStdString();
    EXPECT_FALSE(form->jobs().anyRunning());
    EXPECT_EQ(mount.mainThreadCalls().join(", ").toStdString(), "");
}

// The program itself, started on a folder of a mount that keeps silent: its window comes up,
// and when the session asks it to end, the process that was started ends at once with the
// configuration written, though its reads of the mount are still waiting (a thread in such a
// call cannot be ended, and its process stays until the call returns).
TEST_F(SlowMountTest, TheProgramEndsAtOnceWhileItsReadsWaitForASilentMount) {
    mount.setDelay(SilentMs);
    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.start(TANDREL_PROGRAM,
                  {"--new-window", "-platform", "offscreen", path("left"), mount.mountPoint()});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return processCatches(program.processId(), SIGTERM); }, SilentMs));
    EXPECT_LT(clock.elapsed(), SilentMs / 3) << "start-up waited for the mount";
    clock.restart();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(SilentMs / 3));
    EXPECT_LT(clock.elapsed(), SilentMs / 6);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    QFile config(ConfigFile::configFilePath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    EXPECT_TRUE(text.contains(("JobbDirectory=" + mount.mountPoint()).toUtf8())) << text.data();
}
