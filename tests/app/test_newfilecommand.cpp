// Shift+F4: the name asked for, the file made empty in the active panel's folder (an existing
// one left as it is), the cursor put on it, and the text editor started for it.
#include "mainformfixture.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Runs the new-file command from the File menu of a started main window and checks its effects in
// three places: the disk, the scripted dialogs and the launcher's list of opened files. The
// constructor builds the folder tree and writes the configuration before a test calls startForm(),
// so the left panel has its entries from the start. A test sets dialogs.inputAnswers before it
// triggers the action, because the name is asked for while the trigger runs.
class NewFileCommandTest : public MainFormFixture {
protected:
    NewFileCommandTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "left/a.txt"});
        writeFile(path("left/kept.txt"), "old text");
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Looks the action up by its key, not its caption, so a changed shortcut gives null here.
    static QAction* newFileAction(MainForm& form) {
        for (QAction* action : form.mainMenu(MainForm::MainMenu::File)->actions()) {
            if (action->shortcut() == QKeySequence(Qt::SHIFT | Qt::Key_F4)) {
                return action;
            }
        }
        return nullptr;
    }

    static QString cursorName(PanelWidget* w) {
        // A row of -1 must be caught before the cast to std::size_t, which would turn it into a
        // huge index. Without a valid row the name is empty.
        const int row = w->currentRow();
        const auto& entries = w->panel().state().entries;
        return row >= 0 && std::size_t(row) < entries.size() ? entries[std::size_t(row)].RealName
                                                             : QString();
    }
};

TEST_F(NewFileCommandTest, MakesTheFileAndOpensItInTheEditor) {
    auto form = startForm();
    QAction* action = newFileAction(*form);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "New file");
    selectInLeftPanel(*form, {"sub"});
    dialogs.inputAnswers = {QString("notes.md")};
    action->trigger();
    settle(*form);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().title, "New file");
    // A folder under the cursor offers no name.
    EXPECT_EQ(dialogs.last().initial, "");
    EXPECT_TRUE(QFileInfo(path("left/notes.md")).isFile());
    EXPECT_EQ(QFileInfo(path("left/notes.md")).size(), 0);
    EXPECT_EQ(cursorName(form->leftPanel()), "notes.md");
    EXPECT_EQ(launcher.openedAs, QStringList{"text/plain " + path("left/notes.md")});
}

TEST_F(NewFileCommandTest, AnExistingFileIsOpenedAsItIs) {
    auto form = startForm();
    selectInLeftPanel(*form, {"kept.txt"});
    // The file under the cursor is offered; Enter takes it.
    dialogs.inputAnswers = {std::nullopt};
    // The answer without a value ends the command: the offered name is on record, but nothing is
    // opened.
    newFileAction(*form)->trigger();
    EXPECT_EQ(dialogs.last().initial, "kept.txt");
    EXPECT_TRUE(launcher.openedAs.isEmpty());

    dialogs.inputAnswers = {QString("kept.txt")};
    newFileAction(*form)->trigger();
    settle(*form);
    QFile kept(path("left/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content proves that the file was not emptied on the way to the editor.
    EXPECT_EQ(kept.readAll(), "old text");
    EXPECT_EQ(launcher.openedAs, QStringList{"text/plain " + path("left/kept.txt")});
}

TEST_F(NewFileCommandTest, RefusedNamesAndPlacesSaySoAndMakeNothing) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a.txt"});
    // A name with a folder part, the parent folder, and a folder that already exists.
    for (const QString& name : {QString("sub/x.txt"), QString(".."), QString("sub")}) {
        dialogs.inputAnswers = {name};
        newFileAction(*form)->trigger();
        settle(*form);
        EXPECT_FALSE(dialogs.messages().isEmpty()) << name.toStdString();
        // Without this, a message from one name would satisfy the check for the next.
        dialogs.clear();
    }
    // left/sub exists, so a missing folder cannot be why x.txt was not made.
    EXPECT_FALSE(QFileInfo::exists(path("left/sub/x.txt")));
    EXPECT_TRUE(QFileInfo(path("left/sub")).isDir());
    EXPECT_TRUE(launcher.openedAs.isEmpty());

    form->leftPanel()->panel().readShellPlace(QStringLiteral("::trash"));
    // The panel must have finished reading the place, or the command could still find it in its
    // folder.
    ASSERT_TRUE(waitForRead(form->leftPanel()->panel()));
    newFileAction(*form)->trigger();
    EXPECT_EQ(dialogs.messages(), QStringList{"A new file can only be made in a folder."});
}

} // namespace
