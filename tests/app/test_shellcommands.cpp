// The clipboard and drop commands through the main window: what Ctrl+Alt+C puts on the
// clipboard, what Ctrl+Alt+V, Ctrl+X and Ctrl+V do with it, drops onto a panel, and the bad
// input each of them must survive.
#include "mainformfixture.h"

#include "app/shellcommands.h"
#include "fileops/ui/openwithdialog.h"
#include "platform/fileclipboard.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The blank in "a b.txt" is there on purpose: it must be encoded in an address, and it would split
// the name in two if a command line were put together carelessly. The folder sub has a file in it,
// so copying a folder can be checked by its content.
class ShellCommandsTest : public MainFormFixture {
protected:
    ShellCommandsTest() {
        addVolume("/");
        makeTree({"left/", "right/", "left/a b.txt", "left/sub/", "left/sub/in.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Offers a single format, so the paste has nothing else to fall back on. The clipboard takes
    // ownership of the data, which is why it is created with new and not deleted here.
    static void setClipboard(const QString& format, const QByteArray& body) {
        auto* data = new QMimeData;
        data->setData(format, body);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // Looks at the entries the panel has read, not at the disk, so it tells whether the panel was
    // refreshed after a copy.
    static bool lists(PanelWidget* panel, const QString& name) {
        for (const TFileEntry& e : panel->panel().state().entries) {
            if (e.RealName == name) {
                return true;
            }
        }
        return false;
    }

    // Sends a drag over the window and drops it at pos (window coordinates).
    static bool drop(MainForm& form, const QPoint& pos, const QMimeData& data) {
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        // A window that refuses the drag gets no drop, as in a real drag.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &dropped);
        // The question comes once the drop has returned to the event loop.
        QCoreApplication::processEvents();
        // The drag offers copy and move; the result is true only if the window took the drop and
        // settled on copy.
        return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
    }

    // The list has its own coordinates, while drop() needs those of the window.
    static QPoint centreOf(MainForm& form, PanelWidget* panel) {
        return panel->list()->mapTo(&form, panel->list()->rect().center());
    }
};

TEST_F(ShellCommandsTest, CopyThenPasteCopiesIntoTheActivePanel) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a b.txt", "sub"});
    form->clipboardCopyAction->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The slashes stay as they are and every other special character is encoded, as the addresses
    // on the clipboard have it.
    const QByteArray base = QFile::encodeName(path("left")).toPercentEncoding("/");
    // The folder comes first although it was named second in the selection. Each address ends with
    // a carriage return and a line feed, the last one too.
    EXPECT_EQ(data->data("text/uri-list"),
              "file://" + base + "/sub\r\nfile://" + base + "/a%20b.txt\r\n");
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\n"));

    form->setActivePanel(form->rightPanel());
    form->clipboardPasteAction->trigger();
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("right/a b.txt")));
    EXPECT_TRUE(QFile::exists(path("right/sub/in.txt")));
    // The source is still there, which is what sets this apart from the cut in the next test.
    EXPECT_TRUE(QFile::exists(path("left/a b.txt")));
    EXPECT_TRUE(lists(form->rightPanel(), "a b.txt"));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();

    // Nothing selected empties the clipboard.
    selectInLeftPanel(*form, {});
    form->clipboardCopyAction->trigger();
    const QMimeData* emptied = QGuiApplication::clipboard()->mimeData();
    // An emptied clipboard can give no data at all or data without the file list; either will do.
    EXPECT_TRUE(!emptied || !emptied->hasFormat("text/uri-list"));
}

TEST_F(ShellCommandsTest, CutThenPasteMovesAndEmptiesTheClipboard) {
    auto form = startForm();
    selectInLeftPanel(*form, {"a b.txt"});
    form->shellCommands()->cutAction->trigger();
    // The address list looks the same for a cut and a copy. The first line of this format is what
    // tells the paste to move.
    EXPECT_TRUE(QGuiApplication::clipboard()
                    ->mimeData()
                    ->data("x-special/gnome-copied-files")
                    .startsWith("cut\n"));
    form->setActivePanel(form->rightPanel());
    form->shellCommands()->pasteFilesAction->trigger();
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("right/a b.txt")));
    EXPECT_FALSE(QFile::exists(path("left/a b.txt")));
    // The clipboard is emptied some time after the move, hence the wait. Left as it was, it would
    // offer a file that is no longer at that place.
    EXPECT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return !data || !data->hasFormat("text/uri-list");
    }));
}

