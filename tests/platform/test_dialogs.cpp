#include "platform/ui/widgetdialogs.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

TEST(ScriptedDialogs, RecordsEveryCallAndAnswersFromTheQueues) {
    ScriptedDialogs dialogs;
    dialogs.messageAnswers = {Yes, No};
    dialogs.inputAnswers = {QString("new name")};
    dialogs.saveFileAnswers = {"/tmp/out.zip"};
    dialogs.openFileAnswers = {"/tmp/in.txt"};
    dialogs.folderAnswers = {"/home"};
    QFont font("DejaVu Sans", 12);
    dialogs.fontAnswers = {font};

    EXPECT_EQ(dialogs.message("Delete?\r\nreport.txt", MessageIcon::Question, Yes | No, "Confirm"),
              Yes);
    EXPECT_EQ(dialogs.message("Again?", MessageIcon::Warning, Yes | No), No);
    EXPECT_EQ(dialogs.inputText("Rename", "New name:", "old"), QString("new name"));
    EXPECT_EQ(dialogs.saveFileName("Save", "/tmp", "Zip (*.zip)"), "/tmp/out.zip");
    EXPECT_EQ(dialogs.openFileName("Open", "/tmp", "Text (*.txt)"), "/tmp/in.txt");
    EXPECT_EQ(dialogs.chooseFolder("Folder", "/"), "/home");
    EXPECT_EQ(dialogs.chooseFont(QFont()), font);

    ASSERT_EQ(dialogs.calls.size(), 7u);
    const ScriptedDialogs::Call& first = dialogs.calls[0];
    EXPECT_EQ(first.kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(first.text, "Delete?\r\nreport.txt");
    EXPECT_EQ(first.icon, MessageIcon::Question);
    EXPECT_EQ(first.buttons, Yes | No);
    EXPECT_EQ(first.title, "Confirm");
    EXPECT_EQ(dialogs.calls[2].kind, ScriptedDialogs::Kind::InputText);
    EXPECT_EQ(dialogs.calls[2].text, "New name:");
    EXPECT_EQ(dialogs.calls[2].initial, "old");
    EXPECT_EQ(dialogs.calls[3].kind, ScriptedDialogs::Kind::SaveFileName);
    EXPECT_EQ(dialogs.calls[3].filter, "Zip (*.zip)");
    EXPECT_EQ(dialogs.calls[5].kind, ScriptedDialogs::Kind::ChooseFolder);
    EXPECT_EQ(dialogs.calls[5].initial, "/");
    EXPECT_EQ(dialogs.messages(), QStringList({"Delete?\r\nreport.txt", "Again?"}));

    // Empty queues answer "cancelled".
    EXPECT_FALSE(dialogs.inputText("t", "l", "i").has_value());
    EXPECT_TRUE(dialogs.saveFileName("t", "/", "").isEmpty());
    EXPECT_TRUE(dialogs.openFileName("t", "/", "").isEmpty());
    EXPECT_TRUE(dialogs.chooseFolder("t", "/").isEmpty());
    EXPECT_FALSE(dialogs.chooseFont(QFont()).has_value());
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::ChooseFont);

    dialogs.clear();
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(ScriptedDialogs, EmptyQueueTakesTheSafeWayOut) {
    struct Case {
        Buttons offered;
        Button defaultAnswer;
        Button expected;
    };
    const Case cases[] = {
        {Ok, NoButton, Ok},
        {Ok | Cancel, NoButton, Cancel},
        {Yes | No, NoButton, No},
        {Yes | No | Cancel, NoButton, Cancel},
        {Abort | Retry | Ignore, NoButton, Abort},
        {Retry | Cancel, NoButton, Cancel},
        {NoButton, NoButton, Ok}, // a box without buttons still has OK
        {Yes | No, Yes, Yes},
        {Yes | No, Retry, No}, // a default that is not offered is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "offered " << c.offered << " default " << c.defaultAnswer);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = c.defaultAnswer;
        EXPECT_EQ(dialogs.message("?", MessageIcon::Question, c.offered), c.expected);
    }
}

namespace {

// Runs check on the modal dialog once it is shown; the check closes it.
void whenModal(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        check(modal);
    });
}

} // namespace

