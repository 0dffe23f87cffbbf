/*
 * Launches real programs through SystemLauncher and ElevatedStart and checks what reached them.
 * Most tests write a shell script that records its working folder and arguments in a marker file,
 * launch it, and wait for that file, because a launch returns without waiting for the program to
 * end. Results are 0, an errno value or NoApplication. PATH and the current folder belong to the
 * whole process, so the tests that change them put them back.
 */
#include "platform/elevatedstart.h"
#include "platform/folderlisting.h"
#include "platform/launcher.h"
#include "support/fakelauncher.h"
#include "support/panelwait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ElevatedStart;
using platform::SystemLauncher;

namespace {

// Returns void because the fatal assertions need it. The file is closed before it can be launched,
// since Linux refuses to execute a file that is still open for writing.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ASSERT_TRUE(f.setPermissions(permissions));
}

// The two sets differ only in the owner's execute bit, so files with equal content show what that
// bit alone decides.
constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;

// A script that writes its working folder and then each argument, one a line, to marker.
QByteArray recorder(const QString& marker) {
    // The lines go to a ".part" file that is renamed when complete, so a marker that exists is
    // never half-written. printf repeats its format for each argument, and the quoted "$@" keeps
    // spaces and empty arguments. The marker's path stands in single quotes and must not contain
    // one itself.
    return "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" + QFile::encodeName(marker) +
           ".part'\nmv '" + QFile::encodeName(marker) + ".part' '" + QFile::encodeName(marker) +
           "'\n";
}

// Waits up to ten seconds and gives an empty list if the marker does not appear, so the caller's
// comparison fails instead of hanging.
QStringList waitForLines(const QString& marker) {
    if (!QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000)) {
        return {};
    }
    QFile f(marker);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // The final newline leaves one empty piece after the split. Just that one is dropped, so an
    // empty last argument survives: "a\n\n" splits into "a", "" and "", and gives "a" and "".
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Sets PATH for the lifetime of the object.
class PathOverride {
public:
    // The environment is shared by the process: the old value is kept here and put back when the
    // object goes out of scope, also when a fatal assertion leaves the test early.
    explicit PathOverride(const QByteArray& path) : saved_(qgetenv("PATH")) {
        qputenv("PATH", path);
    }
    ~PathOverride() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

} // namespace

TEST(Launcher, WhatCountsAsExecutable) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path();
    // The literal is split after \x7f because the E that follows is a hex digit and would be taken
    // into the escape. The length is given since the content ends in a zero byte.
    writeFile(d + "/elf",
              QByteArray("\x7f"
                         "ELF\2\1\1\0",
                         8),
              executable);
    writeFile(d + "/script", "#!/bin/sh\nexit 0\n", executable);
    writeFile(d + "/script-no-x", "#!/bin/sh\nexit 0\n", plain);
    writeFile(d + "/text-with-x", "just text\n", executable);
    // One byte, shorter than the "#!" of a script: a file that ends early must be answered with
    // false, not misread.
    writeFile(d + "/tiny", "#", executable);
    ASSERT_TRUE(QDir(d).mkdir("folder"));
    ASSERT_TRUE(QFile::link(d + "/script", d + "/link-to-script"));
    struct Case {
        const char* name;
        bool expected;
    };
    // It takes both the execute bit and a recognised beginning: script-no-x lacks the first,
    // text-with-x the second. A link is judged by its target, and a folder does not count whatever
    // its bits are.
    const Case cases[] = {
        {"elf", true},          {"script", true}, {"link-to-script", true}, {"script-no-x", false},
        {"text-with-x", false}, {"tiny", false},  {"folder", false},        {"missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemLauncher::isExecutable(d + "/" + c.name), c.expected);
    }
}

