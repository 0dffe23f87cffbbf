#include "panelfixture.h"
#include "platform/textdecoding.h"
#include "support/fakevolumes.h"
#include "support/slowmount.h"

#include "panels/folderreader.h"
#include "panels/rowformatter.h"

#include "platform/attributes.h"
#include "platform/iconlist.h"
#include "platform/shellnamespace.h"
#include "platform/storedattributereader.h"
#include "platform/volumes.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>

namespace {

platform::FakeVolumes rootOnly() {
    platform::FakeVolumes volumes;
    platform::Volume root;
    root.mountPoint = QStringLiteral("/");
    volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    return volumes;
}

const TFileEntry* find(const PanelState& panel, const QString& name) {
    auto it = std::find_if(panel.entries.begin(), panel.entries.end(),
                           [&](const TFileEntry& e) { return e.RealName == name; });
    return it == panel.entries.end() ? nullptr : &*it;
}

} // namespace

class FolderReaderTest : public PanelFixture {
protected:
    platform::FakeVolumes volumes = rootOnly();
    platform::ShellNamespace shell{volumes};
    FolderReader reader{volumes, shell};
    PanelState panel;
};

TEST_F(FolderReaderTest, ListsEveryKindOfItem) {
    makeFolder("sub");
    makeFile("a.txt", 1500);
    makeFile(".hidden");
    makeFile("Font.TTF");
    makeLink(path("sub"), "linkdir");
    makeLink(path("a.txt"), "linkfile");
    makeLink(path("missing"), "dangling");
    makeFile(QStringLiteral("new\nline"));
    makeFile(platform::fileNameFromBytes("bad\xff\xfe.bin"));

    const FolderReader::Outcome out = reader.readFolder(panel, dir.path());
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.folder, dir.path() + "/");
    EXPECT_EQ(panel.folder, dir.path() + "/");
    ASSERT_FALSE(panel.entries.empty());
    EXPECT_EQ(panel.entries.front().RealName, "..");
    EXPECT_EQ(panel.entries.front().longName(), panel.folder);

    EXPECT_EQ(panel.folderCount, 2); // sub and linkdir
    EXPECT_EQ(panel.fileCount, 7);
    EXPECT_GE(panel.sizeSumKB, 1500.0 / 1024);

    const TFileEntry* linkdir = find(panel, "linkdir");
    ASSERT_TRUE(linkdir);
    EXPECT_TRUE(linkdir->IsDir);
    EXPECT_TRUE(linkdir->SymLink);
    EXPECT_FALSE(linkdir->IsFile);

    const TFileEntry* linkfile = find(panel, "linkfile");
    ASSERT_TRUE(linkfile);
    EXPECT_FALSE(linkfile->IsDir);
    EXPECT_FALSE(linkfile->IsFile);
    EXPECT_TRUE(linkfile->SymLink);

    const TFileEntry* dangling = find(panel, "dangling");
    ASSERT_TRUE(dangling);
    EXPECT_FALSE(dangling->IsDir);

    const TFileEntry* a = find(panel, "a.txt");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsFile);
    EXPECT_EQ(a->size, 1500);
    EXPECT_EQ(a->longName(), path("a.txt"));
    EXPECT_EQ(a->szint, -1);

    const TFileEntry* font = find(panel, "Font.TTF");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->ImageIndex, platform::IconList::FontFile);
    EXPECT_TRUE(font->updated);

    // Names that are not valid UTF-8 keep their bytes.
    const TFileEntry* bad = find(panel, platform::fileNameFromBytes("bad\xff\xfe.bin"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(platform::fileNameToBytes(bad->longName()),
              platform::fileNameToBytes(path(platform::fileNameFromBytes("bad\xff\xfe.bin"))));
    EXPECT_TRUE(find(panel, QStringLiteral("new\nline")));

    // Folders first, then files by name.
    EXPECT_TRUE(panel.entries[1].IsDir);
    EXPECT_TRUE(panel.entries[2].IsDir);
}

// A FIFO is listed as a file, but the commands that read content must not take it: opening
// it would wait for a writer.
TEST_F(FolderReaderTest, OnlyRegularFilesCountAsReadable) {
    makeFile("plain.txt", 10);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
    reader.readFolder(panel, dir.path());
    const TFileEntry* plain = find(panel, "plain.txt");
    const TFileEntry* pipe = find(panel, "pipe");
    ASSERT_TRUE(plain && pipe);
    EXPECT_TRUE(plain->IsFile && plain->isRegular);
    EXPECT_TRUE(pipe->IsFile);
    EXPECT_FALSE(pipe->isRegular);
}

TEST_F(FolderReaderTest, FilterHidesFoldersAndParent) {
    makeFolder("sub");
    makeFile("a.txt");
    makeFile("b.TXT");
    makeFile("c.doc");
    panel.filter = QStringLiteral("*.txt");
    reader.readFolder(panel, dir.path());
    QStringList listed;
    for (const auto& e : panel.entries) {
        listed << e.RealName;
    }
    EXPECT_EQ(listed, (QStringList{"a.txt", "b.TXT"}));

    panel.filter = QStringLiteral("*.none");
    reader.readFolder(panel, dir.path());
    EXPECT_TRUE(panel.entries.empty());
}

TEST_F(FolderReaderTest, FolderWithOnlyParent) {
    reader.readFolder(panel, dir.path());
    ASSERT_EQ(panel.entries.size(), 1u);
    EXPECT_EQ(panel.folderCount, 0);
    EXPECT_EQ(panel.fileCount, 0);
}

TEST_F(FolderReaderTest, VanishedFolderListsTheNearestFolderAbove) {
    // Two levels went away: the nearest folder that still exists, on the same drive.
    makeFolder("kept/gone/deeper");
    panel.targetFolder = path("kept/gone/deeper/");
    ASSERT_TRUE(QDir(path("kept/gone")).removeRecursively());
    reader.readFolder(panel, QString());
    EXPECT_EQ(panel.folder, path("kept/"));
    EXPECT_EQ(panel.drive, "/");
}

TEST_F(FolderReaderTest, AFolderThatGoesAwayAfterItsCheckListsTheNearestFolderAbove) {
    // Another program deletes the folder between the reader's look at it and the listing
    // (as when it deletes a tree from the bottom up): the folder above, not an error.
    SlowMount mount;
    if (!mount.whyNot().isEmpty()) {
        GTEST_SKIP() << mount.whyNot().toStdString();
    }
    mount.setVanishing();
    const FolderReader::Outcome out = reader.readFolder(panel, mount.mountPoint() + "/folder");
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.folder, mount.mountPoint() + "/");
    EXPECT_TRUE(find(panel, "file.txt"));
    EXPECT_FALSE(find(panel, "inner.txt"));
}

