// The results archive window ("ZED") through its buttons: each command is the run the other
// windows use, so each safeguard of those runs holds here too. Real files in a temporary
// folder; questions answered by the scripted dialogs.
#include "archive/encryptedzipfile.h"
#include "encryption/encryptionprompts.h"
#include "encryption/fileencryption.h"
#include "encryption/ui/passwordpanel.h"
#include "fileops/deleterun.h"
#include "platform/joblist.h"
#include "search/ui/zipencform.h"
#include "settings/languagetable.h"
#include "support/acls.h"
#include "support/scripteddialogs.h"
#include "support/scriptedoperationui.h"
#include "support/ziptestsupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <memory>
#include <sys/xattr.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

QByteArray attributeOf(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, int(n));
}

// The flag 0 creates the attribute or replaces it. False is also the answer on a file system
// without user attributes, which the caller uses to skip its test.
bool setAttribute(const QString& path, const char* name, const QByteArray& value) {
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      std::size_t(value.size()), 0) == 0;
}

// Holds all that a window is connected to, so a test can prepare the answers before a run and read
// the messages, conflicts and removed rows after it.
class ZedTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The host keeps pointers into this fixture, so the window must not outlive it. The tests hold
    // it in a local variable, which is gone before the members are.
    std::unique_ptr<ZipEncForm> window(const QStringList& list) {
        ZipEncHost host;
        host.dialogs = &dialogs;
        host.jobs = &jobs;
        host.language = &language;
        // The messages are compared with English texts, so the language is fixed here and not
        // taken from the surroundings.
        host.english = [] { return true; };
        host.refreshPanels = [] {};
        // Notes each index in the order reported, which the delete test compares as a sequence.
        host.removed = [this](int index) { removed.push_back(index); };
        auto form = std::make_unique<ZipEncForm>(std::move(host), list);
        form->setQuestions(conflicts);
        form->show();
        return form;
    }

    // Typed in both password fields, with "TwoFish" chosen.
    static void choosePassword(ZipEncForm& form, const QString& password) {
        // The choice comes before the typing, because it is the key events that enable the Encrypt
        // button; choosing "TwoFish" afterwards does not. For the same reason the text is typed
        // and not set.
        form.twofishButton()->setChecked(true);
        for (QLineEdit* edit : {form.passwordPanel().edit(), form.passwordPanel().repeatEdit()}) {
            edit->clear();
            QTest::keyClicks(edit, password);
        }
    }

    // Presses the button and waits for its run (at once when none started).
    static void runAndWait(ZipEncForm& form, QPushButton* button) {
        // The spy has to be there before the click, or a run that ends quickly could send its
        // signal with nobody listening. The wait is entered only while the form still reports a
        // run, since otherwise it would sit out the two minutes.
        QSignalSpy ended(&form, &ZipEncForm::runEnded);
        button->click();
        if (form.running()) {
            ASSERT_TRUE(ended.wait(120000));
        }
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir dir;
    LanguageTable language;
    platform::ScriptedDialogs dialogs;
    platform::JobList jobs;
    std::shared_ptr<platform::ScriptedOperationUi> conflicts =
        std::make_shared<platform::ScriptedOperationUi>();
    std::vector<int> removed;
};

