// A panel in an archive: reading, entering, leaving, typed and stored paths, nested archives,
// a damaged archive and the password of one whose names are encrypted.
#include "archivetestsupport.h"

#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include "archivefs/archivecache.h"
#include "archivefs/archivepasswords.h"
#include "archivefs/sevenzip.h"
#include "panels/panel.h"
#include "panels/rowformatter.h"

#include "platform/deadlinecall.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/shellnamespace.h"

using archivetest::make;

namespace {

class ArchivePanelTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the panel already exists when the volume is
    // added; it must be there before the first read.
    ArchivePanelTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    }

    void SetUp() override {
        // Passwords and cached archives are kept for the whole process, not per panel. Without
        // clearing them, a password learned in one test could keep a later one from being asked.
        archivefs::ArchivePasswords::clear();
        archivefs::ArchiveCache::clear();
        // Keeps the latest row the panel asked to have selected; the tests use it as the position
        // of the cursor.
        QObject::connect(&panel, &Panel::selectRowRequested, [this](int row) { selected = row; });
        archivetest::makeTree(dir.path());
    }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Opening a file looks at it on a worker first; under load that outlasts the window's
    // moment of waiting, and the read (or the message) starts only after.
    void settle() {
        // Both conditions are needed: while the worker still looks at the file, the panel is not
        // reading yet and would seem finished. A failed assertion leaves only this function, and
        // the test goes on.
        ASSERT_TRUE(waitUntil(
            [this] { return !panel.isReading() && !platform::DeadlineCall::anyWaiting(); }));
        ASSERT_TRUE(waitForRead(panel));
    }

    // Gives -1 for a name that is not listed, which tests use as proof of absence. Check for it
    // before using the result as an index.
    int rowOf(const QString& name) const {
        const auto& entries = panel.state().entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }
    // The length of this list is how often the user was asked for text; other dialogs are left
    // out.
    QStringList inputLabels() const {
        QStringList out;
        for (const platform::ScriptedDialogs::Call& call : dialogs.calls) {
            if (call.kind == platform::ScriptedDialogs::Kind::InputText) {
                out << call.text;
            }
        }
        return out;
    }
    QStringList names() const {
        QStringList out;
        for (const TFileEntry& e : panel.state().entries) {
            out << e.RealName;
        }
        return out;
    }
    // tar runs inside the folder with a relative name, so the archive's root holds the single
    // entry "tree".
    void tarGz(const QString& name = QStringLiteral("t.tar.gz")) {
        make(dir.path(), QStringLiteral("tar"),
             {QStringLiteral("czf"), name, QStringLiteral("tree")});
    }

    QTemporaryDir dir;
    // The order of these members matters: the panel refers to those above it, so they have to be
    // built before it and destroyed after it.
    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    platform::JobList jobs;
    Panel panel{PanelSide::Left, PanelServices{volumes, shell, dialogs, launcher, icons,
                                               [] { return true; }, &jobs}};
    // Stays -1 until the panel first asks for a row.
    int selected = -1;
};

TEST_F(ArchivePanelTest, EnterOnAnArchiveListsItsRootAndUpLeavesWithTheCursorOnIt) {
    tarGz();
    panel.readFolder(dir.path());
    settle();
    panel.openEntry(rowOf(QStringLiteral("t.tar.gz")));
    settle();
    EXPECT_TRUE(panel.state().inArchive());
    // A folder inside an archive is written as the archive's path, a slash and the path within,
    // with a slash at the end as for folders on disk.
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/")));
    EXPECT_EQ(panel.pathText(), path(QStringLiteral("t.tar.gz/")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".."), QStringLiteral("tree")}));
    EXPECT_EQ(selected, 0);
    // Entering must not also hand the archive to the program registered for it.
    EXPECT_TRUE(launcher.opened.isEmpty());

    panel.openEntry(rowOf(QStringLiteral("tree")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/")));
    panel.openEntry(rowOf(QStringLiteral("d")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/d/")));
    // Five columns as for a folder on disk.
    const PanelState& state = panel.state();
    const int b = rowOf(QStringLiteral("b.txt"));
    ASSERT_GE(b, 0);
    const TFileEntry& entry = state.entries[std::size_t(b)];
    EXPECT_EQ(entry.size, 5000.0);
    EXPECT_EQ(entry.extension(), QStringLiteral("txt"));
    EXPECT_TRUE(entry.IsFile);
    EXPECT_GT(entry.date_tim, 0);
    // The caption carries the name without its extension, which stands in the first column.
    const RowText row = RowFormatter::format(state, entry, b);
    EXPECT_EQ(row.caption, QStringLiteral("b"));
    EXPECT_EQ(row.columns[0], QStringLiteral("txt"));
    EXPECT_TRUE(state.entries[std::size_t(rowOf(QStringLiteral("e")))].IsDir);
    EXPECT_TRUE(state.entries[std::size_t(rowOf(QStringLiteral("link")))].SymLink);
    // The folder is e and the files are b.txt and link; the [..] row is in neither count.
    EXPECT_EQ(state.folderCount, 1);
    EXPECT_EQ(state.fileCount, 2);

    // [..] climbs inside the archive, then leaves it for the folder that holds it.
    panel.openEntry(0);
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/")));
    // The row selected is the folder just left, so going up and pressing Enter again returns to
    // the same place.
    EXPECT_EQ(panel.state().entries[std::size_t(selected)].RealName, QStringLiteral("d"));
    panel.goUp(true);
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/")));
    panel.openEntry(0);
    settle();
    EXPECT_FALSE(panel.state().inArchive());
    EXPECT_EQ(panel.state().folder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(panel.state().entries[std::size_t(selected)].RealName, QStringLiteral("t.tar.gz"));
}

TEST_F(ArchivePanelTest, AnArchiveIsKnownByItsContentNotOnlyItsName) {
    // zip keeps the name as given because it has an extension, so the .bin file is an archive by
    // content alone.
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("disguised.bin"), QStringLiteral("tree")});
    // An office document is a zip archive too, but it opens with its program.
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("letter.docx"), QStringLiteral("tree")});
    panel.readFolder(dir.path());
    settle();
    panel.openEntry(rowOf(QStringLiteral("disguised.bin")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("disguised.bin/")));

    panel.goUp(false);
    settle();
    panel.openEntry(rowOf(QStringLiteral("letter.docx")));
    // Nothing is read into the panel in this case, so the wait is for the launcher to receive the
    // file.
    ASSERT_TRUE(waitUntil([this] { return !launcher.opened.isEmpty(); }));
    EXPECT_EQ(launcher.opened.front(), path(QStringLiteral("letter.docx")));
    EXPECT_FALSE(panel.state().inArchive());
}

