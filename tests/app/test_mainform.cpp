#include "mainformfixture.h"

#include "panels/paneltabs.h"
#include "panels/ui/panelchrome.h"
#include "platform/texts.h"
#include "settings/inifile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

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
    // What the next start selects follows the keyboard.
    EXPECT_EQ(form->config().rememberedItem, dir.path() + "/left/sub");
    QTest::keyClick(left->list(), Qt::Key_Tab);
    settle(*form);
    EXPECT_EQ(form->activePanel(), form->rightPanel());
    const int rightRow = form->rightPanel()->currentRow();
    ASSERT_GE(rightRow, 0);
    const QString rightItem =
        form->rightPanel()->panel().state().entries[size_t(rightRow)].longName();

    form.reset();
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.readString("MainForm", "BalDirectory", ""), dir.path() + "/left/");
    EXPECT_FALSE(ini.readBool("Kivalasztott", "KivalasztottFIL", true));
    EXPECT_EQ(ini.readString("MenteshezmyFileName", "MenteshezFileName", ""), rightItem);
}

TEST_F(MainFormTest, TheCursorStartsOnTheRememberedParentRowOrOnAFileNamedAtStart) {
    struct Case {
        const char* what;
        QString remembered;
        QStringList folders; // as on the command line
        QStringList items;
        bool leftActive; // afterwards
        QString cursor;  // the name under the active panel's cursor
        QString otherCursor;
    };
    const Case cases[] = {
        {"the parent row, kept with a slash", path("left/"), {}, {}, true, "..", ""},
        {"the parent row, kept without one", path("left"), {}, {}, true, "..", ""},
        {"a file named for the right panel",
         path("left/a.txt"),
         {path("left"), path("right")},
         {"", path("right/r.txt")},
         false,
         "r.txt",
         ""},
        {"a file for each panel",
         path("left/a.txt"),
         {path("left"), path("right")},
         {path("left/b.txt"), path("right/r.txt")},
         true,
         "b.txt",
         "r.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig("[MenteshezmyFileName]\nMenteshezFileName=" + c.remembered +
                    "\n[Kivalasztott]\nKivalasztottFIL=1\n");
        auto form = startForm(c.folders, c.items);
        EXPECT_EQ(form->activePanel() == form->leftPanel(), c.leftActive);
        PanelWidget* active = form->activePanel();
        PanelWidget* other = active == form->leftPanel() ? form->rightPanel() : form->leftPanel();
        ASSERT_GE(active->currentRow(), 0);
        EXPECT_EQ(active->panel().state().entries[size_t(active->currentRow())].RealName, c.cursor);
        if (!c.otherCursor.isEmpty()) {
            ASSERT_GE(other->currentRow(), 0);
            EXPECT_EQ(other->panel().state().entries[size_t(other->currentRow())].RealName,
                      c.otherCursor);
        }
    }
}

TEST_F(MainFormTest, RestoredTabsKeepTheirFoldersWhenOneBeforeTheActiveOneIsGone) {
    // Tabs A, B, C with B active and the panel on B; A was deleted since.
    makeTree({"tabs/b/", "tabs/c/"});
    leftFolder = path("tabs/b");
    writeConfig("[balfilefulek]\n" + path("tabs/a") + "=0\n" + path("tabs/b") + "=1\n" +
                path("tabs/c") + "=2\n[F1ActPage]\nBPC=1\n");
    auto form = startForm();
    const PanelTabs& tabs = form->chrome(form->leftPanel())->tabs();
    EXPECT_EQ(tabs.targets(), (QStringList{path("tabs/b"), path("tabs/c")}));
    EXPECT_EQ(tabs.captions(), (QStringList{"b", "c"}));
    EXPECT_EQ(tabs.active(), 0);
    form.reset();
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.keys("balfilefulek"), (QStringList{path("tabs/b"), path("tabs/c")}));
    EXPECT_EQ(ini.readInt("F1ActPage", "BPC", -1), 0);
}

