// The process never moves into a listed folder; relative paths and opened files use the
// panel's own folder instead, and a place stays on screen until something is opened.
#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"

#include "panels/panel.h"

#include "platform/deadlinecall.h"
#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/shellnamespace.h"
#include "platform/volumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <memory>
#include <unistd.h>

namespace {

QString processFolder() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? QString::fromLocal8Bit(cwd.get()) : QString();
}

} // namespace

class WorkingFolderTest : public PanelFixture {
protected:
    WorkingFolderTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    }

    PanelServices services() {
        return PanelServices{volumes, shell, dialogs, launcher, icons, [] { return true; }};
    }
    int rowOf(const Panel& panel, const QString& name) const {
        const auto& entries = panel.state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }

    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    Panel left{PanelSide::Left, services()};
    Panel right{PanelSide::Right, services()};

    // Lets the reads and what was asked on a worker (opening an entry) end.
    void settle() {
        ASSERT_TRUE(waitUntil([] { return !platform::DeadlineCall::anyWaiting(); }));
        ASSERT_TRUE(waitForRead(left));
        ASSERT_TRUE(waitForRead(right));
    }
};

TEST_F(WorkingFolderTest, ReadingRecordsTheFolderButLeavesTheProcessWhereItIs) {
    makeFolder("a/sub");
    makeFolder("b");
    const QString before = processFolder();
    ASSERT_NE(before, path("a"));

    left.readFolder(path("a"));
    settle();
    EXPECT_EQ(processFolder(), before);
    EXPECT_EQ(platform::FolderListing::currentFolder(), path("a/"));

    right.readFolder(path("b"));
    settle();
    EXPECT_EQ(processFolder(), before);
    EXPECT_EQ(platform::FolderListing::currentFolder(), path("b/"));

    // Entering, going up and a folder that falls back to its drive's root move nothing either.
    left.openEntry(rowOf(left, "sub"));
    settle();
    left.goUp(false);
    settle();
    left.readFolder(path("a/missing"));
    settle();
    EXPECT_EQ(processFolder(), before);
}

TEST_F(WorkingFolderTest, TypedRelativePathsLieInThePanelsOwnFolder) {
    makeFolder("a/sub/deeper");
    makeFolder("b/sub");
    left.readFolder(path("a"));
    settle();
    right.readFolder(path("b")); // read last: the old rule would have resolved against it
    settle();

    struct Case {
        bool rightPanel;
        const char* typed;
        bool accepted;
        const char* folder; // where the panel is afterwards, relative to the temporary folder
    };
    const Case cases[] = {
        {false, "sub", true, "a/sub/"},       {false, "deeper", true, "a/sub/deeper/"},
        {false, "../../../b", true, "b/"},    {true, "./sub/", true, "b/sub/"},
        {false, "nothing-here", false, "b/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Panel& panel = c.rightPanel ? right : left;
        bool refused = false;
        const QMetaObject::Connection watch =
            QObject::connect(&panel, &Panel::typedPathRefused, [&refused] { refused = true; });
        panel.goToTypedPath(QString::fromLatin1(c.typed));
        settle();
        QObject::disconnect(watch);
        EXPECT_EQ(!refused, c.accepted);
        EXPECT_EQ(panel.state().folder, path(QString::fromLatin1(c.folder)));
    }
    EXPECT_EQ(left.state().folder, path("b/"));
    left.goToTypedPath("~");
    settle();
    EXPECT_EQ(left.state().folder, QDir::homePath() + "/");
}

TEST_F(WorkingFolderTest, ARelativeTargetIsReadInThePanelsFolder) {
    makeFolder("a/sub");
    left.readFolder(path("a"));
    settle();
    left.readFolder("sub");
    settle();
    EXPECT_EQ(left.state().folder, path("a/sub/"));
}

TEST_F(WorkingFolderTest, OpeningAFileFromAPlaceKeepsThePlace) {
    // One file and one folder in the home trash.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    const QString file = trash + "/files/workingfolder-note.txt";
    const QString folder = trash + "/files/workingfolder-box";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(trash + "/info"));
    for (const QString& name : {QString("workingfolder-note.txt"), QString("workingfolder-box")}) {
        QFile info(trash + "/info/" + name + ".trashinfo");
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=/home/u/" + name.toUtf8() +
                   "\nDeletionDate=2024-01-02T03:04:05\n");
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    makeFolder("a");
    left.readFolder(path("a"));
    settle();
    left.readShellPlace("::trash");
    settle();
    ASSERT_TRUE(left.state().shellMode);
    const int fileRow = rowOf(left, "workingfolder-note.txt");
    const int folderRow = rowOf(left, "workingfolder-box");
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(folderRow, 0);

    left.openEntry(fileRow);
    settle();
    EXPECT_EQ(launcher.opened, QStringList{file});
    EXPECT_TRUE(left.state().shellMode);
    EXPECT_EQ(left.state().shellPath, "::trash");
    EXPECT_GE(rowOf(left, "workingfolder-note.txt"), 0);

    // Opening a real folder is what leaves the place.
    left.openEntry(rowOf(left, "workingfolder-box"));
    settle();
    EXPECT_FALSE(left.state().shellMode);
    EXPECT_EQ(left.state().folder, folder + "/");

    QDir(trash).removeRecursively();
}
