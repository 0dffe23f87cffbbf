// The zip window offscreen: its texts in both languages, zip and unzip runs over real files
// with and without a password, Cancel in the middle of a file, refused entries.
#include "archive/encryptedzipfile.h"
#include "archive/ui/zipform.h"
#include "archive/zipheader.h"
#include "archive/ziplist.h"
#include "encryption/ui/passwordpanel.h"
#include "platform/joblist.h"
#include "settings/languagetable.h"
#include "support/scripteddialogs.h"
#include "support/scriptedoperationui.h"
#include "support/ziptestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ScriptedDialogs;
using ziptest::randomBytes;
using ziptest::readFile;
using ziptest::textBytes;
using ziptest::writeFile;

namespace {

QString languageFile(bool english) {
    return QStringLiteral(TANDREL_TEST_DATA "/../../data/") + LanguageTable::fileName(english);
}

archive::ZipList listOf(const QString& folder, const QStringList& names) {
    return archive::ZipList::build(folder, names, {});
}

// Names and encryption flags of an archive's entries.
std::vector<std::pair<QString, bool>> entriesOf(const QString& path) {
    TEncryptedZipFile zip{QString()};
    zip.open(path, archive::ZipFile::OpenMode::Read);
    std::vector<std::pair<QString, bool>> entries;
    for (int i = 0; i < zip.count(); ++i) {
        entries.emplace_back(zip.fileName(i), (zip.header(i).flag & 1) != 0);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Clicks a run button (unless a run is under way already) and lets the run's job finish;
// false when it did not within a minute.
bool runToEnd(TZipForm& window, QPushButton* button) {
    if (!window.running()) {
        button->click();
    }
    QElapsedTimer clock;
    clock.start();
    while (window.running()) {
        if (clock.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

class ZipFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
    }
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QString folder;
    LanguageTable noLanguage;
    ScriptedDialogs dialogs;
    platform::JobList jobs;
};

TEST_F(ZipFormTest, TextsComeFromTheLanguageTableOrTheBuiltInOnes) {
    struct Case {
        const char* language; // "", "EN", "HUN"
        const char* show;
        const char* completion;
        const char* frame;
        const char* cancel;
        const char* close;
        const char* save;
        const char* load;
    };
    const Case cases[] = {
        {"", "Mutat\nJelszót", "Done", "Fájlok", "Mégsem", "Bezárás", "Jelszó mentése",
         "Jelszó betöltése"},
        {"EN", "Show\npassword", "Done", "Files", "Cancel", "Close", "Save Password",
         "Load Password"},
        {"HUN", "Mutat\nJelszót", "Kész", "Fájlok", "Mégsem", "Bezárás", "Jelszó mentése",
         "Jelszó betöltése"},
    };
    writeFile(path("a.txt"), "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageTable language;
        if (*c.language) {
            ASSERT_TRUE(language.loadFile(languageFile(QLatin1String(c.language) == "EN"),
                                          QLatin1String(c.language) == "EN"));
        }
        TZipForm window(listOf(folder, {"a.txt"}), language, dialogs, jobs);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tandrel Zip / UnZip"));
        EXPECT_EQ(window.passwordPanel().showButton()->text(), QString::fromUtf8(c.show));
        EXPECT_EQ(window.completionText(), QString::fromUtf8(c.completion));
        EXPECT_EQ(window.listFrame()->title(), QString::fromUtf8(c.frame));
        EXPECT_EQ(window.cancelButton()->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(window.closeButton()->text(), QString::fromUtf8(c.close));
        EXPECT_EQ(window.zipButton()->text(), QStringLiteral("Zip"));
        EXPECT_EQ(window.unzipButton()->text(), QStringLiteral("UnZip"));
        EXPECT_EQ(window.passwordPanel().saveButton()->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(window.passwordPanel().loadButton()->text(), QString::fromUtf8(c.load));
        EXPECT_TRUE(window.nameLabel()->text().isEmpty());
        EXPECT_TRUE(window.passwordPanel().generateButton()->isHidden());
        ASSERT_EQ(window.listBox()->count(), 1);
        EXPECT_EQ(window.listBox()->item(0)->text(), path("a.txt"));

        // What the user types first goes to the password field.
        EXPECT_EQ(window.focusWidget(), window.passwordPanel().edit());
        // Masked with "*" at the start; the show button toggles plain display.
        EXPECT_EQ(window.passwordPanel().edit()->echoMode(), QLineEdit::Password);
        window.passwordPanel().showButton()->click();
        EXPECT_EQ(window.passwordPanel().edit()->echoMode(), QLineEdit::Normal);
        window.passwordPanel().showButton()->click();
        EXPECT_EQ(window.passwordPanel().edit()->echoMode(), QLineEdit::Password);
    }
}

TEST_F(ZipFormTest, ZipAndUnzipRoundTripThroughTheWindow) {
    const QByteArray text = textBytes(200000);
    const QByteArray noise = randomBytes(150000, 7);
    writeFile(path("report.txt"), text);
    writeFile(path("pics/one.bin"), noise);
    writeFile(path("pics/deep/two.txt"), "two");
    writeFile(path("pics/deep/three.txt"), "three");
    const QString password = QStringLiteral("with spaces ő");

    {
        TZipForm window(listOf(folder, {"report.txt", "pics"}), noLanguage, dialogs, jobs);
        QSignalSpy refreshed(&window, &TZipForm::panelsRefreshRequested);
        window.passwordPanel().edit()->setText(password);
        ASSERT_TRUE(runToEnd(window, window.zipButton()));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done")});
        EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Information);
        EXPECT_EQ(refreshed.count(), 1);
        EXPECT_EQ(window.gauge()->value(), 100);
        EXPECT_TRUE(window.zipButton()->isEnabled());
        EXPECT_TRUE(window.unzipButton()->isEnabled());
    }
    // The password protects the files of both archives.
    using Entries = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entriesOf(path("report.txt.zip")), (Entries{{"report.txt", true}}));
    EXPECT_EQ(entriesOf(path("pics.zip")), (Entries{{"deep/", false},
                                                    {"deep/three.txt", true},
                                                    {"deep/two.txt", true},
                                                    {"one.bin", true}}));

    QFile::remove(path("report.txt"));
    ASSERT_TRUE(QDir(path("pics")).removeRecursively());
    dialogs.clear();
    {
        TZipForm window(listOf(folder, {"report.txt.zip", "pics.zip"}), noLanguage, dialogs, jobs);
        window.passwordPanel().edit()->setText(password);
        ASSERT_TRUE(runToEnd(window, window.unzipButton()));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done")});
        EXPECT_EQ(window.gauge()->value(), 100);
    }
    // One entry: next to the archive; several: into a folder named after the archive.
    EXPECT_EQ(readFile(path("report.txt")), text);
    EXPECT_EQ(readFile(path("pics/one.bin")), noise);
    EXPECT_EQ(readFile(path("pics/deep/two.txt")), QByteArray("two"));
    EXPECT_EQ(readFile(path("pics/deep/three.txt")), QByteArray("three"));
}

TEST_F(ZipFormTest, EmptyPasswordWritesPlainArchivesOthersToolsRead) {
    writeFile(path("plain.txt"), textBytes(5000));
    TZipForm window(listOf(folder, {"plain.txt"}), noLanguage, dialogs, jobs);
    ASSERT_TRUE(runToEnd(window, window.zipButton()));
    using Entries = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entriesOf(path("plain.txt.zip")), (Entries{{"plain.txt", false}}));
    const ziptest::ToolResult test =
        ziptest::runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), "plain.txt.zip"}, folder);
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
}

