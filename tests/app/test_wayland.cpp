// The main window as a client of a Wayland compositor (run through waylandsession.sh; skipped
// on the other platforms): it shows and reads its folders, its clipboard reaches other clients
// (wl-paste) and takes what they offer (wl-copy), and a drag between its panels copies once
// the question is answered with Enter. Pointer and keyboard events come from the compositor's
// seat (tests/support/westoninput), as a hand's would; the window fills the output at 0,0.
#include "mainformfixture.h"

#include "platform/ui/widgetdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// Evdev codes of the keys and the button the cases press.
constexpr int leftButton = 272;
constexpr int keyTab = 15;
constexpr int keyEnter = 28;
constexpr int keyCtrl = 29;
constexpr int keyAlt = 56;
constexpr int keyC = 46;
constexpr int keyV = 47;
constexpr int keyF4 = 62;

class WaylandSession : public MainFormFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("wayland") ||
            qEnvironmentVariableIsEmpty("TANDREL_WESTON_INPUT")) {
            GTEST_SKIP() << "needs a Wayland compositor (tests/app/waylandsession.sh runs these)";
        }
        addVolume("/");
        makeTree({"left/", "right/"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Hands lines to the compositor's seat; it plays them in order, waits included.
    static void input(const QByteArray& lines) {
        const QByteArray fifo = qgetenv("TANDREL_WESTON_INPUT");
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << fifo.constData();
        EXPECT_EQ(::write(fd, lines.constData(), size_t(lines.size())), lines.size());
        ::close(fd);
    }
    static QByteArray press(int key) { return "key " + QByteArray::number(key) + " 1\n"; }
    static QByteArray release(int key) { return "key " + QByteArray::number(key) + " 0\n"; }
    static QByteArray chord(std::initializer_list<int> keys) {
        QByteArray lines;
        for (const int key : keys) {
            lines += press(key);
        }
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            lines += release(*key);
        }
        return lines;
    }
    static QByteArray motion(QPoint at) {
        return "motion " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + '\n';
    }
    static QByteArray button(bool down) {
        return "button " + QByteArray::number(leftButton) + (down ? " 1\n" : " 0\n");
    }
    // A click with Ctrl held: marks the row under the pointer.
    static QByteArray controlClick(QPoint at) {
        return motion(at) + press(keyCtrl) + button(true) + button(false) + release(keyCtrl);
    }

    // The middle of a row of the panel's list, in window (and so output) coordinates.
    static QPoint rowPoint(PanelWidget* panel, const QString& name) {
        PanelList* list = panel->list();
        const QRect rect = list->visualRect(list->model()->index(rowOf(panel, name), 0));
        return list->viewport()->mapTo(list->window(), rect.center());
    }

    // Moves the pointer over a row and waits until the window knows it is there: a window
    // that has just appeared gets the pointer only once the compositor has drawn it.
    static void pointAt(PanelWidget* panel, const QString& name) {
        input(motion(rowPoint(panel, name)));
        EXPECT_TRUE(waitUntil([&] { return panel->list()->viewport()->underMouse(); }));
    }

    // A shown window with the compositor's keyboard focus, its panels read.
    std::unique_ptr<MainForm> startFocused(platform::Dialogs& questions) {
        auto form = std::make_unique<MainForm>(MainFormServices{volumes, questions, launcher});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); }));
        settle(*form);
        return form;
    }

    // Runs a program to its end while the window keeps answering the compositor.
    static QByteArray run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.closeWriteChannel();
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000))
            << program.toStdString();
        return process.readAllStandardOutput();
    }

    static bool haveWlClipboard() {
        return !QStandardPaths::findExecutable("wl-paste").isEmpty() &&
               !QStandardPaths::findExecutable("wl-copy").isEmpty();
    }
};

TEST_F(WaylandSession, TheWindowFillsTheOutputListsItsFoldersAndTakesClicks) {
    makeTree({"left/first.txt", "left/second.txt", "right/other.txt"});
    auto form = startFocused(dialogs);
    // The kiosk shell gives every window the whole output.
    EXPECT_EQ(form->windowHandle()->size(), QSize(1280, 800));
    EXPECT_GE(rowOf(form->leftPanel(), "second.txt"), 0);
    EXPECT_GE(rowOf(form->rightPanel(), "other.txt"), 0);
    pointAt(form->leftPanel(), "second.txt");
    input(button(true) + button(false));
    EXPECT_TRUE(waitUntil(
        [&] { return form->leftPanel()->currentRow() == rowOf(form->leftPanel(), "second.txt"); }));
}

