// Shared main of every test executable: a mount table of its own, a private HOME and XDG
// folders, an offscreen QApplication, then GoogleTest.
#include "filetrees.h"

#include "platform/interfacelanguage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Every test starts in the English interface, whatever the test before it chose.
class EnglishAtStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        platform::InterfaceLanguage::apply(true);
    }
};

// The mounts that tests make (a tmpfs, a FAT image, the test file system) go into a mount
// table of this process's own: they end with the process however it ends (a crash, a kill at
// the time limit) and no other test sees them. Mounts made outside still show here. Before any
// thread starts, so that every thread shares the table. Without the privilege the tests that
// mount skip themselves or mount where they are allowed.
void ownMountTable() {
    const int original = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (original < 0) {
        return;
    }
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
        // A table whose mounts would still reach the system's: back to the system's.
        ::setns(original, CLONE_NEWNS);
    }
    ::close(original);
}

} // namespace

int main(int argc, char** argv) {
    ownMountTable();
    // Named here: before the application exists Qt would call it "qt_temp-*".
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tandrel-test-XXXXXX"));
    if (!home.isValid()) {
        return 2;
    }
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "state", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnglishAtStart);
    const int result = RUN_ALL_TESTS();
    // By bytes: names that are not UTF-8 (trashed by the raw-name tests) defeat QDir.
    filetrees::removeTree(QFile::encodeName(home.path()));
    return result;
}