TEST_F(ZipFormTest, WrongPasswordIsReportedAndTheRunGoesOn) {
    writeFile(path("secret.txt"), textBytes(30000));
    writeFile(path("open.txt"), "open");
    {
        TZipForm window(listOf(folder, {"secret.txt"}), noLanguage, dialogs, jobs);
        window.passwordPanel().edit()->setText(QStringLiteral("right"));
        ASSERT_TRUE(runToEnd(window, window.zipButton()));
    }
    {
        TZipForm window(listOf(folder, {"open.txt"}), noLanguage, dialogs, jobs);
        ASSERT_TRUE(runToEnd(window, window.zipButton()));
    }
    QFile::remove(path("secret.txt"));
    QFile::remove(path("open.txt"));
    dialogs.clear();
    // The archive made with "right" fails with "wrong"; the other one is unpacked all the same.
    {
        TZipForm window(listOf(folder, {"secret.txt.zip", "open.txt.zip"}), noLanguage, dialogs,
                        jobs);
        window.passwordPanel().edit()->setText(QStringLiteral("wrong"));
        ASSERT_TRUE(runToEnd(window, window.unzipButton()));
    }
    // The check byte catches the wrong password at once, with its own message; 1 password in
    // 256 passes it (the archive's header is random), and then the data fails. Either way the
    // completion box names what failed instead of saying "Done".
    const QStringList shown = dialogs.messages();
    ASSERT_GE(shown.size(), 1);
    ASSERT_LE(shown.size(), 2) << shown.join(QStringLiteral(" | ")).toStdString();
    if (shown.size() == 2) {
        EXPECT_EQ(shown[0], QStringLiteral("Invalid password!"));
    }
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Not everything was done:\r\r") +
                                        path("secret.txt.zip") + QStringLiteral(":\rsecret.txt: ")))
        << shown.last().toStdString();
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(readFile(path("open.txt")), QByteArray("open"));
}

