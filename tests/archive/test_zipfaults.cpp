// Faults found by hostile testing of zip and unzip: existing files replaced without a word,
// names that collide after a round trip, overlapping entries, folder modes, bad entries that
// stopped an archive, files that change while they are packed, temporary files left behind.
#include "support/ziptestsupport.h"

#include "archive/encryptedzipfile.h"
#include "archive/memorystream.h"
#include "archive/ziperror.h"
#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/runview.h"
#include "platform/textdecoding.h"

#include <QTemporaryDir>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archive;
using platform::ConflictAction;
using platform::ConflictAnswer;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

// Files by their byte names (QFile would replace bytes that are not UTF-8).
void writeBytes(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.data();
    ASSERT_EQ(::write(fd, content.constData(), std::size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readBytes(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) {
        return QByteArray("<missing>");
    }
    QByteArray content;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, n);
    }
    ::close(fd);
    return content;
}

// Answers conflicts from a queue (then Cancel) and records them.
class AnsweringView : public platform::RunView {
public:
    ConflictAnswer askConflict(const platform::Conflict& conflict) override {
        conflicts.push_back(conflict);
        if (answers.empty()) {
            return {ConflictAction::Cancel, false};
        }
        const ConflictAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    platform::Button ask(const QString& text, platform::MessageIcon, platform::Buttons) override {
        warnings.append(text);
        return platform::Ok;
    }

    std::deque<ConflictAnswer> answers;
    std::vector<platform::Conflict> conflicts;
    QStringList warnings;
};

QByteArray bytesOf(const QString& path) {
    return platform::fileNameToBytes(path);
}

QString fromBytes(const QByteArray& path) {
    return platform::fileNameFromBytes(path);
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

platform::OperationResult unzipOne(const QString& archive, platform::RunView& view,
                                   const QString& password = QString()) {
    return ZipRun(ZipList{{archive}, 0, false}, password, view).unzip();
}

std::uint32_t get32At(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

void put16At(QByteArray& bytes, qsizetype at, std::uint16_t value) {
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

void put32At(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    put16At(bytes, at, std::uint16_t(value & 0xffff));
    put16At(bytes, at + 2, std::uint16_t(value >> 16));
}

QStringList hiddenTemporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".tandrel-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Unpacking onto existing files asks; each answer does what it says, and the archive that is
// being read is never offered for replacing.
TEST(ZipFaults, UnzipAsksBeforeReplacingAndEachAnswerDoesWhatItSays) {
    struct Case {
        const char* what;
        ConflictAnswer answer;
        QByteArray reportAfter;
        bool copyMade;
        bool cancelled;
    };
    const Case cases[] = {
        {"skip", {ConflictAction::Skip, false}, "edited", false, false},
        {"replace", {ConflictAction::Replace, false}, "archived", false, false},
        {"keep both", {ConflictAction::KeepBoth, false}, "edited", true, false},
        {"cancel", {ConflictAction::Cancel, false}, "edited", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("report.zip"));
        makeArchive(archive, {{"report.txt", "archived"}});
        writeFile(dir.filePath(QStringLiteral("report.txt")), "edited");
        AnsweringView view;
        view.answers.push_back(c.answer);
        const platform::OperationResult result = unzipOne(archive, view);
        ASSERT_EQ(view.conflicts.size(), 1u);
        EXPECT_EQ(view.conflicts[0].targetPath, dir.filePath(QStringLiteral("report.txt")));
        EXPECT_TRUE(view.conflicts[0].canReplace);
        EXPECT_EQ(view.conflicts[0].targetSize, 6);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("report.txt"))), c.reportAfter);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("report (2).txt"))), c.copyMade);
        if (c.copyMade) {
            EXPECT_EQ(readFile(dir.filePath(QStringLiteral("report (2).txt"))), "archived");
        }
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_TRUE(hiddenTemporaries(dir.path()).isEmpty());
    }
}

