// Listing archives of every kind into the index: what each tool made is what the index holds.
#include "archivetestsupport.h"

#include "archivefs/archivelister.h"
#include "archivefs/archivepasswords.h"
#include "archivefs/sevenzip.h"

#include "platform/textdecoding.h"

using namespace archivefs;
using archivetest::make;

namespace {

// Packs one small tree with several command-line tools, lists each archive with ArchiveLister and
// checks that the index comes out the same whatever the format. MadeBy is one row of that table:
// ListingTest builds a command from it and compares the detected container and compression with
// it. The index is used by looking up a path, which gives a node number that the other calls take.
// Further tests fill ArchiveIndexBuilder by hand to fix its path rules, change bytes to see
// archives refused, and list encrypted archives with and without a password.
struct MadeBy {
    // Becomes the last part of the test's name, so it must be unique and made only of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* file;
    // Looked up in the search path. When it is absent the row is skipped, not failed.
    const char* program;
    std::vector<const char*> arguments; // "{out}" is the archive, the tree is "tree"
    Container container;
    Compression compression;
    // Only the iso row turns this off, and with it the check for tree/d/link.
    bool links = true; // the format keeps symbolic links
};

// GoogleTest makes a new fixture for each row, so every tool works in a temporary folder of its
// own.
class ListingTest : public ::testing::TestWithParam<MadeBy> {
protected:
    QTemporaryDir dir;
};

TEST_P(ListingTest, EveryEntryIsInTheIndexWithItsKindAndSize) {
    const MadeBy& m = GetParam();
    if (!archivetest::haveTool(QLatin1String(m.program))) {
        GTEST_SKIP() << m.program << " is not installed";
    }
    archivetest::makeTree(dir.path());
    const QString out = dir.path() + QLatin1Char('/') + QLatin1String(m.file);
    QStringList arguments;
    for (const char* a : m.arguments) {
        // The placeholder becomes a full path, while "tree" stays relative to the folder the tool
        // runs in. That is why the stored names begin with tree/.
        arguments << QString::fromLatin1(a).replace(QStringLiteral("{out}"), out);
    }
    // The assertion inside make() leaves only make(), not this test. After a failed tool the test
    // goes on and stops at the missing index below.
    make(dir.path(), QLatin1String(m.program), arguments);

    const Listing listing = ArchiveLister::list(out);
    ASSERT_TRUE(listing.index) << listing.error.toStdString();
    const ArchiveIndex& index = *listing.index;
    // Container and compression are two separate findings: t.tar.gz must give Tar together with
    // Gzip, not a kind of its own.
    EXPECT_EQ(index.format.container, m.container);
    EXPECT_EQ(index.format.compression, m.compression);

    // find() gives an empty optional for an unknown path, so each result is asserted before it is
    // dereferenced.
    const std::optional<std::uint32_t> a = index.find("tree/a.txt");
    ASSERT_TRUE(a);
    // The text "alpha" and its line end make 6 bytes. The size must be that of the content, also
    // in a compressed archive.
    EXPECT_EQ(index.node(*a).size, 6u);
    EXPECT_FALSE(index.node(*a).isFolder());
    const std::optional<std::uint32_t> d = index.find("tree/d");
    ASSERT_TRUE(d);
    EXPECT_TRUE(index.node(*d).isFolder());
    const std::optional<std::uint32_t> b = index.find("tree/d/b.txt");
    ASSERT_TRUE(b);
    EXPECT_EQ(index.node(*b).size, 5000u);
    // Nodes refer to each other by number, so the parent must be the very node that find() gave
    // for tree/d.
    EXPECT_EQ(index.node(*b).parent, *d);
    // No file lies in this folder, so nothing can imply it. It is in the index only if the
    // archive's own entry for it was read.
    const std::optional<std::uint32_t> e = index.find("tree/d/e");
    ASSERT_TRUE(e);
    EXPECT_TRUE(index.node(*e).isFolder());
    EXPECT_TRUE(index.children(*e).empty());
    if (m.links) {
        const std::optional<std::uint32_t> link = index.find("tree/d/link");
        ASSERT_TRUE(link);
        EXPECT_TRUE(index.node(*link).isLink());
    }
    // The children of a folder come sorted by name.
    std::vector<QByteArray> names;
    // For tree/d the order is b.txt, e, link. Files, folders and links are sorted together by the
    // bytes of their names.
    for (const std::uint32_t c : index.children(*d)) {
        names.push_back(index.name(c).toByteArray());
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// To cover another format, add a row here. Its file name and arguments must fit the tool, and its
// container and compression are what the lister has to detect.
INSTANTIATE_TEST_SUITE_P(
    Tools, ListingTest,
    ::testing::Values(
        MadeBy{"zip", "t.zip", "zip", {"-qry", "{out}", "tree"}, Container::Zip, Compression::None},
        MadeBy{"tar", "t.tar", "tar", {"cf", "{out}", "tree"}, Container::Tar, Compression::None},
        MadeBy{"targz",
               "t.tar.gz",
               "tar",
               {"czf", "{out}", "tree"},
               Container::Tar,
               Compression::Gzip},
        MadeBy{"tarbz2",
               "t.tar.bz2",
               "tar",
               {"cjf", "{out}", "tree"},
               Container::Tar,
               Compression::Bzip2},
        MadeBy{
            "tarxz", "t.tar.xz", "tar", {"cJf", "{out}", "tree"}, Container::Tar, Compression::Xz},
        MadeBy{"tarzst",
               "t.tar.zst",
               "tar",
               {"--zstd", "-cf", "{out}", "tree"},
               Container::Tar,
               Compression::Zstd},
        MadeBy{"tarlz",
               "t.tar.lz",
               "bsdtar",
               {"--lzip", "-cf", "{out}", "tree"},
               Container::Tar,
               Compression::Lzip},
        MadeBy{"sevenzip",
               "t.7z",
               "7zz",
               {"a", "-snl", "{out}", "tree"},
               Container::SevenZip,
               Compression::None},
        MadeBy{"cpio",
               "t.cpio",
               "bsdtar",
               {"--format", "newc", "-cf", "{out}", "tree"},
               Container::Cpio,
               Compression::None},
        MadeBy{"iso",
               "t.iso",
               "bsdtar",
               {"--format", "iso9660", "-cf", "{out}", "tree"},
               Container::Iso,
               Compression::None,
               false}),
    [](const ::testing::TestParamInfo<MadeBy>& info) { return std::string(info.param.name); });

// Entries go into the builder in an awkward order, and the index has to be the same as if the
// archive had been tidy. The ordinals 0 to 5 follow the order of adding and show afterwards which
// entry a node came from.
TEST(ArchiveIndex, ImpliedFoldersUnsafeNamesAndRepeatedPaths) {
    ArchiveIndexBuilder builder;
    const auto add = [&](const char* path, std::uint64_t size, std::uint32_t ordinal,
                         bool folder = false) {
        ArchiveIndexBuilder::Entry e;
        // Only a view, but the paths passed in are string literals, so they outlive the builder.
        e.path = QByteArrayView(path);
        e.size = size;
        e.folder = folder;
        e.ordinal = ordinal;
        builder.add(e);
    };
    add("x/y/z.txt", 3, 0);   // x and x/y are implied
    add("./x/w.txt", 4, 1);   // "." is dropped
    add("/etc/passwd", 5, 2); // absolute
    add("x/../../evil", 6, 3);
    add("x/y/z.txt", 7, 4); // the later copy counts
    add("x/", 0, 5, true);  // the folder's own entry after its files
    const ArchiveIndex index = builder.finish({});

    const std::optional<std::uint32_t> x = index.find("x");
    ASSERT_TRUE(x);
    EXPECT_TRUE(index.node(*x).isFolder());
    // x was first implied by x/y/z.txt, but its own entry came later, and that clears the mark
    // even though the folder already existed.
    EXPECT_FALSE(index.node(*x).is(ArchiveIndex::Implicit));
    const std::optional<std::uint32_t> y = index.find("x/y");
    ASSERT_TRUE(y);
    // No entry names x/y itself, so the mark stays.
    EXPECT_TRUE(index.node(*y).is(ArchiveIndex::Implicit));
    const std::optional<std::uint32_t> z = index.find("x/y/z.txt");
    ASSERT_TRUE(z);
    // The second x/y/z.txt replaces size 3 and ordinal 0 with 7 and 4. The ordinal has to change
    // with the size, or the node would point to the earlier copy.
    EXPECT_EQ(index.node(*z).size, 7u);
    EXPECT_EQ(index.node(*z).ordinal, 4u);
    EXPECT_TRUE(index.find("x/w.txt"));
    // path() goes the other way from find(): from a node number back to the full path.
    EXPECT_EQ(index.path(*z), QByteArray("x/y/z.txt"));

    // Hostile names stay at the root under their whole name, marked and never folders.
    int unsafe = 0;
    for (const std::uint32_t c : index.children(ArchiveIndex::Root)) {
        if (index.node(c).is(ArchiveIndex::Unsafe)) {
            ++unsafe;
            EXPECT_FALSE(index.node(c).isFolder());
            EXPECT_TRUE(index.name(c) == QByteArrayView("/etc/passwd") ||
                        index.name(c) == QByteArrayView("x/../../evil"));
        }
    }
    EXPECT_EQ(unsafe, 2);
    // An absolute path must not be split into folders, so no etc appears.
    EXPECT_FALSE(index.find("etc"));
    // The replaced copy of 3 bytes is taken out of the sum, while both unsafe entries count: 7 + 4
    // + 5 + 6 = 22.
    EXPECT_EQ(index.totalSize, 7u + 4u + 5u + 6u);
}

// The order matters to anyone who creates folders while walking the list: a parent has to exist
// before its contents.
TEST(ArchiveIndex, SubtreeListsParentsBeforeTheirChildren) {
    ArchiveIndexBuilder builder;
    for (const char* p : {"a/b/c/d.txt", "a/e.txt", "a/b/f.txt"}) {
        ArchiveIndexBuilder::Entry e;
        e.path = QByteArrayView(p);
        builder.add(e);
    }
    const ArchiveIndex index = builder.finish({});
    const std::vector<std::uint32_t> all = index.subtree(*index.find("a"));
    // The five are a/b, a/b/c, a/b/c/d.txt, a/e.txt and a/b/f.txt. The starting folder a is not
    // part of its own subtree, and the implied folders are.
    ASSERT_EQ(all.size(), 5u);
    std::vector<QByteArray> paths;
    paths.reserve(all.size());
    for (const std::uint32_t n : all) {
        paths.push_back(index.path(n));
    }
    // Gives the position of a path in the list. Only relative positions are compared, so the order
    // among siblings stays open.
    const auto at = [&](const char* p) {
        return std::find(paths.begin(), paths.end(), QByteArray(p)) - paths.begin();
    };
    EXPECT_LT(at("a/b"), at("a/b/c"));
    EXPECT_LT(at("a/b/c"), at("a/b/c/d.txt"));
    EXPECT_LT(at("a/b"), at("a/b/f.txt"));
}

class DamagedTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(DamagedTest, ATruncatedOrGarbledArchiveGivesAMessageNamingIt) {
    archivetest::makeTree(dir.path());
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("t.zip"), QStringLiteral("tree")});
    make(dir.path(), QStringLiteral("tar"),
         {QStringLiteral("czf"), QStringLiteral("t.tar.gz"), QStringLiteral("tree")});
    QByteArray zip = archivetest::readFile(dir.filePath(QStringLiteral("t.zip")));
    // The central directory's first record is garbled; its end record still points at it.
    const qsizetype record = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // The first local header stands at 0, so a directory record is found further on. A result of
    // -1 means that there was none.
    ASSERT_GT(record, 0);
    zip[record] = 'X';
    archivetest::writeFile(dir.filePath(QStringLiteral("cut.zip")), zip);
    QByteArray tgz = archivetest::readFile(dir.filePath(QStringLiteral("t.tar.gz")));
    // Half of the compressed stream is lost, so the listing begins well and breaks off midway.
    // What was read until then must not be handed out as an index.
    tgz.truncate(tgz.size() / 2);
    archivetest::writeFile(dir.filePath(QStringLiteral("cut.tar.gz")), tgz);
    // Here nothing but the file name suggests a tar archive.
    archivetest::writeFile(dir.filePath(QStringLiteral("noise.tar")), QByteArray(3000, '\x5a'));

    for (const char* name : {"cut.zip", "cut.tar.gz", "noise.tar"}) {
        const QString file = dir.filePath(QLatin1String(name));
        const Listing listing = ArchiveLister::list(file);
        EXPECT_FALSE(listing.index) << name;
        // The message has to carry the full path, so that the user knows which archive is meant.
        EXPECT_TRUE(listing.error.contains(file)) << listing.error.toStdString();
    }
}

// Builds by hand an archive whose directory is well formed in its counts and sizes. The shared
// data is then the one thing left to object to.
TEST_F(DamagedTest, OverlappingZipEntriesAreRefused) {
    // Two central directory records that point at the same data: the same bytes under many
    // names is how the small archives that unpack to terabytes are made.
    archivetest::writeFile(dir.filePath(QStringLiteral("one.txt")), QByteArray(1000, 'a'));
    // -q0 stores the file without compressing it.
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-q0"), QStringLiteral("one.zip"), QStringLiteral("one.txt")});
    QByteArray zip = archivetest::readFile(dir.filePath(QStringLiteral("one.zip")));
    // The archive has three parts in a row: the local header with the data, the directory starting
    // at cd, and the end record at end.
    const qsizetype cd = zip.indexOf(QByteArray("PK\x01\x02", 4));
    const qsizetype end = zip.indexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(cd, 0);
    ASSERT_GT(end, cd);
    QByteArray record = zip.mid(cd, end - cd);
    // The name follows the 46 fixed bytes of a directory record, so one.txt becomes bne.txt. The
    // length stays the same and no other field needs a change.
    record[46 + 0] = 'b'; // another name, the same local header offset
    QByteArray tail = zip.mid(end);
    // Two entries now, the directory twice as long.
    tail[8] = 2;
    tail[10] = 2;
    const quint32 size = quint32(2 * record.size());
    // The directory size starts at 12 in the end record, low byte first. Two records with short
    // names need no more than the lower two bytes, so the upper two stay zero.
    tail[12] = char(size & 0xff);
    tail[13] = char((size >> 8) & 0xff);
    // The second record is put in behind the first. The directory still begins at cd, so the start
    // offset kept in the end record remains right.
    const QByteArray bomb = zip.left(cd) + zip.mid(cd, end - cd) + record + tail;
    archivetest::writeFile(dir.filePath(QStringLiteral("bomb.zip")), bomb);
    const Listing listing = ArchiveLister::list(dir.filePath(QStringLiteral("bomb.zip")));
    EXPECT_FALSE(listing.index);
    // The wording is checked so that a refusal for another reason, such as a wrong count, does not
    // pass as this one.
    EXPECT_TRUE(listing.error.contains(QStringLiteral("overlap"))) << listing.error.toStdString();
}

class EncryptedListingTest : public ::testing::Test {
protected:
    // The passwords are held outside the fixture and outlive a single test. Clearing them first
    // keeps one test's password from affecting what the next one expects.
    void SetUp() override { ArchivePasswords::clear(); }
    QTemporaryDir dir;
};

// Zip encrypts the content of entries and leaves their names readable, so listing needs no
// password. Both the classic zip encryption and AES must be recognised.
TEST_F(EncryptedListingTest, ZipEntriesAreListedWithoutThePasswordAndMarked) {
    archivetest::makeTree(dir.path());
    make(dir.path(), QStringLiteral("zip"),
         {QStringLiteral("-qr"), QStringLiteral("-P"), QStringLiteral("secret"),
          QStringLiteral("t.zip"), QStringLiteral("tree")});
    // With -a bsdtar chooses the format by the ending of the file name, so aes.zip must keep its
    // .zip.
    make(dir.path(), QStringLiteral("bsdtar"),
         {QStringLiteral("--options"), QStringLiteral("zip:encryption=aes256"),
          QStringLiteral("--passphrase"), QStringLiteral("secret"), QStringLiteral("-acf"),
          QStringLiteral("aes.zip"), QStringLiteral("tree")});
    for (const char* name : {"t.zip", "aes.zip"}) {
        const Listing listing = ArchiveLister::list(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(listing.index) << listing.error.toStdString();
        const std::optional<std::uint32_t> a = listing.index->find("tree/a.txt");
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(listing.index->node(*a).is(ArchiveIndex::Encrypted)) << name;
        // The whole index carries a mark of its own, so a caller can tell that a password will be
        // needed without going through the nodes.
        EXPECT_TRUE(listing.index->anyEncrypted);
    }
}

// Here even the names are encrypted, so there is no partial listing to fall back on. The three
// calls cover no password, a wrong one and the right one.
TEST_F(EncryptedListingTest, SevenZipWithEncryptedNamesNeedsTheRightPassword) {
    if (SevenZip::program().isEmpty()) {
        GTEST_SKIP() << "7-Zip is not installed";
    }
    archivetest::makeTree(dir.path());
    // -mhe=on encrypts the archive's header as well. With -p alone the names would stay readable
    // and the first listing would succeed.
    make(dir.path(), QStringLiteral("7zz"),
         {QStringLiteral("a"), QStringLiteral("-psecret"), QStringLiteral("-mhe=on"),
          QStringLiteral("t.7z"), QStringLiteral("tree")});
    const QString file = dir.filePath(QStringLiteral("t.7z"));

    const Listing none = ArchiveLister::list(file);
    EXPECT_FALSE(none.index);
    EXPECT_TRUE(none.needsPassword);
    // Nothing was tried yet, so nothing was wrong. This flag is what tells a first request for a
    // password from a repeated one.
    EXPECT_FALSE(none.wrongPassword);

    const Listing wrong = ArchiveLister::list(file, QStringLiteral("guess"));
    EXPECT_FALSE(wrong.index);
    // Both flags are set after a failed try: the password is still needed, and the one given did
    // not fit.
    EXPECT_TRUE(wrong.needsPassword);
    EXPECT_TRUE(wrong.wrongPassword);

    const Listing right = ArchiveLister::list(file, QStringLiteral("secret"));
    ASSERT_TRUE(right.index) << right.error.toStdString();
    EXPECT_TRUE(right.index->namesEncrypted);
    const std::optional<std::uint32_t> b = right.index->find("tree/d/b.txt");
    ASSERT_TRUE(b);
    // Once the header is decrypted the index is as complete as for a plain archive, with sizes and
    // folders.
    EXPECT_EQ(right.index->node(*b).size, 5000u);
    EXPECT_TRUE(right.index->node(*right.index->find("tree/d")).isFolder());
}

} // namespace
