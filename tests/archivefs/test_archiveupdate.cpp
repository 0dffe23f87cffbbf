// Changes written into zip and tar archives: add, delete, new folder, the questions, and the
// original left intact by a cancel, a full disk, a damaged archive or a kill. What the new
// archive holds is read back with bsdtar, unzip and 7-Zip, not with our own code.
#include "archivetestsupport.h"

#include "support/childprogress.h"
#include "support/scriptedoperationui.h"

#include "archivefs/archivecache.h"
#include "archivefs/archivepasswords.h"
#include "archivefs/archiveupdate.h"
#include "archivefs/extractionrun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace archivefs;
using archivetest::make;
using archivetest::readFile;
using archivetest::writeFile;

namespace {

using Change = UpdateRequest::Change;

// One way of making an archive. name becomes the suffix of the generated test's name, so it has to
// be unique and hold just letters, digits or underscores: t.tar.gz runs as "targz".
struct Format {
    const char* name;
    const char* file;
    const char* program;
    std::vector<const char*> arguments; // {out} is the archive's name
};

// Each test gets its own temporary folder with two trees side by side: tree/, which the outside
// tools pack, and src/, which adds take their files from. The archives lie beside them, so path()
// reaches everything.
class ArchiveUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Passwords and listings are kept in static state that outlives a fixture. Without these
        // two calls a test could pass on what an earlier one left there.
        ArchivePasswords::clear();
        ArchiveCache::clear();
        archivetest::makeTree(dir.path());
        writeFile(path("src/new.txt"), "new file\n");
        // textBytes gives the same bytes for the same count, so the checks call it again with 3000
        // instead of keeping a copy.
        writeFile(path("src/newdir/inner.txt"), ziptest::textBytes(3000));
        // No file path implies an empty folder, so it reaches the archive only if the add writes
        // an entry for the folder itself.
        QDir().mkpath(path("src/newdir/empty"));
    }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Runs the tool inside the temporary folder, so that the entry names are relative and begin
    // with "tree". For the zip case the arguments -qry {out} tree become "zip -qry t.zip tree".
    void makeArchive(const Format& f) {
        QStringList arguments;
        for (const char* a : f.arguments) {
            arguments << QString::fromLatin1(a).replace(QStringLiteral("{out}"),
                                                        QLatin1String(f.file));
        }
        make(dir.path(), QLatin1String(f.program), arguments);
    }

    // A failed open is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The caller then gets null and has to test for it before using the index.
    std::shared_ptr<const OpenArchive> open(const QString& name) {
        Opened opened = ArchiveCache::open(path(name));
        EXPECT_TRUE(opened.archive) << opened.error.toStdString();
        return opened.archive;
    }

    // Runs one change from start to end. The archive is opened here for each call, so a second
    // change in the same test works from the listing of what the first one wrote. If it does not
    // open, open() has already failed the test and the default result is returned.
    platform::OperationResult change(const QString& archive, Change kind, const QByteArray& folder,
                                     const QStringList& names,
                                     const std::atomic<bool>* stop = nullptr) {
        const std::shared_ptr<const OpenArchive> a = open(archive);
        if (!a) {
            return {};
        }
        UpdateRequest request;
        request.change = kind;
        request.archive = a;
        // The folder has to be in the listing, because the result of find is dereferenced
        // directly. The empty name stands for the root of the archive.
        request.folder = *a->index->find(folder);
        request.names = names;
        // names are relative to this folder: "newdir" in an add means src/newdir with all it
        // holds. Deletes and new folders come through here too, and their names are meant inside
        // the archive.
        request.sourceFolder = path(QStringLiteral("src"));
        ArchiveUpdate run(request, ui);
        return run.run(stop);
    }

    // The entries as bsdtar lists them, folders with their "/", sorted.
    QStringList entries(const QString& archive) const {
        const ziptest::ToolResult r = ziptest::runTool(
            QStringLiteral("bsdtar"), {QStringLiteral("-tf"), path(archive)}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        QStringList names =
            QString::fromUtf8(r.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& name : names) {
            // bsdtar lists a name as it is stored, so "./tree/a.txt" and "tree/a.txt" have to be
            // made equal. An entry for "./" itself becomes an empty string, which is removed
            // below.
            if (name.startsWith(QStringLiteral("./"))) {
                name = name.mid(2);
            }
        }
        names.removeAll(QString());
        // Sorting keeps duplicates. The tests that call count() on this list need that to notice
        // an entry written twice.
        names.sort();
        return names;
    }

    // Unpacks one entry to standard output. bsdtar takes the name as a pattern, so an entry with
    // *, ? or [ in its name could match others as well.
    QByteArray content(const QString& archive, const QString& entry) const {
        const ziptest::ToolResult r = ziptest::runTool(
            QStringLiteral("bsdtar"), {QStringLiteral("-xOf"), path(archive), entry}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return r.output;
    }

    // Every name in the archive's folder, hidden ones included: a change leaves no temporary
    // file behind.
    QStringList folderNames() const {
        // entryList sorts by name, so two calls give equal lists when the names are the same. It
        // looks at the top level alone, which is where the archives lie.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Joins the failures of every report as "path: reason" lines. Tests use it both as the message
    // of a failed check and as the text in which they look for an expected reason.
    QString failures() const {
        QStringList out;
        for (const auto& list : ui.failureLists) {
            for (const platform::OperationFailure& f : list) {
                out << f.path + QStringLiteral(": ") + f.reason;
            }
        }
        return out.join(QLatin1Char('\n'));
    }

    QTemporaryDir dir;
    // Answers the questions of a run from what the test put in beforehand, and keeps the
    // questions, failures and progress for the checks afterwards. Answers therefore have to be set
    // before change() is called.
    platform::ScriptedOperationUi ui;
};

// The parameter is added in a derived class so that the TEST_F cases on the base fixture still run
// once each, without a format.
class ArchiveUpdateFormatTest : public ArchiveUpdateTest,
                                public ::testing::WithParamInterface<Format> {};

// Three changes run one after the other on the same archive, each on the result of the one before.
// The last checks therefore also cover entries that have been copied through several rewrites.
TEST_P(ArchiveUpdateFormatTest, AddDeleteAndNewFolderKeepEverythingElse) {
    makeArchive(GetParam());
    const QString name = QLatin1String(GetParam().file);
    // Taken once the archive exists, so its name is part of the list. After the three changes the
    // same names must be there: the archive replaced under its own name, and nothing beside it.
    const QStringList before = folderNames();

    // F5 into tree/d: a file and a folder with a file and an empty folder.
    platform::OperationResult result =
        change(name, Change::Add, "tree/d", {QStringLiteral("new.txt"), QStringLiteral("newdir")});
    EXPECT_FALSE(result.aborted) << failures().toStdString();
    QStringList listed = entries(name);
    // The first three names were in the archive before and the last two come from src. An update
    // that wrote just the new entries would fail on the first three.
    for (const char* expected : {"tree/a.txt", "tree/d/b.txt", "tree/d/link", "tree/d/new.txt",
                                 "tree/d/newdir/inner.txt"}) {
        EXPECT_TRUE(listed.contains(QLatin1String(expected))) << expected;
    }
    // Tools differ on whether a folder is listed with its slash, so either form counts.
    EXPECT_TRUE(listed.contains(QStringLiteral("tree/d/newdir/empty/")) ||
                listed.contains(QStringLiteral("tree/d/newdir/empty")));
    EXPECT_EQ(content(name, QStringLiteral("tree/d/new.txt")), QByteArray("new file\n"));
    EXPECT_EQ(content(name, QStringLiteral("tree/d/newdir/inner.txt")), ziptest::textBytes(3000));
    // b.txt took no part in the add. Its 5000 bytes show that the entries carried over keep their
    // contents, not just their names.
    EXPECT_EQ(content(name, QStringLiteral("tree/d/b.txt")), ziptest::textBytes(5000));
    // Checked here, between the first change and the second, while the record holds the one start
    // of the add.
    EXPECT_EQ(ui.startedKinds,
              std::vector<platform::OperationKind>{platform::OperationKind::UpdateArchive});
    // The total has to be worked out in advance and then reached exactly, or a progress bar would
    // stop short of the end or run past it.
    EXPECT_EQ(ui.lastProgress.bytesDone, ui.lastProgress.bytesTotal);
    // The cache lists the archive anew: the next open sees the new entries.
    ASSERT_TRUE(open(name));
    EXPECT_TRUE(open(name)->index->find("tree/d/newdir/empty"));

    // F8 on tree/d: the folder and everything below it.
    result = change(name, Change::Delete, "tree", {QStringLiteral("d")});
    EXPECT_FALSE(result.aborted) << failures().toStdString();
    listed = entries(name);
    EXPECT_TRUE(listed.contains(QStringLiteral("tree/a.txt")));
    // The prefix also covers what the add put below tree/d, so new.txt and newdir have to go
    // together with the entries that were there at first.
    for (const QString& entry : listed) {
        EXPECT_FALSE(entry.startsWith(QStringLiteral("tree/d"))) << entry.toStdString();
    }
    EXPECT_EQ(content(name, QStringLiteral("tree/a.txt")), QByteArray("alpha\n"));

    // F7 at the root: nested folders.
    result = change(name, Change::MakeFolder, "", {QStringLiteral("x/y")});
    EXPECT_FALSE(result.aborted) << failures().toStdString();
    listed = entries(name);
    // The name "x/y" asks for two levels at once while neither exists. The check is for the deeper
    // folder, and an entry for "x" alone is not demanded.
    EXPECT_TRUE(listed.contains(QStringLiteral("x/y/")) || listed.contains(QStringLiteral("x/y")))
        << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(folderNames(), before);
}

// Covers zip, plain tar and four compressed tars. The y in -qry makes zip store tree/d/link as a
// link; without it zip would follow the link and store the file's contents in its place.
INSTANTIATE_TEST_SUITE_P(
    Tools, ArchiveUpdateFormatTest,
    ::testing::Values(Format{"zip", "t.zip", "zip", {"-qry", "{out}", "tree"}},
                      Format{"tar", "t.tar", "tar", {"cf", "{out}", "tree"}},
                      Format{"targz", "t.tar.gz", "tar", {"czf", "{out}", "tree"}},
                      Format{"tarbz2", "t.tar.bz2", "bsdtar", {"cjf", "{out}", "tree"}},
                      Format{"tarxz", "t.tar.xz", "tar", {"cJf", "{out}", "tree"}},
                      Format{"tarzst", "t.tar.zst", "tar", {"--zstd", "-cf", "{out}", "tree"}}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// One answer to the conflict question and the state it must leave in the archive.
struct ConflictCase {
    const char* name;
    platform::ConflictAction action;
    const char* aText;    // tree/a.txt afterwards
    // Null means that no second name may appear: the test then checks that "tree/a (2).txt" is
    // missing.
    const char* keptBoth; // the other name's content, if any
};

class ArchiveUpdateConflictTest : public ArchiveUpdateTest,
                                  public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ArchiveUpdateConflictTest, ANameThatExistsIsAskedAbout) {
    const ConflictCase& c = GetParam();
    // The loop runs the same answer on a zip and on a compressed tar, so a failure needs the trace
    // to tell which of them it belongs to.
    for (const char* file : {"t.zip", "t.tar.gz"}) {
        SCOPED_TRACE(file);
        // A fresh ui for each archive: the questions recorded for the zip would otherwise be
        // counted again in the check for exactly one conflict.
        ui = platform::ScriptedOperationUi();
        // zip adds to an archive that exists instead of starting a new one, so an old file of that
        // name has to go first. When there is none, the call does nothing.
        QFile::remove(path(QLatin1String(file)));
        make(dir.path(), QLatin1String(std::string_view(file) == "t.zip" ? "zip" : "tar"),
             std::string_view(file) == "t.zip"
                 ? QStringList{QStringLiteral("-qry"), QLatin1String(file), QStringLiteral("tree")}
                 : QStringList{QStringLiteral("czf"), QLatin1String(file), QStringLiteral("tree")});
        writeFile(path("src/a.txt"), "replacement\n");
        ui.conflictAnswers = {{c.action, false}};
        const platform::OperationResult result =
            change(QLatin1String(file), Change::Add, "tree", {QStringLiteral("a.txt")});
        ASSERT_EQ(ui.conflicts.size(), 1u);
        // The question shows the place inside the archive as if the archive were a folder, here
        // ".../t.zip/tree/a.txt".
        EXPECT_EQ(ui.conflicts[0].targetPath,
                  path(QLatin1String(file)) + QStringLiteral("/tree/a.txt"));
        EXPECT_EQ(ui.conflicts[0].sourcePath, path("src/a.txt"));
        // Cancel is the one answer of the four that may mark the run as cancelled.
        EXPECT_EQ(result.cancelled, c.action == platform::ConflictAction::Cancel);
        const QStringList listed = entries(QLatin1String(file));
        // Both formats can hold two entries of the same name. Exactly one shows that Replace took
        // the old entry out and did not just append the new one.
        EXPECT_EQ(listed.count(QStringLiteral("tree/a.txt")), 1);
        EXPECT_EQ(content(QLatin1String(file), QStringLiteral("tree/a.txt")), QByteArray(c.aText));
        if (c.keptBoth != nullptr) {
            // The number goes before the extension, so a.txt becomes "a (2).txt". The added file
            // gets the new name and the entry that was there keeps its own.
            EXPECT_EQ(content(QLatin1String(file), QStringLiteral("tree/a (2).txt")),
                      QByteArray(c.keptBoth));
        } else {
            EXPECT_FALSE(listed.contains(QStringLiteral("tree/a (2).txt")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ArchiveUpdateConflictTest,
    ::testing::Values(
        ConflictCase{"replace", platform::ConflictAction::Replace, "replacement\n", nullptr},
        ConflictCase{"skip", platform::ConflictAction::Skip, "alpha\n", nullptr},
        ConflictCase{"keepBoth", platform::ConflictAction::KeepBoth, "alpha\n", "replacement\n"},
        ConflictCase{"cancel", platform::ConflictAction::Cancel, "alpha\n", nullptr}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ArchiveUpdateTest, AFolderThatExistsIsMergedAndItsFilesAsked) {
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qry"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    // src/tree holds just d with two files: b.txt, which the archive has too, and c.txt, which it
    // lacks. One run thus meets a folder to merge, a file to ask about and a file to add without a
    // question.
    writeFile(path("src/tree/d/b.txt"), "other b\n");
    writeFile(path("src/tree/d/c.txt"), "c\n");
    ui.mergeAnswers = {{platform::MergeAction::Merge, false}};
    ui.conflictAnswers = {{platform::ConflictAction::Skip, false}};
    const platform::OperationResult result =
        change(QStringLiteral("t.zip"), Change::Add, "", {QStringLiteral("tree")});
    EXPECT_TRUE(result.aborted); // one file skipped
    // Both tree and tree/d exist already, yet one question is expected: the answer for the outer
    // folder holds for the folders below it.
    EXPECT_EQ(ui.merges.size(), 1u);
    ASSERT_EQ(ui.conflicts.size(), 1u);
    EXPECT_EQ(ui.conflicts[0].targetPath, path("t.zip/tree/d/b.txt"));
    // The skipped file keeps the archive's 5000 bytes and not the "other b" from src.
    EXPECT_EQ(content(QStringLiteral("t.zip"), QStringLiteral("tree/d/b.txt")),
              ziptest::textBytes(5000));
    EXPECT_EQ(content(QStringLiteral("t.zip"), QStringLiteral("tree/d/c.txt")), QByteArray("c\n"));
    // The folders the archive has get no second entry.
    EXPECT_EQ(entries(QStringLiteral("t.zip")).count(QStringLiteral("tree/d/")), 1);
}

// Encrypted entries are copied as they are stored: no password asked, none needed, and they
// stay encrypted with the same password.
TEST_F(ArchiveUpdateTest, EncryptedZipEntriesStayAsTheyAreWithoutThePassword) {
    struct Kind {
        const char* file;
        QString program;
        QStringList arguments;
    };
    // Two kinds of encryption and one layout. -P gives zip's traditional encryption, -mem=AES256
    // gives AES. In the third case zip writes to a pipe and cannot go back to fill in sizes, so
    // they follow the data.
    const std::vector<Kind> kinds = {
        {"trad.zip",
         QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("-P"), QStringLiteral("secret"),
          QStringLiteral("trad.zip"), QStringLiteral("tree")}},
        {"aes.zip",
         QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
          QStringLiteral("-psecret"), QStringLiteral("aes.zip"), QStringLiteral("tree")}},
        // Written to a pipe: every entry with a data descriptor.
        {"stream.zip",
         QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("zip -qr -P secret - tree | cat > stream.zip")}}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.file);
        make(dir.path(), kind.program, kind.arguments);
        const QString file = QLatin1String(kind.file);
        // Opens the archive anew at each call, so the call at the end reads the rewritten
        // archive's listing. It gives 0 if the archive does not open.
        const auto modeOf = [&] {
            const std::shared_ptr<const OpenArchive> a = open(file);
            return a ? a->index->node(*a->index->find("tree/d/b.txt")).mode : 0u;
        };
        const std::uint32_t mode = modeOf();
        // A delete and then an add: b.txt is copied twice and has to stay readable after the
        // second time as well. No password has been given to the update at any point.
        const platform::OperationResult removed =
            change(file, Change::Delete, "tree", {QStringLiteral("a.txt")});
        EXPECT_FALSE(removed.aborted) << failures().toStdString();
        const platform::OperationResult added =
            change(file, Change::Add, "tree", {QStringLiteral("new.txt")});
        EXPECT_FALSE(added.aborted) << failures().toStdString();

        const ziptest::ToolResult right =
            ziptest::runTool(QStringLiteral("7zz"),
                             {QStringLiteral("e"), QStringLiteral("-so"),
                              QStringLiteral("-psecret"), file, QStringLiteral("tree/d/b.txt")},
                             dir.path());
        EXPECT_EQ(right.exitCode, 0) << right.output.toStdString();
        // Looked for inside the output and not compared with all of it, so that messages printed
        // by 7zz around the data do no harm.
        EXPECT_TRUE(right.output.contains(ziptest::textBytes(5000)));
        // Read as a stream too, by the local headers and data descriptors alone.
        const ziptest::ToolResult streamed = ziptest::runShell(
            QStringLiteral("cat %1 | bsdtar --passphrase secret -xOf - tree/d/b.txt").arg(file),
            dir.path());
        EXPECT_EQ(streamed.exitCode, 0) << streamed.output.toStdString();
        EXPECT_EQ(streamed.output, ziptest::textBytes(5000));
        // A plain entry would pass this test with any password. The failure is what shows that
        // b.txt was not decrypted on its way into the new archive.
        const ziptest::ToolResult wrong = ziptest::runTool(
            QStringLiteral("7zz"),
            {QStringLiteral("t"), QStringLiteral("-pwrong"), file, QStringLiteral("tree/d/b.txt")},
            dir.path());
        EXPECT_NE(wrong.exitCode, 0) << "still encrypted";
        // Tests the whole archive, in which encrypted entries now stand beside the added one.
        const ziptest::ToolResult all =
            ziptest::runTool(QStringLiteral("7zz"),
                             {QStringLiteral("t"), QStringLiteral("-psecret"), file}, dir.path());
        EXPECT_EQ(all.exitCode, 0) << all.output.toStdString();
        // The attributes are read as the system that made the entry wrote them.
        EXPECT_EQ(modeOf(), mode);
        const QStringList listed = entries(file);
        EXPECT_FALSE(listed.contains(QStringLiteral("tree/a.txt")));
        // content() passes no passphrase, so this also shows that the added file is stored
        // unencrypted in an archive whose other files are encrypted.
        EXPECT_EQ(content(file, QStringLiteral("tree/new.txt")), QByteArray("new file\n"));
    }
}

// An entry made on Windows keeps its host: its backslashes still separate folders.
TEST_F(ArchiveUpdateTest, ZipEntriesMadeOnWindowsStayAsTheyWereMade) {
    // create_system = 0 marks the entry as made on DOS or Windows. The backslash passes through
    // two levels of escaping: four in this source are two in the Python text and one in the stored
    // name, win\c.txt.
    make(dir.path(), QStringLiteral("python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import zipfile\n"
                         "z = zipfile.ZipFile('w.zip', 'w')\n"
                         "for n in ['win\\\\c.txt', 'other.txt']:\n"
                         "    i = zipfile.ZipInfo(n); i.create_system = 0; i.external_attr = 0x20\n"
                         "    z.writestr(i, b'windows')\n"
                         "z.close()\n")});
    // Makes sure that the listing turns the backslash into a folder before anything is changed.
    // Otherwise the check after the change would prove nothing.
    ASSERT_TRUE(open(QStringLiteral("w.zip"))->index->find("win/c.txt"));
    // Deleting the other entry makes the archive be rewritten, while win\c.txt is just carried
    // over.
    const platform::OperationResult result =
        change(QStringLiteral("w.zip"), Change::Delete, "", {QStringLiteral("other.txt")});
    EXPECT_FALSE(result.aborted) << failures().toStdString();
    const std::shared_ptr<const OpenArchive> after = open(QStringLiteral("w.zip"));
    ASSERT_TRUE(after);
    // Had the copy been marked as made on another system, the backslash would count as part of a
    // file name and win/c.txt would not be found.
    EXPECT_TRUE(after->index->find("win/c.txt"));
    EXPECT_FALSE(after->index->find("other.txt"));
}

TEST_F(ArchiveUpdateTest, ACancelLeavesTheOriginalByteForByte) {
    make(dir.path(), QStringLiteral("tar"),
         {QStringLiteral("czf"), QStringLiteral("t.tar.gz"), QStringLiteral("tree")});
    // Random bytes do not compress, so 8 MiB go in and about 8 MiB come out. That leaves plenty of
    // work for a cancel to interrupt.
    writeFile(path("src/big.bin"), ziptest::randomBytes(8 << 20, 7));
    const QByteArray original = readFile(path("t.tar.gz"));
    const QStringList before = folderNames();
    ui.onProgress = [this](const platform::OperationProgress& p) {
        // The cancel waits until some bytes are done, so that it comes while the new archive is
        // being written and not before the work starts.
        if (p.bytesDone > 0) {
            ui.cancel = true;
        }
    };
    const platform::OperationResult result =
        change(QStringLiteral("t.tar.gz"), Change::Add, "", {QStringLiteral("big.bin")});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(readFile(path("t.tar.gz")), original);
    EXPECT_EQ(folderNames(), before);
}

TEST_F(ArchiveUpdateTest, AFullDiskLeavesTheOriginalAndSaysWhy) {
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qry"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    // Random, so that zip cannot shrink it: 4 MiB of data have to run into the limit of 1 MiB set
    // below.
    writeFile(path("src/big.bin"), ziptest::randomBytes(4 << 20, 9));
    const QByteArray original = readFile(path("t.zip"));
    const QStringList before = folderNames();
    // A file size limit stands in for a full disk: writes beyond it fail with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Going over the limit also raises SIGXFSZ, which ends the process by default. It is ignored
    // above so that the write returns its error and the update can handle it.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Just the soft limit is lowered. The hard limit stays as it was, which is why the old value
    // can be set again afterwards without special rights.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for every file this process writes, so the test data is written before it
    // and the limit is lifted straight after the run, ahead of the checks.
    const platform::OperationResult result =
        change(QStringLiteral("t.zip"), Change::Add, "", {QStringLiteral("big.bin")});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(result.aborted);
    // The user did not stop this run, so it must count as a failure and not as a cancel.
    EXPECT_FALSE(result.cancelled);
    // The expected text comes from the system for the same error number, so the check does not
    // depend on the wording or the language.
    EXPECT_TRUE(failures().contains(qt_error_string(EFBIG))) << failures().toStdString();
    EXPECT_EQ(readFile(path("t.zip")), original);
    EXPECT_EQ(folderNames(), before);
}

// Damage found while the new archive is written (the listing did not need the damaged bytes):
// a message naming the archive, and the file as it was.
TEST_F(ArchiveUpdateTest, ADamagedArchiveIsLeftAsItIsWithAClearMessage) {
    struct Damage {
        const char* file;
        QStringList arguments;
        qint64 offset; // where bytes are overwritten; the middle when negative
    };
    const std::vector<Damage> cases = {
        // The first entry's local header (the listing reads the central directory).
        {"t.zip", {QStringLiteral("-qry"), QStringLiteral("t.zip"), QStringLiteral("tree")}, 0},
        // The middle of the compressed stream.
        {"t.tar.gz",
         {QStringLiteral("czf"), QStringLiteral("t.tar.gz"), QStringLiteral("tree")},
         -1}};
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.file);
        // Fresh for each case, as the checks below expect exactly one report with one failure in
        // it.
        ui = platform::ScriptedOperationUi();
        const QString file = QLatin1String(d.file);
        make(dir.path(),
             file.endsWith(QStringLiteral(".zip")) ? QStringLiteral("zip") : QStringLiteral("tar"),
             d.arguments);
        // The archive has to be listed while it is still whole. change() then finds this listing
        // in the cache and meets the damage only when it copies the data.
        ASSERT_TRUE(open(file));
        // Damaged in place with the same size and time: the listing still stands for it.
        const QByteArray path8 = QFile::encodeName(path(file));
        // Read before the write below, which changes the modification time.
        struct stat st {};
        ASSERT_EQ(::stat(path8.constData(), &st), 0);
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // For the zip this is byte 0. For the tar the offset is -1, so the place is half the
        // file's size. Eight bytes are overwritten, so the size stays the same.
        f.seek(d.offset >= 0 ? d.offset : f.size() / 2);
        f.write("\xde\xad\xbe\xef\xde\xad\xbe\xef", 8);
        f.close();
        // utimensat expects the access time first and the modification time second. The values
        // keep their nanoseconds, since a rounded time would already count as a change.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path8.constData(), times, 0), 0);
        // The file to compare with is the damaged one: the update must neither repair it nor make
        // it worse.
        const QByteArray damaged = readFile(path(file));
        const QStringList before = folderNames();

        // a.txt goes, but the other entries have to be copied into the new archive, and that is
        // what makes the run read the damaged bytes.
        const platform::OperationResult result =
            change(file, Change::Delete, "tree", {QStringLiteral("a.txt")});
        EXPECT_TRUE(result.aborted);
        ASSERT_EQ(ui.failureLists.size(), 1u);
        ASSERT_EQ(ui.failureLists[0].size(), 1u);
        // The failure names the archive and not an entry, since it is the archive that cannot be
        // read.
        EXPECT_EQ(ui.failureLists[0][0].path, path(file));
        EXPECT_FALSE(ui.failureLists[0][0].reason.isEmpty());
        EXPECT_EQ(readFile(path(file)), damaged);
        EXPECT_EQ(folderNames(), before);
    }
}

TEST_F(ArchiveUpdateTest, AnArchiveChangedSinceItWasListedIsNotWrittenOver) {
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qry"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    const std::shared_ptr<const OpenArchive> listed = open(QStringLiteral("t.zip"));
    ASSERT_TRUE(listed);
    // Adds an entry behind the back of the listing held above, which now describes an archive that
    // no longer exists in that form.
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qy"), QStringLiteral("t.zip"), QStringLiteral("src/new.txt")});
    const QByteArray now = readFile(path("t.zip"));
    // Built by hand because change() would open the archive again and so work from an up-to-date
    // listing.
    UpdateRequest request;
    request.change = Change::Delete;
    request.archive = listed;
    request.folder = *listed->index->find("tree");
    request.names = {QStringLiteral("a.txt")};
    const platform::OperationResult result = ArchiveUpdate(request, ui).run();
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(failures().contains(QStringLiteral("changed on disk"))) << failures().toStdString();
    EXPECT_EQ(readFile(path("t.zip")), now);
}

TEST_F(ArchiveUpdateTest, ArchivesOfOtherKindsAreNotChanged) {
    make(dir.path(), QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("t.7z"), QStringLiteral("tree")});
    const QByteArray original = readFile(path("t.7z"));
    // The 7z archive opens and lists like the others; it is the change that has to be turned down,
    // with a reason and before anything is written.
    const platform::OperationResult result =
        change(QStringLiteral("t.7z"), Change::Delete, "tree", {QStringLiteral("a.txt")});
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(failures().contains(QStringLiteral("cannot be changed")))
        << failures().toStdString();
    EXPECT_EQ(readFile(path("t.7z")), original);
}

