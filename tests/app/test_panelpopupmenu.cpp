// The panels' popup menu: which entries it shows when it opens, how a right click or the menu
// keys open it, and that each entry reaches its command.
#include "mainformfixture.h"

#include "app/panelpopupentries.h"
#include "app/panelpopupmenu.h"
#include "fileops/ui/propertiesdialog.h"
#include "panels/panelstate.h"
#include "platform/texts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Entry = PanelPopupEntries::Entry;
using Visibility = PanelPopupEntries::Visibility;

TFileEntry entry(const char* name, bool folder) {
    TFileEntry e;
    e.RealName = QString::fromUtf8(name);
    e.IsDir = folder;
    e.IsFile = !folder;
    return e;
}

struct OpeningCase {
    const char* what;
    bool shellMode;
    std::vector<int> selected;
    Visibility before;
    Visibility expected;
};

TEST(PanelPopupEntriesTest, OpeningRuleFollowsTheFirstSelectedRowAndThePanelMode) {
    PanelState state;
    state.entries = {entry("..", true), entry("docs", true), entry("a.txt", false)};
    const Visibility hidden{false, false, false};
    const Visibility shown{true, true, true};
    const std::vector<OpeningCase> cases = {
        {"a file in a folder", false, {2}, hidden, {true, true, true}},
        {"a folder", false, {1}, shown, {true, false, false}},
        {"the parent row", false, {0}, shown, {true, false, false}},
        {"a folder first among several", false, {1, 2}, shown, {true, false, false}},
        {"a file in a shell place", true, {2}, shown, {false, true, true}},
        {"a folder in a shell place", true, {1}, shown, {false, false, false}},
        {"no selected row keeps hidden entries hidden", true, {}, hidden, hidden},
        {"no selected row keeps shown entries shown", false, {}, shown, shown},
    };
    for (const OpeningCase& c : cases) {
        state.shellMode = c.shellMode;
        EXPECT_EQ(PanelPopupEntries::onOpening(c.before, state, c.selected), c.expected) << c.what;
    }
}

class PanelPopupMenuTest : public MainFormFixture {
protected:
    PanelPopupMenuTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "left/a.txt", "left/b.txt", "right/r.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    void SetUp() override {
        form = startForm();
        menu = form->popupMenu()->menu();
    }
    void TearDown() override { menu->hide(); }

    // The row with this name, which the test expects to be there.
    static int rowOf(PanelWidget* w, const QString& name) {
        const int row = MainFormFixture::rowOf(w, name);
        if (row < 0) {
            ADD_FAILURE() << name.toStdString();
        }
        return row;
    }

    // A right click on the row with this name, as the window system reports it.
    static void rightClick(PanelWidget* w, const QString& name) {
        QAbstractItemView* list = w->list();
        const QPoint pos = list->visualRect(list->model()->index(rowOf(w, name), 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(list->viewport(), &event);
    }

    // The texts of the menu's shown items, separators as "-".
    QStringList shownItems() const {
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isVisible()) {
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            }
        }
        return texts;
    }

    std::unique_ptr<MainForm> form;
    QMenu* menu = nullptr;
};

TEST_F(PanelPopupMenuTest, OffersTheCommandsOfTheProductInOrderWithTheirKeys) {
    rightClick(form->leftPanel(), "a.txt");
    ASSERT_TRUE(menu->isVisible());
    // English interface: the captions come from the language table.
    ASSERT_TRUE(form->language().isLoaded());
    const auto caption = [&](int line) { return form->language().text(line); };
    // Newer than the language files: the command's own text.
    const QString pack = platform::Texts::current().text("Pack...");
    EXPECT_EQ(shownItems(), QStringList({caption(72) + "\tF2",
                                         caption(73) + "\tF3",
                                         caption(74) + "\tF9",
                                         caption(75) + "\tF5",
                                         caption(76) + "\tF6",
                                         caption(77) + "\tF7",
                                         caption(78) + "\tF8",
                                         "-",
                                         caption(79) + "\tF4",
                                         caption(80) + "\tF10",
                                         caption(81),
                                         "-",
                                         caption(82) + "\tAlt+F6",
                                         "-",
                                         caption(85) + "\tAlt+F9",
                                         pack + "\tAlt+F5",
                                         caption(86),
                                         caption(95) + "\tCtrl+Alt+C",
                                         caption(96) + "\tCtrl+Alt+V",
                                         "-",
                                         caption(15)}));
    // "Get Assoc" and "Run as administrator" are for files only.
    menu->hide();
    rightClick(form->leftPanel(), "sub");
    EXPECT_FALSE(form->popupMenu()->entryAction(Entry::GetAssoc)->isVisible());
    EXPECT_FALSE(form->popupMenu()->entryAction(Entry::RunAsAdministrator)->isVisible());
}

