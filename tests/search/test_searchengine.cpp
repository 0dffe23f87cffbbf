// The walk of the file search on real trees: the order of results, folders, criteria, and
// what bad input and a changing tree do.
#include "searchtree.h"

#include <QDateTime>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<QByteArray> relative(const SearchTree& tree, const std::vector<QByteArray>& paths) {
    std::vector<QByteArray> result;
    for (const QByteArray& path : paths) {
        result.push_back(path.startsWith(tree.rootBytes() + '/')
                             ? path.mid(tree.rootBytes().size() + 1)
                             : QByteArray("OUTSIDE:") + path);
    }
    return result;
}

} // namespace

TEST(SearchEngineTest, FilesMaskByMaskThenSubfoldersDepthFirstFolderAfterItsContents) {
    SearchTree tree;
    tree.file("b.png");
    tree.file("a.jpg");
    tree.file("sub/c.jpg");
    tree.file("sub/deeper/d.png");
    tree.file("sub/deeper/e.jpg");
    tree.file("sub/other.txt");

    SearchOutcome masks = runSearch(requestFor(tree.root(), QStringLiteral("*.jpg;*.png")));
    EXPECT_EQ(masks.end, SearchEnd::Finished);
    EXPECT_THAT(relative(tree, masks.paths),
                ElementsAre("a.jpg", "b.png", "sub/c.jpg", "sub/deeper/e.jpg", "sub/deeper/d.png"));

    // The other mask order lists the other kind first in each folder.
    SearchOutcome swapped = runSearch(requestFor(tree.root(), QStringLiteral("*.png;*.jpg")));
    EXPECT_THAT(relative(tree, swapped.paths),
                ElementsAre("b.png", "a.jpg", "sub/c.jpg", "sub/deeper/d.png", "sub/deeper/e.jpg"));

    // With "Dirs", each folder comes right after everything in it.
    SearchRequest dirs = requestFor(tree.root(), QStringLiteral("*"));
    dirs.dirs = true;
    const std::vector<QByteArray> all = relative(tree, runSearch(dirs).paths);
    ASSERT_EQ(all.size(), 8u);
    const auto at = [&](const char* p) {
        return std::find(all.begin(), all.end(), p) - all.begin();
    };
    EXPECT_LT(at("a.jpg"), at("sub/c.jpg"));
    EXPECT_LT(at("b.png"), at("sub/c.jpg"));
    EXPECT_LT(at("sub/c.jpg"), at("sub/deeper/d.png"));
    EXPECT_LT(at("sub/other.txt"), at("sub/deeper/d.png"));
    EXPECT_EQ(at("sub/deeper"), 6);
    EXPECT_EQ(at("sub"), 7);
}

TEST(SearchEngineTest, MasksAreTakenVerbatimAndAnEntryComesOnce) {
    SearchTree tree;
    tree.file("a.jpg");
    tree.file("b.png");
    struct Case {
        const char* text;
        std::vector<QByteArray> expected;
    };
    const Case cases[] = {
        {"*.jpg; *.png", {"a.jpg"}},
        {"*.jpg;a*", {"a.jpg"}},
        {"a*;*.jpg;*", {"a.jpg", "b.png"}},
        {";;", {}},
        {"", {}},
        {"1;2;3;4;5;6;7;8;9;10;*.png", {}}, // the eleventh mask is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            relative(tree, runSearch(requestFor(tree.root(), QString::fromUtf8(c.text))).paths),
            c.expected)
            << c.text;
    }
}

TEST(SearchEngineTest, PathsKeepTheirCase) {
    SearchTree tree;
    tree.file("Data/Photos/IMG_01.JPG");
    const SearchOutcome outcome = runSearch(
        requestFor(tree.root() + QStringLiteral("/Data/Photos/"), QStringLiteral("*.jpg")));
    EXPECT_THAT(outcome.paths, ElementsAre(tree.path("Data/Photos/IMG_01.JPG")));
}

