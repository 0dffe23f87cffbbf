// The console window driven as a user would: typing a command, picking one from the lists,
// refused commands, the terminal programs, Esc and closing, the font and the texts.
#include "console/terminal.h"
#include "console/ui/outputarea.h"
#include "console/ui/redirectionwindow.h"
#include "console/vxsthread.h"
#include "platform/deadlinecall.h"
#include "platform/processtable.h"
#include "settings/configfile.h"
#include "settings/inifile.h"
#include "settings/languagetable.h"
#include "settings/ui/fontdialog.h"
#include "support/fakelauncher.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RedirectionWindowTest : public ::testing::Test {
protected:
    RedirectionWindowTest() {
        QDir(dir.path()).mkdir("lists");
        QDir(dir.path()).mkdir("work");
        writeList("ipcred.txt", "df -h [free space]\nnetstat -an [connections]\n"
                                "ip addr [addresses]\nuptime\n");
    }

    QString lists() const { return dir.filePath("lists"); }
    QString work() const { return dir.filePath("work"); }

    void writeList(const QString& name, const QByteArray& content) const {
        QFile file(lists() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    std::unique_ptr<TWindow> open(const QString& configPath = QString()) {
        const QString folder = work();
        auto window = std::make_unique<TWindow>(
            TWindow::Services{language, dialogs, launcher, english, configPath,
                              [folder] { return folder; }, lists()});
        window->show();
        return window;
    }

    // Types text into the first line of the output area and presses Enter.
    static void typeCommand(TWindow& window, const QString& text) {
        QLineEdit* edit = window.output()->commandEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Until the command has ended: its folder is asked on a worker first (the runner starts
    // from the event loop when the answer takes more than a moment), then it runs.
    static bool waitIdle(TWindow& window, int ms = 20000) {
        return QTest::qWaitFor(
            [&] { return !window.running() && !platform::DeadlineCall::anyWaiting(); }, ms);
    }

    QTemporaryDir dir;
    LanguageTable language;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    bool english = true;
};

} // namespace

TEST_F(RedirectionWindowTest, OpensWithTheRedirectionListAndItsTexts) {
    const auto window = open();
    EXPECT_EQ(window->panelText(0),
              "Vx PID:" + QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(window->panelText(7), "4 Commands found");
    EXPECT_TRUE(window->redirectionButton()->isChecked());
    EXPECT_TRUE(window->commandReady());
    EXPECT_EQ(window->output()->text().text(), QString());
    ASSERT_EQ(window->commandList()->count(), 4);
    EXPECT_EQ(window->commandList()->item(0)->text(), "df -h [free space]");
    EXPECT_EQ(window->commandList()->item(3)->text(), "uptime");
    EXPECT_EQ(window->filterLabel()->text(), "Filter:");
    EXPECT_EQ(window->modeBox()->title(), "Change..");
    EXPECT_EQ(window->fontButton()->text(), "Font");
    EXPECT_EQ(window->runButton()->text(), "Run program or Open Dir");
    for (const char* name :
         {"ROUT", "IPCSPL", "IPCRightPanel", "IPCLBL", "szuroE", "IPCGBox",
          "RadioButton_Redirection", "RadioButton_RUNS", "FontButton", "IPCLBOX", "IPCSB"}) {
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    }
}

TEST_F(RedirectionWindowTest, TextsFromBothLanguageFiles) {
    struct Case {
        bool english;
        QString filter;
        QString run;
        QString found;
    };
    const std::vector<Case> cases = {
        {true, "Filter:", "Run program or Open Dir", "4 Commands found"},
        {false, QString::fromUtf8("Szűrő:"),
         QString::fromUtf8("Program futtatása vagy mappa megnyitása"),
         QString::fromUtf8("4 parancs található")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(language.load(QStringLiteral(TANDREL_SOURCE_DATA), c.english));
        english = c.english;
        const auto window = open();
        EXPECT_EQ(window->filterLabel()->text(), c.filter);
        EXPECT_EQ(window->runButton()->text(), c.run);
        EXPECT_EQ(window->panelText(7), c.found);
    }
}

TEST_F(RedirectionWindowTest, TypedCommandRunsInTheFolderAndItsOutputFollowsIt) {
    QFile(work() + "/marker.txt").open(QIODevice::WriteOnly);
    // The command waits at its end until the test has looked at the running window.
    const QByteArray gate = QFile::encodeName(dir.filePath("gate"));
    ASSERT_EQ(::mkfifo(gate.constData(), 0600), 0);
    const auto window = open();
    const QString command = "pwd; ls; echo err >&2; read line < '" + dir.filePath("gate") + "'";
    typeCommand(*window, command);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->running(); }, 20000));
    EXPECT_TRUE(window->panelText(1).startsWith("cmd PID:"));
    EXPECT_EQ(window->panelText(5), "working..");
    EXPECT_FALSE(window->commandList()->isEnabled());
    int writer = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (writer = ::open(gate.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
        20000));
    EXPECT_EQ(::write(writer, "\n", 1), 1);
    ::close(writer);
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(window->output()->text().text(), command + "\n" + work() + "\nmarker.txt\nerr\n");
    for (int panel = 1; panel <= 6; ++panel) {
        EXPECT_EQ(window->panelText(panel), QString()) << panel;
    }
    EXPECT_TRUE(window->commandList()->isEnabled());
    EXPECT_TRUE(window->commandReady());

    // A command that prints nothing leaves its command line alone.
    typeCommand(*window, "true");
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(window->output()->text().text(), "true");
}

TEST_F(RedirectionWindowTest, EnterRunsTheTypedCommandNeverItsOutput) {
    const auto window = open();
    // Output that reads like a command, on its first line.
    typeCommand(*window, "echo touch pwned; echo run >> runs");
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(window->output()->text().text(), "echo touch pwned; echo run >> runs\ntouch pwned\n");
    // Enter again runs what was typed once more.
    QTest::keyClick(window->output()->commandEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitIdle(*window));
    QFile runs(work() + "/runs");
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), "run\nrun\n");
    EXPECT_FALSE(QFile::exists(work() + "/pwned"));
    // Output too long for the area pushes the command out of it; Enter still runs the command.
    window->output()->setFirstLine("yes touch pwned | head -c 20000000");
    window->RunCommand();
    ASSERT_TRUE(waitIdle(*window, 60000));
    EXPECT_GT(window->output()->text().dropped(), 0);
    EXPECT_EQ(window->output()->command(), "yes touch pwned | head -c 20000000");
    EXPECT_FALSE(QFile::exists(work() + "/pwned"));
}

