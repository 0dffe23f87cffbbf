// The viewer's find and its steps through the panel's files, through the window's keys: Ctrl+F
// and F7 ask, F3 and Shift+F3 go on and back, Esc stops a search before it closes the window;
// N, P, Ctrl+Right and Ctrl+Left step through the files, Alt+Right and Alt+Left where the text
// view takes the letters.
#include "viewer/ui/hexpanel.h"
#include "viewer/ui/imageform.h"
#include "viewer/ui/textview.h"
#include "viewer/ui/viewerfind.h"

#include "settings/languagetable.h"
#include "support/fakelauncher.h"
#include "support/scripteddialogs.h"
#include "viewertestdata.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens a real window with scripted dialogs and a temporary folder. The tests keep the window in a
// local variable, so it is gone before the members here that were handed to it.
class ViewerFindTest : public ::testing::Test {
protected:
    // Returns only when the window is on the screen and the file has been loaded, so a test can
    // look at the views and press keys at once. files is the panel's list that N and P step
    // through; left empty, there is nothing to step to.
    std::unique_ptr<TImageForm> open(const QString& path, const QStringList& files = {}) {
        ViewerServices services{
            dialogs,   launcher, language, true, dir.filePath(QStringLiteral("vxcmd.ini")),
            dir.path()};
        services.panelFiles = files;
        auto form = std::make_unique<TImageForm>(path, services);
        form->resize(1000, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        settle(*form);
        return form;
    }
    // Waits up to 20 seconds until neither loading nor a search is going on. Events are processed
    // first, so that work still waiting in the queue can begin before the form is found idle, and
    // once more after, for what the end of the work has queued.
    static void settle(TImageForm& form) {
        QApplication::processEvents();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !form.busy() && !form.find()->running(); }, 20000));
        QApplication::processEvents();
    }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }
    // A key as the hand presses it, to the widget that has the focus in the window.
    static void press(TImageForm& form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The form's own focus widget is used, not the application's, so keys arrive even if the
        // window system has not made the window active. With no focus in the form, the form itself
        // gets the key.
        QWidget* focus = form.focusWidget() ? form.focusWidget() : &form;
        QTest::keyClick(focus, Qt::Key(key), mods);
    }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    LanguageTable language;
};

} // namespace

TEST_F(ViewerFindTest, TheTextViewFindsOnAndBackWithoutRegardToCase) {
    auto form = open(file("notes.txt", "Alpha beta\ngamma BETA\nbeta end\n"));
    TextView* text = form->textView();
    ASSERT_TRUE(text->isVisible());
    // The answer must be ready before the key is pressed, as the dialog takes it while the key is
    // being handled.
    dialogs.inputAnswers = {QString("beta")};
    press(*form, Qt::Key_F, Qt::ControlModifier);
    settle(*form);
    // One call is the question itself; a "not found" message would have been a second.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().title, "Find");
    EXPECT_EQ(dialogs.last().text, "Text to find:");
    EXPECT_EQ(text->selectedText(), "beta");
    // The cursor stands after the match: "beta" takes columns 6 to 9 of "Alpha beta", so it ends
    // at 10.
    EXPECT_EQ(text->cursorPosition(), (viewer::TextPosition{0, 10}));

    press(*form, Qt::Key_F3);
    settle(*form);
    // The selection is the text as the file has it, not as it was typed.
    EXPECT_EQ(text->selectedText(), "BETA");
    EXPECT_EQ(text->cursorPosition(), (viewer::TextPosition{1, 10}));
    press(*form, Qt::Key_F3);
    settle(*form);
    EXPECT_EQ(text->cursorPosition(), (viewer::TextPosition{2, 4}));
    // The status counts lines from 1, positions from 0, so line index 2 is shown as 3.
    EXPECT_EQ(form->statusPanel(0)->text(), "Found in line 3");

    // Going back must pass over the match now selected, or Shift+F3 would find the same one again.
    press(*form, Qt::Key_F3, Qt::ShiftModifier);
    settle(*form);
    EXPECT_EQ(text->cursorPosition(), (viewer::TextPosition{1, 10}));

    // Past the last one: said, and the selection stays.
    press(*form, Qt::Key_F3);
    // The first F3 returned to the match in the last line. The next one finds nothing more and
    // does not begin again at the top.
    settle(*form);
    press(*form, Qt::Key_F3);
    settle(*form);
    EXPECT_EQ(dialogs.messages(), QStringList{"\"beta\" was not found."});
    EXPECT_EQ(text->selectedText(), "beta");

    // F7 asks again, offering the selection.
    dialogs.inputAnswers = {std::nullopt};
    // With no answer given no search starts, so there is nothing to wait for; only the text
    // offered in the box is looked at.
    press(*form, Qt::Key_F7);
    EXPECT_EQ(dialogs.last().initial, "beta");
}