TEST_F(FolderReaderTest, RootHasNoParentEntry) {
    reader.readFolder(panel, "/");
    ASSERT_FALSE(panel.entries.empty());
    EXPECT_EQ(std::count_if(panel.entries.begin(), panel.entries.end(),
                            [](const TFileEntry& e) { return e.isParent(); }),
              0);
}

TEST_F(FolderReaderTest, RootViewListsTheDrives) {
    std::vector<QString> iconNames;
    reader.readRootView(panel, iconNames);
    EXPECT_TRUE(panel.rootView);
    EXPECT_TRUE(panel.shellMode);
    const auto root = std::find_if(panel.entries.begin(), panel.entries.end(),
                                   [](const TFileEntry& e) { return e.longName() == "/"; });
    ASSERT_NE(root, panel.entries.end());
    EXPECT_TRUE(root->isDrive);
    EXPECT_FALSE(root->ShellNameSpace);
    EXPECT_EQ(root->size, 2000);
    EXPECT_EQ(RowFormatter::format(panel, *root, 0).caption, "[/]");
    // The places follow the drives and have no path of their own.
    for (const TFileEntry& e : panel.entries) {
        if (&e != &*root) {
            EXPECT_TRUE(e.ShellNameSpace) << e.RealName.toStdString();
        }
    }
}