TEST_F(ZedTest, EncryptNeedsTwoFishAndAPassword) {
    // The path is never created. The test looks only at the state of the buttons, for which the
    // entry in the list is enough.
    auto form = window({path("x")});
    QLineEdit* password = form->passwordPanel().edit();
    EXPECT_FALSE(form->encryptButton()->isEnabled());
    // "None": disabled whatever the password.
    form->noneButton()->setChecked(true);
    QTest::keyClicks(password, QStringLiteral("longpassword"));
    EXPECT_FALSE(form->encryptButton()->isEnabled());
    // Six characters enable by typing, but choosing "TwoFish" after typing them does not.
    password->clear();
    QTest::keyClicks(password, QStringLiteral("secret"));
    form->twofishButton()->setChecked(true);
    EXPECT_FALSE(form->encryptButton()->isEnabled());
    // Shift adds no character, so the password stays "secret". The key event alone makes the form
    // look again at the choice and the length.
    QTest::keyClick(password, Qt::Key_Shift);
    EXPECT_TRUE(form->encryptButton()->isEnabled());
    EXPECT_TRUE(form->decryptButton()->isEnabled());
    // No blanks in a password.
    QTest::keyClicks(password, QStringLiteral(" x"));
    // The blank is dropped and the "x" typed after it is kept, so only the one character is
    // refused and not the input as a whole.
    EXPECT_EQ(password->text(), QStringLiteral("secretx"));
}

// The attributes, the stored attribute bits and the ACL of a file are its own, not the
// cipher's: they come back unchanged through Encrypt and Decrypt.
TEST_F(ZedTest, EncryptAndDecryptKeepAttributesAndAcl) {
    const QString file = path(QStringLiteral("report.bin"));
    const QByteArray plain = ziptest::randomBytes(50000, 7);
    writeFile(file, plain);
    // Where the file system takes no user attributes there is nothing to compare, so the test is
    // skipped and not failed.
    if (!setAttribute(file, "user.DOSATTRIB", "0x21") || !setAttribute(file, "user.test", "kept")) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    // The ACL is an extra. Without the tools, or where setting it fails, withAcl is false and the
    // test goes on with the attributes alone.
    const bool withAcl =
        acls::toolsPresent() && acls::set(file, QStringLiteral("u:1234:rwx,g::r--,m::rwx"));
    // Read back from the file and not taken from the string above, so the later comparisons are
    // between two outputs of the same tool.
    const QByteArray acl = withAcl ? acls::of(file) : QByteArray();
    auto form = window({file});
    choosePassword(*form, QStringLiteral("attribute-keeper"));
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    // Without this the rest could pass on a run that did nothing, since an untouched file keeps
    // its attributes too.
    ASSERT_NE(readFile(file), plain);
    // Step 0 looks at the file as encrypted and then decrypts it; step 1 makes the same checks on
    // the decrypted file. A loss is thereby pinned to one of the two runs by the step printed with
    // it.
    for (int step = 0; step < 2; ++step) {
        EXPECT_EQ(attributeOf(file, "user.DOSATTRIB"), "0x21") << step;
        EXPECT_EQ(attributeOf(file, "user.test"), "kept") << step;
        if (withAcl) {
            EXPECT_EQ(acls::of(file), acl) << step;
        }
        if (step == 0) {
            // The encrypted file carries a password check, so decrypting it brings no question
            // about an unchecked file.
            EXPECT_EQ(encryption::FileEncryption::passwordCheckOf(file),
                      encryption::FileEncryption::CheckState::Present);
            runAndWait(*form, form->decryptButton());
        }
    }
    EXPECT_EQ(readFile(file), plain);
}

// Another program's later writes would go to the replaced file and be lost: such a file is
// left as it is and named in the one closing report.
TEST_F(ZedTest, EncryptRefusesAFileAnotherProgramWrites) {
    const QString held = path(QStringLiteral("held.log"));
    const QString free = path(QStringLiteral("free.log"));
    writeFile(held, "held open\n");
    writeFile(free, "nobody writes here\n");
    // Nothing is ever written through this descriptor. That it is open for writing during the run
    // is enough for the file to be refused, so it is closed only after the run.
    const int writer = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    auto form = window({held, free});
    choosePassword(*form, QStringLiteral("writer-test"));
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    ::close(writer);
    EXPECT_EQ(readFile(held), "held open\n");
    // The refusal concerns the one file only. The run goes on and encrypts the next.
    EXPECT_NE(readFile(free), "nobody writes here\n");
    // The confirmation, then one report: no box while the run went on.
    const QStringList messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    // The report opens with "Done", an empty line and then the path of the refused file, with a
    // carriage return as the line break.
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Done\r\r") + held))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("open for writing in another program")));
}

