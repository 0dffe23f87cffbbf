// F5 out of an archive: contents, questions, Cancel, passwords, hostile archives.
#include "archivetestsupport.h"

#include "support/scriptedoperationui.h"

#include "archivefs/archivecache.h"
#include "archivefs/archivepasswords.h"
#include "archivefs/entrystream.h"
#include "archivefs/extractionrun.h"
#include "archivefs/sevenzip.h"

#include <QFileInfo>
#include <QThread>
#include <sys/stat.h>

using namespace archivefs;
using archivetest::make;
using archivetest::readFile;

namespace {

// Archives are made from tree/ in a temporary folder and extracted into out/ beside it, so what
// came out can be compared with what went in.
class ExtractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both hold static state. A password remembered by an earlier test would keep the password
        // question from being asked in this one.
        ArchivePasswords::clear();
        ArchiveCache::clear();
        archivetest::makeTree(dir.path());
        QDir().mkpath(out());
    }
    // The limit is static too, so one test's small value would otherwise stay in force for the
    // tests after it.
    void TearDown() override { EntryStream::setBombBytesForTests(0); }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString out() const { return path(QStringLiteral("out")); }

    // Gives null when the archive does not open, after recording the failure. Callers that go on
    // to use the index test for that.
    std::shared_ptr<const OpenArchive> open(const QString& name) {
        Opened opened = ArchiveCache::open(path(name));
        EXPECT_TRUE(opened.archive) << opened.error.toStdString();
        return opened.archive;
    }

    // Extracts names of the archive's folder into out().
    platform::OperationResult extract(const QString& archive, const QByteArray& folder,
                                      const QStringList& names, PasswordPrompt prompt = {}) {
        const std::shared_ptr<const OpenArchive> a = open(archive);
        if (!a) {
            return {};
        }
        // names are children of folder, and they land directly in the destination: b.txt of tree/d
        // becomes out/b.txt. As in the listing, an empty folder name means the root.
        ExtractionRequest request;
        request.archive = a;
        request.folder = *a->index->find(folder);
        request.names = names;
        request.destination = out();
        ExtractionRun run(request, ui, std::move(prompt));
        return run.run();
    }

    // Gathers the failures of every run so far, since the ui lives as long as the test. A test
    // with two runs sees the reasons of both.
    QStringList failureReasons() const {
        QStringList reasons;
        for (const auto& list : ui.failureLists) {
            for (const platform::OperationFailure& f : list) {
                reasons << f.path + QStringLiteral(": ") + f.reason;
            }
        }
        return reasons;
    }

    // A tar archive made by Python's tarfile from (name, kind, data-or-target) rows.
    void pythonTar(const QString& name, const QString& rows) {
        // TarInfo stores a name as it is given. That is needed for names such as "/tmp/x" or
        // "../x", from which GNU tar strips the leading part. The size has to be set by hand,
        // because addfile copies just that many bytes.
        const QString script =
            QStringLiteral("import tarfile, io, sys\n"
                           "t = tarfile.open(sys.argv[1], 'w')\n"
                           "for n, kind, v in [%1]:\n"
                           "    i = tarfile.TarInfo(n)\n"
                           "    if kind == 'f':\n"
                           "        i.size = len(v); t.addfile(i, io.BytesIO(v))\n"
                           "    elif kind == 'l':\n"
                           "        i.type = tarfile.SYMTYPE; i.linkname = v; t.addfile(i)\n"
                           "    elif kind == 'h':\n"
                           "        i.type = tarfile.LNKTYPE; i.linkname = v; t.addfile(i)\n"
                           "    else:\n"
                           "        i.type = tarfile.DIRTYPE; t.addfile(i)\n"
                           "t.close()\n")
                .arg(rows);
        // With -c the first extra argument is sys.argv[1], so the archive's path needs no quoting
        // inside the script.
        make(dir.path(), QStringLiteral("python3"), {QStringLiteral("-c"), script, path(name)});
    }

    QTemporaryDir dir;
    platform::ScriptedOperationUi ui;
};

struct Format {
    const char* name;
    const char* file;
    const char* program;
    std::vector<const char*> arguments;
};