TEST_F(PanelPopupMenuTest, RightClickActivatesThePanelAndSelectsLikeAFileManager) {
    PanelWidget* left = form->leftPanel();
    PanelWidget* right = form->rightPanel();
    form->setActivePanel(left);
    left->selectRow(rowOf(left, "a.txt"));

    rightClick(right, "r.txt");
    EXPECT_EQ(form->activePanel(), right);
    EXPECT_EQ(right->selectedRows(), std::vector<int>{rowOf(right, "r.txt")});
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // A marked row keeps all the marks and becomes the cursor row.
    left->selectRow(rowOf(left, "sub"));
    left->setMarked(rowOf(left, "a.txt"), true);
    left->setMarked(rowOf(left, "b.txt"), true);
    rightClick(left, "b.txt");
    EXPECT_EQ(form->activePanel(), left);
    EXPECT_EQ(left->selectedRows(), std::vector<int>({rowOf(left, "a.txt"), rowOf(left, "b.txt")}));
    EXPECT_EQ(left->currentRow(), rowOf(left, "b.txt"));
    menu->hide();

    // Any other row drops the marks: the menu acts on that row alone.
    rightClick(left, "sub");
    EXPECT_EQ(left->selectedRows(), std::vector<int>{rowOf(left, "sub")});
    EXPECT_TRUE(left->markedRows().empty());
}

TEST_F(PanelPopupMenuTest, RenameIsLeftOutInShellPlacesAndComesBackInFolders) {
    PanelWidget* right = form->rightPanel();
    QAction* rename = form->popupMenu()->entryAction(Entry::Rename);
    ASSERT_NE(rename, nullptr);

    right->panel().readRootView();
    settle(*form);
    ASSERT_FALSE(right->panel().state().entries.empty());
    const QString drive = right->panel().state().entries.front().RealName;
    rightClick(right, drive);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(rename->isVisible());
    menu->hide();

    right->panel().readFolder(dir.path() + "/right/");
    settle(*form);
    rightClick(right, "r.txt");
    EXPECT_TRUE(rename->isVisible());
}

TEST_F(PanelPopupMenuTest, MenuKeyAndShiftF10OpenItOverTheCursorRow) {
    PanelWidget* left = form->leftPanel();
    left->selectRow(rowOf(left, "b.txt"));
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Key k : {Key{Qt::Key_Menu, Qt::NoModifier}, Key{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(left->list(), k.key, k.mods);
        settle(*form);
        ASSERT_TRUE(menu->isVisible()) << k.key;
        const QRect row = left->list()->visualRect(left->list()->currentIndex());
        const QRect rowOnScreen(left->list()->viewport()->mapToGlobal(row.topLeft()), row.size());
        EXPECT_LE(std::abs(menu->pos().y() - rowOnScreen.bottom()), row.height()) << k.key;
        menu->hide();
    }
    // The selection is not touched by opening from the keyboard.
    EXPECT_EQ(left->selectedRows(), std::vector<int>{rowOf(left, "b.txt")});
}

TEST_F(PanelPopupMenuTest, EachEntryTriggersItsCommand) {
    struct Case {
        Entry entry;
        QAction* MainForm::*command;
    };
    const std::vector<Case> cases = {
        {Entry::View, &MainForm::viewAction},     {Entry::Edit, &MainForm::editAction},
        {Entry::Rename, &MainForm::renameAction}, {Entry::Copy, &MainForm::copyAction},
        {Entry::Move, &MainForm::moveAction},     {Entry::NewFolder, &MainForm::newFolderAction},
        {Entry::Delete, &MainForm::deleteAction}, {Entry::Zip, &MainForm::zipAction},
        {Entry::Exit, &MainForm::exitAction},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const Case& c : cases) {
        spies.push_back(std::make_unique<QSignalSpy>(form.get()->*c.command, &QAction::triggered));
    }
    PanelWidget* left = form->leftPanel();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The zip window would open for a selection; with no marks and the cursor on "..",
        // it only says so.
        if (cases[i].entry == Entry::Zip) {
            left->selectRow(0);
        } else if (cases[i].entry == Entry::View) {
            // On a folder the viewer shows its properties instead of opening a window.
            left->selectRow(rowOf(left, "sub"));
        } else {
            left->selectRow(rowOf(left, "a.txt"));
        }
        QAction* item = form->popupMenu()->entryAction(cases[i].entry);
        ASSERT_NE(item, nullptr);
        item->trigger();
        settle(*form);
        for (std::size_t j = 0; j < cases.size(); ++j) {
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << int(cases[i].entry) << " " << j;
        }
    }
    // What the user saw: the delete question (answered No), the new folder's name asked for
    // (cancelled), the zip message; a.txt is still there and the window went.
    EXPECT_TRUE(QFile::exists(dir.path() + "/left/a.txt"));
    bool askedForName = false;
    for (const auto& call : dialogs.calls) {
        askedForName |= call.kind == platform::ScriptedDialogs::Kind::InputText;
    }
    EXPECT_TRUE(askedForName);
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("No files selected!\r\n")));
    // View on a folder opened its properties window.
    auto* properties = form->findChild<PropertiesDialog*>();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !properties->reading(); }));
    EXPECT_EQ(properties->value("name"), "sub");
    EXPECT_EQ(launcher.openedAs, QStringList{"text/plain " + dir.path() + "/left/a.txt"});
    EXPECT_FALSE(form->isVisible());
}

} // namespace