TEST_F(ZedTest, EncryptAsksForThePasswordTwice) {
    const QString file = path(QStringLiteral("secret.txt"));
    writeFile(file, "a new password locks this away\n");
    auto form = window({file});
    choosePassword(*form, QStringLiteral("first-try"));
    // Set without key events, so the Encrypt button stays enabled from the typing before. The two
    // texts have the same length and differ in the last letter, so the contents have to be
    // compared.
    form->passwordPanel().repeatEdit()->setText(QStringLiteral("first-trx"));
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    // The complaint is the only box: the run stops before the confirmation, and the file is not
    // touched.
    EXPECT_EQ(dialogs.messages(),
              QStringList{encryption::EncryptionPrompts::passwordsDiffer(true)});
    EXPECT_EQ(readFile(file), "a new password locks this away\n");

    dialogs.clear();
    form->passwordPanel().repeatEdit()->setText(QStringLiteral("first-try"));
    runAndWait(*form, form->encryptButton());
    // With equal passwords the usual pair comes up, the confirmation and the closing report. The
    // clear() above keeps the earlier complaint out of the count.
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_NE(readFile(file), "a new password locks this away\n");
}

// A file without a password check is named in a question before anything is decrypted; No
// leaves it as it is and says so at the end.
TEST_F(ZedTest, DecryptNamesAFileWithoutACheck) {
    const QString unchecked = path(QStringLiteral("from-elsewhere.bin"));
    writeFile(unchecked, ziptest::randomBytes(4096, 3));
    auto form = window({unchecked});
    choosePassword(*form, QStringLiteral("some-password"));
    // The answers are used up in order: Ok to the confirmation, No to the question about the
    // unchecked file. The closing report then gets the default answer.
    dialogs.messageAnswers = {platform::Ok, platform::No};
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->decryptButton());
    const QStringList messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 3) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[1], encryption::EncryptionPrompts::uncheckedQuestion({unchecked}, true));
    EXPECT_TRUE(messages[1].contains(unchecked));
    // Cancel is offered beside No, so leaving out the unchecked files and giving up the whole run
    // are separate answers.
    EXPECT_EQ(dialogs.calls[1].buttons, platform::Yes | platform::No | platform::Cancel);
    EXPECT_TRUE(messages[2].contains(encryption::EncryptionPrompts::uncheckedSkipped(true) +
                                     QLatin1Char('\r') + unchecked));
    // The same size and seed give the same bytes again, so the original content need not be kept
    // in a variable.
    EXPECT_EQ(readFile(unchecked), ziptest::randomBytes(4096, 3));
}

// Short files the format leaves partly readable are listed in the closing report.
TEST_F(ZedTest, EncryptListsFilesThatAreNotFullyProtected) {
    const QString shortFile = path(QStringLiteral("short.txt"));
    const QString whole = path(QStringLiteral("whole.bin"));
    // 17 bytes is one more than a 16-byte Twofish block, while the other file fills exactly four.
    // The whole report is compared below, so it also shows that the second file is not listed.
    writeFile(shortFile, "seventeen bytes!!");
    writeFile(whole, QByteArray(64, 'x'));
    auto form = window({shortFile, whole});
    choosePassword(*form, QStringLiteral("protected"));
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    const QStringList messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Done\r\r") +
                               encryption::EncryptionPrompts::notFullyProtected(true) +
                               QLatin1Char('\r') + shortFile);
}

