// Refused commands and the programs that open in a terminal of their own.
#include "console/commandrules.h"

#include <gtest/gtest.h>

using console::CommandRules;
using OwnWindow = CommandRules::OwnWindow;

TEST(CommandRules, RefusedWords) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"ping -t localhost", "-T out of order"},
        {"dir | more", "MORE out of order"},
        {"moreinfo.exe", "MORE out of order"},
        {"cmd /c dir", "CMD out of order"},
        {"PAUSE", "PAUSE out of order"},
        {"godmode", "GODMOD out of order"},
        {"echo cmd more", "MORE out of order"}, // "more" is looked for first
        {"ls -la", ""},
        {"df -h", ""},
    };
    for (const auto& [command, message] : cases) {
        const QString word = CommandRules::refusedWord(command);
        EXPECT_EQ(word.isEmpty() ? QString() : CommandRules::refusedMessage(word), message)
            << command.toStdString();
    }
}

TEST(CommandRules, ProgramsWithAWindowOfTheirOwn) {
    const std::vector<std::pair<QString, OwnWindow>> cases = {
        {"ftp example.org", OwnWindow::Ftp},
        {"tftp host", OwnWindow::Ftp},
        {"DiskPart", OwnWindow::Diskpart},
        {"ftp diskpart", OwnWindow::Ftp},
        {"ls", OwnWindow::None},
    };
    for (const auto& [command, window] : cases) {
        EXPECT_EQ(CommandRules::ownWindow(command), window) << command.toStdString();
    }
    EXPECT_EQ(CommandRules::program(OwnWindow::Ftp), QStringList{"ftp"});
    EXPECT_EQ(CommandRules::program(OwnWindow::Diskpart), QStringList{"cfdisk"});
}
