#include "platform/attributes.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

class AttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        folder_ = tmp_.path();
    }

    QString path(const char* name) const { return folder_ + QLatin1Char('/') + name; }

    void makeFile(const char* name, mode_t mode = 0644) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_EQ(chmod(QFile::encodeName(path(name)).constData(), mode), 0);
    }

    // Whether this file system takes user extended attributes.
    bool supportsUserXattrs() {
        makeFile("probe");
        const int error = writeStoredAttributes(path("probe"), 0x20);
        QFile::remove(path("probe"));
        return error == 0;
    }

    // What the folder reader passes: its lstat and whether a link's target is a folder.
    std::uint32_t readerAttributes(const char* name) const {
        const QByteArray folder = QFile::encodeName(folder_);
        struct stat st;
        EXPECT_EQ(lstat(QFile::encodeName(path(name)).constData(), &st), 0);
        struct stat target;
        const bool targetIsDir = S_ISLNK(st.st_mode) &&
                                 stat(QFile::encodeName(path(name)).constData(), &target) == 0 &&
                                 S_ISDIR(target.st_mode);
        return attributesAt(folder, name, st, targetIsDir);
    }

    QTemporaryDir tmp_;
    QString folder_;
};

} // namespace

TEST_F(AttributesTest, BitsFromTheFileSystemAlone) {
    makeFile("plain.txt");
    makeFile("readonly.txt", 0444);
    makeFile("groupwrite.txt", 0464); // only the owner's write bit counts
    makeFile(".profile");
    ASSERT_TRUE(QDir(folder_).mkdir("folder"));
    ASSERT_TRUE(QDir(folder_).mkdir(".config"));
    ASSERT_TRUE(QFile::link(path("folder"), path("link-to-folder")));
    ASSERT_TRUE(QFile::link(path("plain.txt"), path("link-to-file")));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);

    struct Case {
        const char* name;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"plain.txt", AttrArchive},
        {"readonly.txt", AttrArchive | AttrReadOnly},
        {"groupwrite.txt", AttrArchive | AttrReadOnly},
        {".profile", AttrArchive | AttrHidden},
        {"folder", AttrDirectory},
        {".config", AttrDirectory | AttrHidden},
        {"link-to-folder", AttrDirectory | AttrReparsePoint},
        {"link-to-file", AttrReparsePoint},
        {"dangling", AttrReparsePoint},
        {"pipe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attributesOf(path(c.name)), std::int64_t(c.expected));
        EXPECT_EQ(readerAttributes(c.name), c.expected);
    }
    EXPECT_EQ(attributesOf(path("folder") + "/"), std::int64_t(AttrDirectory));
    EXPECT_EQ(attributesOf(path("nothing-here")), -1);
    EXPECT_EQ(attributesOf(QString()), -1);
}

TEST_F(AttributesTest, DotAndDotDotAreNotHidden) {
    const QByteArray folder = QFile::encodeName(folder_);
    struct stat st;
    ASSERT_EQ(stat(folder.constData(), &st), 0);
    EXPECT_EQ(attributesAt(folder, "..", st, false), std::uint32_t(AttrDirectory));
    EXPECT_EQ(attributesAt(folder + '/', ".", st, false), std::uint32_t(AttrDirectory));
}

TEST_F(AttributesTest, StoredBitsRoundTrip) {
    if (!supportsUserXattrs()) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    makeFile("file.txt");
    ASSERT_TRUE(QDir(folder_).mkdir("folder"));
    struct Case {
        const char* name;
        std::uint32_t stored;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // Stored bits replace the archive default.
        {"file.txt", AttrHidden | AttrSystem, AttrHidden | AttrSystem},
        {"file.txt", AttrArchive, AttrArchive},
        {"file.txt", 0, 0},
        {"folder", AttrSystem | AttrArchive, AttrDirectory | AttrSystem | AttrArchive},
        // Stored read-only, directory or encryption bits do not count: the file system decides.
        {"file.txt", AttrReadOnly | AttrDirectory | AttrEncrypted | AttrHidden, AttrHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " 0x" << std::hex << c.stored);
        ASSERT_EQ(writeStoredAttributes(path(c.name), c.stored), 0);
        EXPECT_EQ(readStoredAttributes(path(c.name)), std::int64_t(c.stored));
        EXPECT_EQ(attributesOf(path(c.name)), std::int64_t(c.expected));
        EXPECT_EQ(readerAttributes(c.name), c.expected);
    }
}

TEST_F(AttributesTest, StoredValueFormats) {
    if (!supportsUserXattrs()) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    makeFile("file.txt");
    const QByteArray file = QFile::encodeName(path("file.txt"));
    struct Case {
        QByteArray value;
        std::int64_t stored;
    };
    const Case cases[] = {
        {QByteArray("0x22"), 0x22},
        {QByteArray("0X4"), 0x4},
        {QByteArray("0x26\0", 5), 0x26},                  // written with its NUL
        {QByteArray("0x20\0\3\0\0\0\x11\x22", 10), 0x20}, // text followed by a record
        {QByteArray("0x"), -1},
        {QByteArray("22"), -1},
        {QByteArray("garbage"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toHex().toStdString());
        ASSERT_EQ(setxattr(file.constData(), "user.DOSATTRIB", c.value.constData(),
                           std::size_t(c.value.size()), 0),
                  0);
        EXPECT_EQ(readStoredAttributes(path("file.txt")), c.stored);
    }
    // An unreadable value counts as nothing stored: the archive default applies.
    EXPECT_EQ(attributesOf(path("file.txt")), std::int64_t(AttrArchive));

    // What we write is the text form.
    ASSERT_EQ(writeStoredAttributes(path("file.txt"), 0x26), 0);
    char buffer[32] = {};
    const ssize_t n = getxattr(file.constData(), "user.DOSATTRIB", buffer, sizeof buffer);
    EXPECT_EQ(QByteArray(buffer, int(n)), QByteArray("0x26"));
}

TEST_F(AttributesTest, WritingFailsWithTheSystemReason) {
    ASSERT_TRUE(QFile::link(path("missing"), path("link")));
    // User attributes cannot be set on a symbolic link, nor on nothing.
    const int onLink = writeStoredAttributes(path("link"), AttrHidden);
    EXPECT_NE(onLink, 0);
    EXPECT_FALSE(systemErrorText(onLink).isEmpty());
    EXPECT_EQ(writeStoredAttributes(path("nothing/here"), AttrHidden), ENOENT);
    EXPECT_EQ(readStoredAttributes(path("nothing/here")), -1);
}
