// The zip window's runs: what is packed where, what is unpacked where, progress, cancel and
// errors, and the list the main window builds.
#include "support/ziptestsupport.h"

#include "archive/encryptedzipfile.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/runview.h"
#include "platform/textdecoding.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace archive;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

class RecordingView : public platform::RunView {
public:
    void selectEntry(int index) override { selected.append(index); }
    void showName(const QString& name) override {
        if (names.isEmpty() || names.last() != name) {
            names.append(name);
        }
    }
    void setBar(std::int64_t percent, std::int64_t) override {
        EXPECT_LE(percent, 100);
        bar = int(percent);
        if (cancelOnBar && percent > 0) {
            run->cancel();
        }
    }
    void setGauge(std::int64_t percent, std::int64_t) override {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        gauge = int(percent);
    }
    platform::Button ask(const QString& text, platform::MessageIcon, platform::Buttons) override {
        warnings.append(text);
        return platform::Ok;
    }

    ZipRun* run = nullptr;
    bool cancelOnBar = false;
    QList<int> selected;
    QStringList names;
    QStringList warnings;
    int bar = -1;
    int gauge = -1;
};

QStringList entryNames(const QString& archive, bool* encrypted = nullptr) {
    TEncryptedZipFile zip{QString()};
    zip.open(archive, ZipFile::OpenMode::Read);
    QStringList names;
    for (int i = 0; i < zip.count(); ++i) {
        names.append(zip.fileName(i));
        if (encrypted && (zip.header(i).flag & zipflag::Encrypted)) {
            *encrypted = true;
        }
    }
    return names;
}

void makeArchive(const QString& path,
                 const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    ZipFile zip;
    zip.open(path, ZipFile::OpenMode::Write);
    for (const auto& [name, content] : entries) {
        MemoryStream data(std::vector<std::uint8_t>(content.begin(), content.end()));
        zip.add(data, name, 1700000000);
    }
    zip.close();
}

} // namespace

TEST(ZipRun, PacksEachFileAndFolderNextToItself) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("report.txt")), ziptest::textBytes(300000));
    writeFile(dir.filePath(QStringLiteral("pics/a.jpg")), ziptest::randomBytes(2000, 1));
    writeFile(dir.filePath(QStringLiteral("pics/sub/b.jpg")), ziptest::randomBytes(3000, 2));
    const ZipList list = ZipList::build(
        dir.path(), {QStringLiteral(".."), QStringLiteral("report.txt"), QStringLiteral("pics")},
        {});
    EXPECT_EQ(list.paths, (QStringList{dir.filePath(QStringLiteral("report.txt")),
                                       dir.filePath(QStringLiteral("pics"))}));
    EXPECT_EQ(list.total, 305000u);

    RecordingView view;
    ZipRun run(list, QStringLiteral("pw"), view);
    const platform::OperationResult result = run.zip();

    bool fileEncrypted = false;
    bool folderEncrypted = false;
    EXPECT_EQ(entryNames(dir.filePath(QStringLiteral("report.txt.zip")), &fileEncrypted),
              QStringList{QStringLiteral("report.txt")});
    EXPECT_EQ(entryNames(dir.filePath(QStringLiteral("pics.zip")), &folderEncrypted),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("sub/"),
                           QStringLiteral("sub/b.jpg")}));
    // A typed password protects folder archives too: it is never ignored in silence.
    EXPECT_TRUE(fileEncrypted);
    EXPECT_TRUE(folderEncrypted);
    EXPECT_EQ(view.names, (QStringList{QStringLiteral("report.txt"), QStringLiteral("a.jpg"),
                                       QStringLiteral("sub/b.jpg")}));
    EXPECT_EQ(view.selected, (QList<int>{0, 1, 0, 1}));
    EXPECT_EQ(view.gauge, 100);
    EXPECT_EQ(view.bar, 100);
    EXPECT_TRUE(view.warnings.isEmpty());
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
}