TEST_F(WaylandSession, CopiedNamesReachOtherClients) {
    if (!haveWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    makeTree({"left/with blank", "left/100%"});
    auto form = startFocused(dialogs);
    pointAt(form->leftPanel(), "with blank");
    input(controlClick(rowPoint(form->leftPanel(), "with blank")) + "wait 600\n" +
          controlClick(rowPoint(form->leftPanel(), "100%")) + chord({keyCtrl, keyAlt, keyC}));
    EXPECT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat("x-special/gnome-copied-files");
    }));
    QByteArray expected;
    for (const TFileEntry& e : form->leftPanel()->panel().state().entries) {
        if (e.RealName == "with blank" || e.RealName == "100%") {
            expected += "file://" +
                        (QFile::encodeName(path("left/") + e.RealName)).toPercentEncoding("/") +
                        "\r\n";
        }
    }
    // The window's own clipboard has the names at once; the compositor offers them to the
    // other clients once it has handled the window's request, a moment later.
    EXPECT_TRUE(waitUntil([] {
        return run("wl-paste", {"--list-types"}).contains("text/uri-list");
    })) << "no other client is offered the names";
    EXPECT_EQ(run("wl-paste", {"--no-newline", "--type", "text/uri-list"}).toStdString(),
              expected.toStdString());
    EXPECT_TRUE(run("wl-paste", {"--no-newline", "--type", "x-special/gnome-copied-files"})
                    .startsWith("copy\nfile://"));
}

TEST_F(WaylandSession, PasteTakesWhatAnotherClientOffers) {
    if (!haveWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    writeFile(path("left/from elsewhere.txt"), "data");
    auto form = startFocused(dialogs);
    QProcess owner;
    owner.start("wl-copy", {"--foreground", "--type", "x-special/gnome-copied-files"});
    owner.write("copy\nfile://" +
                QFile::encodeName(path("left/from elsewhere.txt")).toPercentEncoding("/"));
    owner.closeWriteChannel();
    // The offer reaches the window when it has the keyboard again.
    ASSERT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->data("x-special/gnome-copied-files").contains("from%20elsewhere");
    }));
    ASSERT_TRUE(waitUntil([&] { return form->isActiveWindow(); }));
    input(press(keyTab) + release(keyTab) + chord({keyCtrl, keyAlt, keyV}));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path("right/from elsewhere.txt")); }));
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("left/from elsewhere.txt")));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
    owner.kill();
    owner.waitForFinished();
}

TEST_F(WaylandSession, ADragBetweenThePanelsCopiesWhenTheQuestionIsAnsweredWithEnter) {
    writeFile(path("left/dragged.txt"), "x");
    // The real question box, answered with the keyboard.
    platform::WidgetDialogs questions;
    auto form = startFocused(questions);
    questions.setParent(form.get());
    const QPoint from = rowPoint(form->leftPanel(), "dragged.txt");
    PanelList* target = form->rightPanel()->list();
    const QPoint to = target->viewport()->mapTo(form.get(), target->viewport()->rect().center());
    // Should Enter not reach the question, it is closed after a while, so that the case fails
    // instead of hanging.
    bool closedByTest = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            closedByTest = true;
            modal->close();
        }
    });
    rescue.start(15000);
    pointAt(form->leftPanel(), "dragged.txt");
    // Mark the row, then (after the double-click time) press on it and drag it over.
    input("note-focus\n" + controlClick(from) + "wait " +
          QByteArray::number(QApplication::doubleClickInterval() + 200) + "\n" + button(true) +
          motion(from + QPoint(20, 3)) + "wait-drag 5000\n" + motion((from + to) / 2) + motion(to) +
          "wait 100\n" + button(false) + "wait-new-focus 10000\n" + press(keyEnter) +
          release(keyEnter));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path("right/dragged.txt")); }, 20000));
    EXPECT_FALSE(closedByTest) << "Enter did not answer the copy question";
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("left/dragged.txt")));
}

TEST_F(WaylandSession, TheProgramShowsItsWindowAndClosesWithAltF4) {
    makeTree({"start/", "other/"});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A program built with the sanitizers: leaks of the window system libraries are not ours.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    input("note-focus\n");
    program.start(TANDREL_PROGRAM, {"--new-window", path("start"), path("other")});
    ASSERT_TRUE(program.waitForStarted());
    // Its window takes the keyboard once it is shown; Alt+F4 then ends the program. Under
    // load the keys may come before the window counts itself active: they are pressed again
    // until it ends.
    input("wait-new-focus 60000\n" + chord({keyAlt, keyF4}));
    for (int i = 0; i < 30 && !program.waitForFinished(3000); ++i) {
        input(chord({keyAlt, keyF4}));
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning)
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile config(ConfigFile::configFilePath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    EXPECT_TRUE(text.contains(("BalDirectory=" + path("start")).toUtf8())) << text.data();
    EXPECT_TRUE(text.contains(("JobbDirectory=" + path("other")).toUtf8())) << text.data();
}

} // namespace