TEST(Launcher, StartPassesArgumentsUntouchedInTheFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString marker = tmp.path() + "/marker";
    writeFile(tmp.path() + "/rec.sh", recorder(marker), executable);
    ASSERT_TRUE(QDir(tmp.path()).mkdir("work dir"));
    SystemLauncher launcher;
    // Each of these would change if a shell saw the command line: split at the space, run,
    // expanded, unquoted or dropped.
    const QStringList arguments{"two words", "$(touch pwned)", "*", "'quoted'", ""};
    ASSERT_EQ(launcher.start(tmp.path() + "/rec.sh", arguments, tmp.path() + "/work dir"), 0);
    EXPECT_EQ(waitForLines(marker), QStringList{tmp.path() + "/work dir"} + arguments);
    // The name in the substitution is relative, so a shell would have made the file in the working
    // folder.
    EXPECT_FALSE(QFile::exists(tmp.path() + "/work dir/pwned"));
}

TEST(Launcher, StartFailuresAreErrnoValues) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    writeFile(tmp.path() + "/not-executable", "#!/bin/sh\n", plain);
    SystemLauncher launcher;
    EXPECT_EQ(launcher.start(tmp.path() + "/missing", {}, tmp.path()), ENOENT);
    // A name without a slash is looked up in PATH; not finding it gives the same ENOENT as a
    // missing path.
    EXPECT_EQ(launcher.start("tandrel-no-such-program", {}, tmp.path()), ENOENT);
    // The program exists here, so the error can only come from the missing working folder.
    EXPECT_EQ(launcher.start("sh", {"-c", "exit 0"}, tmp.path() + "/no-folder"), ENOENT);
    EXPECT_EQ(launcher.start(tmp.path() + "/not-executable", {}, tmp.path()), EACCES);
    EXPECT_EQ(launcher.start(tmp.path(), {}, tmp.path()), EACCES);
}

TEST(Launcher, OpenStartsExecutablesInTheirFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkdir("bin"));
    const QString marker = tmp.path() + "/marker";
    writeFile(tmp.path() + "/bin/tool", recorder(marker), executable);
    SystemLauncher launcher;
    QString error;
    // The recorder sits in a subfolder so that its own folder can be told from the one above. The
    // single recorded line also shows that it got no arguments.
    ASSERT_EQ(launcher.open(tmp.path() + "/bin/tool", &error), 0) << error.toStdString();
    EXPECT_EQ(waitForLines(marker), QStringList{tmp.path() + "/bin"});
}

TEST(Launcher, OpenMissingFileReportsTheReason) {
    SystemLauncher launcher;
    QString error;
    EXPECT_EQ(launcher.open("/nonexistent/tandrel/file.txt", &error), ENOENT);
    EXPECT_EQ(error, "No such file or directory");
}

