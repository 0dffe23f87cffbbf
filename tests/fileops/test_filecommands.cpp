#include "commandsfixture.h"
#include "platform/workerthreads.h"

#include "fileops/shelloperations.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

class FileCommandsTest : public CommandsFixture {
protected:
    FileCommandsTest() {
        makeFolder("left/sub/deep");
        makeFolder("right");
        makeFile("left/a.txt", "aaa");
        makeFile("left/b.txt", "bbb");
        makeFile("left/c.txt", "ccc");
        show(left, path("left"));
        show(right, path("right"));
        settings.english = true;
    }
};

TEST_F(FileCommandsTest, CopyAsksWithTheSummaryAndTheWorkerRefreshesTheOtherPanel) {
    select(left, {"a.txt", "b.txt", "c.txt"});
    dialogs.messageAnswers = {platform::Yes};
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const QString l = path("left") + "/";
    const QString r = path("right") + "/";
    EXPECT_EQ(dialogs.last().text, "Enable copying\r\r\rDestination:\r" + r + "\r\rSource:\r" + l +
                                       "a.txt\r" + l + "b.txt\r\r...\r\r∑ 3 Objects");
    EXPECT_EQ(dialogs.last().buttons, platform::Yes | platform::No);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(QFileInfo::exists(path("right/b.txt")));
    EXPECT_TRUE(names(right).contains("c.txt"));
    EXPECT_FALSE(commands->workersRunning());
}