// Adds the format parameter in a class of its own, which leaves the TEST_F cases on ExtractionTest
// without one.
class ExtractionFormatTest : public ExtractionTest, public ::testing::WithParamInterface<Format> {};

TEST_P(ExtractionFormatTest, AFolderComesOutWithItsFilesLinksAndEmptyFolders) {
    const Format& f = GetParam();
    QStringList arguments;
    for (const char* a : f.arguments) {
        // Puts the archive's name in place of {out}: "tar czf {out} tree" runs as "tar czf
        // t.tar.gz tree".
        arguments << QString::fromLatin1(a).replace(QStringLiteral("{out}"), QLatin1String(f.file));
    }
    make(dir.path(), QLatin1String(f.program), arguments);
    const platform::OperationResult result =
        extract(QLatin1String(f.file), "", {QStringLiteral("tree")});
    EXPECT_FALSE(result.aborted) << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(out() + QStringLiteral("/tree/a.txt")), QByteArray("alpha\n"));
    EXPECT_EQ(readFile(out() + QStringLiteral("/tree/d/b.txt")), ziptest::textBytes(5000));
    // Nothing lies inside e, so it can come out only if its own entry is used.
    EXPECT_TRUE(QFileInfo(out() + QStringLiteral("/tree/d/e")).isDir());
    // symLinkTarget gives an absolute path, worked out from where the link lies now. A target
    // below out/ shows that the link was kept relative and does not point back to the packed tree.
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/tree/d/link")).symLinkTarget(),
              out() + QStringLiteral("/tree/d/b.txt"));
    // The time the file had.
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/tree/a.txt")).lastModified().toSecsSinceEpoch(),
              QFileInfo(path(QStringLiteral("tree/a.txt"))).lastModified().toSecsSinceEpoch());
    // One run announces itself once and, by the next check, finishes once, however many files it
    // writes.
    EXPECT_EQ(ui.startedKinds,
              std::vector<platform::OperationKind>{platform::OperationKind::Extract});
    EXPECT_EQ(ui.finishedCount, 1);
}

