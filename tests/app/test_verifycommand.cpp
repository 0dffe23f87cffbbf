// Checking checksum files from the main window: Enter on a checksum file (and the File menu's
// command) opens the window that checks every file it names; Shift+Enter opens the file with
// its application as Enter does with any other file; Esc stops a check under way.
#include "mainformfixture.h"

#include "app/verifycommand.h"
#include "checksum/checksumfile.h"
#include "checksum/ui/verifyform.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a checksum list with one entry for each outcome: a file that matches, one changed since
// its sum was taken, and one that does not exist. Cases call watch() before they start the
// command, then read the members it fills, as the window is used only inside the call.
class VerifyCommandTest : public MainFormFixture {
protected:
    VerifyCommandTest() {
        addVolume("/");
        makeTree({"left/", "right/"});
        writeFile(path("left/good.txt"), "good");
        writeFile(path("left/bad.txt"), "before");
        leftFolder = path("left");
        rightFolder = path("right");
    }

    // The list is made here and not in the constructor because the ASSERT macros cannot be used in
    // a constructor.
    void SetUp() override {
        QByteArray list;
        for (const char* name : {"good.txt", "bad.txt"}) {
            const std::optional<QString> sum =
                checksum::ChecksumFile::write(path("left/") + name, 4);
            ASSERT_TRUE(sum);
            QFile f(*sum);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            list += f.readAll();
            // The sums are gathered into one list, so the single checksum files are removed and do
            // not appear in the panel.
            QFile::remove(*sum);
        }
        // The digest only needs the 64 hex digits of a SHA-256 sum; gone.txt is never created, so
        // the entry is reported missing.
        list += QByteArray(64, '0') + "  gone.txt\n";
        writeFile(path("left/all.sha256"), list);
        // Changed after its sum was taken from "before", which is what makes this entry FAILED.
        writeFile(path("left/bad.txt"), "after");
        writeConfig();
    }

    // Answers the window once its check is over, keeping what it showed.
    void watch(VerifyCommand& command) {
        // Stands in for running the window modally, which would wait for a user. The lambda keeps
        // a pointer to the fixture and copies texts out of the window, because the window is only
        // borrowed for the call.
        command.execWindow = [this](VerifyForm& window) {
            window.show();
            EXPECT_TRUE(waitUntil([&window] { return !window.running(); }));
            QCoreApplication::processEvents();
            title = window.windowTitle();
            // Cleared per window, so a second check does not add to the lines of the first.
            lines.clear();
            for (int i = 0; i < window.lines()->count(); ++i) {
                lines << window.lines()->item(i)->text();
            }
            summary = window.summary()->text();
            ++opened;
            return int(QDialog::Accepted);
        };
    }

    static void cursorTo(MainForm& form, const QString& name) {
        form.setActivePanel(form.leftPanel());
        form.leftPanel()->list()->setFocus();
        form.leftPanel()->setCursorRow(rowOf(form.leftPanel(), name));
    }

    QString title;
    QStringList lines;
    QString summary;
    int opened = 0;
};

TEST_F(VerifyCommandTest, EnterChecksTheFileAndShiftEnterOpensIt) {
    auto form = startForm();
    auto* command = form->findChild<VerifyCommand*>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->action->text(), "Verify checksum file");
    EXPECT_EQ(command->action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    const QList<QAction*> file = form->mainMenu(MainForm::MainMenu::File)->actions();
    ASSERT_TRUE(file.contains(command->action));
    // The place in the menu matters too: directly after the command that makes checksums.
    EXPECT_EQ(file.indexOf(command->action), file.indexOf(form->checksumAction) + 1);
    watch(*command);

    cursorTo(*form, "all.sha256");
    QTest::keyClick(form->leftPanel()->list(), Qt::Key_Return);
    settle(*form);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, "Verify checksums – 3 files: 1 OK, 1 FAILED, 1 missing");
    EXPECT_EQ(lines, (QStringList{"good.txt: OK", "bad.txt: FAILED", "gone.txt: missing"}));
    EXPECT_EQ(summary, "3 files: 1 OK, 1 FAILED, 1 missing");
    // Enter on the checksum file must not also hand it to its application.
    EXPECT_TRUE(launcher.opened.isEmpty());

    QTest::keyClick(form->leftPanel()->list(), Qt::Key_Return, Qt::ShiftModifier);
    settle(*form);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(launcher.opened, QStringList{path("left/all.sha256")});

    // Any other file opens with Enter as before.
    cursorTo(*form, "good.txt");
    QTest::keyClick(form->leftPanel()->list(), Qt::Key_Return);
    settle(*form);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(launcher.opened.size(), 2);

    // The command checks the cursor's file whatever its name.
    QFile::copy(path("left/all.sha256"), path("left/list.txt"));
    // The copy was made behind the panel's back; without a refresh there may be no row for
    // cursorTo() to find.
    form->refreshAction->trigger();
    settle(*form);
    cursorTo(*form, "list.txt");
    command->action->trigger();
    // Checked without settling first: the command runs its window before trigger() returns.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(VerifyCommandTest, EscStopsTheCheckAndThenCloses) {
    QByteArray list;
    // Forty files of 4 MiB, 160 MiB in all, give the check enough work that it is still running
    // when Esc arrives. The sums are mere placeholders of MD5 length, as the case looks at
    // stopping and not at the verdicts.
    for (int i = 0; i < 40; ++i) {
        const QString name = QString("big%1.bin").arg(i);
        writeFile(path("left/" + name), QByteArray(4 * 1024 * 1024, char('a' + i % 26)));
        list += QByteArray(32, '0') + "  " + name.toUtf8() + "\n";
    }
    writeFile(path("left/big.md5"), list);
    auto form = startForm();
    auto* command = form->findChild<VerifyCommand*>();
    ASSERT_NE(command, nullptr);
    bool stoppedEarly = false;
    command->execWindow = [&](VerifyForm& window) {
        window.show();
        // Sent right after show(), before any wait that would let the check get further.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible()); // the first Esc stops, the window stays
        EXPECT_TRUE(waitUntil([&window] { return !window.running(); }));
        QCoreApplication::processEvents();
        // Needs both the stop flag and fewer than 40 lines, so a check that ran to its end does
        // not pass. The flag starts false, so the case also fails if the window is never run.
        stoppedEarly = window.result().stopped && window.lines()->count() < 40;
        EXPECT_TRUE(window.summary()->text().endsWith(" (stopped)"));
        // With no check running any more, the same key now closes the window.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        return int(QDialog::Rejected);
    };
    cursorTo(*form, "big.md5");
    command->action->trigger();
    EXPECT_TRUE(stoppedEarly);
}

} // namespace