TEST(ZipFaults, AnArchiveHoldingItsOwnNameNeverReplacesItself) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("pkg.zip"));
    makeArchive(archive, {{"pkg.zip", "inner content"}});
    const QByteArray before = readFile(archive);
    AnsweringView view;
    view.answers.push_back({ConflictAction::Replace, true});
    const platform::OperationResult result = unzipOne(archive, view);
    ASSERT_EQ(view.conflicts.size(), 1u);
    EXPECT_FALSE(view.conflicts[0].canReplace);
    EXPECT_EQ(readFile(archive), before);
    EXPECT_TRUE(result.aborted) << "an entry was skipped";
}

// "Replace all" stands for files that were there before; a second entry landing on a file the
// first one wrote is asked about again, and Replace is not offered for it.
TEST(ZipFaults, TwoEntriesNeverLandOnOneFileInSilence) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("twice.zip"));
    makeArchive(archive, {{"a.txt", "first"}, {"./a.txt", "second"}, {"b.txt", "b"}});
    writeFile(dir.filePath(QStringLiteral("twice/b.txt")), "old b");
    writeFile(dir.filePath(QStringLiteral("twice/a.txt")), "old a");
    AnsweringView view;
    view.answers.push_back({ConflictAction::Replace, true});
    view.answers.push_back({ConflictAction::KeepBoth, false});
    const platform::OperationResult result = unzipOne(archive, view);
    ASSERT_EQ(view.conflicts.size(), 2u);
    EXPECT_TRUE(view.conflicts[0].canReplace);
    EXPECT_FALSE(view.conflicts[1].canReplace);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("twice/a.txt"))), "first");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("twice/a (2).txt"))), "second");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("twice/b.txt"))), "b");
    EXPECT_TRUE(result.failures.empty());
}

// Names that are not UTF-8 come back as the same bytes, each with its own content, whether
// the archive was made here or by Info-ZIP; so does the archive's own name.
TEST(ZipFaults, NamesThatAreNotUtf8SurviveARoundTrip) {
    QTemporaryDir dir;
    const QByteArray base = bytesOf(dir.path());
    const QByteArray pack = base + "/pack";
    ASSERT_EQ(::mkdir(pack.constData(), 0755), 0);
    const std::vector<std::pair<QByteArray, QByteArray>> files = {
        {"x\xff", "stray byte"},
        {"x\xc2\xa0", "no-break space"},
        {"caf\xe9.txt", "latin-1"},
        {"caf\xc3\xa9.txt", "utf-8"},
    };
    for (const auto& [name, content] : files) {
        writeBytes(pack + '/' + name, content);
    }
    const QByteArray single = base + "/r\xe9sum\xe9";
    writeBytes(single, "single");

    AnsweringView view;
    EXPECT_TRUE(ZipRun(ZipList::build(fromBytes(base), {"pack", fromBytes("r\xe9sum\xe9")}, {}),
                       QString(), view)
                    .zip()
                    .failures.empty());
    ASSERT_EQ(::access((single + ".zip").constData(), F_OK), 0) << "the archive's name is exact";
    const ziptest::ToolResult infoZip =
        ziptest::runShell(QStringLiteral("cd pack && zip -q -r ../infozip.zip ."), dir.path());
    ASSERT_EQ(infoZip.exitCode, 0) << infoZip.output.toStdString();

    for (const char* archive : {"/pack.zip", "/infozip.zip"}) {
        SCOPED_TRACE(archive);
        const QByteArray out = base + "/out";
        ASSERT_EQ(::mkdir(out.constData(), 0755), 0);
        ASSERT_EQ(::rename((base + archive).constData(), (out + "/x.zip").constData()), 0);
        const platform::OperationResult result = unzipOne(fromBytes(out + "/x.zip"), view);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_TRUE(view.conflicts.empty());
        for (const auto& [name, content] : files) {
            EXPECT_EQ(readBytes(out + "/x/" + name), content) << name.toHex().data();
        }
        ziptest::runTool(QStringLiteral("rm"), {QStringLiteral("-rf"), fromBytes(out)}, dir.path());
    }
    ::unlink(single.constData());
    const QByteArray singleArchive = single + ".zip";
    EXPECT_TRUE(unzipOne(fromBytes(singleArchive), view).failures.empty());
    EXPECT_EQ(readBytes(single), "single");
}