TEST(WidgetDialogs, MessageBoxShowsPlainTextWithLineBreaks) {
    WidgetDialogs dialogs;
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        format = box->textFormat();
        title = box->windowTitle();
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Button answer =
        dialogs.message("Copy <b>a</b>?\r\nfrom\rhere\nto there", MessageIcon::Warning, Ok, "Copy");
    EXPECT_EQ(answer, Ok);
    EXPECT_EQ(shownText, "Copy <b>a</b>?\nfrom\nhere\nto there");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, "Copy");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(WidgetDialogs, EnterTakesTheFirstButtonAndEscapeTheWayOut) {
    struct Case {
        Buttons offered;
        Qt::Key key;
        Button expected;
    };
    const Case cases[] = {
        {Yes | No, Qt::Key_Return, Yes},
        {Yes | No, Qt::Key_Escape, No},
        {Yes | No | Cancel, Qt::Key_Escape, Cancel},
        {Ok | Cancel, Qt::Key_Return, Ok},
        {Retry | Cancel, Qt::Key_Return, Retry},
        {Abort | Retry | Ignore, Qt::Key_Return, Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offered " << c.offered << " key " << c.key);
        WidgetDialogs dialogs;
        whenModal([&](QWidget* w) { QTest::keyClick(w, c.key); });
        EXPECT_EQ(dialogs.message("?", MessageIcon::Question, c.offered), c.expected);
    }
}

// The copy and move question: its text, then the destination box with the cursor at the end,
// so what is typed goes after the folder; Enter answers with the first button whatever the
// box holds, Esc takes the way out.
TEST(WidgetDialogs, AQuestionWithATargetBox) {
    struct Case {
        Buttons offered;
        const char* typed;
        Qt::Key key;
        Button expected;
        const char* target;
    };
    const Case cases[] = {
        {Yes | No, "new.txt", Qt::Key_Return, Yes, "/dest/new.txt"},
        {Yes | No, "", Qt::Key_Return, Yes, "/dest/"},
        {Yes | No, "x", Qt::Key_Escape, No, "/dest/x"},
        {Yes | No | Cancel, "", Qt::Key_Escape, Cancel, "/dest/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WidgetDialogs dialogs;
        QString label;
        whenModal([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Enable copying");
            auto* edit = w->findChild<QLineEdit*>("Target");
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(edit->cursorPosition(), edit->text().size());
            for (QLabel* l : w->findChildren<QLabel*>()) {
                label += l->text() + "|";
            }
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            QTest::keyClick(QApplication::focusWidget(), c.key);
        });
        const TargetAnswer answer =
            dialogs.messageWithTarget("Copy <b>a</b>?\rfrom here", MessageIcon::Question, c.offered,
                                      "Enable copying", "Copy to:", "/dest/");
        EXPECT_EQ(answer.button, c.expected);
        EXPECT_EQ(answer.target, c.target);
        EXPECT_TRUE(label.contains("|Copy <b>a</b>?\nfrom here|")) << label.toStdString();
        EXPECT_TRUE(label.contains("|Copy to:|")) << label.toStdString();
    }
}

TEST(WidgetDialogs, InputTextReturnsTheTextOrNothing) {
    WidgetDialogs dialogs;
    QString label;
    whenModal([&](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(input, nullptr);
        label = input->labelText();
        EXPECT_EQ(input->textValue(), "old.txt");
        input->setTextValue("new.txt");
        input->accept();
    });
    EXPECT_EQ(dialogs.inputText("Rename", "New name:", "old.txt"), QString("new.txt"));
    EXPECT_EQ(label, "New name:");

    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.inputText("Rename", "New name:", "old.txt").has_value());
}

TEST(WidgetDialogs, AnInputBoxIsWideEnoughForItsTitle) {
    // A short label under a long title: the window manager would cut the title
    // ("Create…folder") if the box were only as wide as its label and field.
    WidgetDialogs dialogs;
    const QString title = QStringLiteral("Új könyvtár létehozása, a hosszabbik cím kedvéért");
    int width = 0;
    int needed = 0;
    for (const bool password : {false, true}) {
        whenModal([&](QWidget* w) {
            width = w->width();
            needed = w->fontMetrics().horizontalAdvance(title) + 160;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        if (password) {
            dialogs.inputPassword(title, "Jelszó:");
        } else {
            dialogs.inputText(title, "Név:", QString());
        }
        EXPECT_GE(width, needed) << password;
    }
}

TEST(WidgetDialogs, LineBreakNormalisation) {
    EXPECT_EQ(WidgetDialogs::normalizeLineBreaks("a\r\nb\rc\nd\r\n\r\ne"), "a\nb\nc\nd\n\ne");
    EXPECT_EQ(WidgetDialogs::normalizeLineBreaks("\r\r\n"), "\n\n");
}