// A big folder is stat'ed by two threads: every item still arrives once, with its own size
// and kind, and a link to a folder counts as a folder.
TEST_F(FolderReaderTest, ABigFolderListsEveryItemWithItsOwnDetails) {
    constexpr int files = 6000;
    for (int i = 0; i < files; ++i) {
        makeFile(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')), i % 7);
    }
    for (int i = 0; i < 40; ++i) {
        makeFolder(QStringLiteral("d%1").arg(i));
        makeLink(path(QStringLiteral("d%1").arg(i)), QStringLiteral("l%1").arg(i));
    }
    ASSERT_EQ(reader.readFolder(panel, dir.path()).error, 0);
    EXPECT_EQ(panel.entries.size(), std::size_t(1 + files + 80));
    EXPECT_EQ(panel.folderCount, 80);
    EXPECT_EQ(panel.fileCount, files);
    QSet<QString> seen;
    for (const TFileEntry& e : panel.entries) {
        EXPECT_FALSE(seen.contains(e.RealName)) << e.RealName.toStdString();
        seen.insert(e.RealName);
        if (e.RealName.startsWith(QLatin1Char('f'))) {
            EXPECT_EQ(e.size, e.RealName.mid(1).toInt() % 7) << e.RealName.toStdString();
            EXPECT_TRUE(e.IsFile);
        } else if (e.RealName.startsWith(QLatin1Char('l'))) {
            EXPECT_TRUE(e.IsDir && e.SymLink) << e.RealName.toStdString();
        }
    }
}

TEST_F(FolderReaderTest, StoredBitsComeWithTheListingOfAFolderUpToItsLimit) {
    makeFile("probe");
    if (platform::writeStoredAttributes(path("probe"), platform::AttrArchive) != 0) {
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
    }
    makeFile("system.txt");
    makeFile("plain.txt");
    makeFile(".dot");
    makeFolder("sub");
    ASSERT_EQ(platform::writeStoredAttributes(path("system.txt"),
                                              platform::AttrSystem | platform::AttrArchive),
              0);
    ASSERT_EQ(platform::writeStoredAttributes(path(".dot"), 0), 0);
    ASSERT_EQ(platform::writeStoredAttributes(path("sub"), platform::AttrHidden), 0);
    // What a painted row shows: the bits as the whole path gives them.
    auto expected = [this](const TFileEntry& e) {
        return std::int64_t(e.isParent() ? e.attr : platform::attributesOf(path(e.RealName)));
    };

    ASSERT_EQ(reader.readFolder(panel, dir.path()).error, 0);
    for (const TFileEntry& e : panel.entries) {
        SCOPED_TRACE(e.RealName.toStdString());
        EXPECT_FALSE(e.storedAttrPending);
        EXPECT_EQ(e.attr, expected(e));
    }

    // Above the limit, and on a network share, they are left for the rows painted.
    platform::FakeVolumes network = rootOnly();
    network.list.front().volume.network = true;
    FolderReader overNetwork{network, shell};
    FolderReader small{volumes, shell};
    small.setStoredWithListingUpTo(3);
    for (FolderReader* lazy : {&small, &overNetwork}) {
        PanelState later;
        ASSERT_EQ(lazy->readFolder(later, dir.path()).error, 0);
        platform::StoredAttributeReader attributes;
        for (std::size_t i = 0; i < later.entries.size(); ++i) {
            TFileEntry& e = later.entries[i];
            SCOPED_TRACE(e.RealName.toStdString());
            EXPECT_EQ(e.storedAttrPending, !e.isParent());
            FolderReader::resolveStoredAttributes(e, attributes);
            EXPECT_EQ(e.attr, expected(e));
        }
    }
}
