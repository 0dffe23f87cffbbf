// The checksum window offscreen: its texts in both languages, the nine type buttons, checksum
// files that the checksum tools accept, read-only files skipped and reported, Cancel.
#include "checksum/ui/checksumform.h"
#include "platform/deadlinecall.h"
#include "platform/joblist.h"
#include "settings/languagetable.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"
#include "support/ziptestsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ScriptedDialogs;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

QString languageFile(bool english) {
    return QStringLiteral(TANDREL_TEST_DATA "/../../data/") + LanguageTable::fileName(english);
}

class ChecksumFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }

    // Starts the run and waits for its job to end.
    static void startAndWait(TCheckSumForm& window) {
        window.startButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !window.running(); }));
    }

    QTemporaryDir dir;
    QString folder;
    LanguageTable noLanguage;
    ScriptedDialogs dialogs;
    platform::JobList jobs;
};

TEST_F(ChecksumFormTest, TextsTypesAndSizeLabel) {
    struct Case {
        const char* language; // "", "EN", "HUN"
        const char* caption;
        const char* start;
        const char* cancel;
        const char* size;
    };
    const Case cases[] = {
        {"", "Ellenőrző összeg fájl létrehozása", "Indítás", "Mégsem", " File méret 5 bájt "},
        {"EN", "Create checksum file", "Start", "Cancel", "File size: 5 bytes"},
        {"HUN", "Ellenőrző összeg fájl létrehozása", "Indítás", "Mégsem", "Fájlméret: 5 bájt"},
    };
    writeFile(folder + "five.txt", "12345");
    const char* const captions[] = {"MD5",      "SHA1",         "SHA2",
                                    "SHA2_224", "SHA2_256",     "SHA2_384",
                                    "SHA2_512", "SHA2_512_224", "SHA2_512_256"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageTable language;
        if (*c.language) {
            const bool english = QLatin1String(c.language) == "EN";
            ASSERT_TRUE(language.loadFile(languageFile(english), english));
        }
        TCheckSumForm window(folder, {"five.txt", "other.txt"}, language, dialogs, jobs);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(window.typeGroup()->title(), QString::fromUtf8(c.caption));
        EXPECT_EQ(window.startButton()->text(), QString::fromUtf8(c.start));
        EXPECT_EQ(window.cancelButton()->text(), QString::fromUtf8(c.cancel));
        // The size is read on a worker: the drive may not answer.
        EXPECT_TRUE(waitUntil([&] { return !platform::DeadlineCall::anyWaiting(); }));
        EXPECT_EQ(window.sizeLabel()->text(), QString::fromUtf8(c.size));
        EXPECT_EQ(window.nameLabel()->text(), folder + "five.txt");
        EXPECT_EQ(window.gauge()->maximum(), 2);
        EXPECT_EQ(window.gauge()->value(), 0);
        for (int type = 0; type < 9; ++type) {
            ASSERT_TRUE(window.typeButton(type));
            EXPECT_EQ(window.typeButton(type)->text(), QLatin1String(captions[type]));
        }
        EXPECT_TRUE(window.typeButton(0)->isChecked());
        EXPECT_EQ(window.type(), 0);
        window.typeButton(7)->click();
        EXPECT_EQ(window.type(), 7);
    }
}

