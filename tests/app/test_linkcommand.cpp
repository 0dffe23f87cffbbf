// Ctrl+Shift+F5 from the main window: the link question names what the link leads to and the
// other panel's folder, offers the item's name to edit, and makes a symbolic link there (a hard
// link when asked), with the other panel's cursor on it afterwards.
#include "mainformfixture.h"

#include "app/linkcommand.h"
#include "fileops/ui/linkdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Nothing waits for a user here: each test swaps the command's execDialog for a prepared answer
// before it triggers the action, so the command runs with a real LinkDialog that is filled in by
// code. The shown and offered fields hold what the dialog displayed in the latest run.
class LinkCommandTest : public MainFormFixture {
protected:
    LinkCommandTest() {
        addVolume("/");
        makeTree({"left/folder/", "right/", "right/taken.txt"});
        writeFile(path("left/report.txt"), "report");
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Answers the link question with name (and the hard-link box), recording what it showed.
    void answer(LinkCommand& command, const QString& name, bool hard = false,
                int result = QDialog::Accepted) {
        // The lambda runs only later, from trigger(), so the arguments are captured by value. It
        // reads the fields before it fills them in: setText would otherwise overwrite the offered
        // name. It stays installed until the next answer().
        command.execDialog = [this, name, hard, result](LinkDialog& dialog) {
            shownTarget = dialog.target->text();
            shownFolder = dialog.folder->text();
            offeredName = dialog.name->text();
            hardOffered = dialog.hard->isEnabled();
            dialog.name->setText(name);
            dialog.hard->setChecked(hard);
            return result;
        };
    }

    static QString cursorName(PanelWidget* w) {
        const int row = w->currentRow();
        const auto& entries = w->panel().state().entries;
        // The sign is tested before the cast, since -1 for "no row" would turn into a huge index.
        // Without a valid row the result is an empty string.
        return row >= 0 && std::size_t(row) < entries.size() ? entries[std::size_t(row)].RealName
                                                             : QString();
    }

    QString shownTarget;
    QString shownFolder;
    QString offeredName;
    bool hardOffered = false;
};

TEST_F(LinkCommandTest, MakesASymbolicLinkInTheOtherPanelsFolder) {
    auto form = startForm();
    auto* command = form->findChild<LinkCommand*>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    EXPECT_TRUE(form->mainMenu(MainForm::MainMenu::File)->actions().contains(command->action));
    EXPECT_EQ(command->action->text(), "Make link");

    selectInLeftPanel(*form, {"report.txt"});
    answer(*command, "alias.txt");
    command->action->trigger();
    settle(*form);
    EXPECT_EQ(shownTarget, path("left/report.txt"));
    EXPECT_EQ(shownFolder, path("right/"));
    EXPECT_EQ(offeredName, "report.txt");
    EXPECT_TRUE(hardOffered);
    // symLinkTarget() is empty for anything that is not a symbolic link, so this one comparison
    // proves both the kind of link and where it leads.
    EXPECT_EQ(QFileInfo(path("right/alias.txt")).symLinkTarget(), path("left/report.txt"));
    EXPECT_EQ(cursorName(form->rightPanel()), "alias.txt");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LinkCommandTest, AHardLinkWhenAskedAndNoneForAFolder) {
    auto form = startForm();
    auto* command = form->findChild<LinkCommand*>();
    ASSERT_NE(command, nullptr);
    selectInLeftPanel(*form, {"report.txt"});
    answer(*command, "second.txt", true);
    command->action->trigger();
    settle(*form);
    struct stat st {};
    // lstat looks at the entry itself. With stat a symbolic link would be followed to report.txt
    // and pass as a regular file too. The link count of 2 is report.txt plus second.txt.
    ASSERT_EQ(::lstat(QFile::encodeName(path("right/second.txt")).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 2u);

    // A folder: the box is off, and the link is a symbolic one whatever it said.
    selectInLeftPanel(*form, {"folder"});
    answer(*command, "folder-link", true);
    command->action->trigger();
    settle(*form);
    // setChecked works on a disabled box as well, so the answer did carry a ticked box, and the
    // command still has to make a symbolic link.
    EXPECT_FALSE(hardOffered);
    EXPECT_EQ(QFileInfo(path("right/folder-link")).symLinkTarget(), path("left/folder"));
}

TEST_F(LinkCommandTest, ATakenNameSaysSoAndCancelMakesNothing) {
    auto form = startForm();
    auto* command = form->findChild<LinkCommand*>();
    ASSERT_NE(command, nullptr);
    selectInLeftPanel(*form, {"report.txt"});
    answer(*command, "taken.txt");
    command->action->trigger();
    settle(*form);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front(), path("right/taken.txt") + "\r\nFile exists");
    EXPECT_FALSE(QFileInfo(path("right/taken.txt")).isSymLink());

    // A usable name is filled in, so only the Rejected result can stop the link.
    answer(*command, "never.txt", false, QDialog::Rejected);
    command->action->trigger();
    settle(*form);
    EXPECT_FALSE(QFileInfo::exists(path("right/never.txt")));
    // Still the one message from the taken name: cancelling adds none.
    EXPECT_EQ(dialogs.messages().size(), 1);
}

} // namespace