TEST_F(ArchivePanelTest, AStoredOrTypedPathInsideAnArchiveOpensAgain) {
    tarGz();
    // The panel goes straight to the inner path without having visited the archive, as when a
    // stored path is restored.
    panel.readFolder(path(QStringLiteral("t.tar.gz/tree/d/")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/d/")));
    EXPECT_TRUE(panel.state().inArchive());
    EXPECT_GE(rowOf(QStringLiteral("b.txt")), 0);

    // The typed path has no slash at the end and names what is a file on disk; it still leads to
    // the archive's root.
    panel.goToTypedPath(path(QStringLiteral("t.tar.gz")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/")));

    // A folder the archive no longer has: the nearest one above it that it has.
    panel.readFolder(path(QStringLiteral("t.tar.gz/tree/gone/deeper/")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/")));
}

TEST_F(ArchivePanelTest, FiltersHiddenNamesAndSortingApplyInside) {
    // Both files have to be written before the archive is made, as it is the archive that is
    // listed.
    archivetest::writeFile(path(QStringLiteral("tree/.hidden")), "h");
    archivetest::writeFile(path(QStringLiteral("tree/z.log")), QByteArray(9000, 'z'));
    tarGz();
    panel.readFolder(path(QStringLiteral("t.tar.gz/tree/")));
    settle();
    EXPECT_GE(rowOf(QStringLiteral(".hidden")), 0);

    // The [..] row is not subject to the filter, so there is still a way up when few names match.
    panel.applyFilter(QStringLiteral("*.log"));
    settle();
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".."), QStringLiteral("z.log")}));
    panel.applyFilter(QStringLiteral("*"));
    settle();

    // Setting the flag changes nothing by itself; the reread applies it to the list.
    panel.state().showHidden = false;
    panel.reread();
    settle();
    EXPECT_EQ(rowOf(QStringLiteral(".hidden")), -1);

    // By size, one way and then the other.
    panel.headerClicked(2);
    settle();
    // z.log has 9000 bytes and a.txt 6. Which comes first after one click is not taken for
    // granted; the second click just has to turn the order round.
    const bool bigFirst = rowOf(QStringLiteral("z.log")) < rowOf(QStringLiteral("a.txt"));
    panel.headerClicked(2);
    settle();
    EXPECT_NE(rowOf(QStringLiteral("z.log")) < rowOf(QStringLiteral("a.txt")), bigFirst);
}

TEST_F(ArchivePanelTest, AnArchiveInsideAnArchiveOpensTheSameWay) {
    // inner.zip goes into the tree before the outer archive is made, so it is packed along. It has
    // a "tree" folder of its own, which is the one listed at its root.
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("tree/inner.zip"), QStringLiteral("tree/a.txt")});
    tarGz(QStringLiteral("outer.tar.gz"));
    panel.readFolder(path(QStringLiteral("outer.tar.gz/tree/")));
    settle();
    panel.openEntry(rowOf(QStringLiteral("inner.zip")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("outer.tar.gz/tree/inner.zip/")));
    EXPECT_TRUE(panel.state().archive != nullptr);
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".."), QStringLiteral("tree")}));

    panel.openEntry(0);
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("outer.tar.gz/tree/")));
    // Leaving the inner archive leads to the folder of the outer one that holds it, not out to the
    // disk.
    EXPECT_EQ(panel.state().entries[std::size_t(selected)].RealName, QStringLiteral("inner.zip"));

    // A stored path into the inner archive opens again too.
    panel.readFolder(path(QStringLiteral("outer.tar.gz/tree/inner.zip/tree/")));
    settle();
    EXPECT_GE(rowOf(QStringLiteral("a.txt")), 0);
}

