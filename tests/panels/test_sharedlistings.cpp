// Two panels on the same folder hold one listing until one of them changes its own.
#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include "panels/panel.h"
#include "panels/sharedlistings.h"

#include "platform/attributes.h"
#include "platform/iconlist.h"
#include "platform/shellnamespace.h"
#include "platform/textdecoding.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/xattr.h>

namespace {

// Drives as FakeVolumes has them, counting the threads other than the main one that asked:
// every folder read asks on a thread of its own, so they tell how many reads ran. A thread is
// known by a mark of its own storage, not by its id: a thread that ended hands its id (and
// its stack) to the next one started.
class CountingVolumes : public platform::FakeVolumes {
public:
    std::vector<platform::Volume> drives() const override {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            thread_local std::uint64_t countedIn = 0;
            const std::lock_guard lock(mutex_);
            if (countedIn != round_) {
                countedIn = round_;
                ++threads_;
            }
        }
        return FakeVolumes::drives();
    }
    std::size_t readThreads() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }
    void forget() {
        const std::lock_guard lock(mutex_);
        round_ = nextRound().fetch_add(1);
        threads_ = 0;
    }

private:
    // Rounds are numbered across instances, so a mark left by an earlier fixture never counts.
    static std::atomic<std::uint64_t>& nextRound() {
        static std::atomic<std::uint64_t> next{1};
        return next;
    }

    mutable std::mutex mutex_;
    std::uint64_t round_ = nextRound().fetch_add(1);
    mutable std::size_t threads_ = 0;
};

} // namespace

class SharedListingsTest : public PanelFixture {
protected:
    SharedListingsTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
        makeFolder("f/sub");
        makeFile("f/a.txt", 10);
        makeFile("f/b.txt", 20);
    }

    void read(Panel& panel, const QString& folder) {
        panel.readFolder(folder);
        ASSERT_TRUE(waitForRead(panel));
    }
    static QString text(const Panel& panel, int row, int column) {
        return panel.model().data(panel.model().index(row, column), Qt::DisplayRole).toString();
    }
    static bool lists(const Panel& panel, const QString& name) {
        const EntryList& entries = panel.state().entries;
        return std::any_of(entries.begin(), entries.end(),
                           [&](const TFileEntry& e) { return e.RealName == name; });
    }
    static QStringList captions(const Panel& panel) {
        QStringList list;
        for (int row = 0; row < panel.model().rowCount(); ++row) {
            list << text(panel, row, 0);
        }
        return list;
    }

    CountingVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    PanelServices services{volumes, shell, dialogs, launcher, icons, [] { return true; }};
    Panel left{PanelSide::Left, services};
    Panel right{PanelSide::Right, services};
};

TEST_F(SharedListingsTest, TheSameFolderIsHeldOnceAndSurvivesPaintingAndPicking) {
    read(left, path("f"));
    read(right, path("f"));
    EXPECT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    EXPECT_EQ(captions(left), captions(right));
    // Painting fills in icons and attribute bits; picking a row remembers it: still one.
    for (int row = 0; row < right.model().rowCount(); ++row) {
        right.model().data(right.model().index(row, 0), Qt::DecorationRole);
        text(right, row, 4);
    }
    right.state().entries.sharedAt(1).ItemIndex = 1;
    EXPECT_TRUE(right.state().entries.isSharedWith(left.state().entries));
}

TEST_F(SharedListingsTest, ListingsThatDifferAreNotShared) {
    struct Case {
        const char* what;
        std::function<void()> between;
    };
    const std::vector<Case> cases{
        {"a file was added between the reads", [this] { makeFile("f/c.txt"); }},
        {"a file grew between the reads", [this] { makeFile("f/a.txt", 11); }},
        {"the filter differs", [this] { right.state().filter = QStringLiteral("a*"); }},
        {"the order differs", [this] { right.state().sortColumn = 2; }},
    };
    for (const Case& c : cases) {
        read(left, path("f"));
        c.between();
        read(right, path("f"));
        EXPECT_FALSE(right.state().entries.isSharedWith(left.state().entries)) << c.what;
        right.state().filter = QStringLiteral("*");
        right.state().sortColumn = left.state().sortColumn;
        makeFile("f/a.txt", 10);
        QFile::remove(path("f/c.txt"));
        read(right, path("f"));
        read(left, path("f"));
    }
}

