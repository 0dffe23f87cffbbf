// Ctrl+Q: the other panel gives its place to the quick view of the active panel's cursor file,
// which follows the cursor; Ctrl+Q again gives the panel back with its folder, marks and
// cursor; Tab goes into the quick view and back; making the covered panel active closes it.
#include "mainformfixture.h"

#include "app/quickviewcommand.h"
#include "viewer/ui/picturebox.h"
#include "viewer/ui/quickviewpanel.h"
#include "viewer/ui/textview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QuickViewCommandTest : public MainFormFixture {
protected:
    QuickViewCommandTest() {
        addVolume("/");
        makeTree({"left/sub/", "right/", "right/r1.txt", "right/r2.txt", "right/r3.txt"});
        writeFile(path("left/a.txt"), "alpha text\n");
        writeFile(path("left/b.bin"), QByteArray("\x01\x02", 2));
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path("left/c.png"));
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    static QuickViewCommand* command(MainForm& form) { return form.findChild<QuickViewCommand*>(); }
    // The cursor of the active left panel to name, as the arrow keys put it there.
    static void cursorTo(MainForm& form, const QString& name) {
        PanelWidget* left = form.leftPanel();
        left->setCursorRow(rowOf(left, name));
    }
    static bool showsSettled(QuickViewPanel* view) {
        return QTest::qWaitFor([view] { return !view->loading(); }, 20000);
    }
};

TEST_F(QuickViewCommandTest, TheQuickViewFollowsTheCursorAndGivesThePanelBack) {
    auto form = startForm();
    QuickViewCommand* quick = command(*form);
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->action()->text(), "Quick view");
    EXPECT_EQ(quick->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(form->mainMenu(MainForm::MainMenu::Commands)->actions().contains(quick->action()));

    // The right panel's own state: a mark and the cursor on r3.
    PanelWidget* right = form->rightPanel();
    right->setMarked(rowOf(right, "r1.txt"), true);
    right->setCursorRow(rowOf(right, "r3.txt"));
    const QStringList marks = right->markedNames();
    const int cursor = right->currentRow();

    form->setActivePanel(form->leftPanel());
    cursorTo(*form, "a.txt");
    quick->action()->trigger();
    ASSERT_TRUE(quick->isOn());
    QuickViewPanel* view = quick->view();
    EXPECT_EQ(quick->covered(), right);
    EXPECT_EQ(view->parentWidget(), right);
    EXPECT_EQ(view->geometry(), right->rect());
    ASSERT_TRUE(showsSettled(view));
    EXPECT_EQ(view->currentPage(), view->textView());
    EXPECT_EQ(view->textView()->document().line(0), "alpha text");
    EXPECT_EQ(view->caption()->text(), "a.txt   11 bytes");

    cursorTo(*form, "c.png");
    ASSERT_TRUE(showsSettled(view));
    EXPECT_EQ(view->currentPage(), view->pictureBox());
    EXPECT_TRUE(view->caption()->text().startsWith("c.png   20 x 10 px"));

    cursorTo(*form, "sub");
    EXPECT_EQ(view->currentPage(), view->message());
    EXPECT_EQ(view->message()->text(), "Folder");
    EXPECT_EQ(view->caption()->text(), "sub");

    // The right panel was never touched.
    quick->action()->trigger();
    EXPECT_FALSE(quick->isOn());
    EXPECT_FALSE(quick->action()->isChecked());
    EXPECT_EQ(form->findChild<QuickViewPanel*>(), nullptr);
    EXPECT_EQ(right->panel().state().folder, path("right") + "/");
    EXPECT_EQ(right->markedNames(), marks);
    EXPECT_EQ(right->currentRow(), cursor);
    EXPECT_EQ(form->activePanel(), form->leftPanel());
}

TEST_F(QuickViewCommandTest, TabGoesIntoTheQuickViewAndBack) {
    auto form = startForm();
    form->setActivePanel(form->leftPanel());
    form->leftPanel()->list()->setFocus();
    cursorTo(*form, "a.txt");
    QuickViewCommand* quick = command(*form);
    quick->action()->trigger();
    ASSERT_TRUE(showsSettled(quick->view()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->leftPanel()->list(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), quick->view()->textView());
    EXPECT_EQ(form->activePanel(), form->leftPanel());
    // The text's own keys win over the window's (Ctrl+C there copies files).
    QTest::keyClick(quick->view()->textView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(quick->view()->textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha text\n");
    QTest::keyClick(quick->view()->textView(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->leftPanel()->list());
}

TEST_F(QuickViewCommandTest, MakingTheCoveredPanelActiveGivesItBack) {
    auto form = startForm();
    form->setActivePanel(form->leftPanel());
    QuickViewCommand* quick = command(*form);
    quick->action()->trigger();
    ASSERT_TRUE(quick->isOn());
    Q_EMIT form->rightPanel()->activated(form->rightPanel());
    EXPECT_FALSE(quick->isOn());
    EXPECT_EQ(form->findChild<QuickViewPanel*>(), nullptr);
}

} // namespace
