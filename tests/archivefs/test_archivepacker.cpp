// Packing into a new archive: what each format holds is read back by the tools users have
// (bsdtar, 7-Zip), passwords included; names, conflicts and a cancel.
#include "archivetestsupport.h"

#include "archivefs/archivepacker.h"

#include "support/childprogress.h"
#include "support/scriptedoperationui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivefs;

namespace {

// Hidden and system entries are listed too, so a dot-named temporary or a dangling link in the
// folder counts. Tests compare the whole list, which makes anything left over a failure. QDir
// sorts by name unless told otherwise, so lists to compare with must be in that order.
QStringList folderNames(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Every test gets its own temporary folder: src holds what is packed, out receives the archives
// and check is where they are unpacked again. Since out starts empty, a test can state its full
// contents afterwards.
class PackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        archivetest::makeTree(dir.path() + QStringLiteral("/src"));
        QDir().mkpath(target());
    }
    // Ends with a slash, so a name is appended directly; target() has none and needs a separator
    // added.
    QString source() const { return dir.path() + QStringLiteral("/src/"); }
    QString target() const { return dir.path() + QStringLiteral("/out"); }

    // Fills in what a plain pack of the folder "tree" needs. Password, zipAes and onePerItem keep
    // their defaults, and a test that needs them sets them on the returned copy.
    PackRequest request(PackFormat format, const QString& name) const {
        PackRequest r;
        r.folder = source();
        r.names = {QStringLiteral("tree")};
        r.destination = target();
        r.archiveName = name;
        r.format = format;
        return r;
    }
    // Each call builds a new packer but hands it the fixture's ui, so what the run asked and
    // reported can be looked at after the packer is gone.
    platform::OperationResult pack(const PackRequest& r) {
        ArchivePacker packer(r, ui);
        return packer.run(nullptr);
    }
    // Unpacks archive with bsdtar into a fresh folder and returns it.
    QString unpacked(const QString& archive) {
        // The folder is emptied first; otherwise files from an archive unpacked earlier in the
        // test could pass for the contents of this one.
        QString into = dir.path() + QStringLiteral("/check");
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        archivetest::make(into, QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive});
        return into;
    }

    QTemporaryDir dir;
    platform::ScriptedOperationUi ui;
};

// The extension in name has to fit format, since the pack takes the name as given and the test
// expects exactly that name in the target.
struct FormatCase {
    PackFormat format;
    const char* name;
};