TEST_F(MainFormTest, AStartFolderElsewhereLeavesTheActiveTabsFolder) {
    makeTree({"tabs/b/"});
    writeConfig("[balfilefulek]\n" + path("tabs/b") + "=0\n[F1ActPage]\nBPC=0\n");
    auto form = startForm({path("right")});
    const PanelTabs& tabs = form->chrome(form->leftPanel())->tabs();
    EXPECT_EQ(form->leftPanel()->panel().state().folder, path("right/"));
    // Captioned with the folder listed, it still opens its own.
    EXPECT_EQ(tabs.targets(), QStringList{path("tabs/b")});
    EXPECT_EQ(tabs.captions(), QStringList{"right"});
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

TEST_F(MainFormTest, StatusLineShowsTheSumOfSpaceOnceItIsThere) {
    writeFile(path("left/sub/big.bin"), QByteArray(20 * 1024, 'x'));
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->selectRow(left->panel().findFolderRow("sub"));
    EXPECT_TRUE(left->statusLabel()->text().startsWith("0 k / "))
        << left->statusLabel()->text().toStdString();
    QTest::keyClick(left->list(), Qt::Key_Space);
    settle(*form);
    // The cursor has not moved: the line follows the sum by itself.
    EXPECT_TRUE(left->statusLabel()->text().startsWith("20 k / 20 / k - 0 / 2 files 1 / 1"))
        << left->statusLabel()->text().toStdString();
}

TEST_F(MainFormTest, FilterBoxesShowTheMaskTheListingUses) {
    // Stored lists without "*": the panels list everything, and their boxes say so.
    struct Case {
        const char* name;
        QString stored;
        QStringList offered;
    };
    const std::vector<Case> cases = {
        {"masks without *", "[FILTER]\n*.TXT=0\n*.log=1\n", {"*", "*.TXT", "*.log"}},
        {"* among them", "[FILTER]\n!x=0\n*=1\n*.txt=2\n", {"!x", "*", "*.txt"}},
        {"none", "", {"*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.stored);
        auto form = startForm();
        for (PanelWidget* w : {form->leftPanel(), form->rightPanel()}) {
            QStringList offered;
            for (int i = 0; i < w->filterBox()->count(); ++i) {
                offered << w->filterBox()->itemText(i);
            }
            EXPECT_EQ(offered, c.offered);
            EXPECT_EQ(w->filterBox()->currentText(), "*");
            EXPECT_EQ(w->panel().state().filter, "*");
        }
        EXPECT_GE(rowOf(form->leftPanel(), "sub"), 0);
    }
}

// With the Hungarian texts, Qt's own buttons speak Hungarian too; the English texts take Qt's
// translation away again.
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
    form->config().english = true;
    form->loadLanguage();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

TEST_F(MainFormTest, ActiveWindowFollowsOtherProgramsAndLeavesAFolderThatWentAway) {
    makeTree({"left/sub/deeper/"});
    writeConfig();
    auto form = startForm();
    form->activateWindow();
    ASSERT_TRUE(
        waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    PanelWidget* left = form->leftPanel();
    left->selectRow(rowOf(left, "b.txt"));

    // Another program adds a file: it shows without F11, and the cursor stays on its item.
    writeFile(path("left/0-new.txt"));
    ASSERT_TRUE(waitUntil([&] { return rowOf(left, "0-new.txt") >= 0; }));
    settle(*form);
    EXPECT_EQ(left->currentRow(), rowOf(left, "b.txt"));

    // The folder the panel shows is deleted together with its parent: the panel goes to the
    // nearest folder above that still exists.
    left->selectRow(rowOf(left, "sub"));
    QTest::keyClick(left->list(), Qt::Key_Return);
    settle(*form);
    left->selectRow(rowOf(left, "deeper"));
    QTest::keyClick(left->list(), Qt::Key_Return);
    settle(*form);
    ASSERT_EQ(left->panel().state().folder, path("left/sub/deeper/"));
    // The monitor sets up its watch on its own thread: only then is the deletion seen.
    ASSERT_TRUE(waitUntil([&] { return form->chrome(left)->changeWatch().monitor().Watching(); }));
    ASSERT_TRUE(QDir(path("left/sub")).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return left->panel().state().folder == path("left/"); }));
    settle(*form);
    EXPECT_GE(rowOf(left, "a.txt"), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}

// Every menu and menu entry shows its line of the language file, in both languages.
TEST_F(MainFormTest, MenusShowTheirLanguageLines) {
    // An entry's language line, or the English form of a text of the program's own table for
    // the commands no language file names.
    using Entry = std::variant<int, const char*>;
    struct Menu {
        int title;
        std::vector<Entry> entries; // separators left out
    };
    const std::vector<Menu> menus = {
        {0,
         {"New file", 72, 111, 97, "Verify checksum file", 80, 205, "Delete permanently",
          "Restore from the trash", "Empty the trash", "Make link", "Multi-rename...", "Pack...",
          15}},
        {1,
         {16, 98, 17, 149, "Left drive menu", "Right drive menu", "Folder hotlist", "Quick view",
          "Command line", "Compare folders", "Synchronise folders..."}},
        {2, {18, 19}},
        {3, {23, 24, 25}},
        {4, {26}},
    };
    for (const auto& [type, file] : {std::pair{"1", "EN.lng"}, std::pair{"0", "HUN.lng"}}) {
        SCOPED_TRACE(file);
        QFile language(QCoreApplication::applicationDirPath() + "/" + file);
        ASSERT_TRUE(language.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(language.readAll()).split('\n');
        lines[0].remove(QChar(0xFEFF));
        writeConfig();
        QFile config(ConfigFile::configFilePath());
        ASSERT_TRUE(config.open(QIODevice::ReadWrite));
        const QByteArray chosen = config.readAll().replace("type=1", QByteArray("type=") + type);
        config.resize(0);
        config.write(chosen);
        config.close();

        auto form = startForm();
        const QList<QAction*> bar = form->menuBar()->actions();
        ASSERT_EQ(bar.size(), qsizetype(menus.size()));
        for (size_t m = 0; m < menus.size(); ++m) {
            EXPECT_EQ(bar[qsizetype(m)]->text(), lines[menus[m].title].trimmed());
            QStringList shown;
            QStringList expected;
            for (QAction* entry : bar[qsizetype(m)]->menu()->actions()) {
                if (!entry->isSeparator()) {
                    shown << entry->text();
                }
            }
            for (const Entry& entry : menus[m].entries) {
                expected << (std::holds_alternative<int>(entry)
                                 ? lines[std::get<int>(entry)].trimmed()
                                 : platform::Texts(type[0] == '1').text(std::get<1>(entry)));
            }
            EXPECT_EQ(shown, expected);
        }
    }
}

// The stored list colours (Windows values, 0x00BBGGRR) reach both lists; the defaults leave
// the style's colours alone.
TEST_F(MainFormTest, StoredListColoursAreApplied) {
    struct Case {
        const char* name;
        QString sections;
        std::optional<QColor> base;
        std::optional<QColor> text;
    };
    const Case cases[] = {
        {"defaults", "[win1]\nFILColor=16777215\n[OrlaFont]\nColor=0\n", {}, {}},
        {"changed", "[win1]\nFILColor=255\n[OrlaFont]\nColor=16711680\n", QColor(255, 0, 0),
         QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.sections);
        auto form = startForm();
        const QPalette style = QApplication::palette(form->leftPanel()->list());
        for (PanelWidget* w : {form->leftPanel(), form->rightPanel()}) {
            const QPalette shown = w->list()->palette();
            EXPECT_EQ(shown.color(QPalette::Base), c.base.value_or(style.color(QPalette::Base)));
            EXPECT_EQ(shown.color(QPalette::Text), c.text.value_or(style.color(QPalette::Text)));
        }
    }
}
