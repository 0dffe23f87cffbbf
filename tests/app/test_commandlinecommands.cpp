// The command line's history and insertions from the main window: commands run from the box
// are kept across starts and walked with Ctrl+E and Ctrl+X; Ctrl+Enter, Ctrl+Shift+Enter and
// Ctrl+P put the cursor's name, its full path and the active folder into the command, quoted
// for the shell, and the panel's echo leaves such a command alone.
#include "mainformfixture.h"

#include "app/commandlinecommands.h"
#include "console/commandhistory.h"
#include "console/ui/commandlinebox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CommandLineCommandsTest : public MainFormFixture {
protected:
    CommandLineCommandsTest() {
        addVolume("/");
        makeTree({"left/", "right/", "left/my file.txt", "left/-rf", "left/plain.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
        launcher.installed = QStringList{"/bin/sh"};
    }

    static CommandLineCommands* commands(MainForm& form) {
        return form.findChild<CommandLineCommands*>();
    }

    // Types text into the box and presses Enter there.
    static void run(MainForm& form, const QString& text) {
        QComboBox* box = form.commandLine();
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&form] { return !form.jobs().anyRunning(); }));
    }

    // Home, then Down to the row, in the left list, as the keys go.
    static void cursorTo(MainForm& form, const QString& name) {
        form.setActivePanel(form.leftPanel());
        QAbstractItemView* list = form.leftPanel()->list();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < rowOf(form.leftPanel(), name); ++i) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        ASSERT_EQ(form.leftPanel()->currentRow(), rowOf(form.leftPanel(), name));
    }
};

TEST_F(CommandLineCommandsTest, TheHistoryIsKeptAcrossStartsAndWalked) {
    {
        auto form = startForm();
        CommandLineCommands* lineCommands = commands(*form);
        ASSERT_NE(lineCommands, nullptr);
        run(*form, "echo one");
        run(*form, "echo two");
        run(*form, "echo one");
        EXPECT_EQ(lineCommands->history().entries(), (QStringList{"echo one", "echo two"}));
        EXPECT_EQ(form->commandLine()->itemText(0), "echo one");
        ASSERT_TRUE(CommandLineCommands::waitForSaves());
    }
    EXPECT_EQ(console::CommandHistory::load(CommandLineCommands::historyPath()),
              (QStringList{"echo one", "echo two"}));

    auto form = startForm();
    CommandLineCommands* lineCommands = commands(*form);
    ASSERT_TRUE(waitUntil([&] { return lineCommands->history().entries().size() == 2; }));
    QComboBox* box = form->commandLine();
    EXPECT_EQ(box->itemText(0), "echo one");
    EXPECT_EQ(box->itemText(1), "echo two");
    box->setFocus();
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), "half");
    const qsizetype ran = launcher.commands.size();
    // Ctrl+E back, Ctrl+X forward to what was typed; in the box Ctrl+X does not cut files.
    lineCommands->previousAction->trigger();
    EXPECT_EQ(box->currentText(), "echo one");
    QTest::keyClick(box->lineEdit(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), "echo two");
    QTest::keyClick(box->lineEdit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), "echo one");
    QTest::keyClick(box->lineEdit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), "half");
    EXPECT_EQ(launcher.commands.size(), ran);
    // The menu shows the keys.
    EXPECT_EQ(lineCommands->previousAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(lineCommands->nextAction->text().endsWith("\tCtrl+X"));
    EXPECT_EQ(lineCommands->folderAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(CommandLineCommandsTest, NamesPathsAndTheFolderGoInQuotedAndStayThere) {
    auto form = startForm();
    CommandLineCommands* lineCommands = commands(*form);
    ASSERT_NE(lineCommands, nullptr);
    auto* box = form->commandLineBox();
    cursorTo(*form, "plain.txt");
    // A cursor move shows the name; that echo is no command yet and is replaced.
    EXPECT_EQ(box->currentText(), "plain.txt");
    lineCommands->nameAction->trigger();
    EXPECT_EQ(box->currentText(), "plain.txt ");
    EXPECT_TRUE(box->hasFocus());

    box->lineEdit()->setText("ls -l");
    box->lineEdit()->end(false);
    QTest::keyClicks(box->lineEdit(), " ");
    cursorTo(*form, "my file.txt");
    // The command stays while the cursor moves.
    EXPECT_EQ(box->currentText(), "ls -l ");
    lineCommands->nameAction->trigger();
    cursorTo(*form, "-rf");
    lineCommands->nameAction->trigger();
    lineCommands->pathAction->trigger();
    cursorTo(*form, "plain.txt");
    lineCommands->folderAction->trigger();
    EXPECT_EQ(box->currentText(),
              "ls -l 'my file.txt' ./-rf " + path("left/-rf") + " " + path("left") + " ");

    // Run, the box echoes the cursor again.
    QTest::keyClick(box, Qt::Key_Return);
    settle(*form);
    ASSERT_EQ(launcher.commands.size(), 1);
    EXPECT_TRUE(launcher.commands.front().startsWith("/bin/sh -c ls -l 'my file.txt' ./-rf "));
    cursorTo(*form, "my file.txt");
    EXPECT_EQ(box->currentText(), "my file.txt");

    // Esc in the box gives the focus back to the panel.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(form->leftPanel()->list()->hasFocus());
}

TEST_F(CommandLineCommandsTest, AnEntryOfTheListIsTheUsersCommand) {
    ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
    writeFile(ConfigFile::configFolderPath() + "/red.txt", "df -h\nuptime\n");
    auto form = startForm();
    QFile::remove(ConfigFile::configFolderPath() + "/red.txt");
    auto* box = form->commandLineBox();
    box->setCurrentIndex(1);
    Q_EMIT box->textActivated(box->itemText(1));
    EXPECT_TRUE(box->composed());
    cursorTo(*form, "plain.txt");
    EXPECT_EQ(box->currentText(), "uptime");
}

} // namespace
