#include "platform/recentlisting.h"
#include "platform/shellnamespace.h"
#include "platform/textdecoding.h"
#include "platform/trash.h"
#include "platform/trashlisting.h"
#include "support/fakevolumes.h"
#include "support/fifowatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

void writeFile(const QString& path, const QByteArray& content = QByteArray()) {
    const int fd =
        ::open(fileNameToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Puts an item into a trash folder as a freedesktop trash implementation does.
void trashItem(const QString& trash, const QString& name, const QByteArray& encodedPath,
               const QByteArray& date, bool folder = false) {
    ASSERT_TRUE(QDir().mkpath(trash + "/files"));
    ASSERT_TRUE(QDir().mkpath(trash + "/info"));
    if (folder) {
        ASSERT_TRUE(QDir().mkpath(trash + "/files/" + name));
    } else {
        writeFile(trash + "/files/" + name, "12345");
    }
    writeFile(trash + "/info/" + name + ".trashinfo",
              "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=" + date + "\n");
}

const TrashedItem* byPath(const std::vector<TrashedItem>& items, const QString& path) {
    for (const TrashedItem& item : items) {
        if (item.path == path) {
            return &item;
        }
    }
    return nullptr;
}

QString dataHome() {
    return fileNameFromBytes(qgetenv("XDG_DATA_HOME"));
}

} // namespace

TEST(TrashListing, OriginalNamesAndDeletionDates) {
    QTemporaryDir dir;
    const QString trash = dir.path() + "/Trash";
    trashItem(trash, "report.txt", "/home/anna/docs/report.txt", "2024-03-05T14:07:09");
    // Spaces and a byte that is no UTF-8 come percent-encoded; two items of one name get
    // numbered names in the trash.
    trashItem(trash, "caf.2.txt", "/home/anna/my%20docs/caf%E9.txt", "2024-03-06T08:00:00");
    trashItem(trash, "old", "/home/anna/old", "2023-12-31T23:59:59", true);
    // A name that is not UTF-8 in the trash itself: its .trashinfo is found by the same bytes.
    trashItem(trash, fileNameFromBytes("r\xe9sum\xe9"), "/home/anna/r%E9sum%E9",
              "2024-03-07T09:00:00");
    writeFile(trash + "/files/orphan");                                        // no .trashinfo
    writeFile(trash + "/info/gone.trashinfo", "[Trash Info]\nPath=/x/gone\n"); // no file

    const std::vector<TrashedItem> items = TrashListing::list(trash, QString());
    EXPECT_EQ(items.size(), 5u);

    struct Expected {
        QByteArray name;
        QByteArray original;
        QByteArray display;
        QDateTime date;
        bool isDir;
    };
    const Expected expected[] = {
        {"report.txt", "/home/anna/docs/report.txt", "report.txt",
         QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false},
        {"caf.2.txt", "/home/anna/my docs/caf\xe9.txt", "caf\xe9.txt",
         QDateTime(QDate(2024, 3, 6), QTime(8, 0)), false},
        {"old", "/home/anna/old", "old", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), true},
        {"r\xe9sum\xe9", "/home/anna/r\xe9sum\xe9", "r\xe9sum\xe9",
         QDateTime(QDate(2024, 3, 7), QTime(9, 0)), false},
        {"orphan", "", "orphan", QDateTime(), false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        const TrashedItem* item = byPath(items, trash + "/files/" + fileNameFromBytes(e.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(fileNameToBytes(item->originalPath), e.original);
        EXPECT_EQ(fileNameToBytes(item->displayName()), e.display);
        EXPECT_EQ(item->deletionDate, e.date);
        EXPECT_EQ(item->isDir, e.isDir);
    }
    EXPECT_EQ(byPath(items, trash + "/files/report.txt")->size, 5);
    // QTemporaryDir cannot remove names that are not UTF-8.
    ::unlink(fileNameToBytes(trash + "/files/" + fileNameFromBytes("r\xe9sum\xe9")).constData());
    ::unlink(fileNameToBytes(trash + "/info/" + fileNameFromBytes("r\xe9sum\xe9.trashinfo"))
                 .constData());
}

TEST(TrashListing, VolumeTrashFoldersAndTheirRelativePaths) {
    QTemporaryDir dir;
    const QString home = dir.path() + "/home-data";
    const QString usb = dir.path() + "/usb";
    const QString stick = dir.path() + "/stick";
    const QString unsafe = dir.path() + "/unsafe";
    const unsigned uid = 1234;
    ASSERT_TRUE(QDir().mkpath(home + "/Trash"));
    // usb: a per-user trash; stick: a shared .Trash with the sticky bit; unsafe: a shared
    // .Trash without it, which must not be used.
    ASSERT_TRUE(QDir().mkpath(usb + "/.Trash-1234"));
    ASSERT_TRUE(QDir().mkpath(stick + "/.Trash/1234"));
    ASSERT_EQ(::chmod(fileNameToBytes(stick + "/.Trash").constData(), 01777), 0);
    ASSERT_TRUE(QDir().mkpath(unsafe + "/.Trash/1234"));

    // dead: a network share that stopped answering; its trash is never touched.
    const QString dead = dir.path() + "/dead";
    ASSERT_TRUE(QDir().mkpath(dead + "/.Trash-1234"));

    FakeVolumes volumes;
    for (const QString& point : {QStringLiteral("/"), usb, stick, unsafe, dead}) {
        Volume v;
        v.mountPoint = point;
        volumes.list.push_back({v, SpaceInfo{1, 2}, point != dead});
    }
    const QStringList folders = TrashListing::trashFolders(volumes, home, uid);
    EXPECT_EQ(folders,
              (QStringList{home + "/Trash", usb + "/.Trash-1234", stick + "/.Trash/1234"}));

    trashItem(usb + "/.Trash-1234", "photo.jpg", "pictures/photo.jpg", "2024-01-02T03:04:05");
    const std::vector<TrashedItem> items = TrashListing::list(usb + "/.Trash-1234", usb);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].originalPath, usb + "/pictures/photo.jpg");
    EXPECT_EQ(items[0].displayName(), "photo.jpg");
}

// Where an item goes back to: absolute paths as they stand, relative ones from the volume of
// the trash (never in the home trash), and no record, no place or a climb out with "..".
TEST(TrashListing, OriginOfAnItemFromItsRecord) {
    QTemporaryDir dir;
    const QString usb = dir.path() + "/usb";
    const QString usbTrash = usb + "/.Trash-1234";
    const QString shared = usb + "/.Trash/1234";
    const QString home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash";
    trashItem(usbTrash, "photo.jpg", "pictures/ph%C3%B6to.jpg", "2024-01-02T03:04:05");
    trashItem(usbTrash, "abs.txt", "/home/anna/abs.txt", "2024-01-02T03:04:05");
    trashItem(usbTrash, "climb.txt", "pictures/../../etc/climb.txt", "2024-01-02T03:04:05");
    trashItem(usbTrash, "nowhere.txt", "", "2024-01-02T03:04:05");
    trashItem(shared, "deep.txt", "a/deep.txt", "2024-01-02T03:04:05");
    const QString homeName = QFileInfo(dir.path()).fileName() + "-relative.txt";
    trashItem(home, homeName, "relative.txt", "2024-01-02T03:04:05");
    writeFile(usbTrash + "/files/unrecorded.txt", "x");
    ASSERT_TRUE(QDir().mkpath(usbTrash + "/files/sub"));
    writeFile(usbTrash + "/files/sub/inner.txt", "x");

    struct Row {
        QString item;
        QString origin; // empty: none
    };
    const Row rows[] = {
        {usbTrash + "/files/photo.jpg", usb + QStringLiteral("/pictures/phöto.jpg")},
        {usbTrash + "/files/abs.txt", "/home/anna/abs.txt"},
        {shared + "/files/deep.txt", usb + "/a/deep.txt"},
        {usbTrash + "/files/climb.txt", ""},
        {usbTrash + "/files/nowhere.txt", ""},
        {usbTrash + "/files/unrecorded.txt", ""},
        {usbTrash + "/files/sub/inner.txt", ""},
        {home + "/files/" + homeName, ""},
        {usb + "/not-in-a-trash.txt", ""},
    };
    for (const Row& row : rows) {
        const std::optional<Path> origin = TrashListing::originOf(Path::fromString(row.item));
        EXPECT_EQ(origin ? origin->toString() : QString(), row.origin) << row.item.toStdString();
    }
    QFile::remove(home + "/files/" + homeName);
    QFile::remove(home + "/info/" + homeName + ".trashinfo");
}

TEST(TrashListing, InfoFileParsing) {
    const TrashListing::Info info = TrashListing::parseInfo(
        "# comment\n[Other]\nPath=/wrong\n[Trash Info]\nDeletionDate=2024-01-01T00:00:00\r\n"
        "Path=/a%2Fb/c%25d\n");
    EXPECT_EQ(info.path, "/a%2Fb/c%25d");
    EXPECT_EQ(info.deletionDate, "2024-01-01T00:00:00");
    EXPECT_EQ(TrashListing::decodePath(info.path), "/a/b/c%d");
}

TEST(Places, TrashPlaceListsTheHomeTrashAndResolvesNames) {
    const QString trash = dataHome() + "/Trash";
    QDir(trash).removeRecursively();
    trashItem(trash, "notes.txt", "/somewhere/notes.txt", "2024-05-06T07:08:09");
    trashItem(trash, "twin.1", "/a/twin", "2024-05-06T07:08:09");
    trashItem(trash, "twin.2", "/b/twin", "2024-05-06T07:08:09");

    FakeVolumes volumes;
    Volume root;
    root.mountPoint = "/";
    volumes.list.push_back({root, SpaceInfo{1, 2}});
    const ShellNamespace shell(volumes);
    const auto items = shell.children(ShellNamespace::trash());
    ASSERT_TRUE(items.has_value());
    std::vector<const ShellItem*> notes;
    for (const ShellItem& item : *items) {
        if (item.displayName == "notes.txt") {
            notes.push_back(&item);
        }
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->path, trash + "/files/notes.txt");
    EXPECT_FALSE(notes[0]->container);
    EXPECT_EQ(notes[0]->size, 5);
    EXPECT_EQ(notes[0]->modified, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

    EXPECT_EQ(shell.resolve("::trash/notes.txt"), trash + "/files/notes.txt");
    EXPECT_EQ(shell.resolve("::trash/twin"), ""); // two items of that name
    EXPECT_EQ(shell.resolve("::trash/nothing"), "");
    QDir(trash).removeRecursively();
}

TEST(Places, FileTrashedThroughTheDesktopAppearsUnderItsOriginalName) {
    const QString trash = dataHome() + "/Trash";
    QDir(trash).removeRecursively();
    QTemporaryDir dir(QDir::homePath() + "/trashme-XXXXXX");
    const QString file = dir.path() + "/Quarterly report.ods";
    writeFile(file, "data");
    const TrashResult result = moveToTrash(platform::Path::fromString(file));
    if (result.status != TrashResult::Trashed) {
        GTEST_SKIP() << "no usable trash here: " << result.reason.toStdString();
    }
    FakeVolumes volumes;
    Volume root;
    root.mountPoint = "/";
    volumes.list.push_back({root, SpaceInfo{1, 2}});
    const ShellNamespace shell(volumes);
    const auto items = shell.children("::computer/Trash");
    ASSERT_TRUE(items.has_value());
    const auto found = std::find_if(items->begin(), items->end(), [](const ShellItem& item) {
        return item.displayName == "Quarterly report.ods";
    });
    ASSERT_NE(found, items->end());
    EXPECT_TRUE(QFile::exists(found->path));
    EXPECT_TRUE(found->modified.isValid());
    QDir(trash).removeRecursively();
}

TEST(Places, RecentFilesThatStillExist) {
    QTemporaryDir dir;
    const QString present = dir.path() + "/present file.txt";
    writeFile(present);
    const QByteArray presentUrl = "file://" + fileNameToBytes(present).toPercentEncoding("/");
    const QByteArray xbel =
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n"
        "<bookmark href=\"" +
        presentUrl +
        "\" added=\"2024-01-01T10:00:00Z\" "
        "modified=\"2024-02-01T10:00:00.5Z\" visited=\"2024-01-15T10:00:00Z\"/>\n"
        "<bookmark href=\"file:///nowhere/gone.txt\" added=\"2024-01-01T10:00:00Z\"/>\n"
        "<bookmark href=\"https://example.org/page\" added=\"2024-01-01T10:00:00Z\"/>\n"
        "<bookmark href=\"" +
        presentUrl +
        "\" added=\"2024-01-01T10:00:00Z\"/>\n"
        "</xbel>\n";

    const std::vector<RecentFile> parsed = RecentListing::parse(xbel);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].path, present);
    EXPECT_EQ(parsed[0].used, QDateTime(QDate(2024, 2, 1), QTime(10, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(parsed[1].path, "/nowhere/gone.txt");

    EXPECT_EQ(RecentListing::bookmarkFile(), dataHome() + "/recently-used.xbel");
    writeFile(RecentListing::bookmarkFile(), xbel);
    FakeVolumes volumes;
    const ShellNamespace shell(volumes);
    const auto items = shell.children(ShellNamespace::recent());
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->at(0).path, present);
    EXPECT_EQ(items->at(0).displayName, "present file.txt");
    QFile::remove(RecentListing::bookmarkFile());
    EXPECT_TRUE(shell.children(ShellNamespace::recent())->empty());

    // A pipe in the list's place is not waited for.
    const QByteArray pipe = QFile::encodeName(RecentListing::bookmarkFile());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    {
        const FifoWatch watch(pipe);
        EXPECT_TRUE(shell.children(ShellNamespace::recent())->empty());
        EXPECT_FALSE(watch.opened());
    }
    QFile::remove(RecentListing::bookmarkFile());
}

TEST(Places, ComputerListsDrivesThenPlacesAndNetworkListsNetworkMounts) {
    FakeVolumes volumes;
    const auto add = [&](const char* point, bool network) {
        Volume v;
        v.mountPoint = QString::fromUtf8(point);
        v.network = network;
        volumes.list.push_back({v, SpaceInfo{1, 2}});
    };
    add("/", false);
    add("/media/usb", false);
    add("/srv/share", true);
    const ShellNamespace shell(volumes);

    QStringList names;
    for (const ShellItem& item : shell.rootItems()) {
        names << item.parsingName + "=" + item.displayName + (item.path.isEmpty() ? "" : "*");
    }
    EXPECT_EQ(names, (QStringList{"/=/*", "/media/usb=/media/usb*", "/srv/share=/srv/share*",
                                  "::trash=Trash", "::recent=Recent", "::network=Network"}));

    const auto network = shell.children("::network");
    ASSERT_TRUE(network.has_value());
    ASSERT_EQ(network->size(), 1u);
    EXPECT_EQ(network->at(0).path, "/srv/share");

    struct Case {
        const char* name;
        const char* canonical;
        const char* display;
    };
    const Case cases[] = {
        {"::computer", "::computer", nullptr},    {"::computer/", "::computer", nullptr},
        {"::computer/Trash", "::trash", "Trash"}, {"::computer/Network/", "::network", "Network"},
        {"::recent", "::recent", "Recent"},       {"::computer/Nothing", "", nullptr},
        {"::trash/Recent", "", nullptr},          {"/home", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell.canonicalPlace(c.name), c.canonical);
        EXPECT_EQ(shell.children(c.name).has_value(), *c.canonical != 0);
        if (c.display) {
            EXPECT_EQ(shell.displayName(c.name), c.display);
        }
    }
}