TEST_F(RedirectionWindowTest, RefusedCommands) {
    const auto window = open();
    for (const auto& [command, message] : std::vector<std::pair<QString, QString>>{
             {"ping -t localhost", "-T out of order"}, {"dir | more", "MORE out of order"}}) {
        dialogs.clear();
        typeCommand(*window, command);
        EXPECT_EQ(dialogs.messages(), QStringList{message});
        EXPECT_FALSE(window->running());
        EXPECT_EQ(window->output()->text().text(), QString());
    }
}

TEST_F(RedirectionWindowTest, FtpAndDiskpartOpenInATerminalThatStaysWhenTheyFail) {
    launcher.installed = QStringList{"xterm"};
    const auto window = open();
    // cfdisk is found in an sbin folder the terminal's PATH may lack: it gets the full path.
    window->findProgram = [](const QString& name) {
        return name == "cfdisk" ? "/usr/sbin/cfdisk" : name == "ftp" ? "/usr/bin/ftp" : QString();
    };
    const auto inTerminal = [this](const QString& program) {
        return console::Terminal::argvFor("xterm",
                                          console::Terminal::heldProgram(
                                              {program}, console::Terminal::Hold::OnFailure,
                                              "exit status", "Press a key to close this window."))
                   .join(' ') +
               "@" + work();
    };
    typeCommand(*window, "tftp example.org");
    typeCommand(*window, "diskpart");
    EXPECT_EQ(launcher.commands,
              (QStringList{inTerminal("/usr/bin/ftp"), inTerminal("/usr/sbin/cfdisk")}));
    EXPECT_FALSE(window->running());
    EXPECT_EQ(window->output()->text().text(), QString());
    EXPECT_TRUE(dialogs.calls.empty());

    launcher.installed = QStringList{};
    typeCommand(*window, "ftp");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains("x-terminal-emulator, gnome-terminal"));

    // "sftp" counts as "ftp": without ftp the window says so instead of a terminal that
    // closes at once.
    dialogs.clear();
    launcher.installed = QStringList{"xterm"};
    launcher.commands.clear();
    window->findProgram = [](const QString&) { return QString(); };
    typeCommand(*window, "sftp user@example.org");
    EXPECT_EQ(dialogs.messages(), QStringList{"ftp is not installed."});
    EXPECT_TRUE(launcher.commands.isEmpty());
}

