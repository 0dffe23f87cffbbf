// The cursor and the marks of the panels: keys move the cursor, Insert and Shift mark, commands
// work on the marks when there are any and on the cursor row otherwise; Tab, re-reads and
// restarts keep what the user marked and where the cursor was.
#include "mainformfixture.h"

#include "app/panelkeys.h"
#include "panels/ui/panelchrome.h"
#include "settings/inifile.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

class MarksTest : public MainFormFixture {
protected:
    MarksTest() {
        addVolume("/");
        makeTree({"left/sub/", "left/tmp/", "left/Docs/", "left/docs/", "right/", "left/a.txt",
                  "left/b.txt", "left/c.txt", "left/d.txt", "right/r.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
    }

    static QStringList names(PanelWidget* w, const std::vector<int>& rows) {
        QStringList out;
        for (const int row : rows) {
            out << w->panel().state().entries[size_t(row)].RealName;
        }
        return out;
    }
    static QString cursorName(PanelWidget* w) {
        const int row = w->currentRow();
        return row < 0 ? QString() : w->panel().state().entries[size_t(row)].RealName;
    }
    static void key(PanelWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->list(), Qt::Key(k), mods);
    }
    static QPoint rowCentre(PanelWidget* w, int row) {
        return w->list()->visualRect(w->list()->model()->index(row, 0)).center();
    }
};

TEST_F(MarksTest, ArrowsMoveTheCursorAndKeepTheMarksCommandsTakeThem) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->selectRow(rowOf(left, "a.txt"));

    // Insert marks and steps down; the arrows leave the marks alone.
    key(left, Qt::Key_Insert);
    EXPECT_EQ(cursorName(left), "b.txt");
    key(left, Qt::Key_Down);
    key(left, Qt::Key_Insert);
    EXPECT_EQ(cursorName(left), "d.txt");
    key(left, Qt::Key_Up);
    key(left, Qt::Key_Up);
    key(left, Qt::Key_Up);
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(names(left, left->selectedRows()), (QStringList{"a.txt", "c.txt"}));
    EXPECT_TRUE(left->statusLabel()->text().contains("- 2 / 4 files"))
        << left->statusLabel()->text().toStdString();

    // F8 works on the marks, not on the cursor row.
    form->config().confirmDelete = true;
    dialogs.clear();
    dialogs.messageAnswers = {platform::No};
    form->deleteAction->trigger();
    settle(*form);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_TRUE(dialogs.last().text.contains("a.txt")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.contains("c.txt"));
    EXPECT_FALSE(dialogs.last().text.contains("b.txt"));