TEST(Launcher, OpenUsesTheDefaultApplicationOfTheTypeInTheFilesFolder) {
    // The test main points XDG_DATA_HOME and XDG_CONFIG_HOME at a private folder, so the
    // default applications can be set up here. GIO reads them once per process: both
    // applications are written before the first launch.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString opened = tmp.path() + "/opened";
    const QString openedElsewhere = tmp.path() + "/opened-elsewhere";
    // Each application gets a marker of its own, so the test sees which of the two was started.
    writeFile(tmp.path() + "/viewer.sh", recorder(opened), executable);
    writeFile(tmp.path() + "/table.sh", recorder(openedElsewhere), executable);
    ASSERT_TRUE(QDir(tmp.path()).mkpath("docs"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("own"));
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    ASSERT_TRUE(QDir().mkpath(apps));
    writeFile(apps + "/tandrel-test-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Test viewer\nMimeType=text/plain;\nExec=" +
                  QFile::encodeName(tmp.path()) + "/viewer.sh %f\n",
              plain);
    // This one names its own working folder, which wins.
    writeFile(apps + "/tandrel-test-table.desktop",
              "[Desktop Entry]\nType=Application\nName=Test table\nMimeType=text/csv;\nExec=" +
                  QFile::encodeName(tmp.path()) +
                  "/table.sh %f\nPath=" + QFile::encodeName(tmp.path()) + "/own\n",
              plain);
    // The shell script type is mapped to the viewer for the openWithApplication step further down,
    // where a script must be shown and not run.
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
              "[Default Applications]\ntext/plain=tandrel-test-viewer.desktop\n"
              "application/x-shellscript=tandrel-test-viewer.desktop\n"
              "text/csv=tandrel-test-table.desktop\n",
              plain);
    writeFile(tmp.path() + "/docs/read me.txt", "hello\n", plain);
    writeFile(tmp.path() + "/docs/table.csv", "a,b\n1,2\n", plain);

    SystemLauncher launcher;
    QString error;
    // The viewer's entry has no Path, so it runs in the folder of the file. %f becomes a single
    // argument although the name contains a space.
    ASSERT_EQ(launcher.open(tmp.path() + "/docs/read me.txt", &error), 0) << error.toStdString();
    EXPECT_EQ(waitForLines(opened),
              (QStringList{tmp.path() + "/docs", tmp.path() + "/docs/read me.txt"}));
    ASSERT_EQ(launcher.open(tmp.path() + "/docs/table.csv", &error), 0) << error.toStdString();
    EXPECT_EQ(waitForLines(openedElsewhere),
              (QStringList{tmp.path() + "/own", tmp.path() + "/docs/table.csv"}));

    // Edit (F4): any file goes to the text editor, its name in the argument vector as it is.
    const QString odd = tmp.path() + "/docs/$(touch pwned) 'q' ;.csv";
    writeFile(odd, "x\n", plain);
    // The marker of the launch before would satisfy waitForLines at once, so it has to go first.
    QFile::remove(opened);
    ASSERT_EQ(launcher.openAs(odd, "text/plain", &error), 0) << error.toStdString();
    const QStringList edited = waitForLines(opened);
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited[1], odd);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/docs/pwned"));
    EXPECT_EQ(launcher.openAs(tmp.path() + "/docs/missing.txt", "text/plain", &error), ENOENT);
    // openAs answers ENOENT when nothing handles the type, where open and openWithApplication
    // answer NoApplication.
    EXPECT_EQ(launcher.openAs(odd, "application/x-nothing-opens-this", &error), ENOENT);
    EXPECT_FALSE(error.isEmpty());

    // Opening with the application never starts the file, executable or not: a script goes
    // to the viewer of its text type.
    const QString script = tmp.path() + "/docs/tool";
    const QString scriptRan = tmp.path() + "/script-ran";
    // The script would leave its own marker if it were run, which the check on scriptRan below
    // rules out.
    writeFile(script, recorder(scriptRan), executable);
    QFile::remove(opened);
    ASSERT_EQ(launcher.openWithApplication(script, &error), 0) << error.toStdString();
    EXPECT_EQ(waitForLines(opened), (QStringList{tmp.path() + "/docs", script}));
    EXPECT_FALSE(QFile::exists(scriptRan));
    writeFile(tmp.path() + "/docs/program",
              QByteArray("\x7f"
                         "ELF\x02\x01\x01",
                         7),
              executable);
    // A program has no application to show it, and the execute bit must not make this call fall
    // back to starting it.
    EXPECT_EQ(launcher.openWithApplication(tmp.path() + "/docs/program", &error),
              platform::Launcher::NoApplication)
        << error.toStdString();

    // A type nothing opens is told apart from a failure: the caller offers open-with.
    writeFile(tmp.path() + "/docs/blob.tandrel-unknown", QByteArray("\x00\x01\x02\xff", 4), plain);
    EXPECT_EQ(launcher.open(tmp.path() + "/docs/blob.tandrel-unknown", &error),
              platform::Launcher::NoApplication)
        << error.toStdString();
}

