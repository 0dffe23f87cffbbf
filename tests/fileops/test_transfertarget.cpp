// What the destination box of the copy and move questions means, for a table of typed texts
// over a made-up file system: the folder the items go to, the one item's new name, whether
// the folder must be made, and the texts that cannot be a destination.
#include "fileops/transfertarget.h"
#include "platform/texts.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Kind = TransferTarget::Kind;

// /a (a folder) holds b (a folder) and f.txt; /dead does not answer.
TransferTarget::Probe fakeProbe(const QString& path) {
    static const QMap<QString, Kind> known = {
        {"/", Kind::Folder},       {"/a", Kind::Folder},      {"/a/b", Kind::Folder},
        {"/a/f.txt", Kind::Other}, {"/home/u", Kind::Folder},
    };
    if (path.startsWith("/dead")) {
        return {Kind::Unknown, ETIMEDOUT};
    }
    if (path == "/locked/x") {
        return {Kind::Unknown, EACCES};
    }
    return {known.value(path, Kind::Missing), 0};
}

} // namespace

TEST(TransferTarget, ReadsTheBoxAsAUserMeansIt) {
    struct Case {
        const char* typed;
        qsizetype items;
        QString folder;
        QString newName;
        bool missing;
    };
    const Case cases[] = {
        {"/a/b", 1, "/a/b", "", false},
        {"/a/b/", 3, "/a/b", "", false},
        // Relative to the active folder (/a), with "." and "..".
        {"b", 2, "/a/b", "", false},
        {"./b/../b/", 2, "/a/b", "", false},
        {"..", 1, "/", "", false},
        {"~", 1, "/home/u", "", false},
        // One item under a new name; its own name is no new name.
        {"/a/b/new.txt", 1, "/a/b", "new.txt", false},
        {"b/x.txt", 1, "/a/b", "x.txt", false},
        {"/a/b/own.txt", 1, "/a/b", "", false},
        // Onto an existing file: the engine asks about replacing it.
        {"/a/f.txt", 1, "/a", "f.txt", false},
        // One item into a folder that is not there yet, under a new name.
        {"/a/new/x.txt", 1, "/a/new", "x.txt", true},
        // A folder to be made: several items, or a trailing "/".
        {"/a/new", 2, "/a/new", "", true},
        {"/a/new/", 1, "/a/new", "", true},
        {"~/made/", 1, "/home/u/made", "", true},
        {"//a///b//", 2, "/a/b", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TransferTarget::Result r = TransferTarget::resolve(
            c.typed, "/a", "/home/u", c.items, "own.txt", fakeProbe, platform::Texts(true));
        EXPECT_EQ(r.error.toStdString(), "");
        EXPECT_EQ(r.folder.toStdString(), c.folder.toStdString());
        EXPECT_EQ(r.newName.toStdString(), c.newName.toStdString());
        EXPECT_EQ(r.folderMissing, c.missing);
    }
}

TEST(TransferTarget, TextsThatCannotBeADestinationSaySo) {
    struct Case {
        const char* typed;
        qsizetype items;
        QString base;
        const char* error;
    };
    const Case cases[] = {
        {"  ", 1, "/a", "Type the folder the items go to."},
        {"/a/f.txt", 2, "/a", "\"/a/f.txt\" is not a folder."},
        {"/a/f.txt/", 1, "/a", "\"/a/f.txt\" is not a folder."},
        {"/a/f.txt/x", 1, "/a", "\"/a/f.txt\" is not a folder."},
        {"b", 1, "", "\"b\" is not a full path: this panel shows no folder to start from."},
        {"/dead/x", 2, "/a",
         "The drive does not answer: /dead/x\r\nNothing was done; try again when it answers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TransferTarget::Result r = TransferTarget::resolve(
            c.typed, c.base, "/home/u", c.items, "own.txt", fakeProbe, platform::Texts(true));
        EXPECT_FALSE(r.valid());
        EXPECT_EQ(r.error.toStdString(), c.error);
    }
    // The system's reason follows the path.
    const TransferTarget::Result locked = TransferTarget::resolve(
        "/locked/x", "/a", "/home/u", 2, "own.txt", fakeProbe, platform::Texts(true));
    EXPECT_TRUE(locked.error.startsWith("/locked/x\r"));
}

TEST(TransferTarget, TheFileSystemProbe) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_EQ(::mkdir((root + "/folder").toUtf8().constData(), 0755), 0);
    QFile file(root + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::symlink("folder", (root + "/link").toUtf8().constData()), 0);
    EXPECT_EQ(TransferTarget::probeFileSystem(root + "/folder").kind, Kind::Folder);
    EXPECT_EQ(TransferTarget::probeFileSystem(root + "/link").kind, Kind::Folder);
    EXPECT_EQ(TransferTarget::probeFileSystem(root + "/file").kind, Kind::Other);
    EXPECT_EQ(TransferTarget::probeFileSystem(root + "/none").kind, Kind::Missing);
    EXPECT_EQ(TransferTarget::probeFileSystem(root + "/file/under").kind, Kind::Missing);
}