class PackEveryFormat : public PackerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PackEveryFormat, TheToolsReadBackEveryFileFolderAndLink) {
    // The check stands in the test body because GTEST_SKIP returns from the function it is used
    // in.
    if (!archivetest::haveTool(QStringLiteral("bsdtar"))) {
        GTEST_SKIP() << "bsdtar is not installed";
    }
    const QString name = QLatin1String(GetParam().name);
    const platform::OperationResult r = pack(request(GetParam().format, name));
    // An assertion rather than an expectation, because the checks below need an archive. The
    // failure list may be empty even then, so it is tested before its first reason is printed.
    ASSERT_FALSE(r.aborted) << (r.failures.empty() ? "" : r.failures[0].reason.toStdString());
    // Only the archive, under its name: nothing temporary is left beside it.
    EXPECT_EQ(folderNames(target()), QStringList{name});
    const QString back = unpacked(target() + QLatin1Char('/') + name);
    EXPECT_EQ(archivetest::readFile(back + QStringLiteral("/tree/a.txt")), "alpha\n");
    EXPECT_EQ(archivetest::readFile(back + QStringLiteral("/tree/d/b.txt")),
              ziptest::textBytes(5000));
    EXPECT_TRUE(QFileInfo(back + QStringLiteral("/tree/d/e")).isDir());
    // symLinkTarget() gives an absolute path, resolving a relative link from the folder that holds
    // it. A link stored with an absolute path into the source tree would therefore point outside
    // the check folder and fail here.
    EXPECT_EQ(QFileInfo(back + QStringLiteral("/tree/d/link")).symLinkTarget(),
              back + QStringLiteral("/tree/d/b.txt"));
    EXPECT_EQ(ui.startedKinds, std::vector<platform::OperationKind>{platform::OperationKind::Pack});
    // "alpha\n" is 6 bytes and b.txt 5000, which makes 5006: the folders and the link add nothing
    // to the total.
    EXPECT_EQ(ui.lastProgress.bytesTotal, 5006u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PackEveryFormat,
                         ::testing::Values(FormatCase{PackFormat::Zip, "t.zip"},
                                           FormatCase{PackFormat::SevenZip, "t.7z"},
                                           FormatCase{PackFormat::TarGz, "t.tar.gz"},
                                           FormatCase{PackFormat::TarXz, "t.tar.xz"},
                                           FormatCase{PackFormat::TarZst, "t.tar.zst"}));

// One encryption to try: aes goes into the request's zipAes, and method is the text that must turn
// up in the listing.
struct PasswordCase {
    PackFormat format;
    bool aes;
    const char* name;
    const char* method; // what 7-Zip's listing names as the entry's method
};

class PackWithPassword : public PackerTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PackWithPassword, OpensWithTheRightPasswordOnly) {
    if (!archivetest::haveTool(QStringLiteral("7zz"))) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    const PasswordCase& c = GetParam();
    PackRequest r = request(c.format, QLatin1String(c.name));
    // The accented letter makes the test cover the password's encoding as well: the tool gets the
    // same text as bytes on its standard input, and a different encoding on the packing side would
    // give a different key.
    r.password = QStringLiteral("sécret pass");
    r.zipAes = c.aes;
    const platform::OperationResult result = pack(r);
    ASSERT_FALSE(result.aborted) << (result.failures.empty()
                                         ? ""
                                         : result.failures[0].reason.toStdString());
    const QString archive = target() + QLatin1Char('/') + QLatin1String(c.name);
    const QString into = dir.path() + QStringLiteral("/x");
    // 7-Zip reads the password from its standard input, hence the newline after it. Its -o switch
    // takes the folder with no space between, so the two are joined into one argument.
    const ziptest::ToolResult right = archivetest::runTool(
        QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-o") + into, archive},
        dir.path(), QByteArray("sécret pass\n"));
    ASSERT_EQ(right.exitCode, 0) << right.output.toStdString();
    EXPECT_EQ(archivetest::readFile(into + QStringLiteral("/tree/d/b.txt")),
              ziptest::textBytes(5000));
    // Opening with the password does not show which encryption was used, as 7-Zip reads both zip
    // kinds. The technical listing names the method, so ZipCrypto in place of AES-256 would be
    // noticed.
    const ziptest::ToolResult listing = archivetest::runTool(
        QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), archive}, dir.path(),
        QByteArray("sécret pass\n"));
    EXPECT_TRUE(listing.output.contains(c.method)) << listing.output.toStdString();
    // The t command decrypts and checks the data without writing files, so a wrong password has to
    // show in the exit code.
    const ziptest::ToolResult wrong = archivetest::runTool(
        QStringLiteral("7zz"), {QStringLiteral("t"), archive}, dir.path(), QByteArray("wrong\n"));
    EXPECT_NE(wrong.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Encryptions, PackWithPassword,
    ::testing::Values(PasswordCase{PackFormat::Zip, false, "trad.zip", "ZipCrypto"},
                      PasswordCase{PackFormat::Zip, true, "aes.zip", "AES-256"},
                      PasswordCase{PackFormat::SevenZip, true, "aes.7z", "7zAES"}));

TEST_F(PackerTest, OneArchivePerItemNamedAfterEach) {
    // The archive name stays empty because each item supplies its own: a.txt gives a.tar.gz and
    // the folder d gives d.tar.gz.
    PackRequest r = request(PackFormat::TarGz, QString());
    r.folder = source() + QStringLiteral("tree");
    r.names = {QStringLiteral("a.txt"), QStringLiteral("d")};
    r.onePerItem = true;
    ASSERT_FALSE(pack(r).aborted);
    EXPECT_EQ(folderNames(target()),
              (QStringList{QStringLiteral("a.tar.gz"), QStringLiteral("d.tar.gz")}));
    // Two archives with the right names could still both hold the whole selection, so the listing
    // of d's archive must show its own file and not a.txt.
    const ziptest::ToolResult listing = archivetest::runTool(
        QStringLiteral("bsdtar"), {QStringLiteral("-tf"), target() + QStringLiteral("/d.tar.gz")},
        dir.path());
    EXPECT_TRUE(listing.output.contains("d/b.txt"));
    EXPECT_FALSE(listing.output.contains("a.txt"));
}