// Forty directory entries pointing at one entry's data: refused as a whole, nothing written.
TEST(ZipFaults, ArchivesWithOverlappingEntriesAreRefused) {
    QTemporaryDir dir;
    const QString honest = dir.filePath(QStringLiteral("honest.zip"));
    makeArchive(honest, {{"data.bin", QByteArray(1 << 20, 'z')}});
    const QByteArray bytes = readFile(honest);
    const qsizetype endAt = bytes.size() - 22;
    ASSERT_EQ(get32At(bytes, endAt), 0x06054b50u);
    const qsizetype centralAt = get32At(bytes, endAt + 16);
    const QByteArray record = bytes.mid(centralAt, endAt - centralAt);
    QByteArray bomb = bytes.left(centralAt);
    for (int i = 0; i < 40; ++i) {
        QByteArray copy = record;
        copy[46 + 5] = char('A' + i); // "data.bin" -> "dataA.bin", ...: a name of its own
        bomb += copy;
    }
    QByteArray end = bytes.mid(endAt, 22);
    put16At(end, 8, 40);
    put16At(end, 10, 40);
    put32At(end, 12, std::uint32_t(record.size() * 40));
    bomb += end;
    const QString archive = dir.filePath(QStringLiteral("bomb.zip"));
    writeFile(archive, bomb);

    AnsweringView view;
    const platform::OperationResult result = unzipOne(archive, view);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_TRUE(result.failures[0].reason.contains(QStringLiteral("overlap")))
        << result.failures[0].reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bomb"))));
}

// Bad entries and bad archives are listed and the rest goes on: an AES entry, a damaged one,
// a truncated archive, a file that is not an archive.
TEST(ZipFaults, BadEntriesAndBadArchivesAreListedAndTheRestIsExtracted) {
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.zip"));
    makeArchive(mixed, {{"aes.txt", "aes"}, {"fine.txt", "fine"}});
    QByteArray bytes = readFile(mixed);
    const qsizetype endAt = bytes.size() - 22;
    const qsizetype centralAt = get32At(bytes, endAt + 16);
    put16At(bytes, 8, 99);              // local header of the first entry
    put16At(bytes, centralAt + 10, 99); // and its directory record
    writeFile(mixed, bytes);
    const QString truncated = dir.filePath(QStringLiteral("truncated.zip"));
    makeArchive(truncated, {{"t.txt", ziptest::randomBytes(5000, 4)}});
    writeFile(truncated, readFile(truncated).left(3000));
    const QString text = dir.filePath(QStringLiteral("text.zip"));
    writeFile(text, "plain text, not an archive");

    AnsweringView view;
    const platform::OperationResult result =
        ZipRun(ZipList{{mixed, truncated, text}, 0, false}, QString(), view).unzip();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("mixed/fine.txt"))), "fine");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("mixed/aes.txt"))));
    ASSERT_EQ(result.failures.size(), 3u);
    EXPECT_EQ(result.failures[0].path, mixed);
    EXPECT_EQ(result.failures[0].reason,
              QStringLiteral("aes.txt: AES-encrypted entries are not supported"));
    EXPECT_EQ(result.failures[1].path, truncated);
    EXPECT_EQ(result.failures[1].reason, QStringLiteral("Not a zip archive"));
    EXPECT_EQ(result.failures[2].path, text);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(hiddenTemporaries(dir.filePath(QStringLiteral("mixed"))).isEmpty());
}

