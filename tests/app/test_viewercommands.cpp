// F3 and F4 of the main window: what reaches the viewer, what shows properties instead, what is
// refused with the system's message, and the text editor started for F4.
#include "mainformfixture.h"

#include "app/viewercommands.h"
#include "fileops/ui/propertiesdialog.h"
#include "platform/deadlinecall.h"
#include "viewer/ui/imageform.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sets up a text file, a binary one, a folder, a FIFO and a program with icons, one for each way
// F3 can go. The cases start the command through view(), which reports whether a viewer came up;
// refusals are then read from the scripted dialogs.
class ViewerCommandsTest : public MainFormFixture {
protected:
    ViewerCommandsTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "left/a.txt", "left/b.bin"});
        ::mkfifo(path("left/pipe.txt").toUtf8().constData(), 0644);
        QFile::copy(QStringLiteral(TANDREL_TEST_DATA "/viewer/five.exe"), path("left/five.exe"));
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Presses F3; while a viewer is open, drive() works it, then it is closed. Returns whether
    // one opened.
    bool view(MainForm& form, const std::function<void(TImageForm&)>& drive = {}) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(0);
        // The viewer is modal, so trigger() may not return until it is closed. The timer keeps
        // firing in the viewer's own event loop and does the work from there.
        QObject::connect(&poll, &QTimer::timeout, &form, [&] {
            auto* window = qobject_cast<TImageForm*>(QApplication::activeModalWidget());
            if (!window) {
                return;
            }
            // Stopped before anything else: the waits below run the event loop, and another tick
            // would drive the same window again.
            poll.stop();
            opened = true;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->busy(); }, 20000));
            if (drive) {
                drive(*window);
            }
            // Ends the modal loop, so that the code after trigger() can go on.
            window->close();
        });
        poll.start();
        // The viewer opens once the file's drive has answered: at once, or from the event
        // loop when that takes more than a moment.
        form.viewAction->trigger();
        // Covers both ways: if the viewer has already been opened this ends at once, otherwise it
        // waits until it opens or no drive call is pending, which is how a refusal ends without a
        // long wait.
        waitUntil([&] { return opened || !platform::DeadlineCall::anyWaiting(); });
        QCoreApplication::processEvents();
        poll.stop();
        return opened;
    }
};

TEST_F(ViewerCommandsTest, F3OpensTheSelectedFile) {
    auto form = startForm();
    selectInLeftPanel(*form, {"b.bin"});
    QString shown;
    EXPECT_TRUE(view(*form, [&](TImageForm& window) { shown = window.fileName(); }));
    EXPECT_EQ(shown, path("left/b.bin"));
    EXPECT_TRUE(dialogs.calls.empty());
}

// N in the viewer shows the panel's next file (folders and the FIFO are no stop), and the
// panel's cursor is on the file shown last when the viewer closes.
TEST_F(ViewerCommandsTest, TheViewerStepsThroughThePanelsFilesAndTheCursorFollows) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a.txt"});
    QStringList shown;
    EXPECT_TRUE(view(*form, [&](TImageForm& window) {
        shown << window.fileName();
        // Three steps from a.txt: b.bin, five.exe, then five.exe again, since there is no further
        // file and the viewer stays on the last one.
        for (int i = 0; i < 3; ++i) {
            window.nextFileAction()->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window.busy(); }, 20000));
            shown << window.fileName();
        }
    }));
    // The FIFO is left out: F3 on it is refused.
    EXPECT_EQ(shown, QStringList({path("left/a.txt"), path("left/b.bin"), path("left/five.exe"),
                                  path("left/five.exe")}));
    PanelWidget* left = form->leftPanel();
    // The cursor's row serves as the index into the panel's entries.
    EXPECT_EQ(left->panel().state().entries[std::size_t(left->currentRow())].RealName, "five.exe");
}