// F6 out of an archive deletes only what came out whole.
TEST_F(ArchiveUpdateTest, AMoveOutDeletesOnlyTheNamesThatCameOutWhole) {
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qry"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    // This file makes the extraction of d meet a conflict, so that one of the two names asked for
    // cannot come out complete.
    writeFile(path("out/d/b.txt"), "already here\n");
    const std::shared_ptr<const OpenArchive> a = open(QStringLiteral("t.zip"));
    ASSERT_TRUE(a);
    ExtractionRequest request;
    request.archive = a;
    request.folder = *a->index->find("tree");
    request.names = {QStringLiteral("a.txt"), QStringLiteral("d")};
    request.destination = path("out");
    ui.mergeAnswers = {{platform::MergeAction::Merge, false}};
    ui.conflictAnswers = {{platform::ConflictAction::Skip, false}};
    ExtractionRun extraction(request, ui, {});
    (void)extraction.run();
    // a.txt came out, while d had its b.txt skipped. A folder with anything left behind is not
    // whole, and deleting it from the archive would lose the skipped file.
    EXPECT_EQ(extraction.wholeNames(), QStringList{QStringLiteral("a.txt")});

    // The list goes to the delete as it is, which is how the two halves of a move fit together.
    const platform::OperationResult removed =
        change(QStringLiteral("t.zip"), Change::Delete, "tree", extraction.wholeNames());
    EXPECT_FALSE(removed.aborted) << failures().toStdString();
    const QStringList listed = entries(QStringLiteral("t.zip"));
    EXPECT_FALSE(listed.contains(QStringLiteral("tree/a.txt")));
    EXPECT_TRUE(listed.contains(QStringLiteral("tree/d/b.txt")));
    EXPECT_EQ(readFile(path("out/a.txt")), QByteArray("alpha\n"));
}