// Folders get their stored modes and times back after their contents are written; files have
// their restrictive mode from the start.
TEST(ZipFaults, FolderModesAndTimesAreRestoredAfterTheirContents) {
    QTemporaryDir dir;
    const QByteArray base = bytesOf(dir.path());
    writeFile(dir.filePath(QStringLiteral("pack/private/secret.txt")), "secret");
    writeFile(dir.filePath(QStringLiteral("pack/shared/readonly/r.txt")), "r");
    ASSERT_EQ(::chmod((base + "/pack/private/secret.txt").constData(), 0600), 0);
    ASSERT_EQ(::chmod((base + "/pack/private").constData(), 0700), 0);
    ASSERT_EQ(::chmod((base + "/pack/shared/readonly").constData(), 0555), 0);
    const timespec old[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
    for (const char* folder : {"/pack/private", "/pack/shared/readonly", "/pack/shared"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, (base + folder).constData(), old, 0), 0);
    }
    AnsweringView view;
    ASSERT_TRUE(
        ZipRun(ZipList::build(dir.path(), {"pack"}, {}), QString(), view).zip().failures.empty());
    ASSERT_EQ(::chmod((base + "/pack/shared/readonly").constData(), 0755), 0);
    ziptest::runTool(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("pack")},
                     dir.path());

    ASSERT_TRUE(unzipOne(dir.filePath(QStringLiteral("pack.zip")), view).failures.empty());
    struct Expected {
        const char* path;
        mode_t mode;
        bool oldTime;
    };
    const Expected expected[] = {
        {"/pack/private", 0700, true},
        {"/pack/private/secret.txt", 0600, false},
        {"/pack/shared", 0755, true},
        {"/pack/shared/readonly", 0555, true},
        {"/pack/shared/readonly/r.txt", 0644, false},
    };
    for (const Expected& e : expected) {
        struct stat st {};
        ASSERT_EQ(::stat((base + e.path).constData(), &st), 0) << e.path;
        EXPECT_EQ(st.st_mode & 07777, e.mode) << e.path;
        if (e.oldTime) {
            EXPECT_EQ(st.st_mtime, 1500000000) << e.path;
        }
    }
    ::chmod((base + "/pack/shared/readonly").constData(), 0755);
}

// With a password the data is read twice (CRC, then deflate and encrypt); a file that
// changes in between is reported, never packed with a wrong check byte.
TEST(ZipFaults, AFileThatChangesWhileItIsEncryptedIsReported) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("growing.log"));
    writeFile(file, ziptest::textBytes(3 * 1024 * 1024));
    TEncryptedZipFile zip(QStringLiteral("pw"));
    bool appended = false;
    zip.setProgressHandler([&](const QString&, const ZipHeader&, std::uint64_t position) {
        if (position > 0 && !appended) {
            appended = true;
            // Bytes that the first pass has read already.
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            f.write("rewritten");
        }
        return true;
    });
    zip.open(file + QStringLiteral(".zip"), ZipFile::OpenMode::Write);
    try {
        zip.add(bytesOf(file), QByteArray("growing.log"));
        ADD_FAILURE() << "the change went unnoticed";
    } catch (const ZipError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"growing.log\" changed while it was being packed"));
    }
    EXPECT_TRUE(appended);
}

// While an archive is written or extracted, its file has no name where the file system
// allows it, so a run that is killed leaves nothing behind.
TEST(ZipFaults, FilesBeingWrittenHaveNoNameUntilTheyAreComplete) {
    QTemporaryDir dir;
    {
        const int probe = ::open(bytesOf(dir.path()).constData(), O_TMPFILE | O_RDWR, 0600);
        if (probe < 0) {
            GTEST_SKIP() << "no O_TMPFILE on this file system";
        }
        ::close(probe);
    }
    writeFile(dir.filePath(QStringLiteral("data.bin")), ziptest::randomBytes(3 << 20, 9));
    QStringList seenWhilePacking;
    {
        TEncryptedZipFile zip(QStringLiteral("pw"));
        zip.setProgressHandler([&](const QString&, const ZipHeader&, std::uint64_t) {
            seenWhilePacking = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            return true;
        });
        zip.open(dir.filePath(QStringLiteral("data.zip")), ZipFile::OpenMode::Write);
        zip.add(bytesOf(dir.filePath(QStringLiteral("data.bin"))), QByteArray("data.bin"));
        zip.close();
    }
    EXPECT_EQ(seenWhilePacking, QStringList{QStringLiteral("data.bin")});

    QStringList seenWhileUnpacking;
    TEncryptedZipFile zip(QStringLiteral("pw"));
    zip.setProgressHandler([&](const QString&, const ZipHeader&, std::uint64_t) {
        seenWhileUnpacking =
            QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
        return true;
    });
    zip.open(dir.filePath(QStringLiteral("data.zip")), ZipFile::OpenMode::Read);
    EXPECT_TRUE(zip.extractAll(dir.filePath(QStringLiteral("out"))).empty());
    EXPECT_TRUE(seenWhileUnpacking.isEmpty()) << seenWhileUnpacking.join('|').toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out/data.bin"))),
              readFile(dir.filePath(QStringLiteral("data.bin"))));
}
