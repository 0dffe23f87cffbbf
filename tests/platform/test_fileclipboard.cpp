// Files on the clipboard and in drops: what goes out must come back byte for byte, and what
// other programs offer (GNOME, KDE, plain URI lists, rubbish) is read or refused cleanly.
#include "platform/fileclipboard.h"
#include "platform/interfacelanguage.h"
#include "platform/uricopy.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::FileClipboard;
using platform::Path;

namespace {

struct RoundTrip {
    const char* label;
    QByteArray path;
    QByteArray uri;
};

} // namespace

TEST(FileClipboard, PathsSurviveEveryFormatByteForByte) {
    const std::vector<RoundTrip> cases = {
        {"plain", "/tmp/a.txt", "file:///tmp/a.txt"},
        {"blank", "/tmp/a b", "file:///tmp/a%20b"},
        {"percent", "/tmp/100%", "file:///tmp/100%25"},
        {"newline", "/tmp/two\nlines", "file:///tmp/two%0Alines"},
        {"carriage return", "/tmp/cr\r", "file:///tmp/cr%0D"},
        {"not UTF-8", "/tmp/\xe9t\xe9", "file:///tmp/%E9t%E9"},
        {"UTF-8", "/tmp/\xc3\xa1rv\xc3\xadz", "file:///tmp/%C3%A1rv%C3%ADz"},
        {"hash and question", "/tmp/#1?x", "file:///tmp/%231%3Fx"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.label);
        const Path path = Path::fromBytes(c.path);
        EXPECT_EQ(FileClipboard::uriOfPath(path), c.uri);
        for (const auto action : {FileClipboard::Action::Copy, FileClipboard::Action::Cut}) {
            const auto data = FileClipboard::mimeData({path, Path::fromBytes("/x y")}, action);
            // Each format alone must be enough for a receiver that reads only it.
            for (const QString& format :
                 {FileClipboard::gnomeFormat, FileClipboard::uriListFormat}) {
                QMimeData only;
                only.setData(format, data->data(format));
                if (format == FileClipboard::uriListFormat) {
                    only.setData(FileClipboard::kdeCutFormat,
                                 data->data(FileClipboard::kdeCutFormat));
                }
                const FileClipboard::Contents read = FileClipboard::read(only);
                ASSERT_EQ(read.paths.size(), 2u) << format.toStdString();
                EXPECT_EQ(read.paths[0].bytes(), c.path);
                EXPECT_EQ(read.paths[1].bytes(), QByteArray("/x y"));
                EXPECT_EQ(read.action, action);
                EXPECT_EQ(read.malformedLines, 0);
            }
        }
    }
}

TEST(FileClipboard, WritesTheFormatsOtherFileManagersRead) {
    const auto data = FileClipboard::mimeData({Path::fromBytes("/a b"), Path::fromBytes("/c")},
                                              FileClipboard::Action::Cut);
    EXPECT_EQ(data->data(FileClipboard::uriListFormat),
              QByteArray("file:///a%20b\r\nfile:///c\r\n"));
    EXPECT_EQ(data->data(FileClipboard::gnomeFormat), QByteArray("cut\nfile:///a%20b\nfile:///c"));
    EXPECT_EQ(data->data(FileClipboard::kdeCutFormat), QByteArray("1"));
    EXPECT_EQ(data->text(), QStringLiteral("/a b\n/c"));
    const auto copy = FileClipboard::mimeData({Path::fromBytes("/c")}, FileClipboard::Action::Copy);
    EXPECT_TRUE(copy->data(FileClipboard::gnomeFormat).startsWith("copy\n"));
    EXPECT_EQ(copy->data(FileClipboard::kdeCutFormat), QByteArray("0"));
}