TEST_F(ZipFormTest, CancelInTheMiddleOfAFileStopsQuietly) {
    // Large enough that the first progress report reaches the window long before the end.
    writeFile(path("big.bin"), randomBytes(64 * 1024 * 1024, 3));
    writeFile(path("later.txt"), "later");
    TZipForm window(listOf(folder, {"big.bin", "later.txt"}), noLanguage, dialogs, jobs);
    QSignalSpy refreshed(&window, &TZipForm::panelsRefreshRequested);
    bool cancelled = false;
    QObject::connect(window.progressBar(), &QProgressBar::valueChanged, &window, [&](int value) {
        if (value > 0 && !cancelled) {
            cancelled = true;
            EXPECT_FALSE(window.zipButton()->isEnabled());
            window.cancelButton()->click();
        }
    });
    ASSERT_TRUE(runToEnd(window, window.zipButton()));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(dialogs.calls.empty()) << "no box from the cancel itself";
    EXPECT_FALSE(QFileInfo::exists(path("big.bin.zip")));
    EXPECT_FALSE(QFileInfo::exists(path("later.txt.zip")));
    EXPECT_EQ(window.gauge()->value(), 0);
    EXPECT_EQ(window.progressBar()->value(), 0);
    EXPECT_TRUE(window.zipButton()->isEnabled());
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(
        QDir(folder).entryList({QStringLiteral("*.zip*")}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary archive left";

    // The window still works afterwards.
    ASSERT_TRUE(runToEnd(window, window.zipButton()));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done")});
    EXPECT_TRUE(QFileInfo::exists(path("later.txt.zip")));
}

TEST_F(ZipFormTest, EntriesLeadingOutsideAreRefusedByNameAndTheRestIsExtracted) {
    const QString archivePath = path("box/mixed.zip");
    QDir().mkpath(path("box"));
    {
        TEncryptedZipFile zip{QString()};
        zip.open(archivePath, archive::ZipFile::OpenMode::Write);
        writeFile(path("src.txt"), "content");
        zip.add(QFile::encodeName(path("src.txt")), QByteArray("good.txt"));
        zip.add(QFile::encodeName(path("src.txt")), QByteArray("../evil.txt"));
        zip.add(QFile::encodeName(path("src.txt")), QByteArray("/tmp/absolute-evil.txt"));
        zip.close();
    }
    TZipForm window(listOf(path("box"), {"mixed.zip"}), noLanguage, dialogs, jobs);
    ASSERT_TRUE(runToEnd(window, window.unzipButton()));
    const QStringList shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("../evil.txt")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("/tmp/absolute-evil.txt")));
    EXPECT_EQ(dialogs.calls[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(readFile(path("box/mixed/good.txt")), QByteArray("content"));
    EXPECT_FALSE(QFileInfo::exists(path("box/evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("evil.txt")));
}

TEST_F(ZipFormTest, PasswordFileSavedAndLoadedBack) {
    writeFile(path("a.txt"), "a");
    TZipForm window(listOf(folder, {"a.txt"}), noLanguage, dialogs, jobs);
    window.passwordPanel().edit()->setText(QStringLiteral("abc def"));
    dialogs.saveFileAnswers.push_back(path("keys"));
    window.passwordPanel().saveButton()->click();
    EXPECT_EQ(readFile(path("keys.txt")), QByteArray("\xEF\xBB\xBF"
                                                     "abc def\r\n"));
    window.passwordPanel().edit()->clear();
    dialogs.openFileAnswers.push_back(path("keys.txt"));
    window.passwordPanel().loadButton()->click();
    EXPECT_EQ(window.passwordPanel().edit()->text(), QStringLiteral("abc def"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace

// The window asks the program's conflict question and runs on a job: the answer reaches the
// run on its thread, and the edited file stays.
TEST_F(ZipFormTest, UnzipOntoAnExistingFileAsksThroughTheConflictQuestion) {
    writeFile(path("report.txt"), "archived");
    {
        TZipForm window(listOf(folder, {"report.txt"}), noLanguage, dialogs, jobs);
        ASSERT_TRUE(runToEnd(window, window.zipButton()));
    }
    writeFile(path("report.txt"), "edited");
    dialogs.clear();
    auto questions = std::make_shared<platform::ScriptedOperationUi>();
    questions->conflictAnswers.push_back({platform::ConflictAction::Skip, false});
    TZipForm window(listOf(folder, {"report.txt.zip"}), noLanguage, dialogs, jobs);
    window.setQuestions(questions);
    window.unzipButton()->click();
    EXPECT_TRUE(window.running());
    EXPECT_FALSE(window.unzipButton()->isEnabled());
    ASSERT_TRUE(runToEnd(window, window.unzipButton()));
    ASSERT_EQ(questions->conflicts.size(), 1u);
    EXPECT_EQ(questions->conflicts[0].targetPath, path("report.txt"));
    EXPECT_EQ(readFile(path("report.txt")), QByteArray("edited"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done")});
    EXPECT_TRUE(window.unzipButton()->isEnabled());
    EXPECT_FALSE(jobs.anyRunning());
}
