#include "platform/directorymonitor.h"
#include "platform/textdecoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

struct Seen {
    TDirectoryMonitorAction action;
    QString path;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << int(s.action) << ":" << s.path.toStdString();
}

class DirectoryMonitorTest : public ::testing::Test {
protected:
    DirectoryMonitorTest() {
        monitor.OnChange = [this](TDirectoryMonitor&, TDirectoryMonitorAction action,
                                  const QString& path) {
            seen.push_back({action, path});
        };
        monitor.setDirectory(dir.path());
    }

    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    static void touch(const QString& p) {
        const int fd = ::open(fileNameToBytes(p).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    static void append(const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }

    // Runs the event loop until n reports arrived, or a generous limit passed; then a little
    // longer, so reports that should not come get their chance to show up.
    void waitFor(size_t n) {
        QElapsedTimer t;
        t.start();
        while (seen.size() < n && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(2000);
        }
        settle();
    }
    // Starts the monitor and waits until its worker watches the folder.
    void start() {
        monitor.Start();
        QElapsedTimer t;
        t.start();
        while (!monitor.Watching() && t.elapsed() < 5000) {
            usleep(1000);
        }
        ASSERT_TRUE(monitor.Watching());
    }
    void settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 80) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(2000);
        }
    }

    QTemporaryDir dir;
    TDirectoryMonitor monitor;
    std::vector<Seen> seen;
};

} // namespace

TEST_F(DirectoryMonitorTest, ReportsEachKindOfChangeWithItsFullPath) {
    monitor.setSubdirectories(false);
    start();
    ASSERT_TRUE(monitor.Active());

    touch(path("a.txt"));
    waitFor(2);
    append(path("a.txt"));
    ASSERT_EQ(::rename(fileNameToBytes(path("a.txt")).constData(),
                       fileNameToBytes(path("b.txt")).constData()),
              0);
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    ASSERT_TRUE(QFile::remove(path("b.txt")));
    waitFor(7);

    // Creating gives "added" and, when the file is closed after writing, "modified"; repeats
    // of one report in a row are folded.
    const std::vector<Seen> expected = {
        {daFileAdded, path("a.txt")},          {daFileModified, path("a.txt")},
        {daFileRenamedOldName, path("a.txt")}, {daFileRenamedNewName, path("b.txt")},
        {daFileAdded, path("folder")},         {daFileRemoved, path("b.txt")},
    };
    std::vector<Seen> withoutRepeats;
    for (const Seen& s : seen) {
        if (withoutRepeats.empty() || !(withoutRepeats.back() == s)) {
            withoutRepeats.push_back(s);
        }
    }
    EXPECT_EQ(withoutRepeats, expected);
}

TEST_F(DirectoryMonitorTest, ActionSetChoosesWhatIsReported) {
    struct Case {
        const char* name;
        TActionsToWatch actions;
        bool fileAdded;
        bool folderAdded;
        bool attributeChange;
    };
    const Case cases[] = {
        {"file names", actionSet({awChangeFileName}), true, false, false},
        {"folder names", actionSet({awChangeDirName}), false, true, false},
        {"attributes", actionSet({awChangeAttributes}), false, false, true},
        {"security", actionSet({awChangeSecurity}), false, false, true},
        {"everything", allActions(), true, true, true},
    };
    touch(path("existing"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        monitor.setSubdirectories(false);
        monitor.setActions(c.actions);
        start();
        const QString file = path(QStringLiteral("f-") + c.name);
        const QString folder = path(QStringLiteral("d-") + c.name);
        touch(file);
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chmod(fileNameToBytes(path("existing")).constData(), 0600), 0);
        ASSERT_EQ(::chmod(fileNameToBytes(path("existing")).constData(), 0644), 0);
        waitFor(1);
        monitor.Stop();
        const auto has = [&](TDirectoryMonitorAction a, const QString& p) {
            return std::find(seen.begin(), seen.end(), Seen{a, p}) != seen.end();
        };
        EXPECT_EQ(has(daFileAdded, file), c.fileAdded);
        EXPECT_EQ(has(daFileAdded, folder), c.folderAdded);
        EXPECT_EQ(has(daFileModified, path("existing")), c.attributeChange);
    }
}