// -y for zip and -snl for 7zz make them store the link as a link. Without these the link check
// would find a plain file.
INSTANTIATE_TEST_SUITE_P(
    Tools, ExtractionFormatTest,
    ::testing::Values(
        Format{"zip", "t.zip", "zip", {"-qry", "{out}", "tree"}},
        Format{"targz", "t.tar.gz", "tar", {"czf", "{out}", "tree"}},
        Format{"tarzst", "t.tar.zst", "tar", {"--zstd", "-cf", "{out}", "tree"}},
        Format{"sevenzip", "t.7z", "7zz", {"a", "-snl", "{out}", "tree"}},
        Format{"cpio", "t.cpio", "bsdtar", {"--format", "newc", "-cf", "{out}", "tree"}}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

TEST_F(ExtractionTest, OneFileOfASubfolderComesOutAlone) {
    make(dir.path(), QStringLiteral("tar"),
         {QStringLiteral("cJf"), QStringLiteral("t.tar.xz"), QStringLiteral("tree")});
    const platform::OperationResult result =
        extract(QStringLiteral("t.tar.xz"), "tree/d", {QStringLiteral("b.txt")});
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(out() + QStringLiteral("/b.txt")), ziptest::textBytes(5000));
    // No tree/d is created around the file, and its neighbours in the archive stay where they are.
    EXPECT_EQ(QDir(out()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("b.txt")});
}

TEST_F(ExtractionTest, ANameThatExistsIsAskedAboutReplacedSkippedOrKeptBoth) {
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    // Four bytes, where the archive's a.txt has six. The two sizes in the question can therefore
    // not be mixed up unnoticed.
    archivetest::writeFile(out() + QStringLiteral("/a.txt"), "mine");

    // Each step adds its answer just before the run that needs it. The steps share one out/, so
    // each one starts from the files the last one left.
    ui.conflictAnswers.push_back({platform::ConflictAction::Skip, false});
    // A skipped file makes the run count as aborted, even though the user chose it. The replaced
    // and the kept files further down do not.
    EXPECT_TRUE(extract(QStringLiteral("t.zip"), "tree", {QStringLiteral("a.txt")}).aborted);
    EXPECT_EQ(readFile(out() + QStringLiteral("/a.txt")), QByteArray("mine"));
    ASSERT_EQ(ui.conflicts.size(), 1u);
    EXPECT_EQ(ui.conflicts[0].kind, platform::OperationKind::Extract);
    EXPECT_EQ(ui.conflicts[0].targetPath, out() + QStringLiteral("/a.txt"));
    // "alpha\n" is 6 bytes and "mine" is 4: the source is the entry and the target is the file on
    // disk.
    EXPECT_EQ(ui.conflicts[0].sourceSize, 6);
    EXPECT_EQ(ui.conflicts[0].targetSize, 4);

    ui.conflictAnswers.push_back({platform::ConflictAction::KeepBoth, false});
    EXPECT_FALSE(extract(QStringLiteral("t.zip"), "tree", {QStringLiteral("a.txt")}).aborted);
    EXPECT_EQ(readFile(out() + QStringLiteral("/a.txt")), QByteArray("mine"));
    // The entry takes the new name and the user's own file keeps its name and contents.
    EXPECT_EQ(readFile(out() + QStringLiteral("/a (2).txt")), QByteArray("alpha\n"));

    ui.conflictAnswers.push_back({platform::ConflictAction::Replace, false});
    EXPECT_FALSE(extract(QStringLiteral("t.zip"), "tree", {QStringLiteral("a.txt")}).aborted);
    EXPECT_EQ(readFile(out() + QStringLiteral("/a.txt")), QByteArray("alpha\n"));

    // A folder that exists is merged when the user says so, and its files are asked about.
    archivetest::writeFile(out() + QStringLiteral("/d/b.txt"), "old");
    // The archive has no own.txt. A merge must leave it alone, where replacing the whole folder
    // would lose it.
    archivetest::writeFile(out() + QStringLiteral("/d/own.txt"), "own");
    // Two questions come in this run: first the folder d, then b.txt inside it.
    ui.mergeAnswers.push_back({platform::MergeAction::Merge, false});
    ui.conflictAnswers.push_back({platform::ConflictAction::Replace, false});
    EXPECT_FALSE(extract(QStringLiteral("t.zip"), "tree", {QStringLiteral("d")}).aborted);
    EXPECT_EQ(readFile(out() + QStringLiteral("/d/b.txt")), ziptest::textBytes(5000));
    EXPECT_EQ(readFile(out() + QStringLiteral("/d/own.txt")), QByteArray("own"));

    // Cancel at the question writes nothing.
    ui.conflictAnswers.push_back({platform::ConflictAction::Cancel, false});
    // a.txt is there from the steps above, so the run meets a question and takes the Cancel.
    const platform::OperationResult cancelled =
        extract(QStringLiteral("t.zip"), "tree", {QStringLiteral("a.txt"), QStringLiteral("d")});
    EXPECT_TRUE(cancelled.cancelled);
}

TEST_F(ExtractionTest, CancelDuringAFileLeavesNoPartOfIt) {
    // A small file that can finish, and one of 8 MiB that is large enough to be stopped halfway.
    archivetest::writeFile(path(QStringLiteral("big/first.bin")), ziptest::randomBytes(300000, 1));
    archivetest::writeFile(path(QStringLiteral("big/second.bin")),
                           ziptest::randomBytes(8 << 20, 2));
    make(dir.path(), QStringLiteral("tar"),
         {QStringLiteral("czf"), QStringLiteral("big.tar.gz"), QStringLiteral("big")});
    // Each report takes a while, so that the next block reports too.
    ui.onProgress = [this](const platform::OperationProgress& p) {
        // 1000000 is more than the 300000 bytes of first.bin and far less than the 8388608 of
        // second.bin, so the cancel falls inside second.bin.
        if (p.currentName.endsWith(QStringLiteral("second.bin")) && p.bytesDone > 1000000) {
            ui.cancel = true;
        }
        QThread::msleep(20);
    };
    const platform::OperationResult result =
        extract(QStringLiteral("big.tar.gz"), "", {QStringLiteral("big")});
    EXPECT_TRUE(result.cancelled);
    // A cancel drops the file in progress but keeps those already complete.
    EXPECT_EQ(readFile(out() + QStringLiteral("/big/first.bin")), ziptest::randomBytes(300000, 1));
    // Neither the file nor a temporary one.
    EXPECT_EQ(QDir(out() + QStringLiteral("/big"))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("first.bin")});
}