TEST(SearchEngineTest, DirsTakeTheSearchTextAsAnExpressionOnTheUpperCasedPath) {
    SearchTree tree;
    tree.file("Foto/inner/x.txt");
    tree.folder("photos");
    tree.folder("old/myfotos");
    SearchRequest request = requestFor(tree.root(), QStringLiteral("foto"));
    request.dirs = true;
    const SearchOutcome outcome = runSearch(request);
    std::vector<QByteArray> found = relative(tree, outcome.paths);
    std::sort(found.begin(), found.end());
    // The temporary folder's own name may not hold "foto": every hit is below it.
    EXPECT_THAT(found, ElementsAre("Foto", "Foto/inner", "old/myfotos"));

    request.onlyDirs = true;
    request.dirs = false;
    request.text = QStringLiteral("*");
    std::vector<QByteArray> folders = relative(tree, runSearch(request).paths);
    std::sort(folders.begin(), folders.end());
    EXPECT_THAT(folders, ElementsAre("Foto", "Foto/inner", "old", "old/myfotos", "photos"));
}

TEST(SearchEngineTest, InvalidExpressionStopsAtTheFirstFolderAndKeepsTheResults) {
    SearchTree tree;
    tree.file("top.txt");
    tree.file("sub/inner.txt");
    SearchRequest request = requestFor(tree.root(), QStringLiteral("*.txt"));
    request.dirs = true;
    const SearchOutcome outcome = runSearch(request);
    EXPECT_EQ(outcome.end, SearchEnd::Failed);
    EXPECT_THAT(relative(tree, outcome.paths), ElementsAre("top.txt", "sub/inner.txt"));
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_TRUE(outcome.messages[0].startsWith(QStringLiteral("Error in regular expression")));
}

TEST(SearchEngineTest, CriteriaOnFilesAndFolders) {
    SearchTree tree;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 hour = 3'600'000;
    tree.file("recent.txt", 1535);
    tree.file("old.txt", 1537);
    tree.folder("dir");
    tree.setModified("recent.txt", now - 47 * hour);
    tree.setModified("old.txt", now - 48 * hour);
    tree.setModified("dir", now - 1 * hour);

    SearchRequest age = requestFor(tree.root(), QStringLiteral("*"));
    age.dirs = true;
    age.now = [now] { return now; };
    age.criteria.criterion = Criterion::NotOlderThan;
    age.criteria.notOlderAmount = 2;
    age.criteria.notOlderUnit = AgeUnit::Days;
    std::vector<QByteArray> young = relative(tree, runSearch(age).paths);
    std::sort(young.begin(), young.end());
    EXPECT_THAT(young, ElementsAre("dir", "recent.txt"));

    SearchRequest size = requestFor(tree.root(), QStringLiteral("*"));
    size.dirs = true;
    size.criteria.criterion = Criterion::FileSize;
    size.criteria.sizeComparison = SizeComparison::Greater;
    size.criteria.sizeAmount = QStringLiteral("1");
    size.criteria.sizeDivisor = 1024;
    EXPECT_THAT(relative(tree, runSearch(size).paths), ElementsAre("old.txt"));

    SearchRequest range = requestFor(tree.root(), QStringLiteral("*.txt"));
    range.criteria.criterion = Criterion::BetweenDates;
    range.criteria.startMs = range.criteria.endMs = now - 48 * hour;
    EXPECT_THAT(relative(tree, runSearch(range).paths), ElementsAre("old.txt"));
}

TEST(SearchEngineTest, SizeAmountThatIsNoNumberStopsAtTheFirstFile) {
    SearchTree tree;
    tree.file("sub/a.txt");
    SearchRequest request = requestFor(tree.root(), QStringLiteral("*"));
    request.criteria.criterion = Criterion::FileSize;
    request.criteria.sizeAmount = QStringLiteral("ten");
    const SearchOutcome outcome = runSearch(request);
    EXPECT_EQ(outcome.end, SearchEnd::Failed);
    EXPECT_THAT(outcome.paths, IsEmpty());
    EXPECT_EQ(outcome.messages, QStringList{QStringLiteral("'ten' is not a valid integer value")});
}

TEST(SearchEngineTest, StartFolderThatCannotBeSearched) {
    SearchTree tree;
    tree.file("plain.txt");
    struct Case {
        QString folder;
        QString reason;
    };
    const Case cases[] = {
        {tree.root() + QStringLiteral("/missing"), QStringLiteral("No such file or directory")},
        {tree.root() + QStringLiteral("/plain.txt"), QStringLiteral("Not a directory")},
        {QStringLiteral("relative/folder"), QStringLiteral("No such file or directory")},
        {QString(), QStringLiteral("No such file or directory")},
    };
    for (const Case& c : cases) {
        const SearchOutcome outcome = runSearch(requestFor(c.folder, QStringLiteral("*")));
        EXPECT_EQ(outcome.end, SearchEnd::Failed) << c.folder.toStdString();
        ASSERT_EQ(outcome.messages.size(), 1) << c.folder.toStdString();
        EXPECT_EQ(outcome.messages[0], c.folder + QStringLiteral("\r\n") + c.reason);
        EXPECT_THAT(outcome.paths, IsEmpty());
    }
}