TEST(FileClipboard, ReadsWhatOtherProgramsOffer) {
    struct Case {
        const char* label;
        QString format;
        QByteArray body;
        std::vector<QByteArray> paths;
        QStringList foreign;
        int malformed;
        FileClipboard::Action action;
    };
    using A = FileClipboard::Action;
    const std::vector<Case> cases = {
        {"comments, blank lines and LF only",
         FileClipboard::uriListFormat,
         "# from a browser\n\nfile:///a\n  file:///b  \n",
         {"/a", "/b"},
         {},
         0,
         A::Copy},
        {"localhost and KDE's single slash",
         FileClipboard::uriListFormat,
         "file://localhost/a\r\nfile:/b\r\nFILE:///c\r\n",
         {"/a", "/b", "/c"},
         {},
         0,
         A::Copy},
        {"this machine by its name",
         FileClipboard::uriListFormat,
         "file://" + QSysInfo::machineHostName().toUtf8() + "/a\r\nfile://" +
             QSysInfo::machineHostName().toUpper().toUtf8() + "/b\r\n",
         {"/a", "/b"},
         {},
         0,
         A::Copy},
        {"remote URIs are kept apart",
         FileClipboard::uriListFormat,
         "https://example.org/x.zip\r\nsftp://h/y\r\nfile://otherhost/z\r\nfile:///a\r\n",
         {"/a"},
         {"https://example.org/x.zip", "sftp://h/y", "file://otherhost/z"},
         0,
         A::Copy},
        {"lines that are no URI",
         FileClipboard::uriListFormat,
         "/plain/path\r\nhello world\r\nfile:relative\r\nfile:///a%00b\r\nfile:///ok\r\n",
         {"/ok"},
         {},
         4,
         A::Copy},
        {"GNOME cut",
         FileClipboard::gnomeFormat,
         "cut\nfile:///a\nfile:///b",
         {"/a", "/b"},
         {},
         0,
         A::Cut},
        {"GNOME without an action line",
         FileClipboard::gnomeFormat,
         "file:///a",
         {"/a"},
         {},
         0,
         A::Copy},
        {"empty", FileClipboard::uriListFormat, "", {}, {}, 0, A::Copy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QMimeData data;
        data.setData(c.format, c.body);
        const FileClipboard::Contents read = FileClipboard::read(data);
        std::vector<QByteArray> paths;
        for (const Path& p : read.paths) {
            paths.push_back(p.bytes());
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(read.foreignUris, c.foreign);
        EXPECT_EQ(read.malformedLines, c.malformed);
        EXPECT_EQ(read.action, c.action);
        EXPECT_TRUE(read.error.isEmpty());
    }
}

TEST(FileClipboard, TextOnlyAndHugeClipboardsGiveNoFiles) {
    QMimeData text;
    text.setText(QString(1000, QLatin1Char('x')));
    EXPECT_TRUE(FileClipboard::read(text).empty());
    EXPECT_TRUE(FileClipboard::read(text).error.isEmpty());

    QMimeData huge;
    huge.setData(FileClipboard::uriListFormat, QByteArray(FileClipboard::maxListBytes + 1, 'a'));
    const FileClipboard::Contents read = FileClipboard::read(huge);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("The list of files is too large")));
    platform::InterfaceLanguage::apply(false);
    EXPECT_TRUE(
        FileClipboard::read(huge).error.startsWith(QString::fromUtf8("A fájlok listája túl nagy")))
        << "in the Hungarian interface";
    platform::InterfaceLanguage::apply(true);
}

TEST(UriCopy, AnotherMachinesFileIsNotCopiedFromThisOne) {
    QTemporaryDir dir;
    QFile local(dir.filePath("passwd"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("root:x:0:0\n");
    local.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("target"));
    const QString uri = "file://otherhost" + dir.filePath("passwd");
    EXPECT_FALSE(platform::UriCopy::canCopy(uri));
    const std::atomic<bool> stop{false};
    const platform::OperationResult result =
        platform::UriCopy::copy({uri}, platform::Path::fromString(dir.filePath("target")), stop);
    EXPECT_TRUE(result.aborted);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures.front().path, uri);
    EXPECT_FALSE(QFile::exists(dir.filePath("target/passwd")));
}