TEST(Launcher, StartWithoutAFolderUsesTheProgramsCurrentFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString marker = tmp.path() + "/marker";
    writeFile(tmp.path() + "/rec.sh", recorder(marker), executable);
    ASSERT_TRUE(QDir(tmp.path()).mkdir("panel folder"));
    const QString saved = platform::FolderListing::currentFolder();
    platform::FolderListing::setCurrentFolder(tmp.path() + "/panel folder");
    SystemLauncher launcher;
    // A null folder stands for the one set through FolderListing, not for the folder of the
    // script.
    ASSERT_EQ(launcher.start(tmp.path() + "/rec.sh", {}, QString()), 0);
    EXPECT_EQ(waitForLines(marker), QStringList{tmp.path() + "/panel folder"});

    // A current folder that is gone no longer stops programs from starting.
    ASSERT_TRUE(QDir(tmp.path()).rmdir("panel folder"));
    // Without this the second wait would read the lines of the first launch.
    QFile::remove(marker);
    ASSERT_EQ(launcher.start(tmp.path() + "/rec.sh", {}, QString()), 0);
    // Just the count is checked, as the folder used instead is not laid down here: one line for
    // the working folder and none for arguments.
    EXPECT_EQ(waitForLines(marker).size(), 1);
    platform::FolderListing::setCurrentFolder(saved);
}

TEST(Launcher, ElevationGoesThroughPkexec) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    {
        // PATH holds nothing but the still empty temporary folder. The block ends before the next
        // override, so that one builds on the restored PATH.
        PathOverride path(QFile::encodeName(tmp.path()));
        SystemLauncher launcher;
        ElevatedStart watch;
        EXPECT_EQ(launcher.restartElevated("/root", watch), ENOENT); // no pkexec on PATH
    }
    const QString marker = tmp.path() + "/marker";
    writeFile(tmp.path() + "/pkexec", recorder(marker), executable);
    PathOverride path(QFile::encodeName(tmp.path()) + ":" + qgetenv("PATH"));
    SystemLauncher launcher;
    ElevatedStart watch;
    // Connected before the launch, so an early end is not missed.
    QSignalSpy ended(&watch, &ElevatedStart::ended);
    ASSERT_EQ(launcher.restartElevated("/root/secret folder", watch), 0);
    const QStringList lines = waitForLines(marker);
    // Seven lines are the least: working folder, env, --chdir, program, ready file, "--" and
    // folder. Environment assignments, if there are some, come between --chdir and the program.
    ASSERT_GE(lines.size(), 7);
    // pkexec runs where we are; env takes the folder and starts this very program last, with
    // the ready file and the folder on its command line, so that the folder wins over the one
    // root's configuration stores.
    EXPECT_EQ(lines[0], QDir::currentPath());
    EXPECT_EQ(lines[1], QStandardPaths::findExecutable("env"));
    EXPECT_EQ(lines[2], "--chdir=/root/secret folder");
    // Counted from the end because the number of assignments varies. With two of them there are 9
    // lines, the program is at index 5, and mid(3, 2) takes the assignments; with none it is at 3
    // and the loop below has nothing to check.
    const qsizetype program = lines.size() - 4;
    EXPECT_EQ(lines[program], QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines[program + 1], "--ready-file=" + watch.readyFile());
    EXPECT_EQ(lines[program + 2], "--");
    EXPECT_EQ(lines.last(), "/root/secret folder");
    // Only variables that lead to the user's display may be passed on; another one in the list
    // fails the test.
    for (const QString& assignment : lines.mid(3, program - 3)) {
        EXPECT_TRUE(assignment.startsWith("DISPLAY=") || assignment.startsWith("XAUTHORITY=") ||
                    assignment.startsWith("WAYLAND_DISPLAY=") ||
                    assignment.startsWith("XDG_RUNTIME_DIR="))
            << assignment.toStdString();
    }
    // The recorder ends without making the ready file: no instance came up.
    ASSERT_TRUE(ended.wait(10000));
    // The value is the exit code of the recorder, which ended normally.
    EXPECT_EQ(ended.first().first().toInt(), 0);
}

