#include "platform/directorymonitor.h"
#include "platform/textdecoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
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

    // Runs the event loop until the condition holds, or a generous limit passed.
    static bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(2000);
        }
        return condition();
    }
    void waitFor(size_t n) {
        waitUntil([&] { return seen.size() >= n; });
    }
    // Waits for one report. Reports of one folder arrive in the order of the changes, so once
    // a change made last is seen, anything the earlier changes would have caused is in.
    bool waitForReport(const Seen& report) {
        return waitUntil([&] { return std::find(seen.begin(), seen.end(), report) != seen.end(); });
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
    // A second monitor on the same folder: once it has reported a change, everything the
    // monitor under test posted before that change has been delivered (or dropped).
    struct Witness {
        explicit Witness(const QString& folder) {
            monitor.OnChange = [this](TDirectoryMonitor&, TDirectoryMonitorAction,
                                      const QString& path) { paths << path; };
            monitor.setDirectory(folder);
            monitor.Start();
            waitUntil([this] { return monitor.Watching(); });
        }
        bool sees(const QString& path) {
            return waitUntil([&] { return paths.contains(path); });
        }
        TDirectoryMonitor monitor;
        QStringList paths;
    };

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
    ASSERT_TRUE(waitForReport({daFileRemoved, path("b.txt")}));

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
    touch(path("sentinel"));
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
        // A last change of a kind this set reports: once it is in, the others would be too.
        Seen last{daFileModified, path("sentinel")};
        if (c.fileAdded) {
            last = {daFileAdded, path(QStringLiteral("z-") + c.name)};
            touch(last.path);
        } else if (c.folderAdded) {
            last = {daFileAdded, path(QStringLiteral("z-") + c.name)};
            ASSERT_TRUE(QDir().mkdir(last.path));
        } else {
            ASSERT_EQ(::chmod(fileNameToBytes(last.path).constData(), 0600), 0);
        }
        ASSERT_TRUE(waitForReport(last));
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
    ASSERT_TRUE(waitForReport({daFileAdded, path("top.txt")}));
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
    ASSERT_TRUE(waitForReport({daFileAdded, path("sub/new")}));
    // A folder made after the start is watched as well, also after it is renamed.
    touch(path("sub/new/n.txt"));
    ASSERT_TRUE(waitForReport({daFileAdded, path("sub/new/n.txt")}));
    ASSERT_EQ(::rename(fileNameToBytes(path("sub/new")).constData(),
                       fileNameToBytes(path("sub/renamed")).constData()),
              0);
    ASSERT_TRUE(waitForReport({daFileRenamedNewName, path("sub/renamed")}));
    touch(path("sub/renamed/r.txt"));
    ASSERT_TRUE(waitForReport({daFileAdded, path("sub/renamed/r.txt")}));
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
    Witness witness(dir.path());
    touch(path("after-stop"));
    ASSERT_TRUE(witness.sees(path("after-stop")));
    EXPECT_TRUE(seen.empty());

    // A restart on another folder reports that folder only.
    QTemporaryDir other;
    monitor.setDirectory(other.path());
    start();
    touch(path("old-folder"));
    touch(other.path() + "/new-folder");
    ASSERT_TRUE(waitForReport({daFileAdded, other.path() + "/new-folder"}));
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
        EXPECT_EQ(s.path, other.path() + "/new-folder");
    }
}

TEST_F(DirectoryMonitorTest, FolderThatGoesAwayIsReportedOnce) {
    monitor.setDirectory(path("missing"));
    monitor.Start();
    EXPECT_TRUE(monitor.Active());
    monitor.Stop();
    EXPECT_FALSE(monitor.Active());

    // Gone before the watch is set up (deleted just after a panel read it): reported too,
    // or the panel would stay on it.
    for (const char* gone : {"missing", "file/below"}) {
        SCOPED_TRACE(gone);
        seen.clear();
        touch(path("file"));
        monitor.setDirectory(path(gone));
        monitor.Start();
        ASSERT_TRUE(waitForReport({daFolderGone, path(gone)}));
        monitor.Stop();
    }

    // Deleted, or moved away (the watch would follow it to its new place).
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "deleted");
        seen.clear();
        ASSERT_TRUE(QDir().mkpath(path("doomed/inside")));
        monitor.setDirectory(path("doomed"));
        start();
        if (moved) {
            ASSERT_EQ(::rename(fileNameToBytes(path("doomed")).constData(),
                               fileNameToBytes(path("elsewhere")).constData()),
                      0);
            touch(path("elsewhere/late"));
        } else {
            ASSERT_TRUE(QDir(path("doomed")).removeRecursively());
        }
        ASSERT_TRUE(waitForReport({daFolderGone, path("doomed")}));
        Witness witness(dir.path());
        touch(path("after"));
        ASSERT_TRUE(witness.sees(path("after")));
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                                [](const Seen& s) { return s.action == daFolderGone; }),
                  1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), Seen{daFileAdded, path("elsewhere/late")}),
                  0);
        monitor.Stop();
        QDir(path("elsewhere")).removeRecursively();
    }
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
    Witness witness(dir.path());
    touch(path("after"));
    ASSERT_TRUE(witness.sees(path("after")));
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
