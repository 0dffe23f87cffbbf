// The files Tandrel reads for itself: only regular files, never blocking, read up to a bound.
#include "platform/ownfile.h"
#include "support/fifowatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::OwnFile;
using Status = OwnFile::Status;

namespace {

// A failed ASSERT here leaves only this helper, so the calling test goes on with the failure
// recorded. The bytes reach the disk when the QFile goes out of scope, before the caller uses the
// file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(OwnFile, OnlyRegularFilesAreReadUpToTheBound) {
    QTemporaryDir dir;
    const QString at = dir.path() + "/";
    writeFile(at + "small", "hello");
    writeFile(at + "empty", "");
    // Ten times the bound of 100 used in the table, so the row expects TooLarge together with the
    // first 100 bytes. Read again with a bound of 1000 at the end, the same file fits exactly.
    writeFile(at + "large", QByteArray(1000, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at + "pipe").constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(at + "small", at + "link"));
    ASSERT_TRUE(QFile::link(at + "pipe", at + "link-to-pipe"));
    // Reading /dev/zero would never reach an end, and /dev/null would pass for an empty file. Both
    // must be told apart by their type, not by what a read returns.
    ASSERT_TRUE(QFile::link("/dev/zero", at + "zero"));
    ASSERT_TRUE(QFile::link("/dev/null", at + "null"));
    ASSERT_TRUE(QFile::link(at + "nothing", at + "dangling"));
    struct Case {
        const char* name;
        OwnFile::Links links;
        Status status;
        int error;
        QByteArray bytes;
    };
    const auto follow = OwnFile::Links::Follow;
    const auto refuse = OwnFile::Links::Refuse;
    const Case cases[] = {
        {"small", follow, Status::Read, 0, "hello"},
        {"empty", follow, Status::Read, 0, ""},
        {"large", follow, Status::TooLarge, EFBIG, QByteArray(100, 'x')},
        {"missing", follow, Status::Missing, ENOENT, {}},
        {"small/below", follow, Status::Missing, ENOTDIR, {}},
        {"dangling", follow, Status::Missing, ENOENT, {}},
        {"folder", follow, Status::NotRegular, EISDIR, {}},
        {"pipe", follow, Status::NotRegular, EINVAL, {}},
        {"link-to-pipe", follow, Status::NotRegular, EINVAL, {}},
        {"zero", follow, Status::NotRegular, EINVAL, {}},
        {"null", follow, Status::NotRegular, EINVAL, {}},
        {"link", follow, Status::Read, 0, "hello"},
        {"link", refuse, Status::NotRegular, ELOOP, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up anew before each read, so an opened pipe is reported under the row that caused
        // it.
        const FifoWatch watch(QFile::encodeName(at + "pipe"));
        const OwnFile::Result result = OwnFile::read(at + QString::fromUtf8(c.name), 100, c.links);
        EXPECT_FALSE(watch.opened());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.bytes, c.bytes);
    }
    EXPECT_EQ(OwnFile::read(QString(), 100).status, Status::Missing);
    // The bound itself is read whole.
    EXPECT_EQ(OwnFile::read(at + "large", 1000).status, Status::Read);
}

TEST(OwnFile, WritingGoesThroughALinkOnlyToARegularFile) {
    QTemporaryDir dir;
    const QString at = dir.path() + "/";
    writeFile(at + "real", "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at + "pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at + "real", at + "link"));
    ASSERT_TRUE(QFile::link("/dev/null", at + "null"));
    ASSERT_TRUE(QFile::link(at + "pipe", at + "link-to-pipe"));
    ASSERT_TRUE(QFile::link(at + "nothing", at + "dangling"));
    struct Case {
        const char* name;
        QString target; // empty: refused
    };
    // A plain new name is accepted, but a dangling link is refused: writing through it would
    // create a file at the far end. For "link" the target is the file it points to, not the link's
    // own name.
    const Case cases[] = {
        {"real", at + "real"}, {"new", at + "new"},  {"link", at + "real"}, {"null", {}},
        {"pipe", {}},          {"link-to-pipe", {}}, {"dangling", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString target;
        const QString refusal = OwnFile::writeTarget(at + QString::fromUtf8(c.name), &target);
        // A refusal text and an expected target exclude each other: "pipe" has no target, so its
        // text must not be empty, while "real" must give none.
        EXPECT_EQ(refusal.isEmpty(), !c.target.isEmpty()) << refusal.toStdString();
        if (!c.target.isEmpty()) {
            EXPECT_EQ(target, c.target);
        }
    }
}
