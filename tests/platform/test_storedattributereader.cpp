// Stored bits read by name from an open folder must be what the whole path gives, and a folder
// made anew under the same name is read anew once the reader forgets the old one.
#include "platform/attributes.h"
#include "platform/storedattributereader.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

class StoredAttributeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        folder_ = tmp_.path() + QLatin1Char('/');
    }

    // A file by its raw name bytes, with value as its user.DOSATTRIB when given.
    void makeFile(const QString& folder, const QByteArray& name, const QByteArray& value = {}) {
        const QByteArray path = QFile::encodeName(folder) + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        if (!value.isEmpty()) {
            ASSERT_EQ(lsetxattr(path.constData(), "user.DOSATTRIB", value.constData(),
                                std::size_t(value.size()), 0),
                      0);
        }
    }

    bool supportsUserXattrs() {
        makeFile(folder_, "probe");
        const int error = writeStoredAttributes(folder_ + QStringLiteral("probe"), 0x20);
        QFile::remove(folder_ + QStringLiteral("probe"));
        return error == 0;
    }

    QTemporaryDir tmp_;
    QString folder_;
};

} // namespace

TEST_F(StoredAttributeReaderTest, ReadsWhatTheWholePathGives) {
    if (!supportsUserXattrs()) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    makeFile(folder_, "hidden.txt", "0x2");
    makeFile(folder_, "plain.txt");
    makeFile(folder_, "\xff\xfe raw.txt", "0x24"); // not UTF-8
    // Samba's binary record after the text: larger than a first read takes.
    makeFile(folder_, "samba.doc", QByteArray("0x21\0", 5) + QByteArray(300, '\x7f'));
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("sub")));
    ASSERT_EQ(writeStoredAttributes(folder_ + QStringLiteral("sub"), 0x4), 0);
    ASSERT_EQ(::symlink("hidden.txt", QFile::encodeName(folder_ + "link").constData()), 0);

    struct Case {
        QByteArray name;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"hidden.txt", 0x2}, {"plain.txt", -1}, {"\xff\xfe raw.txt", 0x24}, {"samba.doc", 0x21},
        {"sub", 0x4},        {"link", -1},      {"vanished.txt", -1},
    };
    StoredAttributeReader reader;
    for (const Case& c : cases) {
        const QString name = fileNameFromBytes(c.name);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(readStoredAttributes(folder_ + name), c.stored);
        EXPECT_EQ(reader.read(folder_, name), c.stored);
    }
    // Without a folder to open, the whole path still answers.
    EXPECT_EQ(readStoredAttributesAt(-1, folder_, QStringLiteral("hidden.txt")), 0x2);
}

TEST_F(StoredAttributeReaderTest, AFolderMadeAnewIsReadAnewAfterForget) {
    if (!supportsUserXattrs()) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    const QString shown = folder_ + QStringLiteral("shown/");
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("shown")));
    makeFile(shown, "a.txt", "0x2");
    StoredAttributeReader reader;
    EXPECT_EQ(reader.read(shown, QStringLiteral("a.txt")), 0x2);

    // The folder moves away and another one takes its name, with another a.txt.
    ASSERT_TRUE(QDir(folder_).rename(QStringLiteral("shown"), QStringLiteral("old")));
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("shown")));
    makeFile(shown, "a.txt", "0x4");
    reader.forget();
    EXPECT_EQ(reader.read(shown, QStringLiteral("a.txt")), 0x4);
    // Another folder in between is opened for itself.
    EXPECT_EQ(reader.read(folder_ + QStringLiteral("old/"), QStringLiteral("a.txt")), 0x2);
    EXPECT_EQ(reader.read(shown, QStringLiteral("a.txt")), 0x4);
}
