// The command-line box: a file of the typed name opens, anything else runs through the shell
// in the panel's folder; what it starts keeps none of our descriptors.
#include "console/commandline.h"
#include "platform/launcher.h"
#include "support/fakelauncher.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using console::CommandLine;
using Kind = CommandLine::Result::Kind;

TEST(CommandLine, WhatTheTypedTextDoes) {
    QTemporaryDir dir;
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("sub");
    struct Case {
        const char* name;
        QString text;
        Kind kind;
        QStringList opened;
        QStringList commands;
    };
    const std::vector<Case> cases = {
        {"a file in the folder opens", "notes.txt", Kind::Opened, {dir.filePath("notes.txt")}, {}},
        {"a command runs in the folder",
         "ls -l | wc -l",
         Kind::Started,
         {},
         {"/bin/sh -c ls -l | wc -l@" + dir.path()}},
        {"a folder's name is a command",
         "sub",
         Kind::Started,
         {},
         {"/bin/sh -c sub@" + dir.path()}},
        {"blank text does nothing", "   ", Kind::Nothing, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeLauncher launcher;
        EXPECT_EQ(CommandLine::run(c.text, dir.path(), launcher).kind, c.kind);
        EXPECT_EQ(launcher.opened, c.opened);
        EXPECT_EQ(launcher.commands, c.commands);
    }
    platform::FakeLauncher launcher;
    EXPECT_EQ(CommandLine::run("ls", dir.path() + "/gone", launcher).kind, Kind::FolderGone);
    EXPECT_TRUE(launcher.commands.isEmpty());
}

TEST(CommandLine, StartedCommandKeepsNoDescriptorOfOurs) {
    QTemporaryDir dir;
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    platform::SystemLauncher launcher;
    const CommandLine::Result result =
        CommandLine::run("ls /proc/self/fd > fds.part && mv fds.part fds", dir.path(), launcher);
    ::close(leaky);
    ASSERT_EQ(result.kind, Kind::Started);
    const QString listing = dir.filePath("fds");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(listing); }, 10000));
    QFile file(listing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList fds = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(fds.cbegin(), fds.cend()), (QSet<QString>{"0", "1", "2", "3"}));
}
