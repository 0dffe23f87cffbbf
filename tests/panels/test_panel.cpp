#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"

#include "panels/panel.h"

#include "platform/attributes.h"
#include "platform/deadlinecall.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/shellnamespace.h"
#include "platform/volumes.h"
#include "platform/workerthreads.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include <QSet>
#include <QSignalSpy>

class PanelTest : public PanelFixture {
protected:
    PanelTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    }

    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    bool english = true;
    platform::JobList jobs;
    Panel panel{PanelSide::Left, PanelServices{volumes, shell, dialogs, launcher, icons,
                                               [this] { return english; }, &jobs}};

    // Lets the reads and sums under way end.
    // Lets the read, the jobs and what was asked on a worker (opening an entry) end.
    void settle() {
        ASSERT_TRUE(waitForRead(panel));
        ASSERT_TRUE(waitUntil(
            [this] { return !jobs.anyRunning() && !platform::DeadlineCall::anyWaiting(); }));
        QCoreApplication::processEvents();
    }

    int lastSelected = -1;
    void SetUp() override {
        QObject::connect(&panel, &Panel::selectRowRequested,
                         [this](int row) { lastSelected = row; });
    }
    QString caption(int row) const {
        const auto& e = panel.state().entries.at(size_t(row));
        return e.IsDir ? "[" + e.RealName + "]" : e.RealName;
    }
    int rowOf(const QString& name) const {
        const auto& entries = panel.state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }
};

TEST_F(PanelTest, EnterAndGoUpPutsTheCursorOnTheFolderWeCameFrom) {
    makeFolder("a/b/c");
    makeFolder("a/x");
    panel.readFolder(path("a"));
    settle();
    panel.openEntry(rowOf("b"));
    settle();
    EXPECT_EQ(panel.state().folder, path("a/b/"));
    EXPECT_EQ(lastSelected, 0);

    panel.goUp(false);
    settle();
    EXPECT_EQ(panel.state().folder, path("a/"));
    EXPECT_EQ(caption(lastSelected), "[b]");

    // Opening ".." does the same.
    panel.openEntry(rowOf("b"));
    settle();
    panel.openEntry(0);
    settle();
    EXPECT_EQ(panel.state().folder, path("a/"));
    EXPECT_EQ(caption(lastSelected), "[b]");
}

TEST_F(PanelTest, UpAndBackspaceStopAtTheTop) {
    panel.readFolder("/");
    settle();
    QSignalSpy reads(&panel, &Panel::readDone);
    panel.goUp(true);
    settle();
    panel.goUp(false);
    settle();
    EXPECT_EQ(reads.count(), 0);
    EXPECT_EQ(panel.state().folder, "/");
}

TEST_F(PanelTest, RootButtonSelectsTheFirstLevelFolder) {
    makeFolder("a/b/c");
    panel.readFolder(path("a/b/c"));
    settle();
    panel.goRoot();
    settle();
    EXPECT_EQ(panel.state().folder, "/");
    const QString first = dir.path().section('/', 1, 1);
    EXPECT_EQ(caption(lastSelected), "[" + first + "]");
}

TEST_F(PanelTest, TypedPathGoesOnlyToExistingFolders) {
    makeFolder("target");
    panel.readFolder(dir.path());
    settle();
    QSignalSpy refused(&panel, &Panel::typedPathRefused);
    panel.goToTypedPath(path("nothing-here"));
    settle();
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(panel.state().folder, dir.path() + "/");
    EXPECT_TRUE(dialogs.calls.empty());
    panel.goToTypedPath(path("target"));
    settle();
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(panel.state().folder, path("target/"));
}

TEST_F(PanelTest, OpeningAFileHandsItToTheLauncherAndAFileLinkIsFollowed) {
    makeFolder("real");
    makeFile("real/doc.txt");
    makeLink(path("real/doc.txt"), "shortcut.txt");
    panel.readFolder(dir.path());
    settle();
    panel.openEntry(rowOf("shortcut.txt"));
    settle();
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(panel.state().folder, path("real/"));
    EXPECT_EQ(panel.state().entries.at(size_t(lastSelected)).RealName, "doc.txt");

    panel.openEntry(rowOf("doc.txt"));
    settle();
    EXPECT_EQ(launcher.opened, QStringList{path("real/doc.txt")});
}

TEST_F(PanelTest, FailingLauncherShowsTheReason) {
    makeFile("doc.txt");
    launcher.result = ENOENT;
    panel.readFolder(dir.path());
    settle();
    panel.openEntry(rowOf("doc.txt"));
    settle();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(path("doc.txt")));
}

