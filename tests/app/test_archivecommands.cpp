// The "Z/U" and "Cf" commands of the main window: what reaches the windows, the messages when
// nothing fits, and the panels read again afterwards.
#include "mainformfixture.h"

#include "archive/ui/zipform.h"
#include "checksum/ui/checksumform.h"
#include "settings/languagetable.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

class ArchiveCommandsTest : public MainFormFixture {
protected:
    ArchiveCommandsTest() {
        addVolume("/");
        folder = path("work/");
        makeTree({"work/sub/"});
        for (const char* name : {"a.txt", "b.txt", "sub/inner.txt"}) {
            writeFile(folder + QLatin1String(name), QByteArray(3000, name[0]));
        }
        leftFolder = rightFolder = folder;
        writeConfig();
    }

    // Triggers action; while a modal window of type W is open, drive() works it, then it is
    // closed. Returns whether one opened. The zip command sums up the folders' sizes in a job
    // before its window is up, so the window is looked for on every turn of the event loop
    // until the window's jobs have ended.
    template <typename W>
    static bool trigger(MainForm& form, QAction* action, const std::function<void(W&)>& drive) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window) {
                return;
            }
            poll.stop();
            opened = true;
            drive(*window);
            if (window->isVisible()) {
                window->close();
            }
        });
        poll.start();
        action->trigger();
        settle(form);
        poll.stop();
        QCoreApplication::processEvents();
        return opened;
    }

    static bool listed(const MainForm& form, const QString& name) {
        return rowOf(form.leftPanel(), name) >= 0;
    }

    QString folder;
};

TEST_F(ArchiveCommandsTest, ChecksumWithoutFilesAsksForASelection) {
    // A FIFO is no file to sum: opening it would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe").constData(), 0644), 0);
    auto form = startForm();
    selectInLeftPanel(*form, {"sub", "pipe"});
    EXPECT_FALSE(trigger<TCheckSumForm>(*form, form->checksumAction, [](TCheckSumForm&) {}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const QString expected = form->language().isLoaded()
                                 ? form->language().text(181)
                                 : QString::fromUtf8("Kérem fájlt, vagy fájlokat válasszon");
    EXPECT_EQ(dialogs.last().text, expected);
    EXPECT_EQ(dialogs.last().icon, platform::MessageIcon::Warning);

    // The drive list: no window and no message.
    dialogs.clear();
    form->leftPanel()->panel().readRootView();
    settle(*form);
    form->leftPanel()->selectAll();
    EXPECT_FALSE(trigger<TCheckSumForm>(*form, form->checksumAction, [](TCheckSumForm&) {}));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ArchiveCommandsTest, ChecksumFilesAppearInThePanelWithTheCursorKept) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a.txt", "sub", "b.txt"});
    const int row = form->leftPanel()->currentRow();
    QString shownName;
    ASSERT_TRUE(trigger<TCheckSumForm>(*form, form->checksumAction, [&](TCheckSumForm& window) {
        shownName = window.nameLabel()->text();
        window.startButton()->click();
        // The run is a job: the window stays responsive until it ends.
        EXPECT_TRUE(waitUntil([&] { return !window.running(); }));
        settle(*form);
    }));
    EXPECT_EQ(shownName, folder + "a.txt");
    EXPECT_TRUE(QFileInfo::exists(folder + "a.txt.md5"));
    EXPECT_TRUE(QFileInfo::exists(folder + "b.txt.md5"));
    EXPECT_FALSE(QFileInfo::exists(folder + "sub.md5"));
    EXPECT_TRUE(listed(*form, "a.txt.md5"));
    EXPECT_EQ(form->leftPanel()->currentRow(), row);
}

TEST_F(ArchiveCommandsTest, ZipListsFoldersAndFilesAndThePanelsShowTheArchives) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a.txt", "sub"});
    QStringList paths;
    QString title;
    ASSERT_TRUE(trigger<TZipForm>(*form, form->zipAction, [&](TZipForm& window) {
        title = window.windowTitle();
        for (int i = 0; i < window.listBox()->count(); ++i) {
            paths << window.listBox()->item(i)->text();
        }
        window.zipButton()->click();
        settle(*form);
    }));
    EXPECT_EQ(title, QStringLiteral("Tandrel Zip / UnZip"));
    // In the panel's display order, folders first.
    EXPECT_EQ(paths.join('|'), folder + "sub|" + folder + "a.txt");
    EXPECT_TRUE(listed(*form, "a.txt.zip"));
    EXPECT_TRUE(listed(*form, "sub.zip"));
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.last().text,
              form->language().isLoaded() ? form->language().text(186) : QStringLiteral("Done"));
}

TEST_F(ArchiveCommandsTest, ZipWithNothingSelectedSaysSoInBothLanguages) {
    auto form = startForm();
    selectInLeftPanel(*form, {});
    form->config().english = true;
    EXPECT_FALSE(trigger<TZipForm>(*form, form->zipAction, [](TZipForm&) {}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("No files selected!\r\n"));
    form->config().english = false;
    EXPECT_FALSE(trigger<TZipForm>(*form, form->zipAction, [](TZipForm&) {}));
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Nincs file kiválasztva!\r\n"));
}

} // namespace
