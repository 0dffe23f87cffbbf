// The console side of the main window: the tools toolbar, the command-line box, the terminal
// of the Commands menu and the console window of the "I/O" button.
#include "mainformfixture.h"

#include "app/consolecommands.h"
#include "console/ui/outputarea.h"
#include "console/ui/redirectionwindow.h"
#include "console/ui/toolsbar.h"
#include "platform/deadlinecall.h"
#include "settings/configfile.h"
#include "support/fifowatch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConsoleCommandsTest : public MainFormFixture {
protected:
    ConsoleCommandsTest() {
        addVolume("/");
        makeTree({"left/", "right/", "left/notes.txt"});
        leftFolder = path("left/");
        rightFolder = path("right/");
        writeConfig();
        // Only these programs are "installed".
        launcher.installed = QStringList{"xterm", "kcalc", "/bin/sh"};
    }

    std::unique_ptr<MainForm> start() {
        auto form = startForm();
        form->consoleCommands()->findProgram = [](const QString&) { return QString(); };
        form->consoleCommands()->defaultApplication = [](const QString&) {
            return platform::DefaultApplication{};
        };
        return form;
    }

    static QToolButton* tool(MainForm& form, const char* name) {
        return form.consoleCommands()->toolsBar()->button(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(ConsoleCommandsTest, ToolbarButtonsInOrderWithTheirHints) {
    auto form = start();
    ToolsBar* bar = form->consoleCommands()->toolsBar();
    EXPECT_EQ(bar->objectName(), "ICPTB");
    const std::vector<QToolButton*>& buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 30u);
    EXPECT_EQ(buttons.front()->objectName(), "GodModeToolButton");
    EXPECT_EQ(buttons[2]->objectName(), "CMDToolButton");
    EXPECT_EQ(buttons.back()->objectName(), "myRefreshToolButton");
    ASSERT_TRUE(form->language().isLoaded());
    EXPECT_EQ(buttons.front()->toolTip(), form->language().text(120));
    EXPECT_EQ(buttons[28]->toolTip(), form->language().text(148));
    EXPECT_EQ(buttons.back()->toolTip(), form->language().text(149));
    for (QToolButton* button : buttons) {
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_EQ(button->size(), QSize(40, 38));
    }
}

TEST_F(ConsoleCommandsTest, ToolsStartTheFirstInstalledProgramOrSayWhatWasTried) {
    auto form = start();
    tool(*form, "CalcToolButton")->click();
    settle(*form);
    ASSERT_EQ(launcher.commands.size(), 1);
    EXPECT_TRUE(launcher.commands.front().startsWith("kcalc@"));
    EXPECT_TRUE(dialogs.calls.empty());

    tool(*form, "MsPaintToolButton")->click();
    settle(*form);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString message = dialogs.messages().front();
    for (const char* program : {"pinta", "kolourpaint", "gimp", "krita"}) {
        EXPECT_TRUE(message.contains(QLatin1String(program))) << program;
    }
    EXPECT_EQ(launcher.commands.size(), 1);
}

TEST_F(ConsoleCommandsTest, TheTextEditorOfATerminalEntryStartsInTheTerminal) {
    auto form = start();
    form->consoleCommands()->findProgram = [](const QString& name) {
        return name == "vim" ? QStringLiteral("/usr/bin/vim") : QString();
    };
    form->consoleCommands()->defaultApplication = [](const QString& mime) {
        return mime == "text/plain" ? platform::DefaultApplication{{"vim"}, true}
                                    : platform::DefaultApplication{};
    };
    tool(*form, "NotepadToolButton")->click();
    settle(*form);
    ASSERT_EQ(launcher.commands.size(), 1);
    EXPECT_TRUE(launcher.commands.front().startsWith("xterm -e sh -c "));
    EXPECT_TRUE(launcher.commands.front().contains(" /usr/bin/vim@"))
        << launcher.commands.front().toStdString();
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ConsoleCommandsTest, TerminalOpensInTheActivePanelsFolder) {
    auto form = start();
    form->setActivePanel(form->rightPanel());
    tool(*form, "CMDToolButton")->click();
    settle(*form);
    form->setActivePanel(form->leftPanel());
    form->consoleAction->trigger();
    settle(*form);
    EXPECT_EQ(launcher.commands, (QStringList{"xterm@" + rightFolder, "xterm@" + leftFolder}));

    launcher.installed = QStringList{};
    form->consoleAction->trigger();
    settle(*form);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains("xterm"));
}

TEST_F(ConsoleCommandsTest, CommandLineRunsOrOpensInTheActivePanelsFolder) {
    auto form = start();
    form->setActivePanel(form->leftPanel());
    // Keys go to the combo box: it is the widget that has the focus while one types there.
    QComboBox* box = form->commandLine();
    QLineEdit* edit = box->lineEdit();
    edit->setText("notes.txt");
    QTest::keyClick(box, Qt::Key_Return);
    settle(*form);
    EXPECT_EQ(launcher.openedWithApplication, QStringList{leftFolder + "notes.txt"});

    form->setActivePanel(form->rightPanel());
    edit->setText("make -j2 > log");
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    settle(*form);
    // A double click runs it too.
    QTest::mouseDClick(edit, Qt::LeftButton);
    settle(*form);
    EXPECT_EQ(launcher.commands, QStringList(2, "/bin/sh -c make -j2 > log@" + rightFolder));
}

TEST_F(ConsoleCommandsTest, CommandLineItemsComeFromRedTxt) {
    ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
    writeFile(ConfigFile::configFolderPath() + "/red.txt", "df -h\nuptime\nfree -h\n");
    auto form = start();
    QFile::remove(ConfigFile::configFolderPath() + "/red.txt");
    QComboBox* box = form->commandLine();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "df -h");
    EXPECT_EQ(box->itemText(2), "free -h");
}

TEST_F(ConsoleCommandsTest, PipesInPlaceOfTheListsDoNotHoldUpTheStart) {
    ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
    QByteArrayList pipes;
    for (const char* name : {"red.txt", "tools.conf", "ipcred.txt"}) {
        pipes << QFile::encodeName(ConfigFile::configFolderPath() + "/" + name);
        ASSERT_EQ(::mkfifo(pipes.back().constData(), 0600), 0);
    }
    const FifoWatch watch(pipes);
    auto form = start();
    EXPECT_EQ(form->commandLine()->count(), 0);
    EXPECT_FALSE(watch.opened());
    for (const QByteArray& pipe : pipes) {
        ::unlink(pipe.constData());
    }
}

TEST_F(ConsoleCommandsTest, IoButtonOpensTheConsoleWindowModally) {
    auto form = start();
    EXPECT_EQ(form->redirectionAction->text(), "I/O Redirection");
    bool opened = false;
    QString caption;
    QString output;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        if (!window) {
            return;
        }
        poll.stop();
        opened = true;
        caption = window->windowTitle();
        window->output()->setFirstLine("pwd");
        window->RunCommand();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !window->running() && !platform::DeadlineCall::anyWaiting(); }, 10000));
        output = window->output()->text().text();
        window->close();
    });
    poll.start();
    form->redirectionAction->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(caption, form->windowTitle());
    // Commands run where the program is: the folder a panel read last.
    EXPECT_TRUE(output == "pwd\n" + QDir::cleanPath(leftFolder) + "\n" ||
                output == "pwd\n" + QDir::cleanPath(rightFolder) + "\n")
        << output.toStdString();
}