TEST_F(PanelTest, FolderThatCannotBeEnumeratedAsksToRestartElevated) {
    makeFolder("locked");
    panel.readFolder(dir.path());
    settle();
    const int row = rowOf("locked");
    ASSERT_TRUE(QDir(path("locked")).removeRecursively()); // gone: cannot be enumerated

    QSignalSpy restart(&panel, &Panel::restartElevatedRequested);
    dialogs.messageAnswers = {platform::No};
    panel.openEntry(row);
    settle();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0], "Access denied\r\nRun as Administrator?");
    EXPECT_EQ(dialogs.last().buttons, platform::Yes | platform::No);
    EXPECT_EQ(panel.state().folder, dir.path() + "/");
    EXPECT_EQ(restart.count(), 0);

    english = false;
    dialogs.messageAnswers = {platform::Yes};
    panel.openEntry(row);
    settle();
    EXPECT_EQ(dialogs.messages()[1], "A hozzáféfés le van tiltva\r\nMegnyitod rendszergazdaként?");
    ASSERT_EQ(restart.count(), 1);
    EXPECT_EQ(restart[0][0].toString(), path("locked/"));
}

TEST_F(PanelTest, HeaderClicksKeepTheCursorOnTheItem) {
    makeFile("a.zip");
    makeFile("b.txt");
    makeFile("c.doc");
    panel.readFolder(dir.path());
    settle();
    panel.state().rememberedRow = rowOf("b.txt");

    lastSelected = -1;
    panel.headerClicked(4); // the attribute column does not sort
    settle();
    EXPECT_EQ(lastSelected, -1);
    panel.headerClicked(0); // same column again: Z to A
    settle();
    int row = lastSelected;
    EXPECT_TRUE(panel.state().ascending);
    EXPECT_EQ(panel.state().entries.at(size_t(row)).RealName, "b.txt");
    EXPECT_EQ(panel.state().entries[1].RealName, "c.doc");

    panel.state().rememberedRow = row;
    panel.headerClicked(1); // the flag stays; extensions now come A to Z
    settle();
    row = lastSelected;
    EXPECT_TRUE(panel.state().ascending);
    EXPECT_EQ(panel.state().entries[1].kit, "doc");
    EXPECT_EQ(panel.state().entries[3].kit, "zip");
    EXPECT_EQ(panel.state().entries.at(size_t(row)).RealName, "b.txt");
}

// Linux lets "Docs" and "docs" stand side by side: lookups by name try the exact name first.
// The index comes with the listing and follows a re-sort.
TEST_F(PanelTest, RowsByNameExactFirstThenWithoutCase) {
    makeFolder("Docs");
    makeFolder("docs");
    makeFile("DOCS.txt");
    makeFile("Readme");
    makeFile("tmpfile");
    makeFolder("tmp");
    panel.readFolder(dir.path());
    settle();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(panel.findRowByName("docs"), rowOf("docs"));
        EXPECT_EQ(panel.findRowByName("Docs"), rowOf("Docs"));
        EXPECT_EQ(panel.findRowByName("README"), rowOf("Readme"));
        EXPECT_EQ(panel.findRowByName("readme", true), -1); // a file, not a folder
        EXPECT_EQ(panel.findRowByExactName("README"), -1);
        EXPECT_EQ(panel.findRowByName("nothing"), -1);
        EXPECT_EQ(panel.findRowByCaption("[docs]"), rowOf("docs"));
        EXPECT_EQ(panel.findRowByCaption("nothing"), 0);
        // Type-ahead by name: folders too, ".." never, from the start row on and around.
        EXPECT_EQ(panel.findRowByPrefix("tm", 0), rowOf("tmp"));
        EXPECT_EQ(panel.findRowByPrefix("TM", rowOf("tmp") + 1), rowOf("tmpfile"));
        EXPECT_EQ(panel.findRowByPrefix("tmpf", rowOf("tmpfile") + 1), rowOf("tmpfile"));
        EXPECT_EQ(panel.findRowByPrefix(".", 0), -1);
        EXPECT_EQ(panel.findRowByPrefix("x", 0), -1);
        panel.state().rememberedRow = rowOf("docs");
        panel.headerClicked(0);
        settle();
        EXPECT_EQ(lastSelected, rowOf("docs"));
    }
}

TEST_F(PanelTest, HeaderClickInTinyListDoesNothing) {
    makeFile("only.txt");
    panel.readFolder(dir.path());
    settle();
    lastSelected = -1;
    panel.headerClicked(0);
    settle();
    EXPECT_EQ(lastSelected, -1);
    EXPECT_FALSE(panel.state().ascending);
}