TEST(ZipRun, UnpacksOneEntryBesideTheArchiveAndMoreIntoAFolder) {
    QTemporaryDir dir;
    makeArchive(dir.filePath(QStringLiteral("c.zip")), {{"c.txt", "single"}});
    makeArchive(dir.filePath(QStringLiteral("b.zip")),
                {{"1.txt", "one"}, {"d/2.txt", "two"}, {"3.txt", "three"}});
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "not an archive");

    RecordingView view;
    ZipRun run(
        ZipList{{dir.filePath(QStringLiteral("c.zip")), dir.filePath(QStringLiteral("notes.txt")),
                 dir.filePath(QStringLiteral("b.zip"))},
                0,
                false},
        QString(), view);
    const platform::OperationResult result = run.unzip();

    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("c.txt"))), QByteArray("single"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("b/1.txt"))), QByteArray("one"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("b/d/2.txt"))), QByteArray("two"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("b/3.txt"))), QByteArray("three"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("notes"))));
    EXPECT_TRUE(view.warnings.isEmpty());
    EXPECT_EQ(view.gauge, 100);
    // What is not an archive is said so, not passed over.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].path, dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(result.failures[0].reason, QStringLiteral("Not a zip archive"));
    EXPECT_TRUE(result.aborted);
}

TEST(ZipRun, UnzipWithAWrongPasswordWarnsAndGoesOn) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.zip"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TANDREL_TEST_DATA "/archive/enc-secret.zip"), locked));
    makeArchive(dir.filePath(QStringLiteral("open.zip")), {{"open.txt", "open"}});

    RecordingView view;
    ZipRun run(ZipList{{locked, dir.filePath(QStringLiteral("open.zip"))}, 0, false},
               QStringLiteral("wrong"), view);
    const platform::OperationResult result = run.unzip();
    EXPECT_EQ(view.warnings, QStringList{QStringLiteral("Invalid password!")});
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].path, locked);
    EXPECT_TRUE(result.failures[0].reason.startsWith(QLatin1String("secret.txt: ")))
        << result.failures[0].reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("secret.txt"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("open.txt"))), QByteArray("open"));
}

