// The mouse and keys of a panel's list that lead to the commands: the slow second click that
// renames in place, and Insert that marks rows for copy, move and delete.
#include "commandsfixture.h"

#include "fileops/ui/renameeditor.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <functional>

namespace {

// Sends real mouse and key events to the left panel's list. Rows appear in the order "..", folder,
// a.txt, b.txt, which the steps with Down and Insert depend on.
class ListInputTest : public CommandsFixture {
protected:
    ListInputTest() {
        // Short, so that waiting it out keeps the tests quick.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(120);
        makeFolder("left/folder");
        makeFile("left/a.txt", "a");
        makeFile("left/b.txt", "b");
        makeFolder("right");
        show(left, path("left"));
        show(right, path("right"));
        // Clicks are aimed at rectangles the list works out from its layout, so the panel needs a
        // size and has to be on screen before the first one.
        left.resize(600, 400);
        left.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&left));
    }

    ~ListInputTest() override {
        // The interval belongs to the whole application, so tests that run later in the same
        // process would otherwise keep the short one.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval_);
    }

    // On the name text itself.
    QPoint rowCentre(const QString& name) { return left.nameTextRect(rowOf(left, name)).center(); }
    void click(const QString& name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(left.list()->viewport(), Qt::LeftButton, mods, rowCentre(name));
    }
    // In the row's name cell, beside the name text.
    void clickBesideTheName(const QString& name) {
        const int row = rowOf(left, name);
        const QRect cell = left.list()->visualRect(left.panel().model().index(row, 0));
        // The click lands 4 pixels inside the cell's right edge. At least 10 pixels must be free
        // beside the text, or it would hit the name and test the wrong thing.
        ASSERT_LT(left.nameTextRect(row).right() + 10, cell.right());
        QTest::mouseClick(left.list()->viewport(), Qt::LeftButton, {},
                          QPoint(cell.right() - 4, cell.center().y()));
    }
    // Press, release, press, double click, release: what a real double click delivers.
    void doubleClick(const QString& name) {
        QWidget* viewport = left.list()->viewport();
        const QPoint at = rowCentre(name);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    static void waitLongerThanADoubleClick() {
        // With the interval at 120 ms this waits about 220 ms, enough for a delayed rename to have
        // opened if one was pending.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
    bool editorOpen() const { return !renamer->editor()->isHidden(); }

private:
    // Members are initialised before the constructor's body runs, so this holds the value from
    // before it is shortened.
    const int savedInterval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

TEST_F(ListInputTest, SlowSecondClickOnTheSelectedRowRenamesLikeF9) {
    click("a.txt");
    waitLongerThanADoubleClick();
    EXPECT_FALSE(editorOpen()) << "the click that selects the row does not rename";

    click("a.txt");
    // Not at once: a second click could still make it a double click.
    EXPECT_FALSE(editorOpen());
    // The editor opens by timer once a double click is ruled out, so the test polls for it instead
    // of sleeping a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorOpen(); }, 3000));
    EXPECT_TRUE(left.panel().state().renaming);
    EXPECT_EQ(renamer->editor()->text(), "a.txt");

    // Selecting everything first makes the typed text replace the whole name, whatever part the
    // editor had selected.
    QTest::keyClick(renamer->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(renamer->editor(), "c.txt");
    QTest::keyClick(renamer->editor(), Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QFileInfo::exists(path("left/c.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("left/a.txt")));
    // The cursor has to follow the item to its new name, as the row may move when the folder is
    // read again.
    EXPECT_EQ(left.panel().state().entries[size_t(left.currentRow())].RealName, "c.txt");
    EXPECT_FALSE(left.panel().state().renaming);
}

TEST_F(ListInputTest, ClicksThatDoNotRename) {
    struct Case {
        const char* what;
        // Runs after a.txt was selected by a first click and the double-click time has passed, so
        // a plain click on its name here would rename.
        std::function<void()> secondClick;
    };
    const std::vector<Case> cases = {
        {"a double click", [this] { doubleClick("a.txt"); }},
        {"a click with Ctrl", [this] { click("a.txt", Qt::ControlModifier); }},
        {"a click on another row", [this] { click("b.txt"); }},
        {"a click beside the name text", [this] { clickBesideTheName("a.txt"); }},
        {"a second click just after a double click's time",
         [this] {
             // b.txt is selected by the first of these clicks, and the second comes about 130 ms
             // later: too late for a double click, yet too soon to count as the slow second click.
             click("b.txt");
             QTest::qWait(QApplication::doubleClickInterval() + 10);
             click("b.txt");
         }},
        {"a key between the click and the wait",
         [this] {
             click("a.txt");
             // The click alone would start the wait for a rename. The key moves the cursor away,
             // and the pending rename has to be dropped with it.
             QTest::keyClick(left.list(), Qt::Key_Down);
         }},
        {"a panel showing a shell place",
         [this] {
             left.panel().state().shellMode = true;
             click("a.txt");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(left, path("left"));
        // The last case leaves this flag set, and the clicks on ".." after the loop need an
        // ordinary folder as well.
        left.panel().state().shellMode = false;
        click("a.txt");
        waitLongerThanADoubleClick();
        c.secondClick();
        // A rename would open only after this time, so checking at once would pass even if one
        // were on its way.
        waitLongerThanADoubleClick();
        EXPECT_FALSE(editorOpen());
        EXPECT_FALSE(left.panel().state().renaming);
    }

    // The parent row is never renamed.
    show(left, path("left"));
    click("..");
    waitLongerThanADoubleClick();
    // This is the same slow pair of clicks that renames a.txt, so only the kind of row makes the
    // difference.
    click("..");
    waitLongerThanADoubleClick();
    EXPECT_FALSE(editorOpen());
    EXPECT_FALSE(left.panel().state().renaming);
}

TEST_F(ListInputTest, AClickOnAnotherRowKeepsTheTypedNameAndEscAloneAbandonsIt) {
    struct Case {
        const char* what;
        std::function<void()> leave;
        // Both cases type c.txt over a.txt. Leaving by a click commits it, leaving by Esc keeps
        // the old name.
        const char* left; // the name on disk afterwards
    };
    const std::vector<Case> cases = {
        {"a click on another row", [this] { click("b.txt"); }, "c.txt"},
        {"Esc", [this] { QTest::keyClick(renamer->editor(), Qt::Key_Escape); }, "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(left, path("left"));
        left.selectRow(rowOf(left, "a.txt"));
        renamer->AtnevezesProc(&left);
        // The editor opens once the item's drive has answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorOpen(); }, 10000));
        // Being visible is not enough: the click on another row ends the edit by taking the focus
        // away, so the editor must have it first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return renamer->editor()->hasFocus(); }, 3000));
        QTest::keyClick(renamer->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(renamer->editor(), "c.txt");
        c.leave();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(editorOpen());
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("left/") + c.left)));
        EXPECT_FALSE(left.panel().state().renaming);
        // The committed case has renamed the file, so the old name is put back for the next case
        // to start from a.txt.
        if (QFileInfo::exists(path("left/c.txt"))) {
            ASSERT_TRUE(QFile::rename(path("left/c.txt"), path("left/a.txt")));
        }
    }
}

TEST_F(ListInputTest, InsertMarksRowsAndMovesDown) {
    left.selectRow(rowOf(left, ".."));
    left.list()->setFocus();
    QTest::keyClick(left.list(), Qt::Key_Insert);
    EXPECT_TRUE(left.markedRows().empty()) << "the parent row is never marked";
    // Insert still moves the cursor down from the parent row, although it marks nothing there.
    EXPECT_EQ(left.currentRow(), rowOf(left, "folder"));

    // The cursor's own selection stays when Insert marks more rows.
    QTest::keyClick(left.list(), Qt::Key_Down);
    ASSERT_EQ(left.currentRow(), rowOf(left, "a.txt"));
    QTest::keyClick(left.list(), Qt::Key_Insert);
    QTest::keyClick(left.list(), Qt::Key_Insert);
    // The first Insert acts on a.txt and steps to b.txt, the second acts on b.txt, which has no
    // row below it.
    EXPECT_EQ(left.selectedRows(), (std::vector<int>{rowOf(left, "a.txt"), rowOf(left, "b.txt")}));
    EXPECT_EQ(left.currentRow(), rowOf(left, "b.txt")) << "the last row keeps the cursor";

    // Insert on a marked row takes the mark away.
    QTest::keyClick(left.list(), Qt::Key_Insert);
    EXPECT_EQ(left.selectedRows(), std::vector<int>{rowOf(left, "a.txt")});

    // What is marked is what the commands work on.
    QTest::keyClick(left.list(), Qt::Key_Insert);
    settings.confirmCopy = false;
    settings.threadCopy = false;
    commands->MasolasActionExecute();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(QFileInfo::exists(path("right/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("right/b.txt")));
}

} // namespace
