// The terminal emulator: the order terminals are tried in and how each is told to run a
// program.
#include "console/terminal.h"
#include "support/fakelauncher.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using console::Terminal;

TEST(Terminal, Candidates) {
    platform::FakeLauncher launcher;
    const QStringList standard{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                               "xterm"};
    EXPECT_EQ(Terminal(launcher, QString()).candidates(), standard);
    EXPECT_EQ(Terminal(launcher, "kitty").candidates(), QStringList{"kitty"} + standard);
    EXPECT_EQ(Terminal(launcher, "konsole").candidates(),
              (QStringList{"konsole", "x-terminal-emulator", "gnome-terminal", "xfce4-terminal",
                           "xterm"}));
}

TEST(Terminal, ArgumentsToRunAProgram) {
    const QStringList htop{"htop", "-d", "10"};
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"gnome-terminal", {"gnome-terminal", "--", "htop", "-d", "10"}},
        {"xfce4-terminal", {"xfce4-terminal", "-x", "htop", "-d", "10"}},
        {"/usr/bin/xterm", {"/usr/bin/xterm", "-e", "htop", "-d", "10"}},
        {"x-terminal-emulator", {"x-terminal-emulator", "-e", "htop", "-d", "10"}},
    };
    for (const auto& [terminal, argv] : cases) {
        EXPECT_EQ(Terminal::argvFor(terminal, htop), argv) << terminal.toStdString();
    }
    EXPECT_EQ(Terminal::argvFor("konsole", {}), QStringList{"konsole"});
}

TEST(Terminal, FirstInstalledOpensInTheFolder) {
    QTemporaryDir dir;
    platform::FakeLauncher launcher;
    launcher.installed = QStringList{"konsole", "xterm"};
    const Terminal terminal(launcher, "kitty");
    Terminal::Result result = terminal.open(dir.path(), {"ftp"});
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.tried, (QStringList{"kitty", "x-terminal-emulator", "gnome-terminal"}));
    EXPECT_EQ(launcher.commands,
              QStringList{Terminal::argvFor(
                              "konsole", Terminal::heldProgram({"ftp"}, Terminal::Hold::OnFailure,
                                                               "exit status",
                                                               "Press a key to close this window."))
                              .join(' ') +
                          "@" + dir.path()});
    // Without a program the terminal is opened bare, in Hungarian the same.
    launcher.commands.clear();
    EXPECT_EQ(Terminal(launcher, "xterm", false).open(dir.path()).error, 0);
    EXPECT_EQ(launcher.commands, QStringList{"xterm@" + dir.path()});

    launcher.installed = QStringList{};
    result = terminal.open(dir.path());
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(result.tried, terminal.candidates());
    EXPECT_FALSE(result.folderGone);

    result = terminal.open(dir.path() + "/gone");
    EXPECT_TRUE(result.folderGone);
    EXPECT_TRUE(result.tried.isEmpty());
}

TEST(Terminal, AProgramThatFailsKeepsTheWindowUntilAKey) {
    // The held program run as the terminal runs it, with a pipe for the keyboard.
    using Hold = Terminal::Hold;
    struct Case {
        const char* name;
        QStringList program;
        Hold hold;
        bool waits;
        int status;
        QString shown; // a part of what the window shows
    };
    const std::vector<Case> cases = {
        {"fails",
         {"sh", "-c", "echo cannot open /dev/sda >&2; exit 3"},
         Hold::OnFailure,
         true,
         3,
         "cannot open /dev/sda\n\n[exit status 3]\nPress a key to close this window. "},
        {"not installed",
         {"tandrel-no-such-program"},
         Hold::OnFailure,
         true,
         127,
         "[exit status 127]"},
        {"succeeds", {"echo", "done"}, Hold::OnFailure, false, 0, "done\n"},
        {"a report",
         {"echo", "$HOME stays as typed"},
         Hold::Always,
         true,
         0,
         "$HOME stays as typed\n\nPress a key to close this window. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList argv = Terminal::heldProgram(c.program, c.hold, "exit status",
                                                       "Press a key to close this window.");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(argv.first(), argv.mid(1));
        ASSERT_TRUE(process.waitForStarted());
        QByteArray shown;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shown += process.readAll();
                return shown.contains(c.shown.toUtf8()) || process.state() == QProcess::NotRunning;
            },
            10000));
        if (c.waits) {
            QTest::qWait(100);
            EXPECT_EQ(process.state(), QProcess::Running) << "the window waits for a key";
            process.write("x");
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        shown += process.readAll();
        EXPECT_TRUE(shown.contains(c.shown.toUtf8())) << shown.toStdString();
        EXPECT_EQ(process.exitCode(), c.status);
        EXPECT_EQ(shown.contains("Press a key"), c.waits);
    }
}
