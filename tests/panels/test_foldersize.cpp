// The Space key's sum: as `du` counts, links are not followed, hard links count once, and what
// cannot be read is reported next to the partial sum.
#include "panelfixture.h"

#include "panels/foldersize.h"
#include "support/filetrees.h"

#include <atomic>
#include <sys/stat.h>

namespace {

class FolderSizeTest : public PanelFixture {
protected:
    FolderSize::Result sumOf(const QString& relative) {
        return FolderSize::sum(path(relative), stop);
    }
    std::atomic<bool> stop{false};
};

TEST_F(FolderSizeTest, LinksAreNotFollowedAndHardLinksCountOnce) {
    makeFolder("outside");
    makeFile("outside/big", 100000);
    makeFolder("tree/sub");
    makeFile("tree/own", 1000);
    makeFile("tree/.hidden", 7);
    makeFile("tree/sub/two", 24);
    makeLink("/", "tree/root");
    makeLink(path("outside"), "tree/sub/outside");
    makeLink(path("outside/big"), "tree/big");
    makeLink(path("tree"), "tree/sub/loop");
    ASSERT_EQ(::link(platform::fileNameToBytes(path("tree/own")).constData(),
                     platform::fileNameToBytes(path("tree/sub/same")).constData()),
              0);
    ASSERT_EQ(::link(platform::fileNameToBytes(path("tree/own")).constData(),
                     platform::fileNameToBytes(path("outside/third")).constData()),
              0);

    const FolderSize::Result result = sumOf("tree");
    EXPECT_EQ(result.bytes, 1000u + 7u + 24u);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.unreadable, 0u);
    EXPECT_TRUE(result.firstReason.isEmpty());
    // A file counts as a folder of one file; a missing path is unreadable, not zero.
    EXPECT_EQ(sumOf("tree/sub/two").bytes, 24u);
    const FolderSize::Result missing = sumOf("gone");
    EXPECT_EQ(missing.unreadable, 1u);
    EXPECT_EQ(missing.firstReason, QStringLiteral("No such file or directory"));
}

TEST_F(FolderSizeTest, UnreadableFoldersAreReportedWithThePartialSum) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    makeFolder("tree/locked");
    makeFolder("tree/also");
    makeFile("tree/readable", 5);
    makeFile("tree/locked/secret", 1000);
    makeFile("tree/also/secret", 1000);
    const QByteArray locked = QFile::encodeName(path("tree/locked"));
    const QByteArray also = QFile::encodeName(path("tree/also"));
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    ASSERT_EQ(::chmod(also.constData(), 0), 0);
    FolderSize::Result result;
    {
        filetrees::AsOrdinaryUser user;
        if (!filetrees::AsOrdinaryUser::cannotOpen(locked)) {
            ::chmod(locked.constData(), 0755);
            ::chmod(also.constData(), 0755);
            GTEST_SKIP() << "permissions do not bind here";
        }
        result = sumOf("tree");
    }
    ::chmod(locked.constData(), 0755);
    ::chmod(also.constData(), 0755);
    EXPECT_EQ(result.bytes, 5u);
    EXPECT_EQ(result.unreadable, 2u);
    EXPECT_TRUE(result.firstUnreadable == platform::Path::fromBytes(locked) ||
                result.firstUnreadable == platform::Path::fromBytes(also));
    EXPECT_EQ(result.firstReason, QStringLiteral("Permission denied"));
}

TEST_F(FolderSizeTest, StopsOnTheCallersFlagAndStaysOutOfSystemFolders) {
    makeFolder("tree");
    makeFile("tree/a", 10);
    stop = true;
    const FolderSize::Result stopped = sumOf("tree");
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.bytes, 0u);
    stop = false;

    // /proc/kcore alone would claim terabytes.
    const FolderSize::Result proc = FolderSize::sum(QStringLiteral("/proc"), stop);
    EXPECT_EQ(proc.bytes, 0u);
    EXPECT_TRUE(proc.systemFoldersLeftOut);
    EXPECT_EQ(proc.unreadable, 0u);
}

} // namespace