TEST(SearchEngineTest, OddNamesComeBackAsTheirBytes) {
    SearchTree tree;
    tree.file("line\nbreak.txt");
    tree.file("bad\xFF\xFEname.txt");
    tree.file("cr\r\nlf.txt");
    std::vector<QByteArray> found =
        relative(tree, runSearch(requestFor(tree.root(), QStringLiteral("*.TXT"))).paths);
    std::sort(found.begin(), found.end());
    EXPECT_THAT(found, ElementsAre("bad\xFF\xFEname.txt", "cr\r\nlf.txt", "line\nbreak.txt"));
}

TEST(SearchEngineTest, LinkedFoldersAreListedButNotEntered) {
    SearchTree tree;
    tree.file("sub/a.txt");
    ASSERT_EQ(::symlink("..", tree.path("sub/loop").constData()), 0);
    ASSERT_EQ(::symlink("a.txt", tree.path("sub/link.txt").constData()), 0);
    ASSERT_EQ(::symlink("missing", tree.path("sub/dangling.txt").constData()), 0);
    SearchRequest request = requestFor(tree.root(), QStringLiteral("*"));
    request.dirs = true;
    const SearchOutcome outcome = runSearch(request);
    EXPECT_EQ(outcome.end, SearchEnd::Finished);
    std::vector<QByteArray> found = relative(tree, outcome.paths);
    std::sort(found.begin(), found.end());
    EXPECT_THAT(found,
                ElementsAre("sub", "sub/a.txt", "sub/dangling.txt", "sub/link.txt", "sub/loop"));
}

TEST(SearchEngineTest, FolderRemovedWhileWalkedIsPassedOver) {
    SearchTree tree;
    tree.file("sub/gone/x.txt");
    tree.file("sub/stays.txt");
    tree.file("after/y.txt");
    const QString gone = tree.root() + QStringLiteral("/sub/gone");
    const SearchOutcome outcome = runSearch(
        requestFor(tree.root(), QStringLiteral("*.txt")), [&](const platform::Path& folder) {
            if (folder.toString().endsWith(QStringLiteral("/sub"))) {
                QDir(gone).removeRecursively();
            }
        });
    EXPECT_EQ(outcome.end, SearchEnd::Finished);
    std::vector<QByteArray> found = relative(tree, outcome.paths);
    std::sort(found.begin(), found.end());
    EXPECT_THAT(found, ElementsAre("after/y.txt", "sub/stays.txt"));
    EXPECT_THAT(outcome.messages, IsEmpty());
}

TEST(SearchEngineTest, UnreadableFolderContributesNothingAndTheWalkGoesOn) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    SearchTree tree;
    tree.file("closed/secret.txt");
    tree.file("open/seen.txt");
    ASSERT_EQ(::chmod(tree.path("closed").constData(), 0), 0);
    SearchRequest request = requestFor(tree.root(), QStringLiteral("*"));
    request.dirs = true;
    const SearchOutcome outcome = runSearch(request);
    ::chmod(tree.path("closed").constData(), 0755);
    std::vector<QByteArray> found = relative(tree, outcome.paths);
    std::sort(found.begin(), found.end());
    EXPECT_THAT(found, ElementsAre("closed", "open", "open/seen.txt"));
}

TEST(SearchEngineTest, StopEndsTheWalkAndKeepsWhatWasFound) {
    SearchTree tree;
    for (int i = 0; i < 5; ++i) {
        tree.file("f" + QByteArray::number(i) + "/x.txt");
    }
    std::atomic<bool> stop{false};
    int folders = 0;
    const SearchOutcome outcome = runSearch(
        requestFor(tree.root(), QStringLiteral("*.txt")),
        [&](const platform::Path&) {
            if (++folders == 3) {
                stop = true;
            }
        },
        &stop);
    EXPECT_EQ(outcome.end, SearchEnd::Stopped);
    EXPECT_EQ(outcome.paths.size(), 1u); // the first subfolder's file; the stop came in the second
}
