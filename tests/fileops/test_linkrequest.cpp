// Links (Ctrl+Shift+F5) without the window: where the typed name puts the link, and what is
// made: a symbolic link naming the target's full path, or a hard link; never over a name that
// is taken.
#include "fileops/linkrequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(LinkRequest, TheTypedNameIsTakenFromTheOtherPanelsFolder) {
    struct Row {
        QString typed;
        QString path; // empty: no link can be made of it
    };
    const Row rows[] = {
        {"alias.txt", "/other/alias.txt"},
        {"sub/alias.txt", "/other/sub/alias.txt"},
        {"/elsewhere/alias.txt", "/elsewhere/alias.txt"},
        {"with space ", "/other/with space "},
        {"", ""},
        {"   ", ""},
        {".", ""},
        {"..", ""},
        {"sub/", ""},
        {"/", ""},
    };
    for (const Row& row : rows) {
        LinkRequest request;
        request.target = "/here/report.txt";
        request.folder = "/other/";
        request.name = row.typed;
        EXPECT_EQ(request.linkPath(), row.path) << row.typed.toStdString();
    }
}

TEST(LinkRequest, MakesSymbolicAndHardLinksAndNeverReplaces) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/here/folder"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/other"));
    QFile file(dir.path() + "/here/report.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();

    LinkRequest request;
    request.target = dir.path() + "/here/report.txt";
    request.folder = dir.path() + "/other/";
    request.name = "alias.txt";
    ASSERT_EQ(request.make(), 0);
    EXPECT_EQ(QFile::symLinkTarget(dir.path() + "/other/alias.txt"), request.target);
    // The name is taken now: nothing is made over it.
    EXPECT_EQ(request.make(), EEXIST);

    request.name = "second.txt";
    request.hard = true;
    ASSERT_EQ(request.make(), 0);
    struct stat original {};
    struct stat second {};
    ASSERT_EQ(::lstat(QFile::encodeName(request.target).constData(), &original), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(dir.path() + "/other/second.txt").constData(), &second), 0);
    EXPECT_EQ(original.st_ino, second.st_ino);
    EXPECT_EQ(original.st_nlink, 2u);

    // A folder has no second name; a symbolic link to it is fine.
    request.target = dir.path() + "/here/folder";
    request.name = "folder-hard";
    EXPECT_EQ(request.make(), EPERM);
    request.hard = false;
    request.name = "folder-link";
    ASSERT_EQ(request.make(), 0);
    EXPECT_TRUE(QFileInfo(dir.path() + "/other/folder-link").isDir());
    EXPECT_EQ(request.make(), EEXIST);
    request.name = "";
    EXPECT_EQ(request.make(), EINVAL);
}

} // namespace
