// The Encrypt and Decrypt runs without a window: the checks and questions before any file is
// touched, what is kept of each file, what is refused, and the one closing report.
#include "encryption/encryptionprompts.h"
#include "encryption/encryptionrun.h"
#include "encryption/fileencryption.h"
#include "support/acls.h"
#include "support/ziptestsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

using encryption::EncryptionPrompts;
using encryption::EncryptionRun;
using encryption::EncryptionSummary;
using encryption::FileEncryption;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

QByteArray attributeOf(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, int(n));
}

// Records what the run shows and answers its questions from a queue (then Ok).
class RecordingView : public platform::RunView {
public:
    // Each question takes the next queued answer, and an empty queue answers Ok. A test therefore
    // queues answers only up to the last question it wants to answer differently.
    platform::Button ask(const QString& text, platform::MessageIcon,
                         platform::Buttons buttons) override {
        questions.append(text);
        asked.push_back(buttons);
        if (answers.empty()) {
            return platform::Ok;
        }
        const platform::Button answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void selectEntry(int index) override { selected.push_back(index); }
    // The two lists grow together, so failures[i] belongs to the file index in done[i]. An empty
    // text means the file went through.
    void entryDone(int index, const QString& failure) override {
        done.push_back(index);
        failures.append(failure);
    }

    std::deque<platform::Button> answers;
    QStringList questions;
    std::vector<platform::Buttons> asked;
    std::vector<int> selected;
    std::vector<int> done;
    QStringList failures;
};

class EncryptionRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Drives a run in the order it requires: confirm() first, then run() only on Go. Any other
    // confirmation becomes a summary marked refused, so tests can check one value for both ways of
    // not starting.
    EncryptionSummary run(const QStringList& paths, bool decrypting, const QString& password,
                          const QString& repeated, RecordingView& view) {
        EncryptionRun::Request request;
        request.paths = paths;
        request.decrypting = decrypting;
        request.password = password;
        request.repeated = repeated;
        // Far fewer hash iterations than the 600000 a plain FileEncryption writes into its check,
        // which keeps these tests quick.
        request.verifierIterations = 1000;
        EncryptionRun encryptionRun(std::move(request), view);
        if (encryptionRun.confirm() != EncryptionRun::Confirmation::Go) {
            EncryptionSummary refused;
            refused.refused = true;
            return refused;
        }
        // A fresh token that nobody stops, so the run goes through all its files.
        return encryptionRun.run(platform::StopToken());
    }

    QTemporaryDir dir;
};

TEST_F(EncryptionRunTest, ThePasswordMustBeTypedTwiceAlikeBeforeAnythingIsAsked) {
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "plain text here\n");
    RecordingView view;
    EXPECT_TRUE(
        run({file}, false, QStringLiteral("first-try"), QStringLiteral("first-trx"), view).refused);
    // The complaint is the only question shown. The confirmation must not follow it, and the file
    // below must still hold its text.
    EXPECT_EQ(view.questions, QStringList{EncryptionPrompts::passwordsDiffer(true)});
    EXPECT_EQ(readFile(file), "plain text here\n");
    // Decrypting takes one password; an empty one does nothing at all.
    RecordingView empty;
    // Two empty passwords are equal, so the comparison alone would let them pass. The run has to
    // refuse them separately, and without showing a message.
    EXPECT_TRUE(run({file}, false, QString(), QString(), empty).refused);
    EXPECT_TRUE(empty.questions.isEmpty());

    RecordingView same;
    const EncryptionSummary summary =
        run({file}, false, QStringLiteral("first-try"), QStringLiteral("first-try"), same);
    EXPECT_TRUE(summary.wentThrough());
    // With matching passwords exactly one question appears, the confirmation for one file, and the
    // empty answer queue accepts it.
    EXPECT_EQ(same.questions, QStringList{EncryptionPrompts::confirmation(1, true)});
    EXPECT_NE(readFile(file), "plain text here\n");
}

