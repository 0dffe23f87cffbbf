// Two panels on the same folder hold one listing until one of them changes its own.
#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include "panels/panel.h"
#include "panels/sharedlistings.h"

#include "platform/iconlist.h"
#include "platform/shellnamespace.h"

#include <sys/xattr.h>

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
    static QStringList captions(const Panel& panel) {
        QStringList list;
        for (int row = 0; row < panel.model().rowCount(); ++row) {
            list << text(panel, row, 0);
        }
        return list;
    }

    platform::FakeVolumes volumes;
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
