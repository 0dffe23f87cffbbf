// The encryption window offscreen: password field, texts, the questions it asks, runs over
// real files, Stop and Close between files, failures, password files.
#include "encryption/encryptionlist.h"
#include "encryption/encryptionprompts.h"
#include "encryption/fileencryption.h"
#include "encryption/passwordverifier.h"
#include "encryption/ui/encryptedform.h"
#include "encryption/ui/passwordpanel.h"
#include "platform/joblist.h"
#include "settings/languagetable.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using encryption::EncryptionList;
using platform::Button;
using platform::ScriptedDialogs;

namespace {

QByteArray contentOf(qsizetype n, int seed) {
    QByteArray data(n, Qt::Uninitialized);
    std::uint32_t x = 0x2545F491u * std::uint32_t(seed + 1);
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 23);
    }
    return data;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// The file as the window should leave it, computed on a copy by the file routine itself.
QByteArray encryptedCopy(const QString& folder, const QByteArray& plain, const QString& password) {
    const QString copy = folder + QStringLiteral("/.reference");
    writeAll(copy, plain);
    (void)encryption::FileEncryption(encryption::FileEncryption::keyTextFor(password), 1000)
        .EncryptFileInPlace(copy);
    const QByteArray out = readAll(copy);
    QFile::remove(copy);
    return out;
}

bool hasCheck(const QString& path) {
    return encryption::FileEncryption::passwordCheckOf(path) ==
           encryption::FileEncryption::CheckState::Present;
}

const QString kEnglishWarning = QStringLiteral(
    "Warning!\rBack up your files before encrypting,\rand don't forget the encryption key!");
const QString kHungarianWarning =
    QString::fromUtf8("Figyelem!\rA titkositás előtt készítsen biztonsági másolatot "
                      "fájljairól,\rés ne felejtse el a titkosítási kulcsot!");

class EncryptedFormTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Files of the given sizes, listed as the main window lists them.
    EncryptionList makeFiles(const std::vector<qsizetype>& sizes) {
        std::vector<EncryptionList::Candidate> selected;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("file%1.bin").arg(i);
            const QByteArray data = contentOf(sizes[i], int(i));
            writeAll(dir.filePath(name), data);
            plain << data;
            selected.push_back({name, true, std::int64_t(sizes[i])});
        }
        return EncryptionList::build(dir.path(), selected, {});
    }

    void loadEnglish() {
        ASSERT_TRUE(
            language.loadFile(QStringLiteral(TANDREL_TEST_DATA "/../../data/EN.lng"), true));
    }

    std::unique_ptr<TEcryptedForm> window(const EncryptionList& list, bool english = true) {
        auto form = std::make_unique<TEcryptedForm>(list, language, english, dialogs, jobs);
        form->show();
        return form;
    }

    // As typed or pasted: through the field's filter, in both fields.
    static void typePassword(TEcryptedForm& form, const QString& password) {
        for (QLineEdit* edit : {form.passwordPanel().edit(), form.passwordPanel().repeatEdit()}) {
            edit->clear();
            edit->insert(password);
        }
    }

    // Presses the button and waits for the run's job to end (at once when no run started).
    // A run derives its password check with a deliberately slow hash: on a busy machine that
    // takes seconds.
    static void runAndWait(TEcryptedForm& form, QPushButton* button) {
        QSignalSpy ended(&form, &TEcryptedForm::runFinished);
        button->click();
        if (form.job() != nullptr || form.running()) {
            ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 120000));
        }
    }

    QTemporaryDir dir;
    QList<QByteArray> plain;
    LanguageTable language;
    ScriptedDialogs dialogs;
    platform::JobList jobs;
};

TEST_F(EncryptedFormTest, PasswordFieldEnablesTheRunButtonsFromSixCharacters) {
    auto form = window(makeFiles({10}));
    QLineEdit* edit = form->passwordPanel().edit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 256);
    for (QPushButton* b : {form->encryptButton(), form->decryptButton(), form->stopButton()}) {
        EXPECT_FALSE(b->isEnabled());
    }

    QTest::keyClicks(edit, QStringLiteral("ab cde")); // the blank is refused
    EXPECT_EQ(edit->text(), QStringLiteral("abcde"));
    EXPECT_FALSE(form->encryptButton()->isEnabled());
    EXPECT_FALSE(form->decryptButton()->isEnabled());

    QTest::keyClick(edit, Qt::Key_F);
    EXPECT_TRUE(form->encryptButton()->isEnabled());
    EXPECT_TRUE(form->decryptButton()->isEnabled());
    EXPECT_TRUE(form->stopButton()->isEnabled());

    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(form->encryptButton()->isEnabled());
    EXPECT_FALSE(form->decryptButton()->isEnabled());
    EXPECT_TRUE(form->stopButton()->isEnabled()) << "Stop keeps its state below six";

    // Pasted text is cut at 256 characters and loses its blanks.
    edit->clear();
    edit->insert(QStringLiteral("a b ") + QString(300, QLatin1Char('k')));
    EXPECT_EQ(edit->text(), QStringLiteral("ab") + QString(252, QLatin1Char('k')));

    // The show-password button toggles; the window opens masked.
    form->passwordPanel().showButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    form->passwordPanel().showButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

