#include "platform/newfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Whatever stands at the name is never truncated or replaced: a file stays as it is and
// counts as there, anything else is refused with its reason.
TEST(NewFile, MakesAnEmptyFileAndNeverTouchesWhatIsThere) {
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    {
        QFile f(root + "kept.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QDir().mkdir(root + "folder"));
    ASSERT_TRUE(QFile::link(root + "kept.txt", root + "link"));
    ASSERT_TRUE(QFile::link(root + "nowhere", root + "dangling"));

    const platform::NewFileResult made = platform::createEmptyFile(root + "new.txt");
    EXPECT_TRUE(made.created);
    EXPECT_FALSE(made.existed);
    EXPECT_EQ(made.error, 0);
    EXPECT_TRUE(QFileInfo(root + "new.txt").isFile());
    EXPECT_EQ(QFileInfo(root + "new.txt").size(), 0);

    const platform::NewFileResult there = platform::createEmptyFile(root + "kept.txt");
    EXPECT_FALSE(there.created);
    EXPECT_TRUE(there.existed);
    EXPECT_EQ(there.error, 0);
    EXPECT_EQ(contents(root + "kept.txt"), "keep me");

    struct Refused {
        const char* name;
        int error;
    };
    for (const Refused& c : {Refused{"folder", EISDIR}, Refused{"link", ENOTSUP},
                             Refused{"dangling", ENOTSUP}, Refused{"missing/x.txt", ENOENT}}) {
        const platform::NewFileResult r = platform::createEmptyFile(root + c.name);
        EXPECT_FALSE(r.created) << c.name;
        EXPECT_FALSE(r.existed) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // The dangling link did not get a target made for it.
    EXPECT_FALSE(QFileInfo::exists(root + "nowhere"));
    EXPECT_EQ(contents(root + "kept.txt"), "keep me");
}