TEST_F(ShellCommandsTest, ABadClipboardGetsAMessageAndOverwritesNothing) {
    auto form = startForm();
    form->setActivePanel(form->rightPanel());
    // A file of the same name as the one in the left folder, with its own content, which must come
    // through all the cases untouched.
    writeFile(path("right/a b.txt"), "keep me");
    const QByteArray gone =
        "file://" + QFile::encodeName(path("left/gone.txt")).toPercentEncoding("/");
    // The line break in the name is encoded as %0A, so the address still takes one line of the
    // list. Written raw it would break into two entries.
    const QByteArray newline =
        "file://" + QFile::encodeName(path("left/two\nlines")).toPercentEncoding("/");
    writeFile(path("left/two\nlines"), "x");
    writeFile(path("left/secret.txt"), "local");
    // The path is that of a file that does exist on this machine. Code that ignored the host name
    // would find it and copy it, and the check after the loop would see it in the right folder.
    const QByteArray otherMachine =
        "file://otherhost" + QFile::encodeName(path("left/secret.txt")).toPercentEncoding("/");
    struct Case {
        const char* label;
        QString format;
        QByteArray body;
        const char* message; // start of the one warning expected
    };
    // The second case mixes both kinds: "not a uri" is the 1 line counted in the warning, while
    // the good name beside it is still copied. The third has 50 MiB of plain text and no file
    // list, so it ends with the plain message that there are no files.
    const Case cases[] = {
        {"a file that no longer exists", "text/uri-list", gone + "\r\n",
         "These files do not exist:\n"},
        {"rubbish beside a good name", "text/uri-list", "not a uri\r\n" + newline + "\r\n",
         "1 lines were not file names."},
        {"a huge text", "text/plain", QByteArray(50 * 1024 * 1024, 'x'),
         "The clipboard holds no files."},
        {"a web address", "text/uri-list", "mailto:someone@example.org\r\n",
         "These addresses cannot be copied:\nmailto:someone@example.org"},
        // GIO would copy this machine's file of that path.
        {"another machine's file", "text/uri-list", otherMachine + "\r\n",
         "These addresses cannot be copied:\nfile://otherhost/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.clear();
        setClipboard(c.format, c.body);
        form->clipboardPasteAction->trigger();
        settle(*form);
        // Exactly one message, whatever the input. The test stops here if there is none, since
        // last() would then have nothing to give.
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.messages().join("|").toStdString();
        EXPECT_TRUE(dialogs.last().text.startsWith(QString::fromUtf8(c.message)))
            << dialogs.last().text.toStdString();
    }
    // The name with a line break came through; the other machine's file is not this one's.
    EXPECT_TRUE(QFile::exists(path("right/two\nlines")));
    EXPECT_FALSE(QFile::exists(path("right/secret.txt")));
    QFile kept(path("right/a b.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

TEST_F(ShellCommandsTest, ADropCopiesIntoThePanelUnderThePointerAfterTheQuestion) {
    auto form = startForm();
    // The data is marked as a cut, the harder case: a drop that obeyed the mark would take the
    // file away from the left folder.
    const auto data = platform::FileClipboard::mimeData(
        {platform::Path::fromString(path("left/a b.txt"))}, platform::FileClipboard::Action::Cut);
    // No: nothing is copied.
    dialogs.messageAnswers = {platform::No};
    // True even though the answer is No: the window accepts the drop first and asks afterwards, so
    // the answer cannot change what drop() returns.
    EXPECT_TRUE(drop(*form, centreOf(*form, form->rightPanel()), *data));
    settle(*form);
    EXPECT_FALSE(QFile::exists(path("right/a b.txt")));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // The question names the folder under the pointer, so the user can see where the files would
    // go.
    EXPECT_TRUE(dialogs.last().text.contains(path("right/"))) << dialogs.last().text.toStdString();

    // Yes: copied (a drop never moves, even when the source offered a cut).
    dialogs.clear();
    dialogs.messageAnswers = {platform::Yes};
    EXPECT_TRUE(drop(*form, centreOf(*form, form->rightPanel()), *data));
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("right/a b.txt")));
    EXPECT_TRUE(QFile::exists(path("left/a b.txt")));
    // The panel that received the files becomes the active one.
    EXPECT_EQ(form->activePanel(), form->rightPanel());
    EXPECT_TRUE(lists(form->rightPanel(), "a b.txt"));
}

TEST_F(ShellCommandsTest, TextWithoutFilesIsNotTakenAsADrop) {
    auto form = startForm();
    QMimeData text;
    text.setText("just words");
    // False means that the drag or the drop was turned down. No question may follow either.
    EXPECT_FALSE(drop(*form, centreOf(*form, form->rightPanel()), text));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ShellCommandsTest, EnterOnAFileNothingOpensOffersOpenWith) {
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    QStringList shown; // the file each open-with window was for
    QString typed;     // what the user types into the command field; empty: Cancel
    // Stands in for running a dialog modally: it fills in the window and returns the code the
    // user's button would have given. Any dialog other than the open-with window is cancelled.
    // Because typed is captured by reference, changing it later changes the answer of the next
    // window.
    form->shellCommands()->execDialog = [&](QDialog& dialog) {
        auto* openWith = qobject_cast<OpenWithDialog*>(&dialog);
        if (!openWith) {
            return int(QDialog::Rejected);
        }
        const auto* heading = openWith->findChild<QLabel*>();
        shown << (heading ? heading->text() : QString());
        openWith->commandEdit()->setText(typed);
        return int(typed.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    };
    // Enter acts on the current row, so the file is selected first; settle() then lets everything
    // the key started come to its end.
    auto enterOn = [&](const QString& name) {
        left->selectRow(rowOf(left, name));
        QTest::keyClick(left->list(), Qt::Key_Return);
        settle(*form);
    };

    // No application for the type: the open-with window comes instead of an error, and the
    // typed command gets the file (with its blank) as one argument.
    launcher.result = platform::Launcher::NoApplication;
    // If the blank split the name, cp would get "left/a" and "b.txt" as two sources and the file
    // "copied" would never appear.
    typed = "cp %f " + path("right/copied");
    enterOn("a b.txt");
    ASSERT_EQ(shown, QStringList{path("left/a b.txt")});
    // The command runs as a process of its own, so its result may come a little later.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path("right/copied")); }));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();

    // Cancel: nothing opens and nothing is said.
    typed.clear();
    // The launcher still reports that no application is known, so the window opens a second time
    // and is cancelled, as typed is now empty.
    enterOn("a b.txt");
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();

    // Any other failure is an error, not a choice of application.
    launcher.result = EACCES;
    // The launcher now gives an error number of the system. The count of windows stays at 2, and a
    // message naming the file comes instead.
    enterOn("a b.txt");
    EXPECT_EQ(shown.size(), 2);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains(path("left/a b.txt")));
    // All three key presses went to the launcher first; the open-with window is only what follows
    // its refusal.
    EXPECT_EQ(launcher.opened.size(), 3);
}

TEST_F(ShellCommandsTest, RunAsAdministratorOnADocumentSaysOnlyProgramsRun) {
    const QString tool = path("left/tool.sh");
    writeFile(tool, "#!/bin/sh\n");
    // The execute permission is what makes this a program; "a b.txt" lacks it.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto form = startForm();
    PanelWidget* left = form->leftPanel();
    form->setActivePanel(left);
    left->selectRow(rowOf(left, "a b.txt"));
    form->shellCommands()->runAsAdministratorAction->trigger();
    settle(*form);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front(),
              path("left/a b.txt") + "\r\nis not a program: only programs (executable files) "
                                     "can be run as administrator.");
    // The refusal comes before the launcher is asked, so no password question could have appeared.
    EXPECT_TRUE(launcher.elevated.isEmpty());

    dialogs.clear();
    left->selectRow(rowOf(left, "tool.sh"));
    form->shellCommands()->runAsAdministratorAction->trigger();
    settle(*form);
    // The launcher records the program, a blank, and after the @ the folder it is to run in, which
    // is that of the panel.
    EXPECT_EQ(launcher.elevated, QStringList{tool + " @" + path("left/")});
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
}

TEST_F(ShellCommandsTest, NetworkDialogTitlesShowNoShortcutMarks) {
    auto form = startForm();
    // The mark must be in the menu text to begin with, or its absence from the title would prove
    // nothing.
    ASSERT_EQ(form->connectNetworkAction->text(), "&Connect network drive");
    form->connectNetworkAction->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::InputText);
    EXPECT_EQ(dialogs.last().title, "Connect network drive");
}

