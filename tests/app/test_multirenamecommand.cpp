// Ctrl+M from the main window: the multi-rename window over the marked entries, its preview
// marking a name another entry of the folder has (one the panel does not list yet), the rename and
// its undo on disk with the panels read again, and a preset kept in the configuration.
#include "mainformfixture.h"

#include "app/multirenamecommand.h"
#include "fileops/ui/multirenameform.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MultiRenameCommandTest : public MainFormFixture {
protected:
    MultiRenameCommandTest() {
        addVolume("/");
        makeTree({"left/", "right/"});
        for (const char* name : {"left/b.txt", "left/a.txt", "left/c.dat"}) {
            writeFile(path(name), name);
        }
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    bool exists(const char* name) const { return QFileInfo::exists(path(name)); }
};

TEST_F(MultiRenameCommandTest, RenamesTheMarkedEntriesAndUndoesIt) {
    auto form = startForm();
    auto* command = form->findChild<MultiRenameCommand*>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_TRUE(form->mainMenu(MainForm::MainMenu::File)->actions().contains(command->action));

    selectInLeftPanel(*form, {"a.txt", "b.txt"});
    bool ran = false;
    command->execWindow = [&](MultiRenameForm& window) {
        ran = true;
        ASSERT_EQ(window.rows().size(), 2u);
        EXPECT_EQ(window.rows()[0].oldName, "a.txt");
        // The panel's order, the counter by it.
        RenameOptions options;
        options.nameMask = QStringLiteral("photo[C]");
        options.counterDigits = 2;
        window.setOptions(options);
        EXPECT_EQ(window.rows()[0].newName, "photo01.txt");
        EXPECT_EQ(window.rows()[1].newName, "photo02.txt");
        auto* renameButton = window.findChild<QPushButton*>(QStringLiteral("RenameButton"));
        ASSERT_TRUE(renameButton->isEnabled());

        QSignalSpy ended(&window, &MultiRenameForm::runEnded);
        window.rename();
        ASSERT_TRUE(ended.wait(5000));
        EXPECT_TRUE(ended.takeFirst().at(0).toBool());
        EXPECT_TRUE(exists("left/photo01.txt") && exists("left/photo02.txt"));
        EXPECT_FALSE(exists("left/a.txt") || exists("left/b.txt"));
        // The window goes on from the new names: nothing more to change.
        EXPECT_EQ(window.rows()[0].oldName, "photo01.txt");
        EXPECT_FALSE(renameButton->isEnabled());

        window.undo();
        ASSERT_TRUE(ended.wait(5000));
        EXPECT_TRUE(exists("left/a.txt") && exists("left/b.txt"));
        EXPECT_FALSE(exists("left/photo01.txt"));
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("UndoButton"))->isEnabled());
        window.close();
    };
    command->action->trigger();
    EXPECT_TRUE(ran);
    settle(*form);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MultiRenameCommandTest, APresetIsKeptAndANameTheFolderHasIsMarked) {
    auto form = startForm();
    auto* command = form->findChild<MultiRenameCommand*>();
    selectInLeftPanel(*form, {"a.txt"});
    // Made after the panel read its folder: only the window's own read finds it.
    writeFile(path("left/late.txt"), "late");
    dialogs.inputAnswers.push_back(QStringLiteral("late one"));
    command->execWindow = [&](MultiRenameForm& window) {
        RenameOptions options;
        options.nameMask = QStringLiteral("late");
        window.setOptions(options);
        // The folder's full list arrives from a worker.
        QTRY_COMPARE_WITH_TIMEOUT(int(window.rows()[0].problem), int(RenameProblem::Exists), 5000);
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("RenameButton"))->isEnabled());
        window.savePreset();
        window.close();
    };
    command->action->trigger();
    const RenamePresets& presets = form->config().renamePresets;
    ASSERT_EQ(presets.count(), 1);
    EXPECT_EQ(presets.presets()[0].name, "late one");
    EXPECT_EQ(presets.presets()[0].options.nameMask, "late");
    EXPECT_TRUE(exists("left/a.txt"));
}

TEST_F(MultiRenameCommandTest, NothingMarkedSaysSo) {
    auto form = startForm();
    auto* command = form->findChild<MultiRenameCommand*>();
    selectInLeftPanel(*form, {});
    command->execWindow = [](MultiRenameForm&) { ADD_FAILURE() << "no window without items"; };
    command->action->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Mark the items to rename first.");
}

} // namespace