// Killing the process in the middle of an add leaves the archive as it was. The child is this
// test program running the test below.
constexpr const char* ChildArchiveVariable = "TANDREL_UPDATE_CHILD_ARCHIVE";

// Uses no fixture: the parent's folder is the one to work in, and its files must outlast this
// process.
TEST(ArchiveUpdateKillChild, AddALargeFile) {
    const QByteArray archive = qgetenv(ChildArchiveVariable);
    // In a normal run of the test program the variable is not set, so the test is skipped and does
    // no work.
    if (archive.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of ArchiveUpdateKill";
    }
    const QString file = QFile::decodeName(archive);
    Opened opened = ArchiveCache::open(file);
    ASSERT_TRUE(opened.archive);
    platform::ScriptedOperationUi ui;
    // Each report becomes one line, such as "progress 1048576", which the parent reads to choose
    // the moment of the kill.
    ui.onProgress = [](const platform::OperationProgress& p) {
        std::printf("progress %llu\n", static_cast<unsigned long long>(p.bytesDone));
        // Standard output to a pipe is buffered in blocks. Without the flush the lines would reach
        // the parent late or not at all.
        std::fflush(stdout);
        // Slow enough that the parent's kill comes in the middle.
        QThread::msleep(100);
    };
    UpdateRequest request;
    request.change = Change::Add;
    request.archive = opened.archive;
    request.names = {QStringLiteral("big.bin")};
    // The parent passes just the archive's path. The source folder is found beside it, as the
    // fixture lays it out.
    request.sourceFolder = QFileInfo(file).path() + QStringLiteral("/src");
    (void)ArchiveUpdate(request, ui).run();
}