TEST_F(ExtractionTest, HostileNamesAndLinksAreRefusedWithAMessageAndTheRestComesOut) {
    // Lies beside out/ and is the place the links in the archive try to reach. It has to exist,
    // since a write through a link to a missing folder would fail anyway and the test would show
    // nothing.
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    // From out/ok the target ../../elsewhere climbs two levels and reaches the folder made above.
    // The name ok/out/planted.txt would go through the link entered just before it. A hard link's
    // target, unlike a symbolic link's, is named from the archive's root: ok/fine.txt.
    pythonTar(QStringLiteral("evil.tar"),
              QStringLiteral("('/tmp/tandrel-absolute-test', 'f', b'abs'),"
                             "('../escaped.txt', 'f', b'up'),"
                             "('ok/fine.txt', 'f', b'fine'),"
                             "('ok/out', 'l', '%1'),"
                             "('ok/out/planted.txt', 'f', b'planted'),"
                             "('ok/up', 'l', '../../elsewhere'),"
                             "('ok/inside', 'l', 'fine.txt'),"
                             "('ok/hard', 'h', 'ok/fine.txt')")
                  .arg(path(QStringLiteral("elsewhere"))));
    const std::shared_ptr<const OpenArchive> a = open(QStringLiteral("evil.tar"));
    ASSERT_TRUE(a);
    // Asks for every name at the root as the index shows it, so that the hostile entries are
    // requested along with the good ones.
    QStringList all;
    for (const std::uint32_t c : a->index->children(ArchiveIndex::Root)) {
        all << QString::fromUtf8(a->index->name(c).toByteArray());
    }
    platform::OperationResult result = extract(QStringLiteral("evil.tar"), "", all);
    // The run counts as aborted because entries were refused, although the good ones came out.
    EXPECT_TRUE(result.aborted);
    const QStringList reasons = failureReasons();
    const QString joined = reasons.join(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(QStringLiteral("/tmp/tandrel-absolute-test")) &&
                joined.contains(QStringLiteral("escaped.txt")))
        << joined.toStdString();
    // Two different reasons are expected: this one for names, and the next for links whose own
    // name is fine but whose target is not.
    EXPECT_TRUE(joined.contains(QStringLiteral("absolute or climbs out")));
    EXPECT_TRUE(joined.contains(QStringLiteral("leads out of the target folder")));
    // Nothing outside the target.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tandrel-absolute-test")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere/planted.txt"))));
    // The link itself must be missing, not just unused: left in place, it would lead later writes
    // out of the folder.
    EXPECT_FALSE(QFileInfo(out() + QStringLiteral("/ok/up")).isSymLink());
    // The rest is there: the file, a link inside, a hard link to an extracted file.
    EXPECT_EQ(readFile(out() + QStringLiteral("/ok/fine.txt")), QByteArray("fine"));
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/ok/inside")).symLinkTarget(),
              out() + QStringLiteral("/ok/fine.txt"));
    // The hard link is accepted because its target is a file that this extraction wrote inside
    // out/.
    EXPECT_EQ(readFile(out() + QStringLiteral("/ok/hard")), QByteArray("fine"));
}

TEST_F(ExtractionTest, ALinkAlreadyInTheTargetLeadsNoWriteOutOfIt) {
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    ::symlink(QFile::encodeName(path(QStringLiteral("elsewhere"))).constData(),
              QFile::encodeName(out() + QStringLiteral("/ok")).constData());
    // The archive itself is harmless here. The way out is the link named ok that already lies in
    // the target and points to elsewhere.
    pythonTar(QStringLiteral("plain.tar"), QStringLiteral("('ok/x.txt', 'f', b'x')"));
    // Says yes to any merge question, so it is not the user's answer that stops the write.
    ui.defaultMergeAnswer = {platform::MergeAction::Merge, false};
    EXPECT_TRUE(extract(QStringLiteral("plain.tar"), "", {QStringLiteral("ok")}).aborted);
    // Had the link been followed as an ordinary folder, x.txt would lie here.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere/x.txt"))));
}