TEST_F(ViewerCommandsTest, F3FollowsALinkToAFile) {
    // The targets are relative, so they resolve within left/. The links are made before the form
    // starts and so are in its first listing.
    ASSERT_EQ(::symlink("b.bin", path("left/to-file").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("sub", path("left/to-folder").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("nowhere", path("left/dangling").toUtf8().constData()), 0);
    auto form = startForm();
    selectInLeftPanel(*form, {"to-file"});
    QString shown;
    EXPECT_TRUE(view(*form, [&](TImageForm& window) { shown = window.fileName(); }));
    // The viewer keeps the link's own name, not that of its target b.bin.
    EXPECT_EQ(shown, path("left/to-file"));
    EXPECT_TRUE(dialogs.calls.empty());

    selectInLeftPanel(*form, {"dangling"});
    EXPECT_FALSE(view(*form));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith("No such file or directory"))
        << dialogs.last().text.toStdString();

    dialogs.clear();
    selectInLeftPanel(*form, {"to-folder"});
    EXPECT_FALSE(view(*form));
    EXPECT_TRUE(dialogs.calls.empty());
    auto* properties = form->findChild<PropertiesDialog*>();
    ASSERT_NE(properties, nullptr);
    // The window reads its data in the background, so the case waits for that before closing it.
    ASSERT_TRUE(waitUntil([&] { return !properties->reading(); }));
    properties->close();
}

TEST_F(ViewerCommandsTest, WhatF3DoesNotView) {
    auto form = startForm();
    struct Case {
        const char* name;
        platform::MessageIcon icon;
        const char* text;
    };
    const Case cases[] = {
        {"pipe.txt", platform::MessageIcon::Warning, "Not a regular file"},
        {"gone.txt", platform::MessageIcon::Warning, "No such file or directory"},
    };
    // The file exists while the panels are read and is removed afterwards. The panel thus still
    // has a row for it, and F3 meets the missing file itself.
    writeFile(path("left/gone.txt"));
    form->refreshPanels();
    settle(*form);
    QFile::remove(path("left/gone.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts exactly one dialog, so those of the case before must go.
        dialogs.clear();
        selectInLeftPanel(*form, {QString::fromUtf8(c.name)});
        EXPECT_FALSE(view(*form));
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.last().icon, c.icon);
        EXPECT_TRUE(dialogs.last().text.startsWith(QString::fromUtf8(c.text)))
            << dialogs.last().text.toStdString();
    }
    // A folder shows its properties window instead.
    dialogs.clear();
    selectInLeftPanel(*form, {"sub"});
    // view() looks for an image window only, so it returns false here although a properties window
    // opens.
    EXPECT_FALSE(view(*form));
    EXPECT_TRUE(dialogs.calls.empty());
    auto* properties = form->findChild<PropertiesDialog*>();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !properties->reading(); }));
    EXPECT_EQ(properties->value("name"), "sub");
    properties->close();
    // Nothing selected: nothing happens.
    dialogs.clear();
    selectInLeftPanel(*form, {});
    EXPECT_FALSE(view(*form));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ViewerCommandsTest, SavedIconsAppearInTheOtherPanel) {
    auto form = startForm();
    selectInLeftPanel(*form, {"five.exe"});
    QString startFolder;
    EXPECT_TRUE(view(*form, [&](TImageForm& window) {
        QListWidget* list = window.iconList();
        ASSERT_EQ(list->count(), 5);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list. Item 2 is the third icon, counted from zero.
        const QRect rect = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // The answer must be in place before SaveOneIcon() asks for a name. From "saved" and icon
        // 2 comes the file saved-2.ico.
        dialogs.saveFileAnswers = {path("right/saved")};
        window.SaveOneIcon();
        // The folder the save dialog began in, which must be that of the other panel.
        startFolder = dialogs.last().initial;
    }));
    EXPECT_EQ(startFolder, form->rightPanel()->panel().state().folder);
    // The right panel has to be read again before the new file has a row.
    settle(*form);
    EXPECT_GE(rowOf(form->rightPanel(), "saved-2.ico"), 0);
}

TEST_F(ViewerCommandsTest, F4OpensFilesInTheTextEditor) {
    auto form = startForm();
    selectInLeftPanel(*form, {"b.bin"});
    // The editor starts once the file's drive has answered.
    form->editAction->trigger();
    settle(*form);
    // Opened as text/plain although the name ends in .bin: F4 asks for a text editor whatever the
    // file is.
    EXPECT_EQ(launcher.openedAs, QStringList{"text/plain " + path("left/b.bin")});
    EXPECT_TRUE(dialogs.calls.empty());
    // No editor: the reason is shown.
    launcher.result = ENOENT;
    // The failure comes from the scripted launcher; the message shown is the launcher's reason.
    form->editAction->trigger();
    settle(*form);
    EXPECT_EQ(dialogs.messages(), QStringList{"no editor"});
    // A folder: nothing.
    launcher.openedAs.clear();
    selectInLeftPanel(*form, {"sub"});
    form->editAction->trigger();
    settle(*form);
    EXPECT_TRUE(launcher.openedAs.isEmpty());
}

TEST_F(ViewerCommandsTest, TheCursorRowWinsOverOtherSelectedRows) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a.txt", "b.bin"});
    PanelWidget* left = form->leftPanel();
    EXPECT_EQ(viewedRow(*left), left->currentRow());
    // NoUpdate moves the cursor to "sub" and leaves the selection as it was. The cursor's row is
    // now not a selected one, so viewedRow() falls back to the first selected row.
    left->list()->selectionModel()->setCurrentIndex(
        left->list()->model()->index(rowOf(left, "sub"), 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(viewedRow(*left), left->selectedRows().front());
}

} // namespace
