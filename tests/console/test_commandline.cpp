// The command-line box: a file of the typed name opens, anything else runs through the shell
// in the panel's folder; what it starts keeps none of our descriptors.
#include "console/commandline.h"
#include "platform/launcher.h"
#include "support/fakelauncher.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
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
    // Files a folder from an archive or a clone can plant: executables named like commands,
    // and one named like no command.
    for (const char* name : {"ls", "sh", "tandrel-planted-tool"}) {
        QFile planted(dir.filePath(name));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("#!/bin/sh\ntouch planted-ran\n");
        planted.close();
        ASSERT_TRUE(planted.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ASSERT_FALSE(QStandardPaths::findExecutable("ls").isEmpty());
    struct Case {
        const char* name;
        QString text;
        Kind kind;
        QStringList openedWithApplication;
        QStringList commands;
    };
    const std::vector<Case> cases = {
        {"a file in the folder opens", "notes.txt", Kind::Opened, {dir.filePath("notes.txt")}, {}},
        {"a command runs in the folder",
         "ls -l | wc -l",
         Kind::Started,
         {},
         {"/bin/sh -c ls -l | wc -l@" + dir.path()}},
        {"a command on PATH wins over the folder's file of its name",
         "ls",
         Kind::Started,
         {},
         {"/bin/sh -c ls@" + dir.path()}},
        {"so does the shell", "sh", Kind::Started, {}, {"/bin/sh -c sh@" + dir.path()}},
        {"an executable of the folder named like no command opens with its application",
         "tandrel-planted-tool",
         Kind::Opened,
         {dir.filePath("tandrel-planted-tool")},
         {}},
        {"a path is for the shell",
         "./notes.txt",
         Kind::Started,
         {},
         {"/bin/sh -c ./notes.txt@" + dir.path()}},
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
        EXPECT_EQ(launcher.openedWithApplication, c.openedWithApplication);
        EXPECT_TRUE(launcher.opened.isEmpty()) << "open starts executables";
        EXPECT_TRUE(launcher.started.isEmpty());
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
