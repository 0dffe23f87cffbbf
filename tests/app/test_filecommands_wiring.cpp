#include "app/configfile.h"
#include "app/mainform.h"

#include "fileops/filecommands.h"

#include "platform/launcher.h"
#include "platform/scripteddialogs.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

class FileCommandsWiringTest : public ::testing::Test {
protected:
    FileCommandsWiringTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1024 * 1024, 4 * 1024 * 1024}});
        QDir().mkpath(dir.path() + "/left");
        QDir().mkpath(dir.path() + "/right");
        QFile f(dir.path() + "/left/a.txt");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        EXPECT_EQ(ConfigFile::createConfigFolder(), 0);
        QFile config(ConfigFile::configFilePath());
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(("[MainForm]\nBalDrive=/\nBalDirectory=" + dir.path() +
                      "/left\nJobbDrive=/\nJobbDirectory=" + dir.path() +
                      "/right\n[lang]\ntype=1\n")
                         .toUtf8());
    }
    ~FileCommandsWiringTest() override { QFile::remove(ConfigFile::configFilePath()); }

    std::unique_ptr<MainForm> start() {
        auto form = std::make_unique<MainForm>(MainFormServices{volumes, dialogs, launcher});
        form->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        return form;
    }
    static void selectName(PanelWidget* w, const QString& name) {
        const auto& entries = w->panel().state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                w->selectRow(int(i));
                return;
            }
        }
        FAIL() << name.toStdString();
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
};

TEST_F(FileCommandsWiringTest, F5CopiesIntoTheOtherPanelAndItShowsTheFile) {
    auto form = start();
    form->setActivePanel(form->leftPanel());
    selectName(form->leftPanel(), "a.txt");
    dialogs.clear();
    dialogs.messageAnswers = {platform::Yes};
    form->copyAction->trigger();
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_TRUE(dialogs.last().text.startsWith("Enable copying\r\r\rDestination:\r"));
    QElapsedTimer clock;
    clock.start();
    while (form->fileCommands()->workersRunning() ||
           form->fileCommands()->Start_VxSCopyThread() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_LT(clock.elapsed(), 10000);
    }
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/right/a.txt"));
    bool shown = false;
    for (const TFileEntry& e : form->rightPanel()->panel().state().entries) {
        shown = shown || e.RealName == "a.txt";
    }
    EXPECT_TRUE(shown);
}

TEST_F(FileCommandsWiringTest, F7AndF8ReachTheirCommandsAndCloseNeedsNoQuestionWhenIdle) {
    auto form = start();
    form->setActivePanel(form->leftPanel());
    dialogs.clear();
    dialogs.inputAnswers = {QString("made")};
    form->newFolderAction->trigger();
    EXPECT_TRUE(QFileInfo(dir.path() + "/left/made").isDir());

    form->config().threadDelete = false;
    form->config().confirmDelete = false;
    selectName(form->leftPanel(), "made");
    form->deleteAction->trigger();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/left/made"));

    dialogs.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs.calls.empty());
}
