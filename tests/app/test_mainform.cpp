#include "app/configfile.h"
#include "app/inifile.h"
#include "app/mainform.h"

#include "platform/launcher.h"
#include "platform/scripteddialogs.h"
#include "platform/volumes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

void makeFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1024 * 1024, 4 * 1024 * 1024}});
        QDir().mkpath(dir.path() + "/left/sub");
        QDir().mkpath(dir.path() + "/right");
        makeFile(dir.path() + "/left/a.txt");
        makeFile(dir.path() + "/left/b.txt");
        makeFile(dir.path() + "/right/r.txt");
    }
    ~MainFormTest() override { QFile::remove(ConfigFile::configFilePath()); }

    void writeConfig(const QString& extra = QString()) {
        ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
        QFile f(ConfigFile::configFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[MainForm]\nBalDrive=/\nBalDirectory=" + dir.path() +
                 "/left\nJobbDrive=/\n"
                 "JobbDirectory=" +
                 dir.path() + "/right\n[lang]\ntype=1\n" + extra)
                    .toUtf8());
    }

    std::unique_ptr<MainForm> start() {
        auto form = std::make_unique<MainForm>(MainFormServices{volumes, dialogs, launcher});
        form->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        return form;
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
};

TEST_F(MainFormTest, FirstStartListsTheRootInEnglish) {
    QFile::remove(ConfigFile::configFilePath());
    auto form = start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tandrel (x64) ") + TANDREL_VERSION);
    EXPECT_EQ(form->leftPanel()->panel().state().folder, "/");
    EXPECT_EQ(form->rightPanel()->panel().state().folder, "/");
    EXPECT_FALSE(form->leftPanel()->panel().state().entries.empty());
    EXPECT_TRUE(form->config().english);
    EXPECT_EQ(form->leftPanel()->filterBox()->itemText(0), "*");
    const auto buttons = form->findChildren<QPushButton*>();
    QStringList captions;
    for (const QPushButton* b : buttons) {
        captions << b->text();
    }
    EXPECT_TRUE(captions.contains("F3 View")) << captions.join(", ").toStdString();
    EXPECT_TRUE(dialogs.calls.empty());
    form.reset();
    EXPECT_TRUE(QFile::exists(ConfigFile::configFilePath()));
}

TEST_F(MainFormTest, RestoresFoldersAndTheRememberedItemAndWritesThemBack) {
    writeConfig("[MenteshezmyFileName]\nMenteshezFileName=" + dir.path() +
                "/left/a.txt\n"
                "[Kivalasztott]\nKivalasztottFIL=1\n");
    auto form = start();
    PanelWidget* left = form->leftPanel();
    EXPECT_EQ(left->panel().state().folder, dir.path() + "/left/");
    EXPECT_EQ(form->rightPanel()->panel().state().folder, dir.path() + "/right/");
    const int row = left->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(left->panel().state().entries[size_t(row)].RealName, "a.txt");
    EXPECT_EQ(left->pathLabel()->text(), dir.path() + "/left/");
    EXPECT_TRUE(left->statusLabel()->text().contains("files"));

    // Into "sub" with the keyboard, then over to the right panel with Tab.
    left->selectRow(left->panel().findFolderRow("sub"));
    QTest::keyClick(left->list(), Qt::Key_Return);
    EXPECT_EQ(left->panel().state().folder, dir.path() + "/left/sub/");
    QTest::keyClick(left->list(), Qt::Key_Backspace);
    EXPECT_EQ(left->panel().state().folder, dir.path() + "/left/");
    EXPECT_EQ(left->panel().state().entries[size_t(left->currentRow())].RealName, "sub");
    QTest::keyClick(left->list(), Qt::Key_Tab);
    EXPECT_EQ(form->activePanel(), form->rightPanel());

    form.reset();
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.readString("MainForm", "BalDirectory", ""), dir.path() + "/left/");
    EXPECT_FALSE(ini.readBool("Kivalasztott", "KivalasztottFIL", true));
}
