// The window's side of places and of the drive-size label: moving through a place keeps it on
// screen, and a long label does not hold the window wide.
#include "mainformfixture.h"

#include "panels/drivelist.h"
#include "panels/ui/panelchrome.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

class MainFormPlacesTest : public MainFormFixture {
protected:
    MainFormPlacesTest() {
        makeTree({"left/", "right/"});
        addVolume("/", platform::SpaceInfo{1024, 4096});
        leftFolder = path("left");
        rightFolder = path("right");
    }
    ~MainFormPlacesTest() override { QDir(trash()).removeRecursively(); }

    static QString trash() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"; }

    void trashItem(const QString& name, bool folder) {
        ASSERT_TRUE(QDir().mkpath(trash() + "/info"));
        ASSERT_TRUE(QDir().mkpath(trash() + "/files"));
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(trash() + "/files/" + name));
        } else {
            writeFile(trash() + "/files/" + name);
        }
        writeFile(trash() + "/info/" + name + ".trashinfo",
                  "[Trash Info]\nPath=/home/u/" + name.toUtf8() +
                      "\nDeletionDate=2024-05-06T07:08:09\n");
    }

    // ASSERTs need a void function, so the form is started into a member.
    void start() {
        ASSERT_NO_FATAL_FAILURE(writeConfig());
        form = createForm();
        pump();
    }

    std::unique_ptr<MainForm> form;
};

TEST_F(MainFormPlacesTest, MovingThroughThePlaceKeepsItAndOnlyOpeningLeavesIt) {
    trashItem("note.txt", false);
    trashItem("box", true);
    start();
    PanelWidget* left = form->leftPanel();
    PanelChrome* chrome = form->chrome(left);
    chrome->choosePathBoxEntry(form->driveList().indexOfPlace("::trash"));
    settle(*form);
    const PanelState& state = left->panel().state();
    ASSERT_TRUE(state.shellMode);
    ASSERT_EQ(state.shellPath, "::trash");
    // The line above the command line names the place the panel shows.
    EXPECT_EQ(form->shellNameEdit()->text(), "::trash");
    const int fileRow = rowOf(left, "note.txt");
    const int folderRow = rowOf(left, "box");
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(folderRow, 0);

    // A click on an item with a real path, then the cursor keys.
    QAbstractItemView* list = left->list();
    const QRect cell = list->visualRect(left->panel().model().index(fileRow, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    settle(*form);
    EXPECT_EQ(left->currentRow(), fileRow);
    EXPECT_TRUE(state.shellMode);
    left->selectRow(folderRow);
    QTest::keyClick(list, folderRow > 0 ? Qt::Key_Up : Qt::Key_Down);
    settle(*form);
    QTest::keyClick(list, folderRow > 0 ? Qt::Key_Down : Qt::Key_Up);
    settle(*form);
    EXPECT_TRUE(state.shellMode);
    EXPECT_EQ(left->pathLabel()->text(), left->panel().pathText());

    // Refreshing leaves the place on screen instead of going back to the last folder.
    form->refreshAction->trigger();
    settle(*form);
    EXPECT_TRUE(state.shellMode);
    EXPECT_EQ(state.shellPath, "::trash");
    EXPECT_GE(rowOf(left, "note.txt"), 0);

    // Opening a file hands it over and stays; opening the folder goes there.
    left->selectRow(rowOf(left, "note.txt"));
    QTest::keyClick(list, Qt::Key_Return);
    settle(*form);
    EXPECT_EQ(launcher.opened, QStringList{trash() + "/files/note.txt"});
    EXPECT_TRUE(state.shellMode);
    left->selectRow(rowOf(left, "box"));
    QTest::keyClick(list, Qt::Key_Return);
    settle(*form);
    EXPECT_FALSE(state.shellMode);
    EXPECT_EQ(state.folder, trash() + "/files/box/");
    EXPECT_EQ(form->shellNameEdit()->text(), QString());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormPlacesTest, LongDriveSizeAndPathTextsDoNotHoldTheWindowWide) {
    start();
    PanelWidget* left = form->leftPanel();
    settle(*form); // the first activation reads both panels and rewrites the labels
    for (QLabel* label : {left->driveSizeLabel(), left->pathLabel()}) {
        SCOPED_TRACE(label == left->pathLabel() ? "path label" : "drive size label");
        label->setText("/");
        pump();
        const int narrow = form->minimumSizeHint().width();
        const QString longText = "/a volume label nobody would ever shorten/" + QString(300, 'x');
        label->setText(longText);
        pump();
        EXPECT_EQ(form->minimumSizeHint().width(), narrow);
        EXPECT_LT(narrow, label->fontMetrics().horizontalAdvance(longText));

        // The window can be made narrower than the text; the whole text is the tooltip then.
        form->resize(narrow, form->height());
        pump();
        EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(longText));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), longText);
        QToolTip::hideText();
        label->setText("/");
    }
}
