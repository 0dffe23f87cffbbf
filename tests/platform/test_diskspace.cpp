#include "platform/diskspace.h"
#include "platform/drivestates.h"
#include "platform/mountwatcher.h"
#include "support/fakevolumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

using namespace platform;

namespace {

struct Report {
    std::int64_t freeBytes;
    std::int64_t totalBytes;
    bool operator==(const Report&) const = default;
};

FakeVolumes oneDrive(std::optional<SpaceInfo> space) {
    FakeVolumes volumes;
    Volume usb;
    usb.mountPoint = QStringLiteral("/media/usb");
    volumes.list.push_back({usb, space});
    return volumes;
}

} // namespace

// Lets the watcher's question to the drive come back.
void answered(DriveStates& drives) {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    while (drives.isAsking(QStringLiteral("/media/usb")) && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

TEST(DiskSpace, ReportsOnlyChangesAndNothingWhileTheDriveCannotBeRead) {
    FakeVolumes volumes = oneDrive(SpaceInfo{100, 1000});
    DriveStates drives(volumes);
    TDiskSpace watcher(drives, QStringLiteral("/media/usb"));
    answered(drives);
    std::vector<Report> reports;
    watcher.OnSpaceChange = [&](TDiskSpace&, std::int64_t f, std::int64_t t) {
        reports.push_back({f, t});
    };
    // The values at creation are known but not reported.
    EXPECT_EQ(watcher.DiskFree(), 100);
    EXPECT_EQ(watcher.DiskTotal(), 1000);

    struct Step {
        std::optional<SpaceInfo> space;
        std::vector<Report> expected; // all reports so far
        std::int64_t storedFree;
    };
    const Step steps[] = {
        {SpaceInfo{100, 1000}, {}, 100},                                 // unchanged
        {SpaceInfo{90, 1000}, {{90, 1000}}, 90},                         // free space fell
        {std::nullopt, {{90, 1000}}, -1},                                // not readable: nothing
        {SpaceInfo{90, 1000}, {{90, 1000}, {90, 1000}}, 90},             // readable again: a change
        {SpaceInfo{90, 2000}, {{90, 1000}, {90, 1000}, {90, 2000}}, 90}, // other medium
    };
    for (const Step& step : steps) {
        volumes.list[0].space = step.space;
        watcher.poll();
        answered(drives);
        EXPECT_EQ(reports, step.expected);
        EXPECT_EQ(watcher.DiskFree(), step.storedFree);
    }
}

TEST(DiskSpace, TimerPollsAndANewRootIsReadQuietly) {
    FakeVolumes volumes = oneDrive(SpaceInfo{100, 1000});
    Volume other;
    other.mountPoint = QStringLiteral("/mnt/other");
    volumes.list.push_back({other, SpaceInfo{5, 50}});
    DriveStates drives(volumes);
    TDiskSpace watcher(drives, QStringLiteral("/media/usb"), nullptr, 10);
    int reports = 0;
    watcher.OnSpaceChange = [&](TDiskSpace&, std::int64_t, std::int64_t) { ++reports; };

    watcher.setDiskRoot(QStringLiteral("/mnt/other"));
    QElapsedTimer first;
    first.start();
    while (watcher.DiskFree() != 5 && first.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(watcher.DiskFree(), 5);
    EXPECT_EQ(reports, 0);

    volumes.list[1].space = SpaceInfo{4, 50};
    QElapsedTimer t;
    t.start();
    while (reports == 0 && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(watcher.DiskFree(), 4);
}

TEST(DriveStates, ADriveThatDoesNotAnswerIsMarkedAndAskedAgainLater) {
    FakeVolumes volumes = oneDrive(SpaceInfo{100, 1000});
    volumes.list[0].responding = false;
    DriveStates drives(volumes);
    std::vector<QString> changes;
    QObject::connect(&drives, &DriveStates::changed,
                     [&changes](const QString& drive) { changes.push_back(drive); });
    EXPECT_EQ(drives.status(QStringLiteral("/media/usb")).health, DriveHealth::Unknown);
    drives.refresh(QStringLiteral("/media/usb"));
    drives.refresh(QStringLiteral("/media/usb")); // one question at a time
    answered(drives);
    EXPECT_EQ(drives.status(QStringLiteral("/media/usb")).health, DriveHealth::NotResponding);
    EXPECT_EQ(changes.size(), 1u);

    volumes.list[0].responding = true;
    drives.refresh(QStringLiteral("/media/usb"));
    answered(drives);
    const DriveStatus status = drives.status(QStringLiteral("/media/usb"));
    EXPECT_EQ(status.health, DriveHealth::Ready);
    EXPECT_EQ(status.space, (SpaceInfo{100, 1000}));
    EXPECT_EQ(changes.size(), 2u);
}

namespace {

// A mount table that no other process changes, for this thread while it lasts. A copy of the
// table is not enough: the kernel takes a copied mount away when another process deletes its
// mount point (another test ending), and that is a change too. So the copy keeps only the
// root, /proc and the mounts that hold the temporary folder.
class OwnMountTable {
public:
    OwnMountTable() {
        original_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || ::unshare(CLONE_NEWNS) != 0) {
            why_ = std::strerror(errno);
            return;
        }
        own_ = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = std::strerror(errno);
            return;
        }
        const QString temp = QDir::tempPath() + QLatin1Char('/');
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly)) {
            why_ = "no /proc/self/mountinfo";
            return;
        }
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 5) {
                continue;
            }
            // Spaces and the like are written as octal escapes.
            const QString point = QString::fromUtf8(
                QByteArray(fields[4]).replace("\\040", " ").replace("\\011", "\t"));
            const QString folder = point.endsWith(QLatin1Char('/')) ? point : point + '/';
            if (point == u"/" || point == u"/proc" || point.startsWith(u"/proc/") ||
                temp.startsWith(folder)) {
                continue;
            }
            // Gone already when a mount above it went first.
            ::umount2(fields[4].constData(), MNT_DETACH);
        }
    }
    ~OwnMountTable() {
        if (own_) {
            ::setns(original_, CLONE_NEWNS);
        }
        if (original_ >= 0) {
            ::close(original_);
        }
    }
    OwnMountTable(const OwnMountTable&) = delete;
    OwnMountTable& operator=(const OwnMountTable&) = delete;

    // Empty when the table is this thread's own; else why not.
    const std::string& whyNot() const { return why_; }

private:
    int original_ = -1;
    bool own_ = false;
    std::string why_;
};

} // namespace

TEST(MountWatcher, ReportsAMountAndAnUnmountOnce) {
    // Other tests mount and unmount at the same time: this one counts the changes of a mount
    // table of its own.
    QTemporaryDir dir;
    const OwnMountTable table;
    if (!table.whyNot().empty()) {
        GTEST_SKIP() << "a mount table of its own needs privileges: " << table.whyNot();
    }
    MountWatcher watcher(nullptr, 50);
    ASSERT_TRUE(watcher.isWatching());
    const QByteArray point = dir.path().toUtf8();
    if (::mount("tandrel-test", point.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting needs privileges: " << std::strerror(errno);
    }
    int changes = 0;
    QObject::connect(&watcher, &MountWatcher::mountTableChanged, [&] { ++changes; });
    const auto waitForSignal = [&](int n) {
        QElapsedTimer t;
        t.start();
        while (changes < n && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(1000);
        }
        // A burst is one report: nothing more comes after it settled.
        t.restart();
        while (t.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(1000);
        }
    };
    waitForSignal(1);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(::umount(point.constData()), 0);
    waitForSignal(2);
    EXPECT_EQ(changes, 2);
}