TEST_F(ShellCommandsTest, RestartAsAdministratorClosesOnlyOnceTheNewWindowIsUp) {
    // Stand-ins for pkexec: it gets the elevated program and its arguments.
    const auto script = [this](const QString& name, const QByteArray& body) {
        const QString file = path(name);
        writeFile(file, "#!/bin/sh\n" + body);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    };
    // Looks through its arguments for the one with the ready file, so "--ready-file=/tmp/x" gives
    // /tmp/x. After 0.3 seconds it creates that file, as a new window would once it is up, and
    // then lives on for another second, so the file is there before the process ends.
    const QString comesUp = script(
        "comes-up", "for a; do case \"$a\" in --ready-file=*) f=\"${a#--ready-file=}\";; esac; "
                    "done\nsleep 0.3\n: > \"$f\"\nsleep 1\n");
    // pkexec itself ends with 126 when the user dismisses the password question. The pause leaves
    // time to see the restart under way.
    const QString cancelled = script("cancelled", "sleep 0.3\nexit 126\n");

    auto form = startForm();
    // Cancelling the password question leaves the window open, saying so, and the panel
    // where it was.
    launcher.pkexec = cancelled;
    const QString before = form->activePanel()->panel().state().folder;
    form->shellCommands()->restartElevated(rightFolder);
    // The call returns while the script is still sleeping, so the restart must be reported as
    // running until the script has ended.
    EXPECT_TRUE(form->shellCommands()->restartingElevated());
    ASSERT_TRUE(waitUntil([&] { return !form->shellCommands()->restartingElevated(); }));
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Running as administrator was cancelled.");
    EXPECT_EQ(form->activePanel()->panel().state().folder, before);
    ASSERT_EQ(launcher.elevated.size(), 1);
    // The arguments end with "--" and the folder to open, so a folder name beginning with a dash
    // is not read as an option. After the @ comes the folder the program is started in, the same
    // one here.
    EXPECT_TRUE(launcher.elevated[0].endsWith(" -- " + rightFolder + "@" + rightFolder))
        << launcher.elevated[0].toStdString();

    // The new instance comes up: only then does this window close.
    dialogs.clear();
    launcher.pkexec = comesUp;
    form->shellCommands()->restartElevated(rightFolder);
    // The script needs 0.3 seconds before it reports, so the old window must still be there right
    // after the call. It goes only in the wait below, and without any message.
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !form->isVisible(); }));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
}

} // namespace