TEST_F(EncryptionRunTest, CancelInTheConfirmationTouchesNothing) {
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "untouched\n");
    RecordingView view;
    view.answers = {platform::Cancel};
    // The request is built by hand here because the helper never calls run() after a cancelled
    // confirmation, and that call is what this test needs.
    EncryptionRun::Request request;
    request.paths = {file};
    request.password = request.repeated = QStringLiteral("password");
    EncryptionRun encryptionRun(std::move(request), view);
    EXPECT_EQ(encryptionRun.confirm(), EncryptionRun::Confirmation::Cancelled);
    // run() must refuse by itself after a cancel, so a caller that ignores the result of confirm()
    // still changes nothing.
    EXPECT_TRUE(encryptionRun.run(platform::StopToken()).refused);
    EXPECT_EQ(readFile(file), "untouched\n");
}

TEST_F(EncryptionRunTest, AttributesAndTheAclSurviveEncryptAndDecrypt) {
    const QString file = path(QStringLiteral("kept.bin"));
    const QByteArray plain(40000, 'k');
    writeFile(file, plain);
    const QByteArray native = QFile::encodeName(file);
    // Both values are four bytes long and stored without a terminating zero, which is why the
    // later comparisons with "0x21" and "kept" match exactly.
    if (::setxattr(native.constData(), "user.DOSATTRIB", "0x21", 4, 0) != 0 ||
        ::setxattr(native.constData(), "user.test", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    // The ACL part is optional: without the tools, or where setting the ACL fails, the test still
    // checks the extended attributes.
    const bool withAcl =
        acls::toolsPresent() && acls::set(file, QStringLiteral("u:1234:rwx,g::r--,m::rwx"));
    const QByteArray acl = withAcl ? acls::of(file) : QByteArray();
    // The order matters, since the second pass decrypts what the first one encrypted. Attributes
    // and ACL are compared after each pass because both passes replace the file.
    for (const bool decrypting : {false, true}) {
        RecordingView view;
        EXPECT_TRUE(
            run({file}, decrypting, QStringLiteral("keeper"), QStringLiteral("keeper"), view)
                .wentThrough());
        EXPECT_EQ(attributeOf(file, "user.DOSATTRIB"), "0x21");
        EXPECT_EQ(attributeOf(file, "user.test"), "kept");
        if (withAcl) {
            EXPECT_EQ(acls::of(file), acl);
        }
    }
    EXPECT_EQ(readFile(file), plain);
}

TEST_F(EncryptionRunTest, AFileAnotherProgramWritesIsRefusedAndTheRunGoesOn) {
    const QString held = path(QStringLiteral("held.log"));
    const QString free = path(QStringLiteral("free.log"));
    writeFile(held, "held\n");
    writeFile(free, "free\n");
    // The descriptor stays open for the whole run and is closed only afterwards. The run must
    // notice an open writer even though nothing is written through it.
    const int writer = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    RecordingView view;
    const EncryptionSummary summary =
        run({held, free}, false, QStringLiteral("writer"), QStringLiteral("writer"), view);
    ::close(writer);
    EXPECT_EQ(readFile(held), "held\n");
    EXPECT_NE(readFile(free), "free\n");
    // Only the held file fails. Its line in the summary starts with the path, and the view gets
    // the same text as its failure.
    ASSERT_EQ(summary.failures.size(), 1);
    EXPECT_TRUE(summary.failures[0].startsWith(held));
    EXPECT_TRUE(
        summary.failures[0].contains(QStringLiteral("open for writing in another program")));
    // The refused file is reported as done too, so the view hears about index 0 and index 1 in the
    // order of the request.
    EXPECT_EQ(view.done, (std::vector<int>{0, 1}));
    EXPECT_EQ(view.failures[0], summary.failures[0]);
    EXPECT_TRUE(view.failures[1].isEmpty());
}

// The files without a password check are named in one question before any file is touched:
// Yes decrypts them, No leaves them (and the report says so), Cancel does nothing at all.
TEST_F(EncryptionRunTest, DecryptNamesTheFilesWithoutACheck) {
    const QString checked = path(QStringLiteral("checked.bin"));
    const QString unchecked = path(QStringLiteral("unchecked.bin"));
    const QByteArray plain(1024, 'p');
    writeFile(checked, plain);
    {
        RecordingView view;
        ASSERT_TRUE(
            run({checked}, false, QStringLiteral("password"), QStringLiteral("password"), view)
                .wentThrough());
    }
    // The encrypted bytes and their check are saved once here, so every case below can start from
    // the same state without encrypting again.
    const QByteArray encrypted = readFile(checked);
    const QByteArray check = attributeOf(checked, "user.tandrel.pwcheck");
    if (check == "<none>") {
        GTEST_SKIP() << "no user extended attributes here";
    }
    // The expected outcome per answer: Cancel decrypts neither file, No decrypts only the one with
    // a check, Yes decrypts both.
    struct Case {
        platform::Button answer;
        bool decryptsUnchecked;
        bool decryptsChecked;
    };
    for (const Case c : {Case{platform::Cancel, false, false}, Case{platform::No, false, true},
                         Case{platform::Yes, true, true}}) {
        // An earlier round may have decrypted this file and dropped its check, so content and
        // attribute are both put back. Without the attribute the run would count it among the
        // unchecked files.
        writeFile(checked, encrypted);
        ASSERT_EQ(::setxattr(QFile::encodeName(checked).constData(), "user.tandrel.pwcheck",
                             check.constData(), std::size_t(check.size()), 0),
                  0);
        writeFile(unchecked, plain);
        RecordingView view;
        // The first answer accepts the confirmation, and the second one goes to the question about
        // the unchecked file.
        view.answers = {platform::Ok, c.answer};
        const EncryptionSummary summary =
            run({checked, unchecked}, true, QStringLiteral("password"), QString(), view);
        ASSERT_EQ(view.questions.size(), 2);
        EXPECT_EQ(view.questions[1], EncryptionPrompts::uncheckedQuestion({unchecked}, true));
        EXPECT_EQ(view.asked[1], platform::Yes | platform::No | platform::Cancel);
        EXPECT_EQ(readFile(checked) == plain, c.decryptsChecked) << c.answer;
        // This file was never encrypted, so decrypting it scrambles it. Content that differs from
        // plain is the sign that the run did process it.
        EXPECT_EQ(readFile(unchecked) != plain, c.decryptsUnchecked) << c.answer;
        if (c.answer == platform::No) {
            EXPECT_EQ(summary.uncheckedSkipped, QStringList{unchecked});
            EXPECT_TRUE(summary.report(QStringLiteral("Done"), true)
                            .contains(EncryptionPrompts::uncheckedSkipped(true) +
                                      QLatin1Char('\r') + unchecked));
        }
    }
}

TEST_F(EncryptionRunTest, TheReportListsFailuresAndWhatIsNotFullyProtected) {
    EncryptionSummary summary;
    // A summary with nothing to tell adds nothing to the title, not even a line break.
    EXPECT_EQ(summary.report(QStringLiteral("Done"), true), QStringLiteral("Done"));
    summary.failures = {QStringLiteral("/a reason")};
    summary.notFullyProtected = {QStringLiteral("/short")};
    // A blank line, written as two carriage returns, separates the sections. Failures stand
    // without a heading, while the paths that are not fully protected follow theirs after a single
    // carriage return.
    EXPECT_EQ(summary.report(QStringLiteral("Done"), true),
              QStringLiteral("Done\r\r/a reason\r\r") + EncryptionPrompts::notFullyProtected(true) +
                  QStringLiteral("\r/short"));

    const QString shortFile = path(QStringLiteral("short.txt"));
    // Seventeen bytes are one full block of 16 and one byte more. The format leaves that last
    // byte, the X, as it is, so the run has to list the file although encrypting it succeeds.
    writeFile(shortFile, "0123456789abcdefX");
    RecordingView view;
    const EncryptionSummary ran =
        run({shortFile}, false, QStringLiteral("password"), QStringLiteral("password"), view);
    EXPECT_EQ(ran.notFullyProtected, QStringList{shortFile});
}

} // namespace
