// Ctrl+D: the hotlist menu over the active panel, adding and removing the active folder, an
// entry opening in the active panel, and the list kept in the configuration at exit.
#include "mainformfixture.h"

#include "settings/inifile.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Works the menu through its real action and finds it again by object name. Entries are addressed
// by position, separators included, so the positions shift as the list grows.
class HotlistCommandTest : public MainFormFixture {
protected:
    HotlistCommandTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "other/"});
        leftFolder = path("left");
        rightFolder = path("right");
        // The ampersand in the name is there on purpose: it must be doubled in the menu and kept
        // single in the file.
        writeConfig("[Hotlist]\nFolder1=" + path("other") + "\nName1=Other & co\n");
    }

    // Found by its shortcut, so the caption can be checked separately; null when no command has
    // Ctrl+D.
    static QAction* hotlistAction(MainForm& form) {
        for (QAction* action : form.mainMenu(MainForm::MainMenu::Commands)->actions()) {
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_D)) {
                return action;
            }
        }
        return nullptr;
    }

    // Ctrl+D, then the texts of the menu's entries.
    static QStringList openMenu(MainForm& form) {
        hotlistAction(form)->trigger();
        auto* menu = form.findChild<QMenu*>("HotlistMenu");
        EXPECT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return texts;
    }
    // Triggering an action from code does not close the popup, so it is hidden by hand before the
    // next openMenu.
    static void choose(MainForm& form, int entry) {
        auto* menu = form.findChild<QMenu*>("HotlistMenu");
        menu->actions().at(entry)->trigger();
        menu->hide();
    }
};

TEST_F(HotlistCommandTest, AddOpenAndRemoveTheActiveFolder) {
    auto form = startForm();
    ASSERT_NE(hotlistAction(*form), nullptr);
    EXPECT_EQ(hotlistAction(*form)->text(), "Folder hotlist");
    // "&&" shows one ampersand, and the tab character puts the path in the shortcut column.
    EXPECT_EQ(openMenu(*form), QStringList({"&1  Other && co\t" + path("other"), "-",
                                            "&Add \"left\" to the hotlist", "&Configure..."}));
    // With one folder the positions are 0 the folder, 1 the separator, 2 the adding, 3 the
    // configuring.
    choose(*form, 2);
    EXPECT_EQ(form->config().hotlist.count(), 2);
    EXPECT_EQ(form->config().hotlist.entries()[1], (HotlistEntry{"left", path("left")}));

    // The right panel active: an entry opens there.
    form->setActivePanel(form->rightPanel());
    EXPECT_EQ(openMenu(*form).at(1), "&2  left\t" + path("left"));
    choose(*form, 0);
    settle(*form);
    EXPECT_EQ(form->rightPanel()->panel().state().folder, path("other") + "/");
    EXPECT_EQ(form->leftPanel()->panel().state().folder, path("left") + "/");

    form->setActivePanel(form->leftPanel());
    // Two folders now, so the separator is at 2 and the entry for the active folder at 3; it
    // offers removal because "left" is already listed.
    EXPECT_EQ(openMenu(*form).at(3), "&Remove \"left\" from the hotlist");
    choose(*form, 3);
    EXPECT_EQ(form->config().hotlist.count(), 1);

    // The configuration is written as the window goes, so the file is read only after this.
    form.reset();
    IniFile written;
    ASSERT_EQ(written.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(written.readString("Hotlist", "Folder1"), path("other"));
    EXPECT_EQ(written.readString("Hotlist", "Name1"), "Other & co");
    EXPECT_TRUE(written.readString("Hotlist", "Folder2").isEmpty());
}

TEST_F(HotlistCommandTest, AnEmptyListOffersOnlyTheAdding) {
    // Replaces the configuration from the constructor, which has a folder in it.
    writeConfig();
    auto form = startForm();
    const QStringList menu = openMenu(*form);
    EXPECT_EQ(menu, QStringList({"&Add \"left\" to the hotlist", "&Configure..."}));
    // Position 1 is "Configure...", disabled while there is nothing to configure.
    EXPECT_FALSE(form->findChild<QMenu*>("HotlistMenu")->actions().at(1)->isEnabled());
}

} // namespace
