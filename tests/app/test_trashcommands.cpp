// The trash as a place to work in, from the main window: restore the marked items of the
// trash after a question that says where each goes, empty the trash after a question that
// says how much goes; Restore is offered only while the active panel shows the trash.
#include "mainformfixture.h"

#include "app/trashcommands.h"
#include "panels/drivelist.h"
#include "panels/ui/panelchrome.h"
#include "platform/fileoperation.h"
#include "platform/trashlisting.h"
#include "support/scriptedoperationui.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Runs the commands against a real trash folder on disk, with scripted answers in place of message
// boxes. The trash lies under the XDG_DATA_HOME of the process, outside the tree built per test,
// so the constructor and destructor both remove it; an item left over would change the counts the
// cases expect.
class TrashCommandsTest : public MainFormFixture {
protected:
    TrashCommandsTest() {
        QDir(trash()).removeRecursively();
        makeTree({"left/sub/", "right/", "left/a.txt", "left/sub/b.txt", "left/keep.txt"});
        addVolume("/", platform::SpaceInfo{1024, 4096});
        leftFolder = path("left");
        // Both panels start in the same folder. openTrash() later turns the left one to the trash,
        // while the right one still shows the folder the items return to, so one case can watch
        // both lists.
        rightFolder = path("left");
        writeConfig();
    }
    ~TrashCommandsTest() override { QDir(trash()).removeRecursively(); }

    static QString trash() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"; }

    // Deletes through the program's own file operation, so that the trash gets its records of
    // origin the usual way. The names are relative to the test tree. It returns nothing because
    // the ASSERT macros need a void function.
    void toTrash(const QStringList& relative) {
        QStringList paths;
        for (const QString& name : relative) {
            paths << path(name);
        }
        platform::ScriptedOperationUi ui;
        platform::ItemSetResult items = platform::ItemSet::fromPaths(paths);
        ASSERT_TRUE(items.items);
        ASSERT_FALSE(platform::FileOperation(ui).remove(*items.items).aborted);
    }

    static TrashCommands* commands(MainForm& form) { return form.findChild<TrashCommands*>(); }

    // The left panel shows the trash, its rows named as they were.
    void openTrash(MainForm& form) {
        form.chrome(form.leftPanel())->choosePathBoxEntry(form.driveList().indexOfPlace("::trash"));
        // The trash is read through the event loop, so the panel's state is only checked once the
        // form has settled.
        settle(form);
        ASSERT_EQ(form.leftPanel()->panel().state().shellPath, "::trash");
    }
};

TEST_F(TrashCommandsTest, RestoreAsksWhereEachGoesAndPutsThemBack) {
    toTrash({"left/a.txt", "left/sub"});
    auto form = startForm();
    TrashCommands* trashCommands = commands(*form);
    ASSERT_NE(trashCommands, nullptr);
    QMenu* file = form->mainMenu(MainForm::MainMenu::File);
    EXPECT_TRUE(file->actions().contains(trashCommands->restoreAction));
    EXPECT_TRUE(file->actions().contains(trashCommands->emptyAction));
    EXPECT_EQ(trashCommands->restoreAction->text(), "Restore from the trash");
    // A folder is no place to restore from.
    form->setActivePanel(form->leftPanel());
    form->leftPanel()->list()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(trashCommands->restoreAction->isEnabled());

    openTrash(*form);
    form->leftPanel()->list()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(trashCommands->restoreAction->isEnabled());
    selectInLeftPanel(*form, {"a.txt", "sub"});
    // Refusing comes first: the question must be shown, and nothing may move before it is
    // answered.
    dialogs.messageAnswers = {platform::No};
    trashCommands->restoreAction->trigger();
    settle(*form);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString question = dialogs.messages().front();
    EXPECT_TRUE(question.startsWith("Put these items back where they were deleted from?"));
    EXPECT_TRUE(question.contains("a.txt  →  " + path("left/"))) << question.toStdString();
    EXPECT_TRUE(question.contains("sub  →  " + path("left/"))) << question.toStdString();
    EXPECT_FALSE(QFile::exists(path("left/a.txt")));

    dialogs.messageAnswers = {platform::Yes};
    // The items are not marked again, so this also needs the marks to survive the refusal.
    trashCommands->restoreAction->trigger();
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("left/a.txt")));
    // The folder went to the trash as one item and brings its content back with it.
    EXPECT_TRUE(QFile::exists(path("left/sub/b.txt")));
    EXPECT_TRUE(platform::TrashListing::list(trash(), QString()).empty());
    // The trash shown is read again, and so is the folder they went back to.
    EXPECT_EQ(rowOf(form->leftPanel(), "a.txt"), -1);
    EXPECT_GE(rowOf(form->rightPanel(), "a.txt"), 0);
}

TEST_F(TrashCommandsTest, EmptyingSaysHowMuchGoesAndNoKeepsIt) {
    auto form = startForm();
    TrashCommands* trashCommands = commands(*form);
    ASSERT_NE(trashCommands, nullptr);
    // No answer is scripted here: an empty trash gives a plain message instead of a question.
    trashCommands->emptyAction->trigger();
    settle(*form);
    EXPECT_EQ(dialogs.messages(), QStringList{"The trash is empty."});

    toTrash({"left/a.txt", "left/sub"});
    // Drops the message about the empty trash, so that the comparison below sees the new question
    // alone.
    dialogs.calls.clear();
    dialogs.messageAnswers = {platform::No};
    trashCommands->emptyAction->trigger();
    settle(*form);
    // The count is of trashed items, not of files: left/sub counts once although b.txt lies in it,
    // so a.txt and sub make 2.
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Delete everything in the trash for good?\r2 items; they cannot be "
                          "restored."});
    EXPECT_EQ(platform::TrashListing::list(trash(), QString()).size(), 2u);

    openTrash(*form);
    dialogs.messageAnswers = {platform::Yes};
    trashCommands->emptyAction->trigger();
    settle(*form);
    EXPECT_TRUE(platform::TrashListing::list(trash(), QString()).empty());
    // The info folder is looked at directly as well, since a record left there without its item
    // need not show up in the listing.
    EXPECT_TRUE(QDir(trash() + "/info").isEmpty());
    EXPECT_EQ(rowOf(form->leftPanel(), "a.txt"), -1);
    EXPECT_TRUE(QFile::exists(path("left/keep.txt")));
}

TEST(TrashQuestions, LongListsShowTheFirstTenAndUnknownPlacesSaySo) {
    std::vector<TrashCommands::Return> items;
    // Twelve items, two over the limit: f0 to f9 are listed and f10 and f11 become "2 more". Only
    // f0 has an empty origin, which must give the words in brackets rather than a blank.
    for (int i = 0; i < 12; ++i) {
        items.push_back({QString("f%1.txt").arg(i), i == 0 ? QString() : "/home/u/"});
    }
    const QString text = TrashCommands::restoreQuestion(items);
    EXPECT_TRUE(text.contains("\rf0.txt  →  (the trash does not say where)"));
    EXPECT_TRUE(text.contains("\rf9.txt  →  /home/u/"));
    EXPECT_FALSE(text.contains("f10.txt"));
    EXPECT_TRUE(text.endsWith("\r… and 2 more"));
    // A count of -1 leaves the number out of the question and keeps the warning.
    EXPECT_EQ(TrashCommands::emptyQuestion(-1),
              "Delete everything in the trash for good?\rIt cannot be restored.");
}

} // namespace
