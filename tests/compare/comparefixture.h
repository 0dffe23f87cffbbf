/*
 * Makes two sibling folders in a temporary place, fills them through small helpers and runs the
 * folder comparison on them. A side is named by a letter and an entry by a path relative to that
 * side; root() and at() turn the two into a byte path for the other helpers. The helpers work with
 * gtest assertions and set times explicitly, so results do not depend on when the test runs.
 * Entries must be in place before run(), which reads both trees as they are at that moment.
 */
#pragma once
// Two folders side by side to compare, filled entry by entry with given contents and times.
#include "compare/foldercomparison.h"
#include "support/filetrees.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace comparetest {

// A time the trees use, and whole seconds from it.
constexpr time_t Base = 1'700'000'000;

class CompareFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        left_ = tmp_.path().toUtf8() + "/left";
        right_ = tmp_.path().toUtf8() + "/right";
        ASSERT_EQ(::mkdir(left_.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(right_.constData(), 0755), 0);
    }

    void TearDown() override {
        // By bytes: names that are not UTF-8 defeat QTemporaryDir.
        filetrees::removeTree(tmp_.path().toUtf8());
    }

    // Any letter other than 'L' means the right side.
    QByteArray root(char side) const { return side == 'L' ? left_ : right_; }
    QByteArray at(char side, const QByteArray& relative) const {
        return root(side) + '/' + relative;
    }
    platform::Path leftRoot() const { return platform::Path::fromBytes(left_); }
    platform::Path rightRoot() const { return platform::Path::fromBytes(right_); }

    // The second element is the modification time, and only it takes the nanoseconds.
    // AT_SYMLINK_NOFOLLOW dates a link itself; without it the target would be changed, or the call
    // would fail on a dangling link.
    static void setTime(const QByteArray& path, time_t seconds, long ns = 0) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, ns}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0)
            << path.constData();
    }
    void file(char side, const QByteArray& relative, const QByteArray& content,
              time_t seconds = Base) {
        const QByteArray path = at(side, relative);
        // Creates the missing parent folders. Their names pass through QString and so must be
        // UTF-8; only the last part of the path may be any bytes.
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(path.left(path.lastIndexOf('/')))));
        // Bytes as they are: names that are not UTF-8 too.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        const bool written =
            ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
        ::close(fd);
        ASSERT_TRUE(written);
        // Comes last, because writing the content moves the modification time to now.
        setTime(path, seconds);
    }
    // The same file on both sides.
    void both(const QByteArray& relative, const QByteArray& content, time_t seconds = Base) {
        file('L', relative, content, seconds);
        file('R', relative, content, seconds);
    }
    // Sets no time, so folders carry the time they were made or last filled. An existing folder is
    // accepted.
    void folder(char side, const QByteArray& relative) {
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(at(side, relative))));
    }
    // The target is stored as given and need not exist, but the link's parent folder must.
    void link(char side, const QByteArray& relative, const QByteArray& target,
              time_t seconds = Base) {
        ASSERT_EQ(::symlink(target.constData(), at(side, relative).constData()), 0);
        setTime(at(side, relative), seconds);
    }
    void fifo(char side, const QByteArray& relative) {
        ASSERT_EQ(::mkfifo(at(side, relative).constData(), 0644), 0);
    }

    // Uses a new token that nobody sets, so the comparison runs to its end.
    compare::Comparison run(const compare::CompareRules& rules = {}) {
        return compare::FolderComparison::run(leftRoot(), rightRoot(), rules,
                                              platform::StopToken());
    }

    // Path -> status of every line.
    static std::map<QByteArray, compare::Status> statuses(const compare::Comparison& c) {
        std::map<QByteArray, compare::Status> out;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // The map sorts its keys by bytes, so the order of the lines is lost; tests of the
            // order must use the lines themselves.
            out[c.path(i).toByteArray()] = c.lines[i].status;
        }
        return out;
    }

    QTemporaryDir tmp_;
    QByteArray left_;
    QByteArray right_;
};

} // namespace comparetest
