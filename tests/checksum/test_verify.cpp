// Checking checksum files: the lines of the checksum window and of coreutils (plain, binary,
// escaped, --tag), the digest told by the name and the length, and the run that reports every
// file OK, FAILED, missing or unreadable in the list's order, with its summary and its stop.
#include "support/ziptestsupport.h"

#include "checksum/checksumfile.h"
#include "checksum/checksumlist.h"
#include "checksum/verifyrun.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace checksum;
using crypto::DigestType;
using ziptest::runTool;
using ziptest::writeFile;

namespace {

// typeOfName sees nothing but the name, so none of these files needs to exist. An empty optional
// means that the name is not that of a checksum file.
TEST(ChecksumList, TheChecksumFilesOfTheWindowAndOfCoreutilsAreKnownByName) {
    struct Row {
        const char* name;
        std::optional<DigestType> type;
    };
    // Case does not matter, and a type can come from an extension or from a whole name such as
    // SHA256SUMS. The last four rows are the limits: an extension with nothing before it, an
    // ordinary file, a bare type name, and a sum name that is followed by another extension.
    const Row rows[] = {
        {"report.txt.md5", DigestType::MD5},
        {"a.SHA1", DigestType::SHA1},
        {"a.sha2", DigestType::SHA256},
        {"a.sha224", DigestType::SHA224},
        {"a.sha256", DigestType::SHA256},
        {"a.sha384", DigestType::SHA384},
        {"a.sha512", DigestType::SHA512},
        {"a.sha2_512_224", DigestType::SHA512_224},
        {"a.sha2_512_256", DigestType::SHA512_256},
        {"SHA256SUMS", DigestType::SHA256},
        {"md5sums", DigestType::MD5},
        {"release.sha512sum", DigestType::SHA512},
        {"files.sha1sums", DigestType::SHA1},
        {".md5", std::nullopt},
        {"report.txt", std::nullopt},
        {"sha256", std::nullopt},
        {"md5sum.txt", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ChecksumList::typeOfName(row.name), row.type) << row.name;
    }
}

TEST(ChecksumList, LinesOfEveryFormAndTheOnesNotUnderstood) {
    // With no help from the list's name, the digest's length gives the type: 32 hex digits for
    // MD5, 40 for SHA1, 64 for SHA256. The capital C is there to show that digests come out in
    // lower case.
    const QByteArray md5(32, 'a');
    const QByteArray sha1(40, 'b');
    const QByteArray sha256(64, 'C');
    // The first five lines become entries. Five others count as not understood: the one without a
    // name, the "zz" one, the 31 digits, the unknown escape \e and the BLAKE2b tag. The comment
    // and the blank line count as neither.
    const QByteArray text = md5 + " *report.txt\r\n"                       // the checksum window's
                            + sha1 + "  plain name.txt\n"                  // coreutils, text mode
                            + sha256 + " *bin.dat\n"                       // coreutils, binary mode
                            + "\\" + md5 + "  two\\nlines\\\\x\n"          // escaped
                            + "SHA256 (tagged (1).txt) = " + sha256 + "\n" // --tag
                            + "# a comment\n\n" + md5 + "  \n"             // no name
                            + "zz" + md5 + "  x\n"                         // no digest
                            + md5.left(31) + "  short\n"                   // a length of no digest
                            + "\\" + md5 + "  bad\\escape\n" + "BLAKE2b (x) = " + md5 + "\n";
    const ChecksumList list = ChecksumList::parse(text, "unknown");
    // Must end the test on a mismatch, as the loop below indexes entries by the size of expected.
    ASSERT_EQ(list.entries.size(), 5u);
    EXPECT_EQ(list.notUnderstood, 5);
    // In the escaped line, backslash n becomes a line feed and a double backslash a single one.
    // The tagged name keeps its own parentheses, so it cannot be cut at the first closing one.
    const std::vector<std::tuple<QByteArray, DigestType, QByteArray>> expected = {
        {"report.txt", DigestType::MD5, md5},
        {"plain name.txt", DigestType::SHA1, sha1},
        {"bin.dat", DigestType::SHA256, sha256.toLower()},
        {"two\nlines\\x", DigestType::MD5, md5},
        {"tagged (1).txt", DigestType::SHA256, sha256.toLower()},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.entries[i].name, std::get<0>(expected[i])) << i;
        EXPECT_EQ(list.entries[i].type, std::get<1>(expected[i])) << i;
        EXPECT_EQ(list.entries[i].digest, std::get<2>(expected[i])) << i;
    }

