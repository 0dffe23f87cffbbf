// The terminal emulator: the order terminals are tried in and how each is told to run a
// program.
#include "console/terminal.h"
#include "support/fakelauncher.h"

#include <QTemporaryDir>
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
    EXPECT_EQ(launcher.commands, QStringList{"konsole -e ftp@" + dir.path()});

    launcher.installed = QStringList{};
    result = terminal.open(dir.path());
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(result.tried, terminal.candidates());
    EXPECT_FALSE(result.folderGone);

    result = terminal.open(dir.path() + "/gone");
    EXPECT_TRUE(result.folderGone);
    EXPECT_TRUE(result.tried.isEmpty());
}
