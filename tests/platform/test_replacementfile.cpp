// A file written beside another and renamed over it: unnamed (O_TMPFILE) where the file
// system allows, named otherwise; links at the name replaced; nothing left when not committed.
#include "platform/replacementfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::Path;
using platform::ReplacementFile;

namespace {

QStringList allNames(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeText(int fd, const QByteArray& text) {
    return ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
}

} // namespace

class ReplacementFileTest : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
};

TEST_P(ReplacementFileTest, CommitReplacesTheNameAndALinkThereIsNotFollowed) {
    const bool unnamed = GetParam();
    QTemporaryDir outside;
    const QString target = dir.filePath(QStringLiteral("result"));
    const QString precious = outside.filePath(QStringLiteral("precious"));
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    ASSERT_EQ(
        ::symlink(QFile::encodeName(precious).constData(), QFile::encodeName(target).constData()),
        0);

    ReplacementFile replacement;
    ASSERT_EQ(replacement.create(Path::fromString(target), 0640, unnamed), 0);
    if (!unnamed) {
        EXPECT_FALSE(replacement.isUnnamed());
    }
    // An unnamed file has no name while it is written; a named one is hidden.
    const QStringList during = allNames(dir.path());
    if (replacement.isUnnamed()) {
        EXPECT_EQ(during, QStringList{QStringLiteral("result")});
    } else {
        ASSERT_EQ(during.size(), 2);
        EXPECT_TRUE(during[0].startsWith(QStringLiteral(".result.tandrel-")));
    }
    ASSERT_TRUE(writeText(replacement.fd(), "new content"));
    ASSERT_EQ(replacement.commit(), 0);

    EXPECT_EQ(allNames(dir.path()), QStringList{QStringLiteral("result")});
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~mask);
    EXPECT_EQ(contentOf(target), QByteArray("new content"));
    EXPECT_EQ(contentOf(precious), QByteArray("precious"));
}

TEST_P(ReplacementFileTest, WithoutCommitNothingIsLeftAndTheOldFileStays) {
    const QString target = dir.filePath(QStringLiteral("keep"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    {
        ReplacementFile replacement;
        ASSERT_EQ(replacement.create(Path::fromString(target), 0600, GetParam()), 0);
        ASSERT_TRUE(writeText(replacement.fd(), "half"));
    }
    EXPECT_EQ(allNames(dir.path()), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(contentOf(target), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, ReplacementFileTest, ::testing::Bool());

TEST(ReplacementFile, AFolderThatCannotTakeTheFileGivesTheSystemsReason) {
    ReplacementFile replacement;
    EXPECT_EQ(replacement.create(Path::fromString(QStringLiteral("/nonexistent-folder/x"))),
              ENOENT);
    EXPECT_EQ(replacement.commit(), EBADF);
}