    // The name decides where the length leaves a choice, and refuses a length of another type.
    const QByteArray sha256Line = QByteArray(64, 'd') + " *x\n";
    // 64 hex digits fit both SHA256 and SHA512_256, as both are 256 bits long, so the list's name
    // settles it. An .md5 name calls for 32 digits, and the same line is then refused and counted.
    EXPECT_EQ(ChecksumList::parse(sha256Line, "x.sha2_512_256").entries.at(0).type,
              DigestType::SHA512_256);
    EXPECT_EQ(ChecksumList::parse(sha256Line, "x.sha256").entries.at(0).type, DigestType::SHA256);
    EXPECT_EQ(ChecksumList::parse(sha256Line, "x.md5").notUnderstood, 1);
}

// Takes the calls of a run and keeps each outcome as its English line and its index, so that tests
// can compare the whole sequence afterwards. It can also ask for a stop from inside the run.
class RecordingView : public VerifyView {
public:
    void started(int files) override { total = files; }
    void checked(const VerifyOutcome& outcome) override {
        lines << VerifyRun::line(outcome, platform::Texts(true));
        indexes.push_back(outcome.index);
        // The request comes while the run is reporting its first file. That file is therefore
        // complete, and the run has to notice the token before it reports a second one.
        if (stop && lines.size() == 1) {
            stop->requestStop();
        }
    }
    // Tells a run that never called started() from one that announced zero files.
    int total = -1;
    QStringList lines;
    std::vector<int> indexes;
    // Not owned. Null means that the view never stops the run; otherwise the token must outlive
    // it.
    platform::StopToken* stop = nullptr;
};

class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path() + "/";
    }
    // The checksum window's checksum file of name (type: its type number).
    QString sum(const QString& name, int type) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. On
        // failure the caller gets an empty path, and its own open() then fails and ends the test.
        const std::optional<QString> written = ChecksumFile::write(folder_ + name, type);
        EXPECT_TRUE(written.has_value());
        return written.value_or(QString());
    }
    // The default token is a temporary that lives until the call is over, which is enough because
    // run() returns its summary before that.
    VerifySummary verify(const QString& list, RecordingView& view,
                         const platform::StopToken& stop = {}) {
        return VerifyRun(list, view, platform::Texts(true)).run(stop);
    }

    QTemporaryDir dir_;
    QString folder_;
};

// Builds one list that leads to every outcome. The order counts: the digests are taken while all
// files are intact, and only then is one file changed and another removed.
TEST_F(VerifyTest, EveryFileComesOutInTheListsOrderWithASummary) {
    // 10 MiB and 3 bytes, so the file is large and its length is no round number of blocks.
    writeFile(folder_ + "good.txt", ziptest::textBytes(10 * 1024 * 1024 + 3));
    writeFile(folder_ + "changed.txt", "before");
    writeFile(folder_ + "gone.txt", "here");
    writeFile(folder_ + "deep/inner.bin", "inner");
    QByteArray list;
    for (const char* name : {"good.txt", "changed.txt", "gone.txt"}) {
        // Type 4 is SHA2_256 in the window, which agrees with the .sha256 name the joined list
        // gets below.
        QFile f(sum(name, 4));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        list += f.readAll();
    }
    // This digest serves three lines: the file by a relative path, the same file by its full path,
    // and the folder, for which the digest plays no part because it cannot be read as a file.
    const QByteArray inner = QByteArray::fromStdString(
        crypto::toHex(*ChecksumFile::digestOf(folder_ + "deep/inner.bin", DigestType::SHA256)));
    list += inner + "  deep/inner.bin\n";
    list += inner + "  " + QFile::encodeName(folder_) + "deep/inner.bin\n"; // a full path
    list += inner + "  deep\n";                                             // a folder
    list += "not a checksum line\n";
    // Only now, after its digest is in the list. Written earlier, the file would come out as OK.
    writeFile(folder_ + "changed.txt", "after");
    QFile::remove(folder_ + "gone.txt");
    writeFile(folder_ + "all.sha256", list);

    RecordingView view;
    const VerifySummary summary = verify(folder_ + "all.sha256", view);
    // Three lines from the window's files and three with the inner digest. The line that is not
    // understood is counted apart and is not one of the files.
    EXPECT_EQ(view.total, 6);
    EXPECT_EQ(view.lines, (QStringList{"good.txt: OK", "changed.txt: FAILED", "gone.txt: missing",
                                       "deep/inner.bin: OK", folder_ + "deep/inner.bin: OK",
                                       "deep: unreadable (Is a directory)"}));
    EXPECT_EQ(view.indexes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // good.txt, and inner.bin twice, once for each way of naming it.
    EXPECT_EQ(summary.ok, 3);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.missing, 1);
    EXPECT_EQ(summary.unreadable, 1);
    EXPECT_EQ(summary.notUnderstood, 1);
    EXPECT_FALSE(summary.allGood());
    // The four outcomes add up to the 6 files (3 + 1 + 1 + 1).
    EXPECT_EQ(VerifyRun::summaryText(summary, platform::Texts(true)),
              "6 files: 3 OK, 1 FAILED, 1 missing, 1 unreadable, 1 lines not understood");
}