TEST_F(RedirectionWindowTest, ListEntriesFilterAndModes) {
    const auto window = open();
    QListWidget* list = window->commandList();
    QTest::keyClicks(window->filterEdit(), "*net");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "netstat -an [connections]");
    // A click puts the entry's command into the area; Enter in the list runs it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(window->output()->text().text(), "netstat -an");
    window->filterEdit()->setText("-");
    EXPECT_EQ(list->count(), 2);
    window->filterEdit()->clear();
    EXPECT_EQ(list->count(), 4);

    writeList("ipcred.txt", "echo from the list [say it]\n");
    window->RunMode();
    EXPECT_TRUE(window->runButton()->isChecked());
    EXPECT_EQ(list->count(), 0) << "no run list: empty, and nothing said";
    EXPECT_TRUE(dialogs.calls.empty());
    window->RedirectionMode();
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(window->output()->text().text(), "echo from the list\nfrom the list\n");
}

TEST_F(RedirectionWindowTest, ListFilesThatAreNoLists) {
    writeList("ipcred.txt", QByteArray(1024 * 1024 + 1, 'x'));
    writeList("ipcrun.txt", QByteArray("\x7F"
                                       "ELF\0\0\0",
                                       7));
    const auto window = open();
    EXPECT_EQ(window->commandList()->count(), 0);
    EXPECT_EQ(window->panelText(7), QString()) << "a redirection list too large is not counted";
    window->RunMode();
    EXPECT_EQ(window->commandList()->count(), 0);
    EXPECT_EQ(window->output()->text().text(), lists() + "/ipcrun.txt: not a text file");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(RedirectionWindowTest, EscAndClosingStopTheCommand) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "Esc");
        auto window = open();
        typeCommand(*window, "echo started; sleep 1000 & sleep 1000 & wait");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->output()->text().line(1) == u"started"; }, 10000));
        EXPECT_FALSE(window->commandReady());
        const pid_t group = pid_t(window->runner()->pid());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return platform::ProcessTable::group(group).size() >= 3; }, 5000));
        if (closing) {
            window->close();
            window.reset();
        } else {
            QTest::keyClick(window->output()->commandEdit(), Qt::Key_Escape);
            ASSERT_TRUE(waitIdle(*window));
            EXPECT_TRUE(window->isVisible()) << "Esc does not close the window";
            EXPECT_EQ(window->output()->text().text(),
                      "echo started; sleep 1000 & sleep 1000 & wait\nstarted\n");
            EXPECT_TRUE(window->commandReady());
        }
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !platform::ProcessTable::groupAlive(group); }, 5000));
    }
}