    // Insert on a marked row takes the mark back; without marks the cursor row is the one.
    left->setCursorRow(rowOf(left, "a.txt"));
    key(left, Qt::Key_Insert);
    left->setCursorRow(rowOf(left, "c.txt"));
    key(left, Qt::Key_Insert);
    EXPECT_TRUE(left->markedRows().empty());
    left->setCursorRow(rowOf(left, "d.txt"));
    EXPECT_EQ(names(left, left->selectedRows()), QStringList{"d.txt"});
    form->config().confirmDelete = false;
    form->config().threadDelete = false;
    form->deleteAction->trigger();
    settle(*form);
    EXPECT_FALSE(QFileInfo::exists(path("left/d.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("left/c.txt")));
}

TEST_F(MarksTest, ShiftArrowsAndTheMouseMarkButNeverTheParentRow) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->selectRow(rowOf(left, "a.txt"));

    key(left, Qt::Key_Down, Qt::ShiftModifier);
    key(left, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(cursorName(left), "c.txt");
    // Back over a marked row takes its mark away again.
    key(left, Qt::Key_Up);
    key(left, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(names(left, left->markedRows()), QStringList{"a.txt"});

    // Shift+Home marks up to the top, but not "..". Ctrl+A neither.
    key(left, Qt::Key_Down);
    key(left, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(left->currentRow(), 0);
    ASSERT_TRUE(left->panel().state().entries[0].isParent());
    EXPECT_FALSE(left->isMarked(0));
    EXPECT_EQ(names(left, left->markedRows()),
              (QStringList{"Docs", "docs", "sub", "tmp", "a.txt", "b.txt"}));
    key(left, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(left->isMarked(0));
    EXPECT_EQ(int(left->markedRows().size()), left->list()->model()->rowCount() - 1);

    // A plain click drops the marks and puts the cursor on the row; Ctrl+click marks one row,
    // Shift+click marks from the cursor to the row.
    QWidget* viewport = left->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      rowCentre(left, rowOf(left, "b.txt")));
    EXPECT_TRUE(left->markedRows().empty());
    EXPECT_EQ(cursorName(left), "b.txt");
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(left, rowOf(left, "d.txt")));
    EXPECT_EQ(names(left, left->markedRows()), QStringList{"d.txt"});
    left->setCursorRow(rowOf(left, "a.txt"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier,
                      rowCentre(left, rowOf(left, "c.txt")));
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(cursorName(left), "c.txt");
}

TEST_F(MarksTest, TabKeepsTheMarksOfBothPanelsAndOnlyTheActiveOneDrawsItsBar) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    PanelWidget* right = form->rightPanel();
    form->setActivePanel(left);
    left->list()->setFocus();
    left->selectRow(rowOf(left, "a.txt"));
    key(left, Qt::Key_Insert);
    key(left, Qt::Key_Insert);
    right->setMarked(rowOf(right, "r.txt"), true);

    key(left, Qt::Key_Tab);
    EXPECT_EQ(form->activePanel(), right);
    EXPECT_TRUE(right->list()->isActive());
    EXPECT_FALSE(left->list()->isActive());
    EXPECT_TRUE(right->pathLabel()->autoFillBackground());
    EXPECT_FALSE(left->pathLabel()->autoFillBackground());
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(names(right, right->markedRows()), QStringList{"r.txt"});
    // Back again: the left cursor is where it was.
    key(right, Qt::Key_Tab);
    EXPECT_EQ(form->activePanel(), left);
    EXPECT_EQ(cursorName(left), "c.txt");
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(names(right, right->markedRows()), QStringList{"r.txt"});
}

// An editor writes and removes a swap file while the program is in the background: the
// re-read on activation keeps the cursor and the marks.
TEST_F(MarksTest, ReadAgainOnActivationKeepsCursorAndMarks) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->selectRow(rowOf(left, "c.txt"));
    left->setMarked(rowOf(left, "a.txt"), true);
    left->setMarked(rowOf(left, "d.txt"), true);

    writeFile(path("left/.c.txt.swp"));
    ASSERT_TRUE(waitUntil([&] { return left->panel().state().changed; }));
    QFile::remove(path("left/.c.txt.swp"));
    QFile::remove(path("left/d.txt"));
    form->refreshChangedPanels();
    settle(*form);
    EXPECT_EQ(cursorName(left), "c.txt");
    EXPECT_EQ(names(left, left->markedRows()), QStringList{"a.txt"});

    // F11 keeps them as well.
    form->refreshAction->trigger();
    settle(*form);
    EXPECT_EQ(cursorName(left), "c.txt");
    EXPECT_EQ(names(left, left->markedRows()), QStringList{"a.txt"});
}

// Every cursor move of the active panel names the item the next start selects, however the
// cursor got there.
TEST_F(MarksTest, KeyboardNavigationIsWhatTheNextStartSelects) {
    writeConfig("[Kivalasztott]\nKivalasztottFIL=1\n");
    {
        auto form = startForm();
        PanelWidget* left = form->leftPanel();
        left->list()->setFocus();
        left->selectRow(left->panel().findFolderRow("sub"));
        key(left, Qt::Key_Return);
        settle(*form);
        EXPECT_EQ(form->config().rememberedItem, path("left/sub/"));
        key(left, Qt::Key_Backspace);
        settle(*form);
        EXPECT_EQ(form->config().rememberedItem, path("left/sub"));
        key(left, Qt::Key_End);
        key(left, Qt::Key_Up);
        EXPECT_EQ(form->config().rememberedItem, path("left/c.txt"));
        // The inactive panel's cursor is not what the next start looks for.
        form->rightPanel()->selectRow(rowOf(form->rightPanel(), "r.txt"));
        EXPECT_EQ(form->config().rememberedItem, path("left/c.txt"));
    }
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.readString("MenteshezmyFileName", "MenteshezFileName", ""), path("left/c.txt"));
    auto form = startForm();
    EXPECT_EQ(cursorName(form->leftPanel()), "c.txt");
}

TEST_F(MarksTest, TypeAheadFindsFoldersByNameAndExactCaseComesFirst) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->list()->setFocus();
    left->selectRow(0);
    QTest::keyClicks(left->list(), "tm");
    EXPECT_EQ(cursorName(left), "tmp");
    EXPECT_TRUE(left->markedRows().empty());

    // Up from "docs" lands on "docs", not on "Docs" beside it.
    left->selectRow(rowOf(left, "docs"));
    key(left, Qt::Key_Return);
    settle(*form);
    key(left, Qt::Key_Backspace);
    settle(*form);
    EXPECT_EQ(cursorName(left), "docs");
    left->selectRow(rowOf(left, "Docs"));
    key(left, Qt::Key_Return);
    settle(*form);
    key(left, Qt::Key_Backspace);
    settle(*form);
    EXPECT_EQ(cursorName(left), "Docs");
}

TEST_F(MarksTest, SortingAgainKeepsMarksAndCursor) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    left->selectRow(rowOf(left, "b.txt"));
    left->setMarked(rowOf(left, "a.txt"), true);
    left->setMarked(rowOf(left, "tmp"), true);
    left->list()->header()->sectionClicked(0);
    settle(*form);
    EXPECT_EQ(cursorName(left), "b.txt");
    EXPECT_EQ(names(left, left->markedRows()), (QStringList{"tmp", "a.txt"}));
}