// Files that sha256sum and md5sum wrote, names with blanks and a line feed among them, check
// as coreutils checks them.
TEST_F(VerifyTest, ListsWrittenByCoreutilsCheckAsCoreutilsChecksThem) {
    // The line feed and the backslash force coreutils to escape the name. The leading star could
    // be mistaken for the mark of binary mode.
    const QStringList names{"a b.txt", "line\nfeed.txt", "back\\slash.txt", "*star.txt"};
    for (const QString& name : names) {
        writeFile(folder_ + name, name.toUtf8().repeated(1000));
    }
    // Each round covers another line form: text mode, binary mode through -b, and --tag. The
    // list's name has to fit the tool, since the name takes part in choosing the digest.
    for (const auto& [tool, list, binary] :
         {std::tuple{"sha256sum", "SHA256SUMS", false}, std::tuple{"md5sum", "MD5SUMS", true},
          std::tuple{"sha512sum", "tagged.sha512", false}}) {
        QStringList arguments = names;
        if (binary) {
            arguments.prepend("-b");
        }
        if (QString(list).startsWith("tagged")) {
            arguments.prepend("--tag");
        }
        const ziptest::ToolResult made = runTool(tool, arguments, dir_.path());
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        writeFile(folder_ + list, made.output);
        RecordingView view;
        const VerifySummary summary = verify(folder_ + list, view);
        EXPECT_TRUE(summary.allGood()) << tool << ": " << view.lines.join(" | ").toStdString();
        EXPECT_EQ(summary.files, names.size()) << tool;
        // The tool checks its own list as well, so a failure of the run above cannot be blamed on
        // a bad list.
        const ziptest::ToolResult checked = runTool(tool, {"-c", list}, dir_.path());
        EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    }
}

// The view asks for the stop after the first of twenty files, so a run that ignored the token
// would report all twenty.
TEST_F(VerifyTest, AStopEndsTheRunAfterTheFileAtHand) {
    QByteArray list;
    for (int i = 0; i < 20; ++i) {
        const QString name = QString("f%1.bin").arg(i);
        writeFile(folder_ + name, ziptest::textBytes(512 * 1024));
        // Type 0 is MD5, in line with the name many.md5.
        QFile f(sum(name, 0));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        list += f.readAll();
    }
    writeFile(folder_ + "many.md5", list);
    // One token joins both sides: the view sets it through its pointer, and the run reads it
    // through a reference.
    platform::StopToken stop;
    RecordingView view;
    view.stop = &stop;
    const VerifySummary summary = verify(folder_ + "many.md5", view, stop);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(view.lines.size(), 1);
    // The one file that was checked does not make the run good, as the others were never looked
    // at.
    EXPECT_FALSE(summary.allGood());
    EXPECT_TRUE(VerifyRun::summaryText(summary, platform::Texts(true)).endsWith(" (stopped)"));
}

// Two different failures, each with a text of its own: a list that cannot be opened, and one that
// opens but holds only a comment. Neither may pass as good merely because no file failed.
TEST_F(VerifyTest, AListThatCannotBeReadOrHoldsNoLineSaysSo) {
    RecordingView view;
    VerifySummary summary = verify(folder_ + "none.md5", view);
    EXPECT_EQ(VerifyRun::summaryText(summary, platform::Texts(true)),
              "The checksum file cannot be read: No such file or directory");
    EXPECT_FALSE(summary.allGood());
    writeFile(folder_ + "empty.md5", "# nothing\n");
    summary = verify(folder_ + "empty.md5", view);
    EXPECT_EQ(VerifyRun::summaryText(summary, platform::Texts(true)),
              "No checksum lines in this file.");
    EXPECT_FALSE(summary.allGood());
}

} // namespace