// Says Cancel from its nth look on: the run polls between items and between blocks of a file.
class CancelLater : public platform::ScriptedOperationUi {
public:
    explicit CancelLater(int looks) : looks_(looks) {}
    // With looks at 4 the first four calls bring the count to 3, 2, 1 and 0 and answer no; the
    // fifth reaches -1 and answers yes, as do the calls after it.
    bool cancelRequested() override { return --looks_ < 0; }

private:
    int looks_;
};

TEST_F(PackerTest, ACancelLeavesNothingInTheTarget) {
    // Eight MiB is enough for many blocks, so a later look falls inside this file, and random data
    // hardly shrinks when compressed.
    archivetest::writeFile(source() + QStringLiteral("tree/big.bin"),
                           ziptest::randomBytes(8 << 20, 7));
    for (const PackFormat format : {PackFormat::Zip, PackFormat::TarZst, PackFormat::TarXz}) {
        for (const int looks : {4, 9}) { // among the first items; within the big file
            // The count is used up by a run, so each pass makes its own CancelLater. The target
            // has to be empty again after each pass, as the next one starts from it.
            CancelLater cancelling(looks);
            ArchivePacker packer(
                request(format, QStringLiteral("c") + ArchivePacker::extension(format)),
                cancelling);
            const platform::OperationResult result = packer.run(nullptr);
            // Checked along with the empty folder: a run that failed for another reason could
            // leave the folder empty too.
            EXPECT_TRUE(result.cancelled);
            EXPECT_TRUE(folderNames(target()).isEmpty())
                << folderNames(target()).join(u' ').toStdString();
        }
    }
}

// Killing the process in the middle of a pack leaves nothing in the target folder. The child is
// this test program running the test below.
constexpr const char* ChildFolderVariable = "TANDREL_PACK_CHILD_FOLDER";
// The format travels as the number of its enumerator, written by the parent and cast back in the
// child; both are the same program, so the numbers agree.
constexpr const char* ChildFormatVariable = "TANDREL_PACK_CHILD_FORMAT";

// A plain TEST without the fixture, because the child must work in the parent's folder instead of
// making its own.
TEST(ArchivePackerKillChild, PackALargeFile) {
    const QByteArray folder = qgetenv(ChildFolderVariable);
    // In an ordinary run of the whole program the variable is not set, and the test steps aside.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of AKillLeavesNothingInTheTarget";
    }
    platform::ScriptedOperationUi ui;
    // These lines are how the parent learns how far the pack has come.
    ui.onProgress = [](const platform::OperationProgress& p) {
        std::printf("progress %llu\n", static_cast<unsigned long long>(p.bytesDone));
        // Standard output is a pipe here and so is buffered in full; without the flush the parent
        // would see the progress late or not before the end.
        std::fflush(stdout);
        // Slow enough that the parent's kill comes in the middle.
        QThread::msleep(100);
    };
    PackRequest r;
    r.folder = QFile::decodeName(folder) + QStringLiteral("/src");
    r.names = {QStringLiteral("big.bin")};
    r.destination = QFile::decodeName(folder) + QStringLiteral("/out");
    r.format = PackFormat(qgetenv(ChildFormatVariable).toInt());
    r.archiveName = QStringLiteral("k") + ArchivePacker::extension(r.format);
    (void)ArchivePacker(r, ui).run(nullptr);
}