TEST_F(RedirectionWindowTest, ANewCommandEndsTheOneStillRunning) {
    const auto window = open();
    typeCommand(*window, "sleep 1000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->running(); }, 20000));
    const pid_t first = pid_t(window->runner()->pid());
    typeCommand(*window, "echo second");
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(window->output()->text().text(), "echo second\nsecond\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::ProcessTable::groupAlive(first); }, 5000));
}

TEST_F(RedirectionWindowTest, DoubleClickClearsTheAreaWhenIdle) {
    const auto window = open();
    typeCommand(*window, "echo one");
    ASSERT_TRUE(waitIdle(*window));
    QTest::mouseDClick(window->output()->viewport(), Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(window->output()->text().text(), QString());
}

TEST_F(RedirectionWindowTest, FolderThatIsGone) {
    const auto window = open();
    QDir(work()).removeRecursively();
    typeCommand(*window, "ls");
    ASSERT_TRUE(waitIdle(*window));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().startsWith(work() + "\n"));
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(window->commandReady());
    EXPECT_TRUE(window->commandList()->isEnabled());
}

TEST_F(RedirectionWindowTest, FontIsPrimedFromTheConfigurationAndStoredOnOk) {
    const QString config = dir.filePath("vxcmd.ini");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Window]\nName=DejaVu Sans Mono\nSize=40\nColor=65280\nCharSet=255\nStyle=1\n"
               "[Other]\nKey=kept\n");
    file.close();
    const auto window = open(config);
    const QFont before = window->output()->font();

    FontChoice primed;
    window->chooseFont = [&](const FontChoice& initial,
                             const std::function<void(const FontChoice&)>& apply) {
        primed = initial;
        QFont applied("DejaVu Sans Mono");
        applied.setPointSize(9);
        apply({applied, Qt::yellow});
        EXPECT_EQ(window->output()->font().pointSize(), 9) << "Apply shows the font at once";
        return std::optional<FontChoice>();
    };
    window->FontButtonClick();
    EXPECT_EQ(primed.font.family(), "DejaVu Sans Mono");
    EXPECT_EQ(primed.font.pointSize(), 12) << "a stored size outside 6..16 becomes 12";
    EXPECT_TRUE(primed.font.bold());
    EXPECT_EQ(primed.color, QColor(0, 255, 0));
    IniFile ini;
    ini.load(config);
    EXPECT_EQ(ini.readInt("Window", "Size", 0), 40) << "cancelled: nothing written";

    window->chooseFont = [](const FontChoice&, const std::function<void(const FontChoice&)>&) {
        QFont font("DejaVu Sans Mono");
        font.setPointSize(14);
        font.setItalic(true);
        return std::optional<FontChoice>(FontChoice{font, QColor(255, 0, 0)});
    };
    window->FontButtonClick();
    ini.load(config);
    EXPECT_EQ(ini.readString("Window", "Name"), "DejaVu Sans Mono");
    EXPECT_EQ(ini.readInt("Window", "Size", 0), 14);
    EXPECT_EQ(ini.readInt("Window", "Color", 0), 255);
    EXPECT_EQ(ini.readInt("Window", "CharSet", 0), 255);
    EXPECT_EQ(ini.readInt("Window", "Style", 0), 2);
    EXPECT_EQ(ini.readString("Other", "Key"), "kept");
    EXPECT_EQ(window->output()->font().pointSize(), 14);
    EXPECT_EQ(window->output()->textColor(), QColor(255, 0, 0));
    EXPECT_NE(window->output()->font(), before);
}

TEST_F(RedirectionWindowTest, TheFontDialogOffersFixedPitchSizesSixToSixteenAColourAndApply) {
    const QString config = dir.filePath("vxcmd.ini");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Window]\nName=DejaVu Sans Mono\nSize=11\nColor=16777215\nCharSet=255\n");
    file.close();
    const auto window = open(config);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->familyBox()->fontFilters(), QFontComboBox::MonospacedFonts);
        QStringList sizes;
        for (int i = 0; i < dialog->sizeList()->count(); ++i) {
            sizes << dialog->sizeList()->item(i)->text();
        }
        EXPECT_EQ(sizes.join(' '), "6 7 8 9 10 11 12 13 14 15 16");
        EXPECT_EQ(dialog->sizeList()->currentItem()->text(), "11");
        EXPECT_FALSE(dialog->italicBox()->isChecked());
        ASSERT_NE(dialog->colorBox(), nullptr);
        EXPECT_EQ(dialog->chosenColor(), QColor(255, 255, 255));
        dialog->sizeList()->setCurrentRow(2);
        dialog->colorBox()->setCurrentIndex(dialog->colorBox()->findData(QColor(255, 255, 0)));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Apply), Qt::LeftButton);
        EXPECT_EQ(window->output()->font().pointSize(), 8);
        EXPECT_EQ(window->output()->textColor(), QColor(255, 255, 0));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(window->fontButton(), Qt::LeftButton);
    EXPECT_TRUE(seen);
    IniFile ini;
    ini.load(config);
    EXPECT_EQ(ini.readInt("Window", "Size", 0), 8);
    EXPECT_EQ(ini.readInt("Window", "Style", -1), 0) << "upright and regular";
}