TEST_F(ChecksumFormTest, ChecksumFilesAreAcceptedByTheChecksumTools) {
    struct Case {
        int type;
        const char* extension;
        const char* tool;
    };
    const Case cases[] = {
        {0, ".md5", "md5sum"},       {1, ".sha1", "sha1sum"},     {2, ".sha2", "sha256sum"},
        {3, ".sha224", "sha224sum"}, {4, ".sha256", "sha256sum"}, {5, ".sha384", "sha384sum"},
        {6, ".sha512", "sha512sum"},
    };
    writeFile(folder + "report.txt", ziptest::textBytes(100000));
    writeFile(folder + "with space.bin", ziptest::randomBytes(7000, 5));
    writeFile(folder + "empty", QByteArray());
    const QStringList files = {"report.txt", "with space.bin", "empty"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        dialogs.clear();
        TCheckSumForm window(folder, files, noLanguage, dialogs, jobs);
        QSignalSpy refreshed(&window, &TCheckSumForm::panelRefreshRequested);
        window.typeButton(c.type)->click();
        startAndWait(window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral(" Working...")) << "the English interface";
        EXPECT_EQ(window.result(), QDialog::Accepted) << "the window closes after the run";
        EXPECT_EQ(refreshed.count(), 1);
        EXPECT_EQ(window.gauge()->value(), 3);
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join(" | ").toStdString();
        for (const QString& name : files) {
            const QString checksum = name + QLatin1String(c.extension);
            const QByteArray line = readFile(folder + checksum);
            EXPECT_TRUE(line.endsWith(" *" + name.toUtf8() + "\r\n")) << line.constData();
            const ziptest::ToolResult check =
                ziptest::runTool(QLatin1String(c.tool), {QStringLiteral("-c"), checksum}, folder);
            EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        }
    }
    EXPECT_EQ(readFile(folder + "empty.md5"),
              QByteArray("d41d8cd98f00b204e9800998ecf8427e *empty\r\n"));
}

// A checksum only reads: a read-only file is summed. A file that is gone is reported with the
// system's reason and skipped; the others are written.
TEST_F(ChecksumFormTest, ReadOnlyFileIsSummedAMissingOneIsReportedAndSkipped) {
    writeFile(folder + "a.txt", "a");
    writeFile(folder + "locked.txt", "locked");
    writeFile(folder + "c.txt", "c");
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "locked.txt").constData(), 0444), 0);
    TCheckSumForm window(folder, {"a.txt", "locked.txt", "gone.txt", "c.txt"}, noLanguage, dialogs,
                         jobs);
    QSignalSpy refreshed(&window, &TCheckSumForm::panelRefreshRequested);
    startAndWait(window);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);
    EXPECT_EQ(dialogs.last().text, folder + "gone.txt\rNo such file or directory");
    EXPECT_TRUE(QFileInfo::exists(folder + "a.txt.md5"));
    EXPECT_TRUE(QFileInfo::exists(folder + "locked.txt.md5"));
    EXPECT_TRUE(QFileInfo::exists(folder + "c.txt.md5"));
    EXPECT_EQ(window.gauge()->value(), 3);
    EXPECT_EQ(refreshed.count(), 1);
}

// Start returns at once: the run is a job, and Cancel stops it within the file it reads.
TEST_F(ChecksumFormTest, TheRunIsAJobThatCancelStops) {
    // A sparse gigabyte: quick to make, seconds to sum.
    const QByteArray big = QFile::encodeName(folder + "big.img");
    const int fd = ::open(big.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);
    writeFile(folder + "small.txt", "small");
    TCheckSumForm window(folder, {"big.img", "small.txt"}, noLanguage, dialogs, jobs);
    window.show();
    window.startButton()->click();
    EXPECT_TRUE(window.running());
    ASSERT_EQ(jobs.running({platform::JobKind::Checksum}).size(), 1u);
    EXPECT_FALSE(window.startButton()->isEnabled());
    window.cancelButton()->click();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !jobs.anyRunning(); }));
    EXPECT_FALSE(QFileInfo::exists(folder + "big.img.md5"));
    EXPECT_FALSE(QFileInfo::exists(folder + "small.txt.md5"));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ChecksumFormTest, CancelBeforeStartWritesNothingAndReopeningStartsWithMd5) {
    writeFile(folder + "a.txt", "a");
    {
        TCheckSumForm window(folder, {"a.txt"}, noLanguage, dialogs, jobs);
        QSignalSpy refreshed(&window, &TCheckSumForm::panelRefreshRequested);
        window.typeButton(5)->click();
        window.cancelButton()->click();
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_EQ(refreshed.count(), 0);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"a.txt"});
    TCheckSumForm again(folder, {"a.txt"}, noLanguage, dialogs, jobs);
    EXPECT_TRUE(again.typeButton(0)->isChecked());
    EXPECT_EQ(again.type(), 0);
}

} // namespace
