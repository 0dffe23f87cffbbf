// Starting programs without a shell of ours and looking them up in /proc.
#include "platform/defaultapplication.h"
#include "platform/processrunner.h"
#include "platform/processtable.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::ProcessRunner;
using platform::ProcessTable;
using platform::ShellProcess;

namespace {

QStringList waitForLines(const QString& path) {
    if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 10000)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(ProcessRunner, DetachedProgramGetsItsFolderASessionAndNoDescriptorOfOurs) {
    QTemporaryDir dir;
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    // The file name travels as an argument, never inside the script.
    const QString out = dir.filePath("out");
    const int error = ProcessRunner::startDetached(
        {"sh", "-c",
         "{ pwd; cut -d' ' -f6 /proc/$$/stat; echo $$; ls /proc/$$/fd | tr '\\n' ' '; echo; } > "
         "\"$0.part\" && mv \"$0.part\" \"$0\"",
         out},
        dir.path());
    ::close(leaky);
    ASSERT_EQ(error, 0);
    const QStringList lines = waitForLines(out);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], dir.path());
    EXPECT_EQ(lines[1], lines[2]) << "the shell leads a session of its own";
    // The shell's 0-2, plus whatever it has open for the redirection into the file.
    const QStringList fds = lines[3].split(' ', Qt::SkipEmptyParts);
    for (const QString& fd : fds) {
        EXPECT_NE(fd.toInt(), leaky);
    }
    EXPECT_TRUE(QSet<QString>(fds.cbegin(), fds.cend()).contains("0"));
}

TEST(ProcessRunner, DetachedFailures) {
    QTemporaryDir dir;
    EXPECT_EQ(ProcessRunner::startDetached({"no-such-program-tandrel"}, dir.path()), ENOENT);
    EXPECT_EQ(ProcessRunner::startDetached({"true"}, dir.filePath("gone")), ENOENT);
    EXPECT_EQ(ProcessRunner::startDetached({}, dir.path()), EINVAL);
}

TEST(ShellProcess, GroupLookUpsAndSignals) {
    QTemporaryDir dir;
    // A program whose name has blanks and parentheses, as /proc shows names in parentheses.
    const QString odd = dir.filePath("a (b) c");
    ASSERT_TRUE(QFile::link("/bin/sleep", odd));
    ShellProcess shell;
    ASSERT_EQ(shell.start("\"./a (b) c\" 1000 & sleep 1000 & wait", dir.path()), 0);
    const pid_t group = shell.pid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ProcessTable::group(group).size() >= 3; }, 5000));
    EXPECT_TRUE(shell.groupAlive());
    const pid_t oddPid = ProcessTable::findInGroup(group, "A (B) C");
    EXPECT_NE(oddPid, 0);
    platform::ProcessInfo info;
    ASSERT_TRUE(ProcessTable::read(oddPid, &info));
    EXPECT_EQ(info.name, "a (b) c");
    EXPECT_EQ(info.group, group);
    EXPECT_EQ(info.parent, group);
    EXPECT_NE(ProcessTable::findInGroup(group, "sleep"), 0);
    EXPECT_EQ(ProcessTable::findInGroup(group, "tree"), 0);

    EXPECT_TRUE(shell.signalGroup(SIGTERM));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.shellEnded() && !shell.groupAlive(); }, 5000));
    EXPECT_TRUE(WIFSIGNALED(shell.reap()));
    EXPECT_FALSE(shell.signalGroup(SIGTERM)) << "a reaped group is never signalled";
}

TEST(DefaultApplication, CommandLineWithoutPlaceholdersAndTheTerminalFlag) {
    // Desktop entries of our own made the defaults for types nobody else handles.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty());
    QDir(data).mkpath("applications");
    const auto writeEntry = [&data](const char* name, const QByteArray& lines) {
        QFile entry(data + "/applications/" + name);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\n" + lines);
    };
    writeEntry("tandrel-test-viewer.desktop", "Name=Test viewer\n"
                                              "Exec=sh -c \"exit 0\" %F --zoom=100%% %u\n"
                                              "MimeType=application/x-tandrel-test;\n");
    writeEntry("tandrel-test-editor.desktop", "Name=Test editor\nExec=vi %F\nTerminal=true\n"
                                              "MimeType=application/x-tandrel-terminal;\n");
    QFile apps(config + "/mimeapps.list");
    ASSERT_TRUE(apps.open(QIODevice::WriteOnly | QIODevice::Append));
    apps.write("[Default Applications]\napplication/x-tandrel-test=tandrel-test-viewer.desktop\n"
               "application/x-tandrel-terminal=tandrel-test-editor.desktop\n");
    apps.close();
    // GIO notices new desktop entries through a file monitor once it has read them before.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return !platform::defaultApplication("application/x-tandrel-test").command.isEmpty() &&
                   !platform::defaultApplication("application/x-tandrel-terminal")
                        .command.isEmpty();
        },
        5000));
    const platform::DefaultApplication viewer =
        platform::defaultApplication("application/x-tandrel-test");
    EXPECT_EQ(viewer.command, (QStringList{"sh", "-c", "exit 0", "--zoom=100%"}));
    EXPECT_FALSE(viewer.terminal);
    const platform::DefaultApplication editor =
        platform::defaultApplication("application/x-tandrel-terminal");
    EXPECT_EQ(editor.command, QStringList{"vi"});
    EXPECT_TRUE(editor.terminal);
    EXPECT_TRUE(platform::defaultApplication("application/x-tandrel-nothing").command.isEmpty());
}