// An entry that would land on a file edited since the archive was made is asked about; the
// answer decides.
TEST_F(ZedTest, UnZipAsksAboutAnEditedFile) {
    const QString file = path(QStringLiteral("notes.txt"));
    writeFile(file, "as packed\n");
    {
        // The inner block closes the first window before the file is changed, so each round below
        // starts with a window of its own.
        auto form = window({file});
        runAndWait(*form, form->zipButton());
    }
    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".zip")));
    writeFile(file, "edited since\n");
    // Skip must come first. It leaves "edited since" on the disk, so the second round meets the
    // same conflict again; after a Replace the file would already read "as packed".
    for (const auto action : {platform::ConflictAction::Skip, platform::ConflictAction::Replace}) {
        conflicts->conflicts.clear();
        conflicts->conflictAnswers = {{action, false}};
        dialogs.clear();
        auto form = window({file + QStringLiteral(".zip")});
        runAndWait(*form, form->unzipButton());
        // Exactly one question, about the path on the disk where the entry would land. The closing
        // box is the same for both answers, so a skipped entry is not reported as a failure.
        ASSERT_EQ(conflicts->conflicts.size(), 1u);
        EXPECT_EQ(conflicts->conflicts[0].targetPath, file);
        EXPECT_EQ(readFile(file),
                  action == platform::ConflictAction::Skip ? "edited since\n" : "as packed\n");
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done in")});
    }
}

// Archives are known by their content, whatever their names; other files are passed over
// without a word.
TEST_F(ZedTest, UnZipTakesArchivesByContent) {
    const QString inner = path(QStringLiteral("inner.txt"));
    writeFile(inner, "packed\n");
    {
        auto form = window({inner});
        runAndWait(*form, form->zipButton());
    }
    const QString renamed = path(QStringLiteral("backup.dat"));
    ASSERT_TRUE(QFile::rename(inner + QStringLiteral(".zip"), renamed));
    // With the original gone, the file can only come back from the archive. It returns as
    // inner.txt, so the name is taken from the entry and not from backup.dat.
    ASSERT_TRUE(QFile::remove(inner));
    const QString fake = path(QStringLiteral("fake.zip"));
    writeFile(fake, "not an archive at all");
    dialogs.clear();
    auto form = window({renamed, fake});
    runAndWait(*form, form->unzipButton());
    EXPECT_EQ(readFile(inner), "packed\n");
    // The clear() above removed what the packing run had shown. One message is left, so the file
    // that is no archive brings no box and no line in the report.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done in")});
}

// Each file gets an archive of its own beside it, named after it with ".zip" added. The folder in
// the list is passed over, and the run still ends as done.
TEST_F(ZedTest, ZipPacksOnlyTheFiles) {
    writeFile(path(QStringLiteral("data.bin")), QByteArray(3000, 'd'));
    writeFile(path(QStringLiteral("folder/inner.txt")), "inner");
    auto form = window({path(QStringLiteral("data.bin")), path(QStringLiteral("folder"))});
    runAndWait(*form, form->zipButton());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("data.bin.zip"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("folder.zip"))));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done in")});
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Done"));
}

// Deleted for good by the engine, last entry first, each leaving both lists; what stays is
// named once at the end.
TEST_F(ZedTest, DeleteRemovesFilesLastFirstFromDiskAndBothLists) {
    // A folder stands between two files, so the test also covers one that is not empty.
    const QStringList list = {path(QStringLiteral("a.txt")), path(QStringLiteral("sub")),
                              path(QStringLiteral("c.txt"))};
    writeFile(list[0], "a");
    writeFile(list[1] + QStringLiteral("/inside.txt"), "in a folder");
    writeFile(list[2], "c");
    auto form = window(list);
    // One answer is enough, as the opening question is the only box that comes up when all goes
    // well.
    dialogs.messageAnswers = {platform::Yes};
    runAndWait(*form, form->deleteButton());
    EXPECT_EQ(dialogs.calls[0].text, DeleteRun::question(list));
    // From last to first, the indexes still to come stay valid: taking out row 2 does not move
    // rows 1 and 0. From the front, each removal would shift the rest.
    EXPECT_THAT(removed, ElementsAre(2, 1, 0));
    EXPECT_EQ(form->listBox()->count(), 0);
    EXPECT_TRUE(form->list().isEmpty());
    for (const QString& p : list) {
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    }
    EXPECT_EQ(dialogs.messages().size(), 1) << "no box after a delete that went through";
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Done"));
    // Nothing is left to work on.
    for (QPushButton* command : {form->zipButton(), form->unzipButton(), form->deleteButton()}) {
        // The list is empty now, so the commands must be disabled by the run itself and not only
        // when the window opens.
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    }
}