TEST_F(EncryptedFormTest, TextsComeFromTheTableOrTheBuiltInCaptions) {
    const EncryptionList list = makeFiles({10, 20});
    struct Expected {
        QString close, encrypt, decrypt, show, generate, save, load;
    };
    const auto check = [&](const Expected& e) {
        auto form = window(list);
        EXPECT_EQ(form->closeButton()->text(), e.close);
        EXPECT_EQ(form->encryptButton()->text(), e.encrypt);
        EXPECT_EQ(form->decryptButton()->text(), e.decrypt);
        EXPECT_EQ(form->passwordPanel().showButton()->text(), e.show);
        EXPECT_EQ(form->passwordPanel().showButton()->toolTip(), e.show);
        EXPECT_EQ(form->passwordPanel().generateButton()->text(), e.generate);
        EXPECT_EQ(form->passwordPanel().saveButton()->text(), e.save);
        EXPECT_EQ(form->passwordPanel().loadButton()->text(), e.load);
        EXPECT_TRUE(form->label1()->text().isEmpty());
        EXPECT_TRUE(form->fileNameLabel()->text().isEmpty());
        ASSERT_EQ(form->listBox()->count(), 2);
        EXPECT_EQ(form->listBox()->item(1)->text(), list.paths()[1]);
    };
    check({QString::fromUtf8("Bezárás"), QString::fromUtf8("Titkosítás"),
           QString::fromUtf8("Visszafejtés"), QString::fromUtf8("Mutat\nJelszót"),
           QString::fromUtf8("Jelszó generálása"), QString::fromUtf8("Jelszó mentése"),
           QString::fromUtf8("Jelszó betöltése")});
    loadEnglish();
    check({QStringLiteral("Close"), QStringLiteral("Encrypt"), QStringLiteral("Decrypt"),
           QStringLiteral("Show\npassword"), QStringLiteral("Generate Password"),
           QStringLiteral("Save Password"), QStringLiteral("Load Password")});
}

TEST_F(EncryptedFormTest, CancelInTheConfirmationLeavesEveryFileUntouched) {
    const struct {
        std::vector<qsizetype> sizes;
        bool english;
        QString expected;
    } cases[] = {
        {{100}, true, QStringLiteral("\r") + kEnglishWarning + QStringLiteral("\r\r\t1 File")},
        {{100, 200, 300},
         false,
         QStringLiteral("\r") + kHungarianWarning + QString::fromUtf8("\r\r\t ∑ 3 fájl")},
    };
    for (const auto& c : cases) {
        plain.clear();
        dialogs.clear();
        const EncryptionList list = makeFiles(c.sizes);
        auto form = window(list, c.english);
        typePassword(*form, QStringLiteral("secret-password"));
        for (QPushButton* button : {form->encryptButton(), form->decryptButton()}) {
            dialogs.messageAnswers = {platform::Cancel};
            button->click();
        }
        ASSERT_EQ(dialogs.calls.size(), 2u) << "nothing after the cancelled question";
        for (const auto& call : dialogs.calls) {
            EXPECT_EQ(call.text, c.expected);
            EXPECT_EQ(call.icon, platform::MessageIcon::Warning);
            EXPECT_EQ(call.buttons, platform::Ok | platform::Cancel);
        }
        // The caption takes the question, on one line.
        EXPECT_TRUE(form->windowTitle().startsWith(c.english ? QStringLiteral("Warning! Back up")
                                                             : QStringLiteral("Figyelem! A ")))
            << form->windowTitle().toStdString();
        for (int i = 0; i < list.paths().size(); ++i) {
            EXPECT_EQ(readAll(list.paths()[i]), plain[i]);
        }
    }
}