TEST_F(ArchivePanelTest, EnterOnAFileOfAnArchiveOpensAPrivateCopy) {
    tarGz();
    panel.readFolder(path(QStringLiteral("t.tar.gz/tree/")));
    settle();
    panel.openEntry(rowOf(QStringLiteral("a.txt")));
    ASSERT_TRUE(waitUntil([this] { return !launcher.opened.isEmpty(); }));
    // A program needs a real file to open, so the launcher gets an extracted one. It lies outside
    // the test's folder but keeps its name, and with it the extension by which a program is
    // chosen.
    const QString copy = launcher.opened.front();
    EXPECT_FALSE(copy.startsWith(dir.path()));
    EXPECT_TRUE(copy.endsWith(QStringLiteral("/a.txt")));
    EXPECT_EQ(archivetest::readFile(copy), QByteArray("alpha\n"));
    // The panel stays in the archive.
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/tree/")));
}

TEST_F(ArchivePanelTest, ADamagedArchiveSaysSoAndThePanelStaysUsable) {
    tarGz();
    QByteArray data = archivetest::readFile(path(QStringLiteral("t.tar.gz")));
    // Half of the file keeps a valid gzip beginning, so it is still taken for an archive and fails
    // while being read.
    data.truncate(data.size() / 2);
    archivetest::writeFile(path(QStringLiteral("broken.tar.gz")), data);
    panel.readFolder(dir.path());
    settle();
    panel.openEntry(rowOf(QStringLiteral("broken.tar.gz")));
    settle();
    // Exactly one message: the failure must be neither silent nor reported twice.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains(path(QStringLiteral("broken.tar.gz"))))
        << dialogs.messages().front().toStdString();
    EXPECT_FALSE(panel.state().inArchive());
    EXPECT_EQ(panel.state().folder, dir.path() + QLatin1Char('/'));

    // Still usable: the good one opens.
    panel.openEntry(rowOf(QStringLiteral("t.tar.gz")));
    settle();
    EXPECT_EQ(panel.state().folder, path(QStringLiteral("t.tar.gz/")));
}

TEST_F(ArchivePanelTest, EncryptedNamesAskThePasswordOnceAndAgainWhenItIsWrong) {
    if (archivefs::SevenZip::program().isEmpty()) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    // With -mhe=on the list of names is encrypted as well, so even the root cannot be shown
    // without the password.
    make(dir.path(), QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("-psecret"), QStringLiteral("-mhe=on"),
          QStringLiteral("t.7z"), QStringLiteral("tree")});
    panel.readFolder(dir.path());
    settle();
    // The answers are used in order, one for each question, and must be in place before the
    // archive is opened.
    dialogs.inputAnswers.push_back(QStringLiteral("wrong"));
    dialogs.inputAnswers.push_back(QStringLiteral("secret"));
    panel.openEntry(rowOf(QStringLiteral("t.7z")));
    // The wait is for the panel to be inside the archive, which takes both answers; an end of
    // reading alone would not show that.
    ASSERT_TRUE(waitUntil([this] { return panel.state().inArchive() && !panel.isReading(); }));
    ASSERT_EQ(inputLabels().size(), 2);
    // The first question must not speak of a mistake, while the second has to say that the
    // password was wrong.
    EXPECT_FALSE(inputLabels()[0].contains(QStringLiteral("not right")));
    EXPECT_TRUE(inputLabels()[1].contains(QStringLiteral("not right")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".."), QStringLiteral("tree")}));

    // Known from now on: walking about asks nothing more.
    panel.openEntry(rowOf(QStringLiteral("tree")));
    settle();
    panel.goUp(false);
    settle();
    // Still the two questions from before, although a folder has been entered and left since.
    EXPECT_EQ(inputLabels().size(), 2);
}

TEST_F(ArchivePanelTest, DecliningThePasswordLeavesThePanelWhereItWas) {
    if (archivefs::SevenZip::program().isEmpty()) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    make(dir.path(), QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("-psecret"), QStringLiteral("-mhe=on"),
          QStringLiteral("t.7z"), QStringLiteral("tree")});
    panel.readFolder(dir.path());
    settle();
    // No answer has been prepared, so the password dialog counts as declined.
    panel.openEntry(rowOf(QStringLiteral("t.7z")));
    settle();
    // Declining ends the attempt: unlike a wrong password, it does not lead to a second question.
    EXPECT_EQ(inputLabels().size(), 1);
    EXPECT_FALSE(panel.state().inArchive());
    EXPECT_EQ(panel.state().folder, dir.path() + QLatin1Char('/'));
}

} // namespace