TEST_F(ZedTest, DeleteAnsweredNoDeletesNothing) {
    const QString file = path(QStringLiteral("kept.txt"));
    writeFile(file, "kept");
    auto form = window({file});
    dialogs.messageAnswers = {platform::No};
    runAndWait(*form, form->deleteButton());
    EXPECT_TRUE(QFile::exists(file));
    // The host must not hear of any removal, or the list it keeps on its side would lose a row
    // whose file is still there.
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(form->listBox()->count(), 1);
}

// Generate, Save and Load Password as in the other two windows; the list frame carries its
// caption from the language table.
TEST_F(ZedTest, PasswordButtonsAndTheListCaption) {
    // Loaded before the window is built, so the captions are there to be taken when it is made.
    // They are compared by their number in the table, not by their wording.
    ASSERT_TRUE(language.loadFile(QStringLiteral(TANDREL_TEST_DATA "/../../data/EN.lng"), true));
    const QString file = path(QStringLiteral("a.txt"));
    writeFile(file, "a");
    auto form = window({file});
    EXPECT_EQ(form->listFrame()->title(), language.text(188));
    EXPECT_EQ(form->passwordPanel().generateButton()->text(), language.text(204));
    EXPECT_EQ(form->passwordPanel().saveButton()->text(), language.text(202));
    EXPECT_EQ(form->passwordPanel().loadButton()->text(), language.text(203));

    form->twofishButton()->setChecked(true);
    form->passwordPanel().generateButton()->click();
    const QString generated = form->passwordPanel().edit()->text();
    EXPECT_EQ(generated.size(), 256);
    EXPECT_FALSE(generated.contains(QLatin1Char(' ')));
    EXPECT_EQ(form->passwordPanel().repeatEdit()->text(), generated);
    // The button is enabled although no key was pressed, so Generate does itself what typing does
    // in the other tests.
    EXPECT_TRUE(form->encryptButton()->isEnabled());

    // Only the first field is changed, and the second still holds the generated password. Saving
    // writes the first one without asking for the two to agree.
    form->passwordPanel().edit()->setText(QStringLiteral("abcdef"));
    dialogs.saveFileAnswers = {path(QStringLiteral("keys"))};
    form->passwordPanel().saveButton()->click();
    // The name "keys" gets the extension ".txt", and the text is stored with a UTF-8 mark and a CR
    // LF at its end. The literal is in two parts because the letters a to f are hex digits and
    // would be read as part of the \xBF escape.
    EXPECT_EQ(readFile(path(QStringLiteral("keys.txt"))), QByteArray("\xEF\xBB\xBF"
                                                                     "abcdef\r\n"));
    // Both fields are emptied, so what they hold afterwards can only come from the file.
    form->passwordPanel().edit()->clear();
    form->passwordPanel().repeatEdit()->clear();
    dialogs.openFileAnswers = {path(QStringLiteral("keys.txt"))};
    form->passwordPanel().loadButton()->click();
    EXPECT_EQ(form->passwordPanel().edit()->text(), QStringLiteral("abcdef"));
    // Load fills both fields and leaves out the mark and the line end that Save wrote, so a
    // password goes through the file unchanged.
    EXPECT_EQ(form->passwordPanel().repeatEdit()->text(), QStringLiteral("abcdef"));
}

} // namespace