TEST_F(ExtractionTest, AZipBombIsRefusedByItsRatio) {
    // Lowers the size at which the ratio starts to matter to 1 MiB, so that files of a few MiB are
    // enough for the test. It has to be set before the extractions.
    EntryStream::setBombBytesForTests(1 << 20);
    // Deflate reaches a little over 1000 to 1 at best, so these 8 MiB of zeros shrink to some 8
    // KiB.
    archivetest::writeFile(path(QStringLiteral("zeros/z.bin")), QByteArray(8 << 20, '\0'));
    // Letters and spaces at random: text that packs to about half.
    QByteArray text = ziptest::randomBytes(3 << 20, 7);
    for (char& c : text) {
        // The table has 28 characters: 26 letters and two spaces. The cast matters because char
        // may be signed: byte 255 gives 255 % 28 = 3, a "d", while -1 % 28 would be an index
        // before the string.
        c = "abcdefghijklmnopqrstuvwxyz  "[static_cast<unsigned char>(c) % 28];
    }
    archivetest::writeFile(path(QStringLiteral("text/t.txt")), text);
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr9"), QStringLiteral("bomb.zip"), QStringLiteral("zeros")});
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr9"), QStringLiteral("text.zip"), QStringLiteral("text")});
    EXPECT_TRUE(extract(QStringLiteral("bomb.zip"), "", {QStringLiteral("zeros")}).aborted);
    EXPECT_TRUE(failureReasons().join(QLatin1Char('\n')).contains(QStringLiteral("zip bomb")));
    // The bomb is noticed partway through the data, so what was written up to then has to be gone.
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/zeros/z.bin")));
    // Text that packs well is no bomb.
    EXPECT_FALSE(extract(QStringLiteral("text.zip"), "", {QStringLiteral("text")}).aborted);
    // At 3 MiB the text is over the 1 MiB limit as well. It comes out whole because the ratio, and
    // not the size alone, decides.
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/text/t.txt")).size(), 3 << 20);
}