TEST_F(PanelTest, FolderSizeSumsAndSurvivesLinkLoops) {
    makeFolder("tree/deep");
    makeFile("tree/one", 1000);
    makeFile("tree/deep/two", 24);
    makeLink(path("tree"), "tree/deep/loop");
    makeFile("plain.bin", 5);
    panel.readFolder(dir.path());
    settle();

    panel.folderSize(0); // ".." in row 0 does nothing
    EXPECT_FALSE(panel.state().entries[0].SpaceMegyomva);

    const int row = rowOf("tree");
    panel.folderSize(row);
    settle();
    EXPECT_TRUE(panel.state().entries[size_t(row)].SpaceMegyomva);
    EXPECT_GE(panel.state().entries[size_t(row)].sumsize, 1024);
    EXPECT_LT(panel.state().entries[size_t(row)].sumsize, 1024 + 200);

    const int fileRow = rowOf("plain.bin");
    panel.folderSize(fileRow);
    settle();
    EXPECT_TRUE(panel.state().entries[size_t(fileRow)].SpaceMegyomva);
    EXPECT_EQ(panel.state().entries[size_t(fileRow)].sumsize, 0);
}

TEST_F(PanelTest, FilterRereadsWithTheMask) {
    makeFile("a.txt");
    makeFile("b.doc");
    panel.readFolder(dir.path());
    settle();
    panel.applyFilter("*.txt");
    settle();
    ASSERT_EQ(panel.state().entries.size(), 1u);
    EXPECT_EQ(panel.state().entries[0].RealName, "a.txt");
}

TEST_F(PanelTest, ReadsOvertakenByLaterOnesAreDroppedAndLeaveNoThreads) {
    for (int i = 0; i < 11; ++i) {
        makeFolder(QString("f%1").arg(i));
        makeFile(QString("f%1/only-in-%1").arg(i));
    }
    panel.readFolder(dir.path());
    settle();
    const int threads = platform::WorkerThreads::running();
    QSignalSpy reads(&panel, &Panel::readDone);
    std::vector<int> continued;
    for (int i = 0; i < 11; ++i) {
        panel.readFolder(path(QString("f%1").arg(i)),
                         [&continued, i](const Panel::ReadOutcome&) { continued.push_back(i); });
    }
    settle();
    // Only the last read is shown and followed up.
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(continued, std::vector<int>{10});
    EXPECT_EQ(panel.state().folder, path("f10/"));
    EXPECT_GE(rowOf("only-in-10"), 0);
    // The dropped reads ended on their own.
    EXPECT_TRUE(waitUntil([threads] { return platform::WorkerThreads::running() <= threads; }));
}

TEST_F(PanelTest, ABigFoldersStoredBitsArriveAfterItsListingAndRedrawTheirRows) {
    makeFile("probe");
    if (platform::writeStoredAttributes(path("probe"), platform::AttrArchive) != 0) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    // More names than get their stored bits with the listing.
    const int files = int(FolderReader::StoredWithListingUpTo) + 100;
    for (int i = 0; i < files; ++i) {
        makeFile(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    const QString hiddenSystem = QStringLiteral("f00100");
    const QString hidden = QStringLiteral("f04000");
    ASSERT_EQ(platform::writeStoredAttributes(path(hiddenSystem),
                                              platform::AttrHidden | platform::AttrSystem),
              0);
    ASSERT_EQ(platform::writeStoredAttributes(path(hidden), platform::AttrHidden), 0);

    // When the listing is shown its rows are drawn as without stored bits: those are still to
    // come.
    bool pendingWhenShown = false;
    QObject::connect(&panel, &Panel::readDone, [&] {
        const TFileEntry& e = panel.state().entries.at(std::size_t(rowOf(hiddenSystem)));
        pendingWhenShown = e.storedAttrPending && (e.attr & platform::AttrHidden) == 0;
    });
    QSignalSpy changed(&panel.model(), &QAbstractItemModel::dataChanged);
    panel.readFolder(dir.path());
    ASSERT_TRUE(waitForRead(panel));
    EXPECT_TRUE(pendingWhenShown);
    ASSERT_TRUE(waitUntil([this] { return !panel.storedBitsWorker().isRunning(); }));
    QCoreApplication::processEvents();

    // Then every row has its bits, unpainted, and exactly the rows they change are redrawn.
    for (const TFileEntry& e : panel.state().entries) {
        ASSERT_FALSE(e.storedAttrPending) << e.RealName.toStdString();
    }
    const auto attrOf = [this](const QString& name) {
        return panel.state().entries.at(std::size_t(rowOf(name))).attr;
    };
    EXPECT_EQ(attrOf(hiddenSystem) & (platform::AttrHidden | platform::AttrSystem),
              platform::AttrHidden | platform::AttrSystem);
    EXPECT_EQ(attrOf(hidden) & (platform::AttrHidden | platform::AttrSystem), platform::AttrHidden);
    EXPECT_EQ(attrOf(QStringLiteral("f00101")) & platform::AttrHidden, 0);
    QSet<int> redrawn;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex from = signal.at(0).toModelIndex();
        const QModelIndex to = signal.at(1).toModelIndex();
        for (int row = from.row(); row <= to.row(); ++row) {
            redrawn.insert(row);
        }
    }
    EXPECT_EQ(redrawn, (QSet<int>{rowOf(hiddenSystem), rowOf(hidden)}));
}
