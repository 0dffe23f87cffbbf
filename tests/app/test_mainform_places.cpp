// The window's side of places and of the drive-size label: moving through a place keeps it on
// screen, and a long label does not hold the window wide.
#include "app/configfile.h"
#include "app/mainform.h"

#include "panels/drivelist.h"
#include "panels/panelchrome.h"

#include "platform/launcher.h"
#include "platform/scripteddialogs.h"
#include "platform/volumes.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void pump(int ms = 30) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
}

void writeFile(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class MainFormPlacesTest : public ::testing::Test {
protected:
    MainFormPlacesTest() {
        QDir().mkpath(path("left"));
        QDir().mkpath(path("right"));
        platform::Volume root;
        root.mountPoint = "/";
        volumes.list.push_back({root, platform::SpaceInfo{1024, 4096}});
    }
    ~MainFormPlacesTest() override {
        QFile::remove(ConfigFile::configFilePath());
        QDir(trash()).removeRecursively();
    }

    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    static QString trash() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"; }

    void trashItem(const QString& name, bool folder) {
        ASSERT_TRUE(QDir().mkpath(trash() + "/info"));
        ASSERT_TRUE(QDir().mkpath(trash() + "/files"));
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(trash() + "/files/" + name));
        } else {
            writeFile(trash() + "/files/" + name);
        }
        writeFile(trash() + "/info/" + name + ".trashinfo",
                  "[Trash Info]\nPath=/home/u/" + name.toUtf8() +
                      "\nDeletionDate=2024-05-06T07:08:09\n");
    }

    // ASSERTs need a void function, so the form is started into a member.
    void startForm() {
        ASSERT_EQ(ConfigFile::createConfigFolder(), 0);
        writeFile(ConfigFile::configFilePath(),
                  ("[MainForm]\nBalDrive=/\nBalDirectory=" + path("left") +
                   "\nJobbDrive=/\nJobbDirectory=" + path("right") + "\n[lang]\ntype=1\n")
                      .toUtf8());
        form = std::make_unique<MainForm>(MainFormServices{volumes, dialogs, launcher});
        form->show();
        pump();
    }

    static int rowOf(PanelWidget* w, const QString& name) {
        const auto& entries = w->panel().state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    std::unique_ptr<MainForm> form;
};

TEST_F(MainFormPlacesTest, MovingThroughThePlaceKeepsItAndOnlyOpeningLeavesIt) {
    trashItem("note.txt", false);
    trashItem("box", true);
    startForm();
    PanelWidget* left = form->leftPanel();
    PanelChrome* chrome = form->chrome(left);
    chrome->choosePathBoxEntry(form->driveList().indexOfPlace("::trash"));
    const PanelState& state = left->panel().state();
    ASSERT_TRUE(state.shellMode);
    ASSERT_EQ(state.shellPath, "::trash");
    const int fileRow = rowOf(left, "note.txt");
    const int folderRow = rowOf(left, "box");
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(folderRow, 0);

    // A click on an item with a real path, then the cursor keys.
    QTreeView* list = left->list();
    const QRect cell = list->visualRect(left->panel().model().index(fileRow, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(left->currentRow(), fileRow);
    EXPECT_TRUE(state.shellMode);
    left->selectRow(folderRow);
    QTest::keyClick(list, folderRow > 0 ? Qt::Key_Up : Qt::Key_Down);
    QTest::keyClick(list, folderRow > 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_TRUE(state.shellMode);
    EXPECT_EQ(left->pathLabel()->text(), left->panel().pathText());

    // Refreshing leaves the place on screen instead of going back to the last folder.
    form->refreshAction->trigger();
    EXPECT_TRUE(state.shellMode);
    EXPECT_EQ(state.shellPath, "::trash");
    EXPECT_GE(rowOf(left, "note.txt"), 0);

    // Opening a file hands it over and stays; opening the folder goes there.
    left->selectRow(rowOf(left, "note.txt"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(launcher.opened, QStringList{trash() + "/files/note.txt"});
    EXPECT_TRUE(state.shellMode);
    left->selectRow(rowOf(left, "box"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(state.shellMode);
    EXPECT_EQ(state.folder, trash() + "/files/box/");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormPlacesTest, ALongDriveSizeTextDoesNotHoldTheWindowWide) {
    startForm();
    PanelWidget* left = form->leftPanel();
    QLabel* label = left->driveSizeLabel();
    pump(200); // the first activation reads both panels and rewrites the labels
    label->setText("/");
    pump();
    const int narrow = form->minimumSizeHint().width();
    const QString longText = "A volume label nobody would ever shorten " + QString(300, 'x');
    label->setText(longText);
    pump();
    EXPECT_EQ(form->minimumSizeHint().width(), narrow);
    EXPECT_LT(narrow, label->fontMetrics().horizontalAdvance(longText));

    // The window can be made narrower than the text; the whole text is the tooltip then.
    form->resize(narrow, form->height());
    pump();
    EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(longText));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), longText);
    QToolTip::hideText();
}
