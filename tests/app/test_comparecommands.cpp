// Commands › Compare folders (Shift+F2) from the main window: what differs is marked in both
// panels and nothing else; Commands › Synchronise folders (Ctrl+Shift+F2) opens the synchronise
// window on the two panels' folders.
#include "mainformfixture.h"

#include "app/comparecommands.h"
#include "compare/ui/syncform.h"

#include "support/ziptestsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A fixed time for the files, so that which one is newer depends on the offsets below and not on
// when they were written.
constexpr time_t Base = 1'700'000'000;

// Gives both panels a small tree in which each pair of files differs in one respect at most, so a
// wrong mark points to the rule that failed.
class CompareCommandsTest : public MainFormFixture {
protected:
    CompareCommandsTest() {
        addVolume("/");
        // "sub" is on both sides and must stay unmarked; the folder found only on the left counts
        // as a difference.
        makeTree({"left/", "right/", "left/sub/", "right/sub/", "left/only-left-folder/"});
        file("left/only-left.txt", "l", Base);
        file("right/only-right.txt", "r", Base);
        // Both contents are three bytes long, so only the 60 seconds tell them apart; older.txt is
        // the same case with the sides swapped.
        file("left/newer.txt", "new", Base + 60);
        file("right/newer.txt", "old", Base);
        file("left/older.txt", "old", Base);
        file("right/older.txt", "new", Base + 60);
        // Equal times with five bytes against six: neither side is newer, so both get a mark.
        file("left/size.txt", "short", Base);
        file("right/size.txt", "longer", Base);
        file("left/same.txt", "same", Base);
        file("right/same.txt", "same", Base);
        leftFolder = path("left");
        rightFolder = path("right");
        // Comes after the two folders are set, since the configuration carries them; a test that
        // changes one calls it again before startForm().
        writeConfig();
    }

    // The time is set after the content, because writing would move it again. This is a void
    // function of its own also because ASSERT_EQ cannot be used directly in a constructor.
    void file(const QString& relative, const QByteArray& content, time_t seconds) {
        writeFile(path(relative), content);
        // The first entry is the access time, the second the modification time.
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, 0),
                  0);
    }

    static QStringList marked(PanelWidget* w) {
        QStringList names = w->markedNames();
        // Sorted, so the expected lists do not depend on the order of the panel's rows.
        names.sort();
        return names;
    }

    // Runs the comparison and waits for its marks.
    static void compare(MainForm& form) {
        auto* command = form.findChild<CompareCommands*>();
        // The spy has to listen before the action is triggered, or a quick comparison could emit
        // its signal unseen.
        QSignalSpy marks(command, &CompareCommands::marked);
        command->compareAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return marks.count() == 1; }));
    }
};

TEST_F(CompareCommandsTest, MarksWhatDiffersInBothPanelsAndNothingElse) {
    auto form = startForm();
    auto* command = form->findChild<CompareCommands*>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->compareAction->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    EXPECT_EQ(command->synchroniseAction->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2));
    const QList<QAction*> menu = form->mainMenu(MainForm::MainMenu::Commands)->actions();
    EXPECT_TRUE(menu.contains(command->compareAction));
    EXPECT_TRUE(menu.contains(command->synchroniseAction));
    // A mark of the user's on an equal entry goes: the marks are the differences.
    selectInLeftPanel(*form, {"same.txt"});
    const int cursor = form->leftPanel()->currentRow();

    compare(*form);
    // older.txt is missing here because its newer copy is on the right, and the mark set on
    // same.txt is gone.
    EXPECT_EQ(marked(form->leftPanel()),
              (QStringList{"newer.txt", "only-left-folder", "only-left.txt", "size.txt"}));
    EXPECT_EQ(marked(form->rightPanel()), (QStringList{"older.txt", "only-right.txt", "size.txt"}));
    EXPECT_EQ(form->leftPanel()->currentRow(), cursor);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(CompareCommandsTest, SaysSoWhenTheFoldersHoldTheSameAndWhenAPanelShowsNoFolder) {
    // With both panels on one folder nothing can differ; marked() is still emitted, or compare()
    // would fail on its wait.
    rightFolder = leftFolder;
    writeConfig();
    auto form = startForm();
    compare(*form);
    EXPECT_TRUE(form->leftPanel()->markedNames().isEmpty());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "The two folders hold the same entries.");

    // Cleared so that the next message is again the first call.
    dialogs.calls.clear();
    form->rightPanel()->panel().readShellPlace(QStringLiteral("::trash"));
    ASSERT_TRUE(waitForRead(form->rightPanel()->panel()));
    // Triggered directly and not through compare(), which would wait for marks; here the message
    // is due as soon as trigger() returns.
    form->findChild<CompareCommands*>()->compareAction->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Both panels must show a folder to compare.");
}

TEST_F(CompareCommandsTest, SynchroniseOpensOnThePanelsFoldersButNotInsideAnArchive) {
    auto form = startForm();
    // The two boxes of the synchronise window, as it opens.
    const auto opened = [&] {
        QStringList boxes;
        // Queued before the trigger, because trigger() comes back only when the window has closed.
        // The shot runs in the window's own event loop and fills boxes before the lambda returns
        // it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Only a visible window counts, so one closed by an earlier call is not read
                // again.
                if (auto* window = qobject_cast<SyncForm*>(w); window && window->isVisible()) {
                    boxes << window->leftEdit()->text() << window->rightEdit()->text();
                    // Closing ends the window's event loop and lets trigger() return.
                    window->close();
                }
            }
        });
        form->findChild<CompareCommands*>()->synchroniseAction->trigger();
        return boxes;
    };
    EXPECT_EQ(opened(), (QStringList{path("left/"), path("right/")}));

    // The archive is given "sub" as a relative name, so the folder inside it can be read as
    // t.tar/sub/.
    const ziptest::ToolResult tar = ziptest::runTool(
        QStringLiteral("tar"), {QStringLiteral("cf"), path("left/t.tar"), QStringLiteral("sub")},
        path("left"));
    ASSERT_EQ(tar.exitCode, 0) << tar.output.toStdString();
    form->leftPanel()->panel().readFolder(path("left/t.tar/sub/"));
    settle(*form);
    ASSERT_TRUE(form->leftPanel()->panel().state().inArchive());
    // The panel inside the archive leaves its box empty, while the other side is still filled in.
    EXPECT_EQ(opened(), (QStringList{QString(), path("right/")}));
}

} // namespace
