#include "mainformfixture.h"

#include "settings/inifile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

class MainFormTest : public MainFormFixture {
protected:
    MainFormTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "left/a.txt", "left/b.txt", "right/r.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
    }
};

TEST_F(MainFormTest, FirstStartListsTheRootInEnglish) {
    QFile::remove(ConfigFile::configFilePath());
    auto form = startForm();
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
    auto form = startForm();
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
    settle(*form);
    EXPECT_EQ(left->panel().state().folder, dir.path() + "/left/sub/");
    QTest::keyClick(left->list(), Qt::Key_Backspace);
    settle(*form);
    EXPECT_EQ(left->panel().state().folder, dir.path() + "/left/");
    EXPECT_EQ(left->panel().state().entries[size_t(left->currentRow())].RealName, "sub");
    QTest::keyClick(left->list(), Qt::Key_Tab);
    settle(*form);
    EXPECT_EQ(form->activePanel(), form->rightPanel());

    form.reset();
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.readString("MainForm", "BalDirectory", ""), dir.path() + "/left/");
    EXPECT_FALSE(ini.readBool("Kivalasztott", "KivalasztottFIL", true));
}

// Commands put the cursor back with selectRow after they finish; the counts must follow.
TEST_F(MainFormTest, StatusLineFollowsSelectionsMadeByTheProgram) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    left->list()->selectAll();
    EXPECT_TRUE(left->statusLabel()->text().contains("- 2 / 2 files"))
        << left->statusLabel()->text().toStdString();
    left->selectRow(left->panel().findFolderRow("sub"));
    EXPECT_TRUE(left->statusLabel()->text().contains("- 0 / 2 files"))
        << left->statusLabel()->text().toStdString();
    left->selectRow(rowOf(left, "a.txt"));
    EXPECT_TRUE(left->statusLabel()->text().contains("- 1 / 2 files"))
        << left->statusLabel()->text().toStdString();
}

// With the Hungarian texts, Qt's own buttons speak Hungarian too; the English texts and the
// end of the window take Qt's translation away again.
TEST_F(MainFormTest, QtOwnButtonsFollowTheLanguage) {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + "/qtbase_hu.qm")) {
        GTEST_SKIP() << "no qtbase_hu.qm (package qt6-translations-l10n)";
    }
    writeConfig();
    QFile config(ConfigFile::configFilePath());
    ASSERT_TRUE(config.open(QIODevice::ReadWrite));
    const QByteArray hungarian = config.readAll().replace("type=1", "type=0");
    config.resize(0);
    config.write(hungarian);
    config.close();

    auto form = startForm();
    ASSERT_FALSE(form->config().english);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Igen");
    form.reset();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}
