// The clipboard and drag and drop on a real X server (run through x11session.sh; skipped on
// the offscreen platform): what other programs read with xclip, what they offer, and a drag
// from the left list to the right panel driven by xdotool.
#include "mainformfixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class X11Transfer : public MainFormFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X server (tests/app/x11session.sh runs these)";
        }
        if (QStandardPaths::findExecutable("xclip").isEmpty()) {
            GTEST_SKIP() << "xclip is not installed";
        }
        addVolume("/");
        makeTree({"left/", "right/"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
    }

    // Runs a program to its end while the window keeps answering the X server (the clipboard
    // owner must serve the request).
    static QByteArray run(const QString& program, const QStringList& arguments,
                          const QByteArray& input = {}) {
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
        return process.readAllStandardOutput();
    }
};

TEST_F(X11Transfer, CopiedNamesReachOtherProgramsExactly) {
    const QByteArray names[] = {"with blank", "100%", "two\nlines", "caf\xe9"};
    QStringList selected;
    QByteArray expected;
    for (const QByteArray& name : names) {
        const QByteArray full = QFile::encodeName(path("left")) + "/" + name;
        QFile f(QFile::decodeName(full));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        selected << QFile::decodeName(name);
    }
    auto form = startForm();
    selectInLeftPanel(*form, selected);
    // Row order: the panel sorts the names.
    for (const TFileEntry& e : form->leftPanel()->panel().state().entries) {
        if (selected.contains(e.RealName)) {
            expected += "file://" +
                        (QFile::encodeName(path("left")) + "/" + QFile::encodeName(e.RealName))
                            .toPercentEncoding("/") +
                        "\r\n";
        }
    }
    form->clipboardCopyAction->trigger();
    const QByteArray offered =
        run("xclip", {"-o", "-selection", "clipboard", "-t", "text/uri-list"});
    EXPECT_EQ(offered, expected);
    const QByteArray gnome =
        run("xclip", {"-o", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"});
    EXPECT_TRUE(gnome.startsWith("copy\nfile://")) << gnome.toStdString();
}

TEST_F(X11Transfer, PasteTakesWhatAnotherFileManagerCopied) {
    writeFile(path("left/from elsewhere.txt"), "data");
    auto form = startForm();
    QProcess owner;
    owner.start("xclip", {"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-i"});
    owner.write("copy\nfile://" +
                QFile::encodeName(path("left/from elsewhere.txt")).toPercentEncoding("/"));
    owner.closeWriteChannel();
    // xclip serves the selection once it owns it.
    // Our own earlier copy may still be on the clipboard until xclip takes it over.
    ASSERT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->data("x-special/gnome-copied-files").contains("from%20elsewhere");
    }));
    form->setActivePanel(form->rightPanel());
    form->clipboardPasteAction->trigger();
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("right/from elsewhere.txt")));
    EXPECT_TRUE(QFile::exists(path("left/from elsewhere.txt")));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.messages().join("|").toStdString();
    owner.kill();
    owner.waitForFinished();
}

TEST_F(X11Transfer, ADragOfAnUnmarkedRowFromTheLeftListToTheRightPanelCopiesIt) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    writeFile(path("left/dragged.txt"), "x");
    auto form = startForm();
    form->resize(1000, 600);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    settle(*form);
    // The row is pressed without being marked first, as a hand drags a file.
    PanelList* list = form->leftPanel()->list();
    int row = -1;
    const auto& entries = form->leftPanel()->panel().state().entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].RealName == "dragged.txt") {
            row = int(i);
        }
    }
    ASSERT_GE(row, 0);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));
    const QPoint from = list->viewport()->mapToGlobal(rowRect.center());
    PanelList* target = form->rightPanel()->list();
    const QPoint to = target->viewport()->mapToGlobal(target->viewport()->rect().center());
    dialogs.defaultAnswer = platform::Yes;
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove",
                              QString::number(from.x()),
                              QString::number(from.y()),
                              "sleep",
                              "0.3",
                              "mousedown",
                              "1",
                              "sleep",
                              "0.2",
                              "mousemove",
                              QString::number(from.x() + 15),
                              QString::number(from.y() + 3),
                              "sleep",
                              "0.3",
                              "mousemove",
                              QString::number((from.x() + to.x()) / 2),
                              QString::number(to.y()),
                              "sleep",
                              "0.3",
                              "mousemove",
                              QString::number(to.x()),
                              QString::number(to.y()),
                              "sleep",
                              "0.5",
                              "mouseup",
                              "1"});
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path("right/dragged.txt")); }, 20000));
    waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000);
    settle(*form);
    EXPECT_TRUE(QFile::exists(path("left/dragged.txt")));
    // The copy question named the right panel's folder.
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_TRUE(dialogs.last().text.contains(path("right/"))) << dialogs.last().text.toStdString();
}

} // namespace
