// Names that are not valid UTF-8 reach the engine as the panels list them (each stray byte
// kept as its own character) and must name the same file again, never a look-alike.
#include "fileoperationfixture.h"

#include "platform/textdecoding.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;
using namespace fotest;

namespace {

// "a", the stray byte 0xFF, "b"; and the name a lossy conversion would turn it into.
const QByteArray rawName("a\xff"
                         "b");
const QByteArray lookAlike("a\xef\xbf\xbd"
                           "b");

void writeRaw(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) {
        return "<missing>";
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return QByteArray(buffer, int(std::max<ssize_t>(n, 0)));
}

bool existsRaw(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

class RawNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        src_ = fileNameToBytes(tmp_.path()) + "/src/";
        dst_ = fileNameToBytes(tmp_.path()) + "/dst/";
        ASSERT_EQ(::mkdir(src_.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(dst_.constData(), 0755), 0);
        writeRaw(src_ + rawName, "the real one");
        writeRaw(src_ + lookAlike, "the look-alike");
    }

    // QTemporaryDir cannot remove names it cannot encode.
    void TearDown() override {
        std::filesystem::remove_all(src_.toStdString());
        std::filesystem::remove_all(dst_.toStdString());
    }

    // The path as the panels hand it over.
    QString listed(const QByteArray& folder) const { return fileNameFromBytes(folder + rawName); }

    QTemporaryDir tmp_;
    QByteArray src_;
    QByteArray dst_;
    ScriptedOperationUi ui_;
};

TEST_F(RawNameTest, CopyAndMoveTakeTheFileTheyWereGiven) {
    FileOperation op(ui_);
    OperationResult result = op.copy(itemsOf({listed(src_)}), fileNameFromBytes(dst_));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(readRaw(dst_ + rawName), "the real one");
    EXPECT_FALSE(existsRaw(dst_ + lookAlike));

    ASSERT_EQ(::unlink((dst_ + rawName).constData()), 0);
    result = op.move(itemsOf({listed(src_)}), fileNameFromBytes(dst_));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(readRaw(dst_ + rawName), "the real one");
    EXPECT_FALSE(existsRaw(src_ + rawName));
    EXPECT_EQ(readRaw(src_ + lookAlike), "the look-alike");
}

TEST_F(RawNameTest, DeleteAndRenameTouchOnlyThatFile) {
    FileOperation op(ui_);
    OperationResult result = op.rename(listed(src_), fileNameFromBytes(QByteArray("renamed\xfe")));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(readRaw(src_ + "renamed\xfe"), "the real one");
    EXPECT_EQ(readRaw(src_ + lookAlike), "the look-alike");

    result = op.remove(itemsOf({fileNameFromBytes(src_ + "renamed\xfe")}));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_FALSE(existsRaw(src_ + "renamed\xfe"));
    EXPECT_EQ(readRaw(src_ + lookAlike), "the look-alike");
}

} // namespace
