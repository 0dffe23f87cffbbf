#include "platform/folderlisting.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using platform::FolderListing;

namespace {

QString processFolder() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? QString::fromLocal8Bit(cwd.get()) : QString();
}

} // namespace

TEST(CurrentFolder, TypedPathsResolveAgainstTheGivenFolder) {
    const QString home = QDir::homePath();
    struct Case {
        QString path;
        QString base;
        QString expected;
    };
    const Case cases[] = {
        {"/abs/olute", "/base", "/abs/olute"},
        {"/abs/../kept/", "/base", "/abs/../kept/"}, // absolute paths are the user's own
        {"sub", "/base/", "/base/sub"},
        {"sub/deeper/", "/base", "/base/sub/deeper"},
        {"..", "/base/inner/", "/base"},
        {"../../../..", "/base/", "/"},
        {"./x", "/", "/x"},
        {"~", "/base", home},
        {"~/notes", "/base", home + "/notes"},
        {"~other", "/base", "/base/~other"}, // only "~" and "~/" mean the home folder
        {"", "/base", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FolderListing::resolve(c.path, c.base), c.expected);
    }
}

TEST(CurrentFolder, RecordingMovesNothingAndLeavingTheStartFolderGoesToRoot) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString saved = FolderListing::currentFolder();
    const QString before = processFolder();

    FolderListing::setCurrentFolder(tmp.path());
    EXPECT_EQ(FolderListing::currentFolder(), tmp.path());
    EXPECT_EQ(processFolder(), before);

    // Started inside the temporary folder: it becomes the current folder, the process goes.
    ASSERT_EQ(chdir(QFile::encodeName(tmp.path()).constData()), 0);
    FolderListing::setCurrentFolder(QString());
    FolderListing::leaveStartFolder();
    EXPECT_EQ(processFolder(), "/");
    EXPECT_EQ(FolderListing::currentFolder(), tmp.path());

    ASSERT_EQ(chdir(QFile::encodeName(before).constData()), 0);
    FolderListing::setCurrentFolder(saved);
}