TEST_F(ExtractionTest, ADamagedArchiveSaysSoAndLeavesNoPartialFile) {
    // Random bytes keep the compressed file slightly larger than 400000 bytes, so the cut below is
    // sure to hit the data of r.bin.
    archivetest::writeFile(path(QStringLiteral("big/r.bin")), ziptest::randomBytes(400000, 3));
    make(dir.path(), QStringLiteral("tar"),
         {QStringLiteral("czf"), QStringLiteral("t.tar.gz"), QStringLiteral("big")});
    QByteArray data = readFile(path(QStringLiteral("t.tar.gz")));
    // About 300000 of the bytes remain: enough for the extraction to start on r.bin, but not to
    // finish it.
    data.truncate(data.size() - 100000);
    archivetest::writeFile(path(QStringLiteral("cut.tar.gz")), data);
    const Opened opened = ArchiveCache::open(path(QStringLiteral("t.tar.gz")));
    ASSERT_TRUE(opened.archive);
    ExtractionRequest request;
    // The index of the whole archive over the damaged file: its data ends early.
    auto damaged = std::make_shared<OpenArchive>(*opened.archive);
    // The copy leaves the cached archive as it was, and just the path is changed. The index still
    // promises all of r.bin, so the shortage shows while reading and not while listing.
    damaged->file = path(QStringLiteral("cut.tar.gz"));
    request.archive = damaged;
    request.folder = ArchiveIndex::Root;
    request.names = {QStringLiteral("big")};
    request.destination = out();
    ExtractionRun run(request, ui, {});
    EXPECT_TRUE(run.run().aborted);
    EXPECT_FALSE(failureReasons().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/big/r.bin")));
}

// Adds a scripted password question to the extraction fixture.
class EncryptedExtractionTest : public ExtractionTest {
protected:
    // Answers the password question from answers, counting the questions.
    PasswordPrompt prompt(std::deque<std::optional<QString>> answers) {
        // The lambda is mutable because it uses up its own copy of the answers. The record of
        // questions belongs to the fixture, so it is still there after the run.
        return [this, answers](const QString&, bool wrong) mutable {
            asked.push_back(wrong);
            if (answers.empty()) {
                // Once the answers are used up, no value is returned, as when the user closes the
                // question without a password. A test that expects no question passes an empty
                // list.
                return std::optional<QString>();
            }
            std::optional<QString> a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    // One element for each question, true when the question says that the password before it was
    // wrong.
    std::vector<bool> asked;
};

// Unlike Format, the arguments name the archive directly, so file has to repeat the name used
// there.
struct EncryptedMaker {
    const char* name;
    const char* file;
    const char* program;
    std::vector<const char*> arguments;
};

class EncryptedFormatTest : public EncryptedExtractionTest,
                            public ::testing::WithParamInterface<EncryptedMaker> {
protected:
    // GTEST_SKIP returns from this function alone. Each test that calls it therefore has to check
    // for a skip or a fatal failure and return by itself.
    void makeIt() {
        const EncryptedMaker& m = GetParam();
        if (!archivetest::haveTool(QLatin1String(m.program))) {
            GTEST_SKIP() << m.program << " is not installed";
        }
        QStringList arguments;
        for (const char* a : m.arguments) {
            arguments << QString::fromLatin1(a);
        }
        make(dir.path(), QLatin1String(m.program), arguments);
    }
};

TEST_P(EncryptedFormatTest, TheRightPasswordAfterAWrongOneIsAskedOnceMoreAndThenKept) {
    makeIt();
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const QString file = QLatin1String(GetParam().file);
    // Two names are extracted, with more than one encrypted file between them, so the run also
    // shows that the password is not asked again for each file.
    const platform::OperationResult result =
        extract(file, "tree", {QStringLiteral("a.txt"), QStringLiteral("d")},
                prompt({QStringLiteral("wrong"), QStringLiteral("secret")}));
    EXPECT_FALSE(result.aborted) << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(out() + QStringLiteral("/a.txt")), QByteArray("alpha\n"));
    EXPECT_EQ(readFile(out() + QStringLiteral("/d/b.txt")), ziptest::textBytes(5000));
    // One question, a wrong answer, one more question. The flag is false at first and true the
    // second time, which lets the prompt say why it asks again.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0]);
    EXPECT_TRUE(asked[1]);
    // Kept under the archive's path once it has proved right. "wrong" must not have been stored.
    EXPECT_EQ(ArchivePasswords::find(path(file)), QStringLiteral("secret"));

    // Once per archive: the next run asks nothing.
    QDir(out()).removeRecursively();
    asked.clear();
    // The prompt has no answer to give, so this run can succeed only with the remembered password.
    EXPECT_FALSE(extract(file, "tree", {QStringLiteral("a.txt")}, prompt({})).aborted);
    EXPECT_TRUE(asked.empty());
}

TEST_P(EncryptedFormatTest, AWrongPasswordAndThenNoneExtractsNothingAndSaysWhy) {
    makeIt();
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    // The single answer is wrong and the next question gets none, which ends the run.
    const platform::OperationResult result =
        extract(QLatin1String(GetParam().file), "tree", {QStringLiteral("a.txt")},
                prompt({QStringLiteral("wrong")}));
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(failureReasons().join(QLatin1Char('\n')).contains(QStringLiteral("not right")))
        << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/a.txt")));
    // A password that did not open the data must not be kept, or the next run would use it without
    // asking.
    EXPECT_FALSE(ArchivePasswords::find(path(QLatin1String(GetParam().file))));
}

// The traditional zip encryption checks a password by one byte, so one wrong password in 256
// passes it and only the data then fails: that, too, says the password may be wrong.
TEST_F(EncryptedExtractionTest, EncryptedDataThatFailsAfterThePasswordCheckNamesThePassword) {
    // With 100000 bytes, r.bin is by far the largest file in the tree, so the middle of the
    // archive lies in its data.
    archivetest::writeFile(path(QStringLiteral("tree/r.bin")), ziptest::randomBytes(100000, 7));
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr0"), QStringLiteral("-P"), QStringLiteral("secret"),
          QStringLiteral("whole.zip"), QStringLiteral("tree")});
    QByteArray data = readFile(path(QStringLiteral("whole.zip")));
    // -0 stores without compressing, so offset 50000 falls in the encrypted bytes of r.bin, well
    // past the start where the password is checked. XOR with a value other than zero is sure to
    // change the byte.
    data[50000] = char(data[50000] ^ 0x5a);
    archivetest::writeFile(path(QStringLiteral("r.zip")), data);
    // The password given is the right one. The message still has to name it, because from the
    // inside this case looks the same as a wrong password that passed the check.
    const platform::OperationResult result =
        extract(QStringLiteral("r.zip"), "tree", {QStringLiteral("r.bin")},
                prompt({QStringLiteral("secret")}));
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(failureReasons().join(QLatin1Char('\n')).contains(QStringLiteral("not right")))
        << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/r.bin")));
    // Data that failed does not confirm the password, so it must not stay remembered.
    EXPECT_FALSE(ArchivePasswords::find(path(QStringLiteral("r.zip"))));
}

