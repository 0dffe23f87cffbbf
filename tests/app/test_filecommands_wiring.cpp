#include "mainformfixture.h"

#include "fileops/filecommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <gtest/gtest.h>

class FileCommandsWiringTest : public MainFormFixture {
protected:
    FileCommandsWiringTest() {
        addVolume("/");
        makeTree({"left/", "right/"});
        writeFile(path("left/a.txt"), "data");
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    static void selectName(PanelWidget* w, const QString& name) {
        const int row = rowOf(w, name);
        ASSERT_GE(row, 0) << name.toStdString();
        w->selectRow(row);
    }
};

TEST_F(FileCommandsWiringTest, F5CopiesIntoTheOtherPanelAndItShowsTheFile) {
    auto form = startForm();
    form->setActivePanel(form->leftPanel());
    selectName(form->leftPanel(), "a.txt");
    dialogs.clear();
    dialogs.messageAnswers = {platform::Yes};
    form->copyAction->trigger();
    settle(*form);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_TRUE(dialogs.last().text.startsWith("Enable copying\r\r\rDestination:\r"));
    settle(*form);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/right/a.txt"));
    bool shown = false;
    for (const TFileEntry& e : form->rightPanel()->panel().state().entries) {
        shown = shown || e.RealName == "a.txt";
    }
    EXPECT_TRUE(shown);
}

TEST_F(FileCommandsWiringTest, F7AndF8ReachTheirCommandsAndCloseNeedsNoQuestionWhenIdle) {
    auto form = startForm();
    form->setActivePanel(form->leftPanel());
    dialogs.clear();
    dialogs.inputAnswers = {QString("made")};
    form->newFolderAction->trigger();
    settle(*form);
    EXPECT_TRUE(QFileInfo(dir.path() + "/left/made").isDir());

    form->config().threadDelete = false;
    form->config().confirmDelete = false;
    selectName(form->leftPanel(), "made");
    form->deleteAction->trigger();
    settle(*form);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/left/made"));

    dialogs.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs.calls.empty());
}