// Cancel during a file stops the run quietly; the archive that was there before stays.
TEST(ZipRun, CancelStopsQuietlyAndKeepsTheEarlierArchive) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("big.bin")), ziptest::randomBytes(5 * 1024 * 1024, 3));
    writeFile(dir.filePath(QStringLiteral("big.bin.zip")), "earlier archive");
    writeFile(dir.filePath(QStringLiteral("next.txt")), "next");

    RecordingView view;
    ZipRun run(
        ZipList::build(dir.path(), {QStringLiteral("big.bin"), QStringLiteral("next.txt")}, {}),
        QString(), view);
    view.run = &run;
    view.cancelOnBar = true;
    const platform::OperationResult result = run.zip();

    EXPECT_TRUE(run.aborted());
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(view.warnings.isEmpty());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("big.bin.zip"))), QByteArray("earlier archive"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("next.txt.zip"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(ZipRun, APackingErrorEndsTheRunWithTheSystemsMessage) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    writeFile(dir.filePath(QStringLiteral("b.txt")), "b");
    QDir().mkpath(
        dir.filePath(QStringLiteral("a.txt.zip"))); // the archive's name is taken by a folder

    RecordingView view;
    ZipRun run(ZipList::build(dir.path(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {}),
               QString(), view);
    const platform::OperationResult result = run.zip();
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(
        ZipRun::failureText(result.failures),
        QStringLiteral("Not everything was done:\r\r%1:\rCannot create \"%1\": Is a directory")
            .arg(dir.filePath(QStringLiteral("a.txt.zip"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.txt.zip"))));
    EXPECT_EQ(QDir(dir.path())
                  .entryList({QStringLiteral(".tandrel-*")}, QDir::Files | QDir::Hidden)
                  .size(),
              0);
}

TEST(ZipList, TakesFoldersAndFreeFilesInPanelOrder) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("free.txt")), "12345");
    writeFile(dir.filePath(QStringLiteral("readonly.txt")), "ro");
    QFile::setPermissions(dir.filePath(QStringLiteral("readonly.txt")), QFileDevice::ReadOwner);
    writeFile(dir.filePath(QStringLiteral("busy.txt")), "busy");
    writeFile(dir.filePath(QStringLiteral("folder/x")), "1234567890");
    writeFile(dir.filePath(QStringLiteral("folder/.hidden/y")), "123");
    writeFile(dir.filePath(QStringLiteral("stop/z")), "z");
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));

    ZipList::Options options;
    options.heldElsewhere = [](const QString& path) {
        return path.endsWith(QLatin1String("busy.txt"));
    };
    const QStringList selected = {
        QStringLiteral(".."),       QStringLiteral("free.txt"), QStringLiteral("readonly.txt"),
        QStringLiteral("busy.txt"), QStringLiteral("gone.txt"), QStringLiteral("folder"),
        QStringLiteral("empty"),    QStringLiteral("stop"),     QStringLiteral("free.txt")};
    ZipList list = ZipList::build(dir.path(), selected, options);
    EXPECT_EQ(list.paths, (QStringList{dir.filePath(QStringLiteral("free.txt")),
                                       dir.filePath(QStringLiteral("folder")),
                                       dir.filePath(QStringLiteral("empty")),
                                       dir.filePath(QStringLiteral("stop")),
                                       dir.filePath(QStringLiteral("free.txt"))}));
    EXPECT_EQ(list.total, 5u + 13u + 0u + 1u + 5u);

    options.stopAt = [](const QString& path) { return path.endsWith(QLatin1String("/stop")); };
    list = ZipList::build(dir.path(), selected, options);
    EXPECT_EQ(list.paths.size(), 3);
    EXPECT_EQ(list.total, 18u);
}

// Files and folders whose names are not UTF-8 (an old Latin-1 name, a stray byte) are found
// and packed. Reading such names back follows the zip rule for names without the UTF-8 flag
// (code page 437), so only the packing is checked here.
TEST(ZipRun, NamesThatAreNotUtf8ArePacked) {
    QTemporaryDir dir;
    const std::string base = platform::fileNameToBytes(dir.path()).toStdString();
    const std::string single = base + "/r\xe9sum\xe9.txt";
    const std::string folder = base + "/pics";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::ofstream(single) << "latin-1 name";
    std::ofstream(folder + "/a\xff"
                           "b.jpg")
        << "stray byte";
    std::ofstream(folder + "/plain.txt") << "plain";

    const ZipList list = ZipList::build(
        platform::fileNameFromBytes(base.c_str()),
        {platform::fileNameFromBytes("r\xe9sum\xe9.txt"), QStringLiteral("pics")}, {});
    EXPECT_EQ(list.paths.size(), 2);
    EXPECT_EQ(list.total, 12u + 10u + 5u);
    RecordingView view;
    EXPECT_TRUE(ZipRun(list, QString(), view).zip().failures.empty());
    EXPECT_TRUE(view.warnings.isEmpty()) << view.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(entryNames(platform::fileNameFromBytes((single + ".zip").c_str())).size(), 1);
    EXPECT_EQ(entryNames(platform::fileNameFromBytes((folder + ".zip").c_str())).size(), 2);
    std::filesystem::remove_all(base + "/pics");
    std::filesystem::remove(single);
    std::filesystem::remove(single + ".zip");
}

// A list from elsewhere (the search results): files are packed, folders left out; archives
// are known by their content, a damaged one stays for the run to report, anything else is
// passed over.
TEST(ZipList, ListsFromElsewhereTakeFilesAndArchivesByContent) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    writeFile(folder + "/one.txt", "one");
    writeFile(folder + "/empty.txt", "");
    QDir().mkpath(folder + "/sub");
    const ZipList files = ZipList::filesAmong(
        {folder + "/one.txt", folder + "/sub", folder + "/missing", folder + "/empty.txt"});
    EXPECT_EQ(files.paths, (QStringList{folder + "/one.txt", folder + "/empty.txt"}));
    EXPECT_EQ(files.total, 3u);

    RecordingView view;
    ASSERT_TRUE(ZipRun(files, QString(), view).zip().failures.empty());
    ASSERT_TRUE(QFile::rename(folder + "/one.txt.zip", folder + "/one.backup"));
    writeFile(folder + "/fake.zip", "not an archive");
    writeFile(folder + "/damaged.zip", QByteArray("PK\x03\x04", 4) + "cut short");
    const ZipList archives =
        ZipList::archivesAmong({folder + "/one.backup", folder + "/fake.zip",
                                folder + "/damaged.zip", folder + "/sub", folder + "/one.txt"});
    EXPECT_EQ(archives.paths, (QStringList{folder + "/one.backup", folder + "/damaged.zip"}));
}