TEST_F(ArchiveUpdateTest, AKillDuringAnAddLeavesTheOriginalIntact) {
    for (const char* name : {"t.zip", "t.tar.gz"}) {
        SCOPED_TRACE(name);
        const QString file = QLatin1String(name);
        make(dir.path(),
             file.endsWith(QStringLiteral(".zip")) ? QStringLiteral("zip") : QStringLiteral("tar"),
             file.endsWith(QStringLiteral(".zip"))
                 ? QStringList{QStringLiteral("-qry"), file, QStringLiteral("tree")}
                 : QStringList{QStringLiteral("czf"), file, QStringLiteral("tree")});
        // 32 MiB that do not compress, against a kill point at 1 MiB: most of the work is still
        // ahead when the kill comes.
        writeFile(path("src/big.bin"), ziptest::randomBytes(32 << 20, 3));
        const QByteArray original = readFile(path(file));
        const QStringList before = folderNames();

        QProcess child;
        // The child's environment is replaced as a whole, so it starts from a copy of this one,
        // with one variable added.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildArchiveVariable), path(file));
        child.setProcessEnvironment(env);
        // Starts this same program again. The filter limits it to the one child test, so it cannot
        // start children of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ArchiveUpdateKillChild.AddALargeFile")});
        ASSERT_TRUE(child.waitForStarted());
        // Killed once a MiB of the new archive is written.
        const long long seen = testsupport::waitForProgress(child, 1LL << 20);
        // A smaller number means that the output ended first. Then there was no kill in the
        // middle, and the checks below would pass without testing anything.
        ASSERT_GE(seen, 1LL << 20) << "the child ended before the kill point";
        // On Unix this sends SIGKILL, which cannot be caught: no destructor or cleanup code runs
        // in the child. What is left on disk is what the writing order alone guarantees.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // Shows that the child died from the signal. Had it finished its work, the status would be
        // NormalExit.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(readFile(path(file)), original);
        // The new archive had no name yet: nothing is left behind.
        EXPECT_EQ(folderNames(), before);
    }
}

} // namespace