TEST_F(DirectoryMonitorTest, SubfoldersAreWatchedOnlyWhenAsked) {
    ASSERT_TRUE(QDir().mkpath(path("sub/deeper")));

    monitor.setSubdirectories(false);
    start();
    touch(path("sub/quiet.txt"));
    touch(path("top.txt"));
    waitFor(1);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.path, path("top.txt"));
    }

    seen.clear();
    monitor.setSubdirectories(true); // restarts the running monitor
    ASSERT_TRUE(monitor.Active());
    QElapsedTimer watching;
    watching.start();
    while (!monitor.Watching() && watching.elapsed() < 5000) {
        usleep(1000);
    }
    touch(path("sub/deeper/d.txt"));
    ASSERT_TRUE(QDir().mkdir(path("sub/new")));
    waitFor(2);
    // A folder made after the start is watched as well, also after it is renamed.
    touch(path("sub/new/n.txt"));
    waitFor(3);
    ASSERT_EQ(::rename(fileNameToBytes(path("sub/new")).constData(),
                       fileNameToBytes(path("sub/renamed")).constData()),
              0);
    waitFor(5);
    touch(path("sub/renamed/r.txt"));
    waitFor(6);
    const auto has = [&](TDirectoryMonitorAction a, const QString& p) {
        return std::find(seen.begin(), seen.end(), Seen{a, p}) != seen.end();
    };
    EXPECT_TRUE(has(daFileAdded, path("sub/deeper/d.txt")));
    EXPECT_TRUE(has(daFileAdded, path("sub/new")));
    EXPECT_TRUE(has(daFileAdded, path("sub/new/n.txt")));
    EXPECT_TRUE(has(daFileRenamedOldName, path("sub/new")));
    EXPECT_TRUE(has(daFileRenamedNewName, path("sub/renamed")));
    EXPECT_TRUE(has(daFileAdded, path("sub/renamed/r.txt")));
}

TEST_F(DirectoryMonitorTest, MovesAcrossTheBorderAreAddsAndRemoves) {
    QTemporaryDir outside;
    touch(outside.path() + "/incoming");
    touch(path("outgoing"));
    monitor.setSubdirectories(false);
    start();
    ASSERT_EQ(::rename(fileNameToBytes(outside.path() + "/incoming").constData(),
                       fileNameToBytes(path("incoming")).constData()),
              0);
    ASSERT_EQ(::rename(fileNameToBytes(path("outgoing")).constData(),
                       fileNameToBytes(outside.path() + "/outgoing").constData()),
              0);
    waitFor(2);
    EXPECT_EQ(seen, (std::vector<Seen>{{daFileAdded, path("incoming")},
                                       {daFileRemoved, path("outgoing")}}));
}

TEST_F(DirectoryMonitorTest, NamesThatAreNotUtf8KeepTheirBytes) {
    start();
    const QByteArray raw = fileNameToBytes(dir.path()) + "/caf\xe9.txt";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    waitFor(1);
    ::unlink(raw.constData()); // QTemporaryDir cannot remove names that are not UTF-8
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(fileNameToBytes(seen.front().path), raw);
}

TEST_F(DirectoryMonitorTest, StopEndsTheWorkerAndDropsWhatWasNotDelivered) {
    start();
    touch(path("before-stop"));
    // Give the worker time to post the report, but do not let the event loop deliver it.
    usleep(100 * 1000);
    monitor.Stop();
    EXPECT_FALSE(monitor.Active());
    touch(path("after-stop"));
    settle();
    EXPECT_TRUE(seen.empty());

    // A restart on another folder reports that folder only.
    QTemporaryDir other;
    monitor.setDirectory(other.path());
    start();
    touch(path("old-folder"));
    touch(other.path() + "/new-folder");
    waitFor(1);
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
        EXPECT_EQ(s.path, other.path() + "/new-folder");
    }
}

TEST_F(DirectoryMonitorTest, FolderThatCannotBeWatchedOrGoesAwayGivesNoReports) {
    monitor.setDirectory(path("missing"));
    monitor.Start();
    EXPECT_TRUE(monitor.Active());
    settle();
    monitor.Stop();

    ASSERT_TRUE(QDir().mkdir(path("doomed")));
    monitor.setDirectory(path("doomed"));
    start();
    ASSERT_TRUE(QDir(path("doomed")).removeRecursively());
    settle();
    EXPECT_TRUE(seen.empty());
    monitor.Stop();
    EXPECT_FALSE(monitor.Active());
}

TEST_F(DirectoryMonitorTest, DestroyingWithReportsInFlightIsSafe) {
    auto doomed = std::make_unique<TDirectoryMonitor>();
    int calls = 0;
    doomed->OnChange = [&](TDirectoryMonitor&, TDirectoryMonitorAction, const QString&) {
        ++calls;
    };
    doomed->setDirectory(dir.path());
    doomed->Start();
    QElapsedTimer watching;
    watching.start();
    while (!doomed->Watching() && watching.elapsed() < 5000) {
        usleep(1000);
    }
    for (int i = 0; i < 50; ++i) {
        touch(path(QString::number(i)));
    }
    usleep(50 * 1000);
    doomed.reset();
    settle();
    EXPECT_EQ(calls, 0);
}

TEST(DirectoryMonitorMask, KindsOfChangeMapOntoInotifyEvents) {
    const std::uint32_t names = TDirectoryMonitor::inotifyMask(actionSet({awChangeFileName}));
    EXPECT_EQ(names, TDirectoryMonitor::inotifyMask(actionSet({awChangeDirName})));
    EXPECT_NE(names, 0u);
    const std::uint32_t writes = TDirectoryMonitor::inotifyMask(actionSet({awChangeLastWrite}));
    EXPECT_EQ(writes, TDirectoryMonitor::inotifyMask(actionSet({awChangeSize})));
    EXPECT_EQ(names & writes, 0u);
    EXPECT_EQ(TDirectoryMonitor::inotifyMask(TActionsToWatch()), 0u);
}
