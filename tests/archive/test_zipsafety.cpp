// Extraction stays inside its target folder; damaged entries never replace existing files.
#include "support/ziptestsupport.h"

#include "archive/encryptedzipfile.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/runview.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace archive;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

// Writes an archive with the given entries (name, content) to path.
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

QStringList leftoverTemporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".tandrel-*")}, QDir::Files | QDir::Hidden);
}

class RecordingView : public platform::RunView {
public:
    platform::Button ask(const QString& text, platform::MessageIcon, platform::Buttons) override {
        warnings.append(text);
        return platform::Ok;
    }
    QStringList warnings;
};

} // namespace

TEST(ZipSafety, UnsafeEntriesAreRefusedByNameAndTheRestIsExtracted) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a/b/target"));
    QStringList refused;
    TEncryptedZipFile zip{QString()};
    zip.setRefusedHandler([&](const QString& name) { refused.append(name); });
    zip.open(QStringLiteral(TANDREL_TEST_DATA "/archive/unsafe.zip"), ZipFile::OpenMode::Read);
    EXPECT_TRUE(zip.extractAll(target).empty());

    EXPECT_EQ(refused,
              (QStringList{QStringLiteral("../evil.txt"),
                           QStringLiteral("/tmp/tandrel-zip-test-absolute.txt"),
                           QStringLiteral("sub/../../evil2.txt"), QStringLiteral("link")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/good.txt")), QByteArray("good\n"));
    EXPECT_EQ(readFile(target + QStringLiteral("/good/dir/ok.txt")), QByteArray("ok\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/b/evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/evil2.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tandrel-zip-test-absolute.txt")));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/link")).exists());
    EXPECT_TRUE(leftoverTemporaries(target).isEmpty());
}

TEST(ZipSafety, TheUnzipRunNamesRefusedEntriesInOneMessage) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("unsafe.zip"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TANDREL_TEST_DATA "/archive/unsafe.zip"), archive));
    RecordingView view;
    ZipRun run(ZipList{{archive}, 0, false}, QString(), view);
    const platform::OperationResult result = run.unzip();
    EXPECT_TRUE(view.warnings.isEmpty());
    const QString text = ZipRun::failureText(result.failures);
    for (const char* name :
         {"../evil.txt", "/tmp/tandrel-zip-test-absolute.txt", "sub/../../evil2.txt", "\rlink"}) {
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(text.contains(archive));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("unsafe/good/dir/ok.txt"))), QByteArray("ok\n"));
}

// Links already in the target folder: one leading outside is not followed, one staying inside
// is, and a link standing where a file goes is replaced rather than written through.
TEST(ZipSafety, LinksInTheTargetFolderDoNotLeadOutside) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(target + QStringLiteral("/real"));
    QDir().mkpath(outside);
    writeFile(outside + QStringLiteral("/victim.txt"), "untouched");
    ASSERT_EQ(
        ::symlink("../outside", QFile::encodeName(target + QStringLiteral("/out")).constData()), 0);
    ASSERT_EQ(::symlink("real", QFile::encodeName(target + QStringLiteral("/in")).constData()), 0);
    ASSERT_EQ(::symlink("../outside/victim.txt",
                        QFile::encodeName(target + QStringLiteral("/victim.txt")).constData()),
              0);
    const QString archive = dir.filePath(QStringLiteral("links.zip"));
    makeArchive(
        archive,
        {{"out/x.txt", "x"}, {"out/deeper/z.txt", "z"}, {"in/y.txt", "y"}, {"victim.txt", "new"}});

    QStringList refused;
    ZipFile zip;
    zip.setRefusedHandler([&](const QString& name) { refused.append(name); });
    // The link standing where victim.txt goes is replaced, never written through.
    zip.setConflictHandler([](const platform::Conflict&) {
        return platform::ConflictAnswer{platform::ConflictAction::Replace, false};
    });
    zip.open(archive, ZipFile::OpenMode::Read);
    EXPECT_TRUE(zip.extractAll(target).empty());

    EXPECT_EQ(refused,
              (QStringList{QStringLiteral("out/x.txt"), QStringLiteral("out/deeper/z.txt")}));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("victim.txt")});
    EXPECT_EQ(readFile(outside + QStringLiteral("/victim.txt")), QByteArray("untouched"));
    EXPECT_EQ(readFile(target + QStringLiteral("/real/y.txt")), QByteArray("y"));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/victim.txt")).isSymLink());
    EXPECT_EQ(readFile(target + QStringLiteral("/victim.txt")), QByteArray("new"));
}

TEST(ZipSafety, ADamagedEntryLeavesTheExistingFileAlone) {
    QTemporaryDir dir;
    MemoryStream stream;
    {
        ZipFile zip;
        zip.open(stream, ZipFile::OpenMode::Write);
        MemoryStream data(std::vector<std::uint8_t>(1000, 'n'));
        zip.add(data, "a.txt", 1700000000);
        zip.close();
    }
    std::vector<std::uint8_t> bytes = stream.data();
    bytes[bytes.size() - 22 - (46 + 5 + 9) + 16] ^= 1; // the CRC in the central directory
    const QString archive = dir.filePath(QStringLiteral("bad.zip"));
    writeFile(archive, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size())));
    const QString target = dir.filePath(QStringLiteral("t"));
    writeFile(target + QStringLiteral("/a.txt"), "original");

    ZipFile zip;
    zip.setConflictHandler([](const platform::Conflict&) {
        return platform::ConflictAnswer{platform::ConflictAction::Replace, false};
    });
    zip.open(archive, ZipFile::OpenMode::Read);
    const std::vector<platform::OperationFailure> failures = zip.extractAll(target);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason, QStringLiteral("a.txt: CRC error, the data is damaged"));
    EXPECT_EQ(readFile(target + QStringLiteral("/a.txt")), QByteArray("original"));
    EXPECT_TRUE(leftoverTemporaries(target).isEmpty());
}

// A damaged archive is reported with the reader's message; the run goes on with the next.
TEST(ZipSafety, TheUnzipRunReportsADamagedArchiveAndGoesOn) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.zip"));
    const QString good = dir.filePath(QStringLiteral("good.zip"));
    makeArchive(bad, {{"one.txt", ziptest::textBytes(20000)}, {"two.txt", "2"}});
    makeArchive(good, {{"g1.txt", "1"}, {"g2.txt", "2"}});
    QByteArray bytes = readFile(bad);
    bytes[60] = static_cast<char>(bytes[60] ^ 0xff); // inside the compressed data of one.txt
    writeFile(bad, bytes);

    RecordingView view;
    ZipRun run(ZipList{{bad, dir.filePath(QStringLiteral("missing.zip")), good}, 0, false},
               QString(), view);
    const platform::OperationResult result = run.unzip();
    EXPECT_TRUE(view.warnings.isEmpty());
    // The bad entry fails, its neighbour and the next archive are extracted all the same.
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0].path, bad);
    EXPECT_TRUE(result.failures[0].reason.startsWith(QLatin1String("one.txt: ")))
        << result.failures[0].reason.toStdString();
    EXPECT_EQ(result.failures[1].path, dir.filePath(QStringLiteral("missing.zip")));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("bad/two.txt"))), QByteArray("2"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("good/g2.txt"))), QByteArray("2"));
}