TEST_F(SharedListingsTest, AChangeInOnePanelCopiesTheListingFirst) {
    read(left, path("f"));
    read(right, path("f"));
    ASSERT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    const QStringList before = captions(left);

    // Sorting the right panel the other way round leaves the left one as it was.
    right.state().ascending = !right.state().ascending;
    right.resort();
    EXPECT_FALSE(right.state().entries.isSharedWith(left.state().entries));
    EXPECT_EQ(captions(left), before);
    EXPECT_NE(captions(right), before);

    // A folder size asked for in one panel shows in that panel only.
    right.state().ascending = left.state().ascending;
    read(right, path("f"));
    read(left, path("f"));
    ASSERT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    TFileEntry& sub = left.state().entries[1];
    ASSERT_EQ(sub.RealName, "sub");
    sub.SpaceMegyomva = true;
    sub.ItemIndex = 1;
    sub.sumsize = 12345;
    left.model().refreshRow(1);
    EXPECT_EQ(text(left, 1, 2), "12,345");
    EXPECT_EQ(text(right, 1, 2), "<DIR>");
}

TEST_F(SharedListingsTest, AReadThatFindsNewStoredBitsShowsThemInBothPanels) {
    read(left, path("f"));
    const int row = 2;
    ASSERT_EQ(left.state().entries[row].RealName, "a.txt");
    EXPECT_EQ(text(left, row, 4), "-a---");
    const QByteArray file = platform::fileNameToBytes(path("f/a.txt"));
    if (::setxattr(file.constData(), "user.DOSATTRIB", "0x22", 4, 0) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    read(right, path("f"));
    ASSERT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    EXPECT_EQ(text(right, row, 4), "-ah--");
    EXPECT_EQ(text(left, row, 4), "-ah--");
}

// Both panels asking for one folder in the same turn of the event loop (at start, or both
// refreshed after a command) read it once and hold one listing. A request in a later turn
// reads anew: the folder may have changed after the first read listed it.
TEST_F(SharedListingsTest, PanelsAskingInOneTurnShareOneReadAndLaterOnesReadAnew) {
    volumes.forget();
    left.readFolder(path("f"));
    right.readFolder(path("f"));
    ASSERT_TRUE(waitForRead(left));
    ASSERT_TRUE(waitForRead(right));
    EXPECT_EQ(volumes.readThreads(), 1u);
    EXPECT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    EXPECT_EQ(captions(left), captions(right));

    volumes.forget();
    left.readFolder(path("f"));
    QCoreApplication::processEvents();
    makeFile("f/new.txt");
    right.readFolder(path("f"));
    ASSERT_TRUE(waitForRead(left));
    ASSERT_TRUE(waitForRead(right));
    EXPECT_EQ(volumes.readThreads(), 2u);
    EXPECT_TRUE(lists(right, QStringLiteral("new.txt")));

    // A panel that moved on before the shared read ended takes nothing from it.
    left.readFolder(path("f"));
    right.readFolder(path("f"));
    right.readFolder(path("f/sub"));
    ASSERT_TRUE(waitForRead(left));
    ASSERT_TRUE(waitForRead(right));
    EXPECT_EQ(right.state().folder, path("f/sub/"));
    EXPECT_TRUE(lists(left, QStringLiteral("new.txt")));
}

// Two panels that take one read of a big folder hold one listing, and its stored bits land in
// that listing: one worker reads them for both, each name once, and both panels show them.
TEST_F(SharedListingsTest, TheStoredBitsOfOneSharedReadAreReadOnceForBothPanels) {
    makeFolder("big");
    const int files = int(FolderReader::StoredWithListingUpTo) + 100;
    for (int i = 0; i < files; ++i) {
        makeFile(QStringLiteral("big/f%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    const QByteArray hidden = platform::fileNameToBytes(path("big/f04150"));
    if (::setxattr(hidden.constData(), "user.DOSATTRIB", "0x22", 4, 0) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    std::size_t delivered = 0;
    for (const Panel* panel : {&left, &right}) {
        QObject::connect(&panel->storedBitsWorker(), &StoredBitsWorker::bitsRead,
                         [&delivered](unsigned, const std::vector<StoredBitsWorker::Bits>& bits) {
                             delivered += bits.size();
                         });
    }
    left.readFolder(path("big"));
    right.readFolder(path("big"));
    ASSERT_TRUE(waitForRead(left));
    ASSERT_TRUE(waitForRead(right));
    ASSERT_TRUE(right.state().entries.isSharedWith(left.state().entries));
    ASSERT_TRUE(waitUntil([this] {
        return !left.storedBitsWorker().isRunning() && !right.storedBitsWorker().isRunning();
    }));
    QCoreApplication::processEvents();

    EXPECT_EQ(delivered, std::size_t(files));
    for (const Panel* panel : {&left, &right}) {
        const EntryList& entries = panel->state().entries;
        EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                                 [](const TFileEntry& e) { return e.storedAttrPending; }));
        const auto found = std::find_if(entries.begin(), entries.end(), [](const TFileEntry& e) {
            return e.RealName == QLatin1String("f04150");
        });
        ASSERT_NE(found, entries.end());
        EXPECT_NE(found->attr & platform::AttrHidden, 0);
    }
}