TEST_F(ViewerFindTest, TheHexViewFindsBytesOverTheFile) {
    QByteArray data(200000, '\0');
    // The two places are far apart: 1000 is 3E8 in hexadecimal and 150000 is 249F0, the offsets
    // the status shows below.
    data.replace(1000, 3, "\x4D\x5A\x90");
    data.replace(150000, 3, "\x4D\x5A\x90");
    auto form = open(file("data.bin", data));
    ASSERT_TRUE(form->hexPanel()->isVisible());
    dialogs.inputAnswers = {QString("4d 5a 90")};
    press(*form, Qt::Key_F7);
    settle(*form);
    EXPECT_EQ(dialogs.last().text, "Bytes to find (4D 5A 90, or \"text\" in quotes):");
    EXPECT_EQ(form->statusPanel(0)->text(), "Found at offset 3E8");
    const qint64 first = form->hexPanel()->offset();
    // offset() counts rows of 16 bytes, so byte 1000 is in row 62. This line and the next check
    // that row 62 is among the visible ones, without fixing where in the view it stands.
    EXPECT_LE(first, 1000 / 16);
    EXPECT_GT(first + form->hexPanel()->visibleRows(), 1000 / 16);

    press(*form, Qt::Key_F3);
    settle(*form);
    EXPECT_EQ(form->statusPanel(0)->text(), "Found at offset 249F0");
    // The second match is in row 9375, so the view has to scroll down to show it.
    EXPECT_GT(form->hexPanel()->offset(), first);

    // A pattern that is no pattern is refused with the reason.
    dialogs.inputAnswers = {QString("4D 5")};
    press(*form, Qt::Key_F, Qt::ControlModifier);
    // The last byte has a single digit, so the pattern is refused before any search begins. This
    // being message 0 also shows that the two finds before gave none.
    EXPECT_EQ(dialogs.messages().value(0),
              "Type bytes in hexadecimal (4D 5A 90) or a text in double quotes (\"MZ\").");
}

TEST_F(ViewerFindTest, EscStopsASearchBeforeItClosesTheWindow) {
    // 20 MiB without a match keeps the search busy long enough for the next key to reach it.
    auto form = open(file("big.bin", QByteArray(20 << 20, 'x')));
    dialogs.inputAnswers = {QString("\"never there\"")};
    press(*form, Qt::Key_F7);
    // There is no settle() before this, as it would wait for the search to end and leave Esc
    // nothing to stop.
    ASSERT_TRUE(form->find()->running());
    press(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->find()->running());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->statusPanel(0)->text(), "Search stopped");
    // Gives a late result of the stopped search time to arrive, so the next check proves that no
    // "not found" message follows.
    settle(*form);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // With no search running, the same key now closes the window.
    press(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ViewerFindTest, NAndPStepThroughThePanelsFiles) {
    const QString a = file("a.txt", "first text\n");
    const QString b = file("b.bin", QByteArray("\x01\x02", 2));
    const QString c = file("c.txt", "third text\n");
    // Opened in the middle of the list, so there is a step to take both ways. The two control
    // bytes of b.bin bring up the hex view, where N is free to mean the next file.
    auto form = open(b, {a, b, c});
    ASSERT_TRUE(form->hexPanel()->isVisible());
    press(*form, Qt::Key_N);
    settle(*form);
    EXPECT_EQ(form->fileName(), c);
    ASSERT_TRUE(form->textView()->isVisible());
    EXPECT_EQ(form->textView()->document().line(0), "third text");
    // c.txt is the last of the list, and stepping does not go round to the first.
    EXPECT_FALSE(form->nextFileAction()->isEnabled());

    // In the text view N is a letter, and Ctrl+Left a word move.
    form->textView()->setFocus();
    press(*form, Qt::Key_N);
    // This must stay inside the text. Were it taken as a step back, the file name checked below
    // would be b.bin.
    press(*form, Qt::Key_Left, Qt::ControlModifier);
    settle(*form);
    EXPECT_EQ(form->fileName(), c);
    EXPECT_EQ(form->textView()->document().line(0), "nthird text");
    press(*form, Qt::Key_Left, Qt::AltModifier);
    settle(*form);
    EXPECT_EQ(form->fileName(), b);
    ASSERT_TRUE(form->hexPanel()->isVisible());
    // The hex view is shown again, so Ctrl+Left steps through the files once more.
    press(*form, Qt::Key_Left, Qt::ControlModifier);
    settle(*form);
    EXPECT_EQ(form->fileName(), a);
    EXPECT_EQ(form->textView()->document().line(0), "first text");
    EXPECT_FALSE(form->previousFileAction()->isEnabled());
    // No dialog came up in the whole walk, not even on leaving c.txt with the typed letter in it.
    EXPECT_TRUE(dialogs.calls.empty());
}