TEST_F(EncryptedFormTest, EncryptsAndDecryptsEveryFileAndKeepsItsAttributes) {
    loadEnglish();
    const EncryptionList list = makeFiles({0, 1, 17, 8192, 8193, 100000});
    const QString password = QString::fromUtf8("jelszó-123");
    // The stored attribute bits ride along where the file system keeps user attributes.
    const QByteArray first = QFile::encodeName(list.paths()[3]);
    const bool xattrs = ::setxattr(first.constData(), "user.DOSATTRIB", "0x21", 4, 0) == 0;
    ASSERT_EQ(::chmod(first.constData(), 0640), 0);

    auto form = window(list);
    typePassword(*form, password);
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());

    // Done, and the files whose last bytes the format leaves readable.
    const QStringList shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("Done\r\r") +
                            encryption::EncryptionPrompts::notFullyProtected(true) +
                            QLatin1Char('\r') + list.paths()[1] + QLatin1Char('\r') +
                            list.paths()[2] + QLatin1Char('\r') + list.paths()[4]);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(form->label1()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(form->fileNameLabel()->text().isEmpty());
    EXPECT_EQ(form->listBox()->currentRow(), int(list.paths().size()) - 1);
    EXPECT_EQ(form->gauge()->value(), form->gauge()->maximum());
    EXPECT_EQ(form->progressBar()->value(), 0);
    for (int i = 0; i < list.paths().size(); ++i) {
        EXPECT_EQ(readAll(list.paths()[i]), encryptedCopy(dir.path(), plain[i], password)) << i;
    }
    EXPECT_NE(readAll(list.paths()[5]), plain[5]);
    char value[16] = {};
    if (xattrs) {
        EXPECT_EQ(::getxattr(first.constData(), "user.DOSATTRIB", value, sizeof value), 4);
        EXPECT_EQ(QByteArray(value, 4), "0x21");
    }
    struct stat st {};
    ASSERT_EQ(::stat(first.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_TRUE(hasCheck(list.paths()[5]));
    dialogs.clear();
    runAndWait(*form, form->decryptButton());
    EXPECT_EQ(dialogs.messages(), (QStringList{encryption::EncryptionPrompts::confirmation(6, true),
                                               QStringLiteral("Done")}));
    for (int i = 0; i < list.paths().size(); ++i) {
        EXPECT_EQ(readAll(list.paths()[i]), plain[i]) << i;
    }
    if (xattrs) {
        EXPECT_EQ(::getxattr(first.constData(), "user.DOSATTRIB", value, sizeof value), 4);
    }
}

TEST_F(EncryptedFormTest, StopAndCloseTakeEffectBeforeTheNextFile) {
    loadEnglish();
    const QString password = QStringLiteral("stop-it-now");
    const struct {
        const char* name;
        bool viaClose;
    } cases[] = {{"stop", false}, {"close", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plain.clear();
        dialogs.clear();
        const EncryptionList list = makeFiles({5008, 20000, 304});
        auto form = window(list);
        typePassword(*form, password);

        int finished = 0;
        QObject::connect(form.get(), &TEcryptedForm::fileFinished, form.get(), [&] {
            ++finished;
            if (c.viaClose) {
                form->closeButton()->click();
                return;
            }
            // The first Stop is taken back in its question; the second one holds.
            form->stopButton()->click();
        });
        // Confirmation; then per Stop its question (Cancel, then OK) and the notice.
        dialogs.messageAnswers = c.viaClose
                                     ? std::deque<Button>{platform::Ok, platform::Ok}
                                     : std::deque<Button>{platform::Ok, platform::Cancel,
                                                          platform::Ok, platform::Ok, platform::Ok};
        runAndWait(*form, form->encryptButton());
        ASSERT_TRUE(waitUntil([&] { return !jobs.anyRunning(); }));

        if (c.viaClose) {
            EXPECT_EQ(finished, 1);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(readAll(list.paths()[0]), encryptedCopy(dir.path(), plain[0], password));
            EXPECT_EQ(readAll(list.paths()[1]), plain[1]);
        } else {
            EXPECT_EQ(finished, 2);
            const QStringList expected = {
                encryption::EncryptionPrompts::confirmation(3, true),
                encryption::EncryptionPrompts::stopWarning(true),
                encryption::EncryptionPrompts::stopWarning(true),
                QStringLiteral("Cancelled"),
                QStringLiteral("Done"),
            };
            EXPECT_EQ(dialogs.messages(), expected);
            EXPECT_EQ(readAll(list.paths()[1]), encryptedCopy(dir.path(), plain[1], password));
        }
        EXPECT_EQ(readAll(list.paths()[2]), plain[2]);
    }
}

TEST_F(EncryptedFormTest, FailuresShowInTheCaptionAndTheClosingBox) {
    const EncryptionList list = makeFiles({64, 64});
    const QString missing = list.paths()[0];
    ASSERT_TRUE(QFile::remove(missing));
    auto form = window(list);
    typePassword(*form, QStringLiteral("failing"));
    dialogs.defaultAnswer = platform::Ok;

    const struct {
        QPushButton* button;
        QString separator;
    } runs[] = {{form->encryptButton(), QStringLiteral(" ")},
                {form->decryptButton(), QStringLiteral("  ")}};
    for (const auto& r : runs) {
        dialogs.clear();
        runAndWait(*form, r.button);
        const QString failure = missing + r.separator + qt_error_string(ENOENT);
        EXPECT_EQ(form->windowTitle(), failure);
        EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
        EXPECT_EQ(dialogs.last().text,
                  QString::fromUtf8("Kész") + QStringLiteral("\r\r") + failure);
    }
    // The other file went through both runs.
    EXPECT_EQ(readAll(list.paths()[1]), plain[1]);
    EXPECT_FALSE(hasCheck(list.paths()[1]));
}

// A file another program holds open for writing is left as it is and named in the closing
// box; the files the format cannot fully protect are listed there too.
TEST_F(EncryptedFormTest, RefusesAFileAnotherProgramWritesAndListsShortFiles) {
    const EncryptionList list = makeFiles({64, 17});
    const int writer = ::open(QFile::encodeName(list.paths()[0]).constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    auto form = window(list);
    typePassword(*form, QStringLiteral("held-open"));
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    ::close(writer);
    EXPECT_EQ(readAll(list.paths()[0]), plain[0]);
    EXPECT_NE(readAll(list.paths()[1]), plain[1]);
    ASSERT_EQ(dialogs.messages().size(), 2);
    const QString report = dialogs.messages()[1];
    EXPECT_TRUE(report.contains(list.paths()[0] + QLatin1Char(' '))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("open for writing in another program")));
    EXPECT_TRUE(report.endsWith(encryption::EncryptionPrompts::notFullyProtected(true) +
                                QLatin1Char('\r') + list.paths()[1]));
}

TEST_F(EncryptedFormTest, GeneratesSavesAndLoadsPasswords) {
    auto form = window(makeFiles({10}));
    form->passwordPanel().generateButton()->click();
    const QString generated = form->passwordPanel().edit()->text();
    EXPECT_EQ(generated.size(), 256);
    EXPECT_FALSE(generated.contains(QLatin1Char(' ')));
    EXPECT_TRUE(form->encryptButton()->isEnabled());
    EXPECT_TRUE(form->decryptButton()->isEnabled());
    EXPECT_EQ(form->passwordPanel().repeatEdit()->text(), generated)
        << "a generated password is not retyped";

    // Saved under the chosen name + ".txt", private, UTF-8 with a byte-order mark.
    const QString chosen = dir.filePath(QStringLiteral("keys"));
    dialogs.saveFileAnswers = {chosen};
    form->passwordPanel().saveButton()->click();
    EXPECT_EQ(dialogs.last().filter, QStringLiteral("TEXT files (*.txt)"));
    const QString file = chosen + QStringLiteral(".txt");
    EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBF") + generated.toUtf8() + "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Saving over that file again asks first; No keeps it.
    typePassword(*form, QStringLiteral("abcdefg"));
    dialogs.saveFileAnswers = {chosen};
    dialogs.messageAnswers = {platform::No};
    form->passwordPanel().saveButton()->click();
    EXPECT_EQ(dialogs.last().text, file + QString::fromUtf8("\rFelülírjam?"));
    EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBF") + generated.toUtf8() + "\r\n");

    // Loading puts exactly the saved password back.
    dialogs.openFileAnswers = {file};
    form->passwordPanel().loadButton()->click();
    EXPECT_EQ(form->passwordPanel().edit()->text(), generated);
    EXPECT_EQ(form->passwordPanel().repeatEdit()->text(), generated);

    // A file that cannot be read says why; an empty field saves nothing.
    dialogs.clear();
    dialogs.openFileAnswers = {dir.filePath(QStringLiteral("absent.txt"))};
    form->passwordPanel().loadButton()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(form->passwordPanel().edit()->text(), generated);
    form->passwordPanel().edit()->clear();
    dialogs.clear();
    form->passwordPanel().saveButton()->click();
    EXPECT_TRUE(dialogs.calls.empty());
}

// A typing mistake in a new password would lock the files away: Encrypt needs the password
// twice. Decrypt checks against the stored check instead.
TEST_F(EncryptedFormTest, EncryptAsksForThePasswordTwice) {
    loadEnglish();
    const EncryptionList list = makeFiles({64});
    auto form = window(list);
    typePassword(*form, QStringLiteral("first-try"));
    form->passwordPanel().repeatEdit()->setText(QStringLiteral("first-trx"));
    EXPECT_EQ(form->passwordPanel().repeatEdit()->echoMode(), QLineEdit::Password);
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    ASSERT_EQ(dialogs.messages(),
              QStringList{encryption::EncryptionPrompts::passwordsDiffer(true)});
    EXPECT_EQ(readAll(list.paths()[0]), plain[0]);

    form->passwordPanel().repeatEdit()->setText(QStringLiteral("first-try"));
    dialogs.clear();
    runAndWait(*form, form->encryptButton());
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(readAll(list.paths()[0]),
              encryptedCopy(dir.path(), plain[0], QStringLiteral("first-try")));
    // The show-password button shows both fields.
    form->passwordPanel().showButton()->click();
    EXPECT_EQ(form->passwordPanel().repeatEdit()->echoMode(), QLineEdit::Normal);
}

// A wrong password is refused and named, the file left as it is; files without a password
// check are decrypted only after a question.
TEST_F(EncryptedFormTest, DecryptRefusesAWrongPasswordAndAsksAboutFilesWithoutACheck) {
    loadEnglish();
    const QString password = QStringLiteral("the-right-one");
    const struct {
        const char* name;
        Button answer;
        bool uncheckedDecrypted;
        bool anyDecrypted;
    } cases[] = {{"yes", platform::Yes, true, true},
                 {"no", platform::No, false, true},
                 {"cancel", platform::Cancel, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plain.clear();
        dialogs.clear();
        const EncryptionList list = makeFiles({4096, 4096});
        auto form = window(list);
        typePassword(*form, password);
        dialogs.defaultAnswer = platform::Ok;
        runAndWait(*form, form->encryptButton());
        if (!hasCheck(list.paths()[0])) {
            GTEST_SKIP() << "no user extended attributes here";
        }
        // The second file as another tool would leave it: encrypted, without the check.
        ASSERT_EQ(::removexattr(QFile::encodeName(list.paths()[1]).constData(),
                                encryption::PasswordVerifier::AttributeName),
                  0);
        const QByteArray encrypted0 = readAll(list.paths()[0]);
        const QByteArray encrypted1 = readAll(list.paths()[1]);

        dialogs.clear();
        dialogs.messageAnswers = {platform::Ok, c.answer};
        runAndWait(*form, form->decryptButton());
        ASSERT_GE(dialogs.calls.size(), 2u);
        EXPECT_EQ(dialogs.calls[1].text,
                  encryption::EncryptionPrompts::uncheckedQuestion({list.paths()[1]}, true));
        EXPECT_EQ(dialogs.calls[1].buttons, platform::Yes | platform::No | platform::Cancel);
        EXPECT_EQ(readAll(list.paths()[0]), c.anyDecrypted ? plain[0] : encrypted0);
        EXPECT_EQ(readAll(list.paths()[1]), c.uncheckedDecrypted ? plain[1] : encrypted1);
        if (c.answer == platform::No) {
            EXPECT_EQ(dialogs.last().text,
                      QStringLiteral("Done\r\r") +
                          encryption::EncryptionPrompts::uncheckedSkipped(true) +
                          QLatin1Char('\r') + list.paths()[1]);
        }
    }

    // The wrong password: refused, named, unchanged.
    plain.clear();
    dialogs.clear();
    const EncryptionList list = makeFiles({1000});
    auto form = window(list);
    typePassword(*form, password);
    dialogs.defaultAnswer = platform::Ok;
    runAndWait(*form, form->encryptButton());
    const QByteArray encrypted = readAll(list.paths()[0]);
    typePassword(*form, QStringLiteral("not-the-right-one"));
    dialogs.clear();
    runAndWait(*form, form->decryptButton());
    EXPECT_EQ(readAll(list.paths()[0]), encrypted);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(dialogs.last().text.contains(list.paths()[0] + QStringLiteral("  The password "
                                                                              "does not match")))
        << dialogs.last().text.toStdString();
}

} // namespace