// The counterpart of the test above, without encryption: the same damage must be reported as a
// failed checksum, with no mention needed of a password.
TEST_F(ExtractionTest, AnEntryWhoseDataFailsItsCheckDoesNotComeOut) {
    archivetest::writeFile(path(QStringLiteral("tree/r.bin")), ziptest::randomBytes(100000, 7));
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr0"), QStringLiteral("whole.zip"), QStringLiteral("tree")});
    QByteArray data = readFile(path(QStringLiteral("whole.zip")));
    // Stored data has no compressed form that could turn out invalid, so the checksum is what can
    // notice the changed byte.
    data[50000] = char(data[50000] ^ 0x5a);
    archivetest::writeFile(path(QStringLiteral("r.zip")), data);
    EXPECT_TRUE(extract(QStringLiteral("r.zip"), "tree", {QStringLiteral("r.bin")}).aborted);
    EXPECT_TRUE(failureReasons().join(QLatin1Char('\n')).contains(QStringLiteral("CRC")))
        << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/r.bin")));
}

// Two kinds of zip encryption and one 7z. None of them hides the names, so the archive opens
// without a password and the question comes when data is read. With -a, bsdtar picks the zip
// format from the file's suffix.
INSTANTIATE_TEST_SUITE_P(
    Tools, EncryptedFormatTest,
    ::testing::Values(
        EncryptedMaker{"zipTraditional", "t.zip", "zip", {"-qr", "-P", "secret", "t.zip", "tree"}},
        EncryptedMaker{"zipAes",
                       "aes.zip",
                       "bsdtar",
                       {"--options", "zip:encryption=aes256", "--passphrase", "secret", "-acf",
                        "aes.zip", "tree"}},
        EncryptedMaker{"sevenZip", "t.7z", "7zz", {"a", "-psecret", "t.7z", "tree"}}),
    [](const ::testing::TestParamInfo<EncryptedMaker>& info) {
        return std::string(info.param.name);
    });

TEST_F(EncryptedExtractionTest, SevenZipWithEncryptedNamesUsesThePasswordItWasListedWith) {
    if (SevenZip::program().isEmpty()) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    // -mhe=on encrypts the list of names as well, so that here even opening the archive needs the
    // password.
    make(dir.path(), QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("-psecret"), QStringLiteral("-mhe=on"),
          QStringLiteral("n.7z"), QStringLiteral("tree")});
    // The panel asked for it to list the archive.
    ArchivePasswords::remember(path(QStringLiteral("n.7z")), QStringLiteral("secret"));
    // The prompt has no answers. Both the listing and the data have to use the password remembered
    // above, which is why it is stored before this call.
    EXPECT_FALSE(extract(QStringLiteral("n.7z"), "tree", {QStringLiteral("d")}, prompt({})).aborted)
        << failureReasons().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(out() + QStringLiteral("/d/b.txt")), ziptest::textBytes(5000));
    EXPECT_TRUE(asked.empty());
}

} // namespace