TEST_F(PackerTest, AKillLeavesNothingInTheTarget) {
    // The file lies directly in src, where the child looks for it by name. At 32 MiB there is
    // plenty left to pack after the kill point at 1 MiB.
    archivetest::writeFile(source() + QStringLiteral("big.bin"), ziptest::randomBytes(32 << 20, 5));
    for (const PackFormat format : {PackFormat::Zip, PackFormat::TarZst}) {
        QProcess child;
        // The child's environment starts as a copy of this one, so that what the program needs to
        // start, such as library paths, is still there.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildFolderVariable), dir.path());
        env.insert(QString::fromLatin1(ChildFormatVariable), QString::number(int(format)));
        child.setProcessEnvironment(env);
        // The filter confines the child to the one packing test; without it the child would run
        // this test too and start children of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ArchivePackerKillChild.PackALargeFile")});
        ASSERT_TRUE(child.waitForStarted());
        // Killed once a MiB of the file is packed.
        const long long seen = testsupport::waitForProgress(child, 1LL << 20);
        ASSERT_GE(seen, 1LL << 20) << "the child ended before the kill point";
        // On Unix this is SIGKILL, which cannot be caught: no destructor or handler runs in the
        // child, so a clean target cannot come from its own tidying up.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // A crash exit shows that the signal ended the child. A child that had finished normally
        // would make the check of the folder meaningless.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(folderNames(target()).isEmpty())
            << folderNames(target()).join(u' ').toStdString();
    }
}

// 7-Zip writes into a hidden folder of the target; one that a killed run left behind goes with
// the next 7z packed there, and only that one.
TEST_F(PackerTest, SevenZipScratchLeftByAKillGoesWithTheNextPack) {
    if (!ArchivePacker::takesPassword(PackFormat::SevenZip)) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    // A process that has ended supplies a pid that belonged to a real run. The child leaves
    // through _exit so that it runs none of the exit handlers inherited from the test program, and
    // waitpid collects it, because until then its pid would still exist.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // Three folders that differ in one respect each: left has a dead pid and just an archive,
    // running has the pid of this live process, and holding has a dead pid but also a file that is
    // not part of the scratch. Only the first may go.
    const QString left = QStringLiteral(".tandrel-7z-%1-aaaaaa").arg(gone);
    const QString running = QStringLiteral(".tandrel-7z-%1-bbbbbb").arg(::getpid());
    const QString holding = QStringLiteral(".tandrel-7z-%1-cccccc").arg(gone);
    for (const QString& name : {left, running, holding}) {
        archivetest::writeFile(target() + QLatin1Char('/') + name + QStringLiteral("/archive.7z"),
                               "half");
    }
    archivetest::writeFile(target() + QLatin1Char('/') + holding + QStringLiteral("/mine.txt"),
                           "not ours");
    PackRequest r = request(PackFormat::SevenZip, QStringLiteral("s.7z"));
    r.password = QStringLiteral("pw");
    ASSERT_FALSE(pack(r).aborted);
    // Which of the two pids sorts first varies from run to run, so the expected list is sorted
    // instead of written in a fixed order.
    QStringList expected{holding, running, QStringLiteral("s.7z")};
    expected.sort();
    EXPECT_EQ(folderNames(target()), expected);
    EXPECT_EQ(
        archivetest::readFile(target() + QLatin1Char('/') + holding + QStringLiteral("/mine.txt")),
        "not ours");
}

TEST_F(PackerTest, AnExistingNameIsAskedAbout) {
    const QString existing = target() + QStringLiteral("/t.zip");
    archivetest::writeFile(existing, "old");
    // Skip keeps the old file.
    ui.conflictAnswers = {{platform::ConflictAction::Skip, false}};
    // With its one archive skipped the run has nothing to make, and that is reported as aborted.
    EXPECT_TRUE(pack(request(PackFormat::Zip, QStringLiteral("t.zip"))).aborted);
    ASSERT_EQ(ui.conflicts.size(), 1u);
    EXPECT_EQ(ui.conflicts[0].kind, platform::OperationKind::Pack);
    EXPECT_EQ(ui.conflicts[0].targetPath, existing);
    EXPECT_EQ(archivetest::readFile(existing), "old");
    // Keep both: a new name beside it, the extension kept whole.
    ui.conflictAnswers = {{platform::ConflictAction::KeepBoth, false}};
    PackRequest gz = request(PackFormat::TarGz, QStringLiteral("t.tar.gz"));
    archivetest::writeFile(target() + QStringLiteral("/t.tar.gz"), "old");
    ASSERT_FALSE(pack(gz).aborted);
    // The number goes before the whole of .tar.gz; treating .gz alone as the extension would give
    // "t.tar (2).gz".
    EXPECT_TRUE(QFileInfo::exists(target() + QStringLiteral("/t (2).tar.gz")));
    // Replace: the archive in its place.
    ui.conflictAnswers = {{platform::ConflictAction::Replace, false}};
    ASSERT_FALSE(pack(request(PackFormat::Zip, QStringLiteral("t.zip"))).aborted);
    // Zip files begin with the letters PK, so the text "old" has really been replaced.
    EXPECT_TRUE(archivetest::readFile(existing).startsWith("PK"));
    // Unanswered (the scripted default): cancelled, nothing changed.
    archivetest::writeFile(existing, "old");
    EXPECT_TRUE(pack(request(PackFormat::Zip, QStringLiteral("t.zip"))).cancelled);
    EXPECT_EQ(archivetest::readFile(existing), "old");
    // The three are t.zip, t.tar.gz and t (2).tar.gz; a temporary file left by one of the four
    // runs would be counted here.
    EXPECT_EQ(folderNames(target()).size(), 3);
}