TEST_F(MarksTest, TheWheelOverTheTabStripLeavesTheTabAlone) {
    writeConfig();
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    PanelChrome* chrome = form->chrome(left);
    chrome->addTab();
    chrome->addTab();
    ASSERT_EQ(left->tabBar()->count(), 2);
    const int before = left->tabBar()->currentIndex();
    const QPoint at = left->tabBar()->tabRect(0).center();
    QWheelEvent wheel(at, left->tabBar()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(left->tabBar(), &wheel);
    EXPECT_EQ(left->tabBar()->currentIndex(), before);
    EXPECT_EQ(chrome->tabs().active(), before);
}

// The keys users bring from other two-panel file managers, each on a key the program leaves
// free, and what they do.
TEST_F(MarksTest, KeyboardHabitsUsersBring) {
    makeTree({"left/.dotfile", "right/.dotfile"});
    writeConfig();
    {
        auto form = startForm();
        PanelKeys* keys = form->panelKeys();
        const std::pair<QAction*, QKeySequence> bindings[] = {
            {keys->parentAction, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            {keys->backAction, QKeySequence(Qt::ALT | Qt::Key_Left)},
            {keys->forwardAction, QKeySequence(Qt::ALT | Qt::Key_Right)},
            {keys->newTabAction, QKeySequence(Qt::CTRL | Qt::Key_T)},
            {keys->closeTabAction, QKeySequence(Qt::CTRL | Qt::Key_W)},
            {keys->nextTabAction, QKeySequence(Qt::CTRL | Qt::Key_Tab)},
            {keys->swapAction, QKeySequence(Qt::CTRL | Qt::Key_U)},
            {keys->hiddenAction, QKeySequence(Qt::CTRL | Qt::Key_H)},
        };
        for (const auto& [action, sequence] : bindings) {
            EXPECT_EQ(action->shortcut(), sequence) << sequence.toString().toStdString();
        }
        EXPECT_TRUE(form->refreshAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_R)));
        EXPECT_TRUE(form->renameAction->shortcuts().contains(QKeySequence(Qt::SHIFT | Qt::Key_F6)));

        PanelWidget* left = form->leftPanel();
        PanelWidget* right = form->rightPanel();
        form->setActivePanel(left);
        left->list()->setFocus();

        // Keypad: "+" marks by a mask, "*" inverts, "-" unmarks by a mask.
        dialogs.inputAnswers = {QString("*.txt")};
        key(left, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(names(left, left->markedRows()),
                  (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
        key(left, Qt::Key_Asterisk, Qt::KeypadModifier);
        EXPECT_EQ(names(left, left->markedRows()),
                  (QStringList{"Docs", "docs", "sub", "tmp", ".dotfile"}));
        dialogs.inputAnswers = {QString("*")};
        key(left, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_TRUE(left->markedRows().empty());
        // Each question offers its own last answer: unmarking does not start from "*.txt".
        ASSERT_EQ(dialogs.calls.size(), 2u);
        EXPECT_EQ(dialogs.calls[0].initial, "*");
        EXPECT_EQ(dialogs.calls[1].title, "Unmark");
        EXPECT_EQ(dialogs.calls[1].initial, "*");
        dialogs.inputAnswers = {QString("*.log"), QString("d*")};
        key(left, Qt::Key_Plus, Qt::KeypadModifier);
        key(left, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(dialogs.calls[2].initial, "*.txt");
        EXPECT_EQ(dialogs.calls[3].initial, "*");
        dialogs.inputAnswers = {QString("*"), QString("*")};
        key(left, Qt::Key_Minus, Qt::KeypadModifier);
        key(left, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(dialogs.calls[4].initial, "d*");
        EXPECT_EQ(dialogs.calls[5].initial, "*.log");
        dialogs.inputAnswers = {QString("*")};
        key(left, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_TRUE(left->markedRows().empty());
        dialogs.clear();

        // Ctrl+H: the dot files go in both panels, and come back.
        keys->hiddenAction->trigger();
        settle(*form);
        EXPECT_EQ(rowOf(left, ".dotfile"), -1);
        EXPECT_EQ(rowOf(right, ".dotfile"), -1);
        EXPECT_GE(rowOf(left, ".."), 0);

        // Ctrl+PgUp from "sub", then back and forward.
        left->selectRow(rowOf(left, "sub"));
        key(left, Qt::Key_Return);
        settle(*form);
        keys->parentAction->trigger();
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("left/"));
        EXPECT_EQ(cursorName(left), "sub");
        keys->backAction->trigger();
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("left/sub/"));
        keys->forwardAction->trigger();
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("left/"));
        EXPECT_EQ(cursorName(left), "sub");

        // Ctrl+U: each panel shows the other's folder, the cursor on the other's entry.
        right->selectRow(rowOf(right, "r.txt"));
        keys->swapAction->trigger();
        settle(*form);
        EXPECT_EQ(left->panel().state().folder, path("right/"));
        EXPECT_EQ(right->panel().state().folder, path("left/"));
        EXPECT_EQ(cursorName(left), "r.txt");
        EXPECT_EQ(cursorName(right), "sub");

        // Ctrl+T, Ctrl+Tab, Ctrl+W on the active panel's tabs.
        keys->newTabAction->trigger();
        keys->newTabAction->trigger();
        EXPECT_EQ(left->tabBar()->count(), 2);
        keys->nextTabAction->trigger();
        settle(*form);
        EXPECT_EQ(left->tabBar()->currentIndex(), 1);
        keys->closeTabAction->trigger();
        settle(*form);
        EXPECT_EQ(left->tabBar()->count(), 1);
    }
    IniFile ini;
    ASSERT_EQ(ini.load(ConfigFile::configFilePath()), IniFile::LoadStatus::Loaded);
    EXPECT_FALSE(ini.readBool("Vegyes", "ShowHidden", true));
    auto form = startForm();
    EXPECT_FALSE(form->config().showHidden);
    EXPECT_EQ(rowOf(form->leftPanel(), ".dotfile"), -1);
}