TEST(Launcher, TheElevatedInstanceSignalsThroughAPrivateReadyFile) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Stand-ins for pkexec: one whose program comes up and makes the ready file, and ones
    // that end as pkexec does when the question is cancelled or refused.
    const QByteArray findReadyFile =
        "#!/bin/sh\nfor a; do case \"$a\" in --ready-file=*) f=\"${a#--ready-file=}\";; "
        "esac; done\n";
    // The sleep keeps the process alive for a second after it makes the file, so that the file is
    // there while the program still runs.
    writeFile(tmp.path() + "/comes-up", findReadyFile + ": > \"$f\"\nsleep 1\n", executable);
    writeFile(tmp.path() + "/cancelled", "#!/bin/sh\nexit 126\n", executable);
    writeFile(tmp.path() + "/refused", "#!/bin/sh\nexit 127\n", executable);

    struct Case {
        const char* script;
        bool running;
        int exitCode;
    };
    for (const Case& c :
         {Case{"comes-up", true, 0}, Case{"cancelled", false, 126}, Case{"refused", false, 127}}) {
        SCOPED_TRACE(c.script);
        ElevatedStart watch;
        QSignalSpy running(&watch, &ElevatedStart::running);
        QSignalSpy ended(&watch, &ElevatedStart::ended);
        // Comes before start because the command line carries the path of the ready file.
        ASSERT_EQ(watch.prepare(), 0);
        ASSERT_EQ(watch.start({tmp.path() + "/" + c.script,
                               QLatin1String(ElevatedStart::Option) + watch.readyFile()},
                              tmp.path()),
                  0);
        // Waits for whichever signal comes first. Where the program comes up, ended is not
        // checked, since the script also ends by itself a second later.
        ASSERT_TRUE(waitUntil([&] { return running.size() + ended.size() > 0; }));
        EXPECT_EQ(running.size(), c.running ? 1 : 0);
        if (!c.running) {
            ASSERT_EQ(ended.size(), 1);
            EXPECT_EQ(ended.first().first().toInt(), c.exitCode);
        }
    }

    // The folder of the ready files is the user's alone; one that others may enter is refused.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/tandrel";
    struct stat st;
    // lstat looks at the entry itself, so a link in place of the folder would not pass with its
    // target's mode. The folder exists by now because prepare succeeded above.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // 0733 lets group and others enter and write, which is enough for prepare to refuse with
    // EPERM.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0733), 0);
    ElevatedStart open;
    EXPECT_EQ(open.prepare(), EPERM);
    // The mode is put back, or the prepare below would be refused too.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);

    // The elevated side never follows a link planted where the ready file should be.
    ElevatedStart watch;
    ASSERT_EQ(watch.prepare(), 0);
    const QString victim = tmp.path() + "/victim";
    // The link can be made because prepare leaves the path itself free. Its target does not exist,
    // so a create that followed the link would make victim appear.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(watch.readyFile()).constData()),
              0);
    EXPECT_EQ(ElevatedStart::signalReady(watch.readyFile()), EEXIST);
    EXPECT_FALSE(QFileInfo::exists(victim));
    ::unlink(QFile::encodeName(watch.readyFile()).constData());
    // With the link gone the same call makes the file itself, as a regular file.
    EXPECT_EQ(ElevatedStart::signalReady(watch.readyFile()), 0);
    EXPECT_TRUE(QFileInfo(watch.readyFile()).isFile());
}

TEST(Launcher, FakeRecordsRequests) {
    platform::FakeLauncher fake;
    // The fake returns this value from both calls and still records them, so a caller's handling
    // of failure can be tested without launching anything.
    fake.result = EACCES;
    platform::Launcher& launcher = fake;
    EXPECT_EQ(launcher.start("prog", {"a", "b"}, "/w"), EACCES);
    ElevatedStart watch;
    EXPECT_EQ(launcher.restartElevated("/root", watch), EACCES);
    // A start is recorded as the program, its arguments joined by spaces, then "@" and the folder.
    EXPECT_EQ(fake.started, QStringList{"prog a b@/w"});
    ASSERT_EQ(fake.elevated.size(), 1);
    EXPECT_TRUE(fake.elevated[0].endsWith("@/root"));
}