// The archive is given the name and folder of the very file it packs. Replace is answered on
// purpose although the conflict does not offer it: the run must refuse, or the source would be
// overwritten by its own archive.
TEST_F(PackerTest, AnArchiveNeverTakesThePlaceOfWhatItPacks) {
    PackRequest r = request(PackFormat::Zip, QStringLiteral("a.txt"));
    r.folder = source() + QStringLiteral("tree");
    r.destination = r.folder;
    r.names = {QStringLiteral("a.txt")};
    ui.conflictAnswers = {{platform::ConflictAction::Replace, false}};
    EXPECT_TRUE(pack(r).aborted);
    ASSERT_EQ(ui.conflicts.size(), 1u);
    EXPECT_TRUE(ui.conflicts[0].sameItem);
    EXPECT_FALSE(ui.conflicts[0].canReplace);
    EXPECT_EQ(archivetest::readFile(r.folder + QStringLiteral("/a.txt")), "alpha\n");
}

TEST(PackNames, ProposedFromTheSelectionAndItsFormat) {
    QTemporaryDir dir;
    // This one must exist as a folder: the dot in a folder's name starts no extension, so .2020 is
    // kept, whereas report.txt loses its .txt.
    QDir().mkpath(dir.path() + QStringLiteral("/photos.2020"));
    struct Case {
        QStringList names;
        PackFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("report.txt")}, PackFormat::Zip, "report.zip"},
        {{QStringLiteral("photos.2020")}, PackFormat::TarZst, "photos.2020.tar.zst"},
        {{QStringLiteral(".bashrc")}, PackFormat::SevenZip, ".bashrc.7z"},
        {{QStringLiteral("a"), QStringLiteral("b")}, PackFormat::TarGz, "%1.tar.gz"},
    };
    // The %1 stands for the name of the folder holding the selection, which is random here and is
    // used when several items are selected. The other expected names have no %1 and pass through
    // arg() unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(ArchivePacker::proposedName(dir.path(), c.names, c.format),
                  QString::fromUtf8(c.expected).arg(QFileInfo(dir.path()).fileName()));
    }
    // The root folder has no name to lend to a selection of two, so a fixed word takes its place.
    EXPECT_EQ(ArchivePacker::proposedName(
                  QStringLiteral("/"), {QStringLiteral("a"), QStringLiteral("b")}, PackFormat::Zip),
              QStringLiteral("archive.zip"));
    // The known extension is taken off whole, giving x.zip and not x.tar.zip. The next case shows
    // that letter case does not matter, and the last that a name without an extension gains one.
    EXPECT_EQ(ArchivePacker::withExtension(QStringLiteral("x.tar.gz"), PackFormat::Zip),
              QStringLiteral("x.zip"));
    EXPECT_EQ(ArchivePacker::withExtension(QStringLiteral("x.ZIP"), PackFormat::TarXz),
              QStringLiteral("x.tar.xz"));
    EXPECT_EQ(ArchivePacker::withExtension(QStringLiteral("notes"), PackFormat::SevenZip),
              QStringLiteral("notes.7z"));
    // An empty name, the two dot entries and a name with a slash could not be a single new file in
    // the target folder.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE(ArchivePacker::validName(QString::fromUtf8(bad))) << bad;
    }
}

} // namespace