// The question's box offers the other panel's folder; what the user types there decides.
TEST_F(FileCommandsTest, TheDestinationBoxOfCopyAndMove) {
    makeFolder("elsewhere");
    const QString r = path("right") + "/";
    struct Case {
        const char* what;
        bool move;
        QStringList names;
        QString typed;                         // empty: the box as offered
        std::vector<platform::Button> answers; // the question, then the folder question
        QStringList made;                      // what exists afterwards
        QStringList gone;
    };
    const Case cases[] = {
        {"unchanged", false, {"a.txt"}, "", {platform::Yes}, {"right/a.txt"}, {}},
        {"a new name",
         false,
         {"a.txt"},
         r + "renamed.txt",
         {platform::Yes},
         {"right/renamed.txt", "left/a.txt"},
         {}},
        {"relative to the active folder",
         false,
         {"a.txt", "b.txt"},
         "../elsewhere",
         {platform::Yes},
         {"elsewhere/a.txt", "elsewhere/b.txt"},
         {}},
        {"a folder made first",
         false,
         {"a.txt", "b.txt"},
         path("made/deep"),
         {platform::Yes, platform::Yes},
         {"made/deep/a.txt", "made/deep/b.txt"},
         {}},
        {"making the folder refused",
         false,
         {"a.txt"},
         path("never/"),
         {platform::Yes, platform::No},
         {},
         {"never"}},
        {"a move within the folder renames",
         true,
         {"c.txt"},
         "c2.txt",
         {platform::Yes},
         {"left/c2.txt"},
         {"left/c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        select(left, c.names);
        dialogs.messageAnswers = {c.answers.begin(), c.answers.end()};
        if (!c.typed.isEmpty()) {
            dialogs.targetAnswers = {c.typed};
        }
        c.move ? commands->AthelyezesActionExecute() : commands->MasolasActionExecute();
        ASSERT_TRUE(answered());
        ASSERT_FALSE(dialogs.calls.empty());
        EXPECT_EQ(dialogs.calls[0].initial, r);
        if (c.answers.size() > 1) {
            ASSERT_EQ(dialogs.calls.size(), 2u);
            EXPECT_TRUE(dialogs.calls[1].text.endsWith("does not exist.\r\rCreate it?"));
        }
        if (commands->workersRunning()) {
            ASSERT_TRUE(waitForWorkers());
        }
        for (const QString& made : c.made) {
            EXPECT_TRUE(QFileInfo::exists(path(made))) << made.toStdString();
        }
        for (const QString& gone : c.gone) {
            EXPECT_FALSE(QFileInfo::exists(path(gone))) << gone.toStdString();
        }
    }
    // The left panel shows what the rename inside it did.
    EXPECT_TRUE(names(left).contains("c2.txt"));
    EXPECT_TRUE(names(right).contains("renamed.txt"));
}

TEST_F(FileCommandsTest, ADestinationThatCannotBeIsRefusedAndNothingRuns) {
    select(left, {"a.txt", "b.txt"});
    dialogs.messageAnswers = {platform::Yes};
    dialogs.targetAnswers = {path("left/c.txt")};
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.last().text, "\"" + path("left/c.txt") + "\" is not a folder.");
    EXPECT_FALSE(commands->workersRunning());
    QFile c(path("left/c.txt"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "ccc");
}

TEST_F(FileCommandsTest, CopyInTheForegroundInHungarianWithoutQuestion) {
    settings.english = false;
    settings.confirmCopy = false;
    settings.threadCopy = false;
    select(left, {"a.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(names(right).contains("a.txt"));
}

TEST_F(FileCommandsTest, CopyAnsweredNoCopiesNothing) {
    select(left, {"a.txt"});
    dialogs.messageAnswers = {platform::No};
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(commands->workersRunning());
    EXPECT_FALSE(QFileInfo::exists(path("right/a.txt")));
}

TEST_F(FileCommandsTest, NothingSelectedTextsDifferBetweenCopyAndMoveOrDelete) {
    select(left, {".."});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    commands->AthelyezesActionExecute();
    ASSERT_TRUE(answered());
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_EQ(dialogs.messages(), QStringList({"Not file selected!\r\n", "No files selected!\r\n",
                                               "No files selected!\r\n"}));
    EXPECT_EQ(dialogs.calls[1].icon, platform::MessageIcon::Question);
    activeLeft = false;
    right.list()->selectionModel()->clearSelection();
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
}

TEST_F(FileCommandsTest, CopyDoesNothingWhileAPanelShowsTheRootView) {
    select(left, {"a.txt"});
    right.panel().state().rootView = true;
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(commands->workersRunning());
}

TEST_F(FileCommandsTest, MoveListsPathsAndRefreshesBothPanels) {
    settings.threadMove = false;
    select(left, {"a.txt", "b.txt"});
    dialogs.messageAnswers = {platform::Yes};
    commands->AthelyezesActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    const QString l = path("left") + "/";
    EXPECT_EQ(dialogs.last().text,
              "Are you sure you want to move?\r\r\r" + l + "a.txt\r" + l + "b.txt\r\r2 Object");
    EXPECT_FALSE(names(left).contains("a.txt"));
    EXPECT_TRUE(names(right).contains("a.txt"));
    EXPECT_TRUE(names(right).contains("b.txt"));
}

TEST_F(FileCommandsTest, MoveOnAWorkerRefreshesBothPanels) {
    select(left, {"c.txt"});
    dialogs.messageAnswers = {platform::Yes};
    commands->AthelyezesActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(names(left).contains("c.txt"));
    EXPECT_TRUE(names(right).contains("c.txt"));
    EXPECT_FALSE(commands->workersRunning());
}

TEST_F(FileCommandsTest, DeletingTheFolderTheOtherPanelShowsMovesThatPanelUp) {
    show(right, path("left/sub/deep"));
    select(left, {"sub"});
    dialogs.messageAnswers = {platform::Yes};
    hold = true;
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    const QString l = path("left") + "/";
    EXPECT_EQ(dialogs.last().text, "Are you sure delete?\r\n\r" + l + "sub\r\r\t1 Object");
    // The other panel leaves before the worker starts.
    ASSERT_TRUE(waitForRead(right.panel()));
    EXPECT_EQ(right.panel().state().folder, l);
    hold = false;
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(QFileInfo::exists(path("left/sub")));
    EXPECT_FALSE(names(left).contains("sub"));
    EXPECT_EQ(right.panel().state().folder, l);
}

TEST_F(FileCommandsTest, DeleteKeepsAnUnrelatedOtherPanelAndRereadsTheSameFolder) {
    settings.threadDelete = false;
    select(left, {"a.txt"});
    dialogs.messageAnswers = {platform::Yes};
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(right.panel().state().folder, path("right") + "/");
    EXPECT_FALSE(names(left).contains("a.txt"));

    show(right, path("left"));
    select(left, {"b.txt"});
    dialogs.messageAnswers = {platform::Yes};
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(names(right).contains("b.txt"));
}

// Shift+Del: its own question, asked even with the delete question turned off; Yes deletes
// past the trash, No keeps everything.
TEST_F(FileCommandsTest, PermanentDeleteSaysSoAndBypassesTheTrash) {
    settings.confirmDelete = false;
    // Names of this test's own: the trash is shared by the tests of one run.
    makeFile("left/for-good.txt");
    makeFolder("left/for-good/inner");
    makeFile("left/to-trash.txt");
    show(left, path("left"));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    select(left, {"for-good.txt", "for-good"});
    dialogs.messageAnswers = {platform::No};
    commands->deletePermanently();
    ASSERT_TRUE(answered());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const QString l = path("left") + "/";
    EXPECT_EQ(dialogs.last().text.toStdString(),
              ("Delete for good, without the trash?\r\n\r" + l + "for-good\r" + l +
               "for-good.txt\r\r\t∑ 2 Objects\r\rDeleted items cannot be restored.")
                  .toStdString());
    EXPECT_EQ(dialogs.last().title, "Delete permanently");
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_FALSE(commands->workersRunning());
    EXPECT_TRUE(QFileInfo::exists(path("left/for-good.txt")));

    dialogs.messageAnswers = {platform::Yes};
    commands->deletePermanently();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(QFileInfo::exists(path("left/for-good.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("left/for-good")));
    EXPECT_FALSE(names(left).contains("for-good.txt"));
    EXPECT_FALSE(QFileInfo::exists(trash + "/for-good.txt"));
    EXPECT_FALSE(QFileInfo::exists(trash + "/for-good"));

    // F8 still goes to the trash.
    select(left, {"to-trash.txt"});
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(QFileInfo::exists(trash + "/to-trash.txt"));
}

TEST_F(FileCommandsTest, DeleteIsIgnoredWhileARowIsRenamed) {
    select(left, {"a.txt"});
    right.panel().state().renaming = true;
    commands->TorlesActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(QFileInfo::exists(path("left/a.txt")));
}

TEST_F(FileCommandsTest, NewFolderCreatesNestedFoldersAndBothPanelsShowIt) {
    show(right, path("left"));
    dialogs.inputAnswers = {QString("new\\inner")};
    commands->UjKonyvtarLetrehozasaActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs.last().title, "Create new folder");
    EXPECT_TRUE(QFileInfo(path("left/new/inner")).isDir());
    EXPECT_TRUE(names(left).contains("new"));
    EXPECT_TRUE(names(right).contains("new"));
}

TEST_F(FileCommandsTest, NewFolderRefusesBadOrExistingNames) {
    dialogs.inputAnswers = {QString("a:b"), QString(""), QString("sub")};
    for (int i = 0; i < 3; ++i) {
        commands->UjKonyvtarLetrehozasaActionExecute();
        ASSERT_TRUE(answered());
        ASSERT_TRUE(settle());
    }
    const QString l = path("left") + "/";
    EXPECT_EQ(dialogs.messages(), QStringList({"Invalid name\ra:b", "Directory Exist: \r" + l,
                                               "Directory Exist: \r" + l + "sub"}));
    EXPECT_FALSE(QFileInfo::exists(path("left/a:b")));
}

// Short paths are folders like any other: no drive-letter rule keeps "/x" or "ab" from being
// made. The relative forms stand for "/x" and "/ab", which a test may not make in the root.
TEST_F(FileCommandsTest, NewFolderWithOneOrTwoLetterNames) {
    dialogs.inputAnswers = {QString("x"), QString("ab")};
    for (int i = 0; i < 2; ++i) {
        commands->UjKonyvtarLetrehozasaActionExecute();
        ASSERT_TRUE(answered());
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(QFileInfo(path("left/x")).isDir());
    EXPECT_TRUE(QFileInfo(path("left/ab")).isDir());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(' ').toStdString();

    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("right")));
    for (const char* name : {"y", "cd"}) {
        SCOPED_TRACE(name);
        const shellops::FolderCreation made = shellops::CreateFolderPath(QString(name));
        EXPECT_TRUE(made.created);
        EXPECT_TRUE(made.error.isEmpty());
        EXPECT_TRUE(QFileInfo(path("right/") + name).isDir());
    }
    ASSERT_TRUE(QDir::setCurrent(saved));
    // Where making one fails, the system's reason comes back.
    const shellops::FolderCreation refused = shellops::CreateFolderPath(path("left/a.txt") + "/z");
    EXPECT_FALSE(refused.created);
    EXPECT_EQ(refused.error, platform::systemErrorText(EEXIST));
}

TEST_F(FileCommandsTest, NewFolderDefaultsToTheSelectedFolderName) {
    select(left, {"sub"});
    commands->UjKonyvtarLetrehozasaActionExecute();
    ASSERT_TRUE(answered());
    EXPECT_EQ(dialogs.last().initial, "sub");
}

TEST_F(FileCommandsTest, CloseQuestionWhileAWorkerRuns) {
    hold = true;
    select(left, {"a.txt"});
    settings.confirmCopy = false;
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(commands->workersRunning());
    dialogs.messageAnswers = {platform::Ok, platform::Cancel};
    EXPECT_FALSE(commands->mayClose());
    EXPECT_EQ(dialogs.last().text,
              "The process is not finished yet,\rPlease close the running process!");
    EXPECT_TRUE(commands->mayClose());
    hold = false;
    ASSERT_TRUE(waitForWorkers());
    dialogs.clear();
    EXPECT_TRUE(commands->mayClose());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FileCommandsTest, CopyCompletionRefreshesThePanelShowingItsDestination) {
    hold = true;
    settings.confirmCopy = false;
    select(left, {"a.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    makeFile("left/late.txt");
    activeLeft = false; // the user went to the right panel meanwhile
    hold = false;
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(names(right).contains("a.txt"));
    EXPECT_FALSE(names(left).contains("late.txt")); // the source folder was not re-read
}

TEST_F(FileCommandsTest, TheCloseQuestionSeesEveryRunningCopy) {
    hold = true;
    settings.confirmCopy = false;
    select(left, {"a.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    select(left, {"b.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    // Two copies run: the user is asked about each before the window may go.
    dialogs.messageAnswers = {platform::Cancel, platform::Ok};
    EXPECT_FALSE(commands->mayClose());
    EXPECT_EQ(dialogs.calls.size(), 2u);
    dialogs.clear();
    dialogs.messageAnswers = {platform::Cancel, platform::Cancel};
    EXPECT_TRUE(commands->mayClose());
    EXPECT_EQ(dialogs.calls.size(), 2u);
    hold = false;
    // The workers' threads end a moment after their jobs report: they still hold the UI.
    ASSERT_TRUE(waitUntil(
        [this] { return !jobs.anyRunning() && platform::WorkerThreads::running() == 0; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(names(right).contains("a.txt"));
    EXPECT_TRUE(names(right).contains("b.txt"));
}

TEST_F(FileCommandsTest, PanelsStayResponsiveWhileAWorkerCopies) {
    hold = true;
    settings.confirmCopy = false;
    select(left, {"a.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(answered());
    // The command returned while the worker waits; the GUI thread keeps working.
    EXPECT_TRUE(commands->workersRunning());
    show(left, path("left/sub"));
    EXPECT_EQ(left.panel().state().folder, path("left/sub") + "/");
    EXPECT_TRUE(commands->workersRunning());
    hold = false;
    ASSERT_TRUE(waitForWorkers());
}
