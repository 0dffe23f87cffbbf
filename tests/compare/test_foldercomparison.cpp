/*
 * Runs the comparison on real folder trees and checks the lines it returns, along with the actions
 * that a sync plan draws from them. The main test builds one pair of trees with many kinds of
 * difference and holds it against a table with one row for each line, in the order of the tree.
 * Further tests cover folders that exist on one side, comparing by content, unreadable folders,
 * bad roots and a stop. The last one checks the ordering function alone.
 */
#include "comparefixture.h"

#include "compare/syncplan.h"
#include "compare/treelisting.h"
#include "support/filetrees.h"

#include <thread>

using namespace compare;
using namespace comparetest;

namespace {

// Every kind of difference in one pair of trees, with what each mode plans for it.
struct Row {
    const char* path;
    Status status;
    Action symmetric;
    Action toRight;         // left to right
    Action toRightDeleting; // left to right, deleting what is only on the right
    Action toLeft;          // right to left
};

// makeTrees() and rows() describe the same trees and must be changed together: a new entry needs a
// row at its place in the tree order, as the test compares the count and each position.
class FolderComparisonTest : public CompareFixture {
protected:
    void makeTrees() {
        both("same.txt", "same");
        file('L', "newer-left.txt", "new", Base + 60);
        file('R', "newer-left.txt", "old", Base);
        file('L', "newer-right.txt", "old", Base);
        file('R', "newer-right.txt", "new", Base + 60);
        // The dates are equal and the sizes are 5 and 6 bytes, so the files differ with neither
        // one newer.
        file('L', "size.txt", "short", Base);
        file('R', "size.txt", "longer", Base);
        file('L', "only-left.txt", "l");
        file('R', "only-right.txt", "r");
        // A file faces a folder of the same name. The folder's contents get no rows, because the
        // pair is one line.
        file('L', "kinds", "a file");
        folder('R', "kinds/inside");
        file('R', "kinds/inside/deep.txt", "deep");
        folder('L', "tree/sub");
        folder('R', "tree/sub");
        both("tree/sub/equal.txt", "e");
        file('L', "tree/sub/changed.txt", "v2", Base + 5);
        file('R', "tree/sub/changed.txt", "v1", Base);
        file('L', "new-folder/a.txt", "aaaa");
        file('L', "new-folder/b/c.txt", "cc");
        link('L', "link-same", "same.txt");
        link('R', "link-same", "same.txt");
        // The targets differ, and the right link is 9 seconds later, which makes it the newer one.
        link('L', "link-other", "same.txt", Base);
        link('R', "link-other", "size.txt", Base + 9);
        // No times are set here: two FIFOs count as equal whatever their dates.
        fifo('L', "pipe");
        fifo('R', "pipe");
        // A name that is not UTF-8, on one side.
        file('L', "latin-\xe9.txt", "e");
        // What a copy killed in the middle leaves: not compared.
        file('R', ".tandrel-123-4.part", "part");
    }

    static std::vector<Row> rows() {
        const Action L = Action::Leave;
        const Action CR = Action::CopyToRight;
        const Action CL = Action::CopyToLeft;
        const Action DR = Action::DeleteRight;
        // A one-way mode does not put an older file over a newer one, so newer-right.txt is left
        // alone from left to right. size.txt has no newer side: the symmetric mode leaves it,
        // while a one-way mode copies from its source. Only the deleting mode removes
        // only-right.txt. Entries of different kinds are left alone in all four modes.
        return {
            {"kinds", Status::KindsDiffer, L, L, L, L},
            {"latin-\xe9.txt", Status::LeftOnly, CR, CR, CR, L},
            {"link-other", Status::RightNewer, CL, L, L, CL},
            {"link-same", Status::Equal, L, L, L, L},
            {"new-folder", Status::LeftOnly, CR, CR, CR, L},
            {"newer-left.txt", Status::LeftNewer, CR, CR, CR, L},
            {"newer-right.txt", Status::RightNewer, CL, L, L, CL},
            {"only-left.txt", Status::LeftOnly, CR, CR, CR, L},
            {"only-right.txt", Status::RightOnly, CL, L, DR, CL},
            {"pipe", Status::Equal, L, L, L, L},
            {"same.txt", Status::Equal, L, L, L, L},
            {"size.txt", Status::Differs, L, CR, CR, CL},
            {"tree", Status::Equal, L, L, L, L},
            {"tree/sub", Status::Equal, L, L, L, L},
            {"tree/sub/changed.txt", Status::LeftNewer, CR, CR, CR, L},
            {"tree/sub/equal.txt", Status::Equal, L, L, L, L},
        };
    }
};

TEST_F(FolderComparisonTest, EveryNameIsALineWithItsStatusAndThePlansOfEachMode) {
    makeTrees();
    // The plans take the comparison as a shared pointer, so all four work on the same lines
    // without a copy each.
    const auto comparison = std::make_shared<Comparison>(run());
    ASSERT_EQ(comparison->error, 0);
    const std::vector<Row> expected = rows();
    // Has to stop the test on a mismatch, because the loop uses one index for the rows, the lines
    // and the plans. It also proves that the .part file gave no line, as it has no row.
    ASSERT_EQ(comparison->lines.size(), expected.size());
    // The order is that of the action columns in Row; the flag is the deletion of what exists only
    // on the target side.
    const PlanOptions modes[] = {{SyncMode::Symmetric, false},
                                 {SyncMode::LeftToRight, false},
                                 {SyncMode::LeftToRight, true},
                                 {SyncMode::RightToLeft, false}};
    std::vector<SyncPlan> plans;
    for (const PlanOptions& mode : modes) {
        plans.emplace_back(comparison, mode);
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Row& row = expected[i];
        SCOPED_TRACE(row.path);
        // In the order of the tree: a folder's entries right after it.
        EXPECT_EQ(comparison->path(i), QByteArrayView(row.path));
        EXPECT_EQ(comparison->lines[i].status, row.status);
        EXPECT_EQ(plans[0].action(i), row.symmetric);
        EXPECT_EQ(plans[1].action(i), row.toRight);
        EXPECT_EQ(plans[2].action(i), row.toRightDeleting);
        EXPECT_EQ(plans[3].action(i), row.toLeft);
    }
}

TEST_F(FolderComparisonTest, AFolderOnOneSideIsOneLineWithWhatItHolds) {
    makeTrees();
    const Comparison comparison = run();
    // Searches the lines for a path. A miss is reported with ADD_FAILURE, which does not return,
    // so the lambda can still hand back an empty line and let the test go on.
    const auto line = [&](const char* path) {
        for (std::size_t i = 0; i < comparison.lines.size(); ++i) {
            if (comparison.path(i) == QByteArrayView(path)) {
                return comparison.lines[i];
            }
        }
        ADD_FAILURE() << path << " is no line";
        return ComparisonLine();
    };
    const ComparisonLine created = line("new-folder");
    EXPECT_EQ(created.left.kind, EntryKind::Folder);
    EXPECT_EQ(created.right.kind, EntryKind::None);
    EXPECT_EQ(created.left.items, 3u); // a.txt, b, b/c.txt
    // 4 bytes of a.txt and 2 of b/c.txt; the folder b adds an item but no size.
    EXPECT_EQ(created.left.size, 6);
    // The folder facing a file is summed up likewise, and nothing in it is a line.
    const ComparisonLine kinds = line("kinds");
    EXPECT_EQ(kinds.left.kind, EntryKind::File);
    EXPECT_EQ(kinds.right.kind, EntryKind::Folder);
    // The folder inside and its file deep.txt, whose 4 bytes make up the size.
    EXPECT_EQ(kinds.right.items, 2u);
    EXPECT_EQ(kinds.right.size, 4);
    EXPECT_EQ(statuses(comparison).count("kinds/inside"), 0u);
}

// Compares the same trees twice, by size and date and then by content, so that each pair shows
// where the two ways part.
TEST_F(FolderComparisonTest, ContentsDecideWhenAsked) {
    both("a.txt", "same bytes", Base);
    file('L', "b.txt", "one", Base);
    file('R', "b.txt", "two", Base);
    file('L', "c.txt", "same", Base + 100);
    file('R', "c.txt", "same", Base);
    file('L', "d.txt", "AAAA", Base + 100);
    file('R', "d.txt", "BBBB", Base);
    // A large pair that differs in its last byte only, and enough pairs for several threads.
    QByteArray big(3 * (1 << 20) + 17, 'b');
    file('L', "e.bin", big, Base);
    // The left file is already written, so the change reaches only the right one. With 3,145,745
    // bytes, the last byte lies beyond the third full MiB, and reading that stopped short would
    // miss it.
    big[big.size() - 1] = 'c';
    file('R', "e.bin", big, Base);
    for (int i = 0; i < 300; ++i) {
        file('L', "many/" + QByteArray::number(i), QByteArray::number(i), Base);
        // Pair 150 holds "150" against "999": the same length and date, so only reading them
        // reveals the difference.
        file('R', "many/" + QByteArray::number(i), QByteArray::number(i == 150 ? 999 : i), Base);
    }
    CompareRules byContent;
    byContent.byContent = true;
    const std::map<QByteArray, Status> plain = statuses(run());
    const std::map<QByteArray, Status> content = statuses(run(byContent));
    EXPECT_EQ(plain.at("e.bin"), Status::Equal);
    EXPECT_EQ(content.at("e.bin"), Status::Differs);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(content.at("many/" + QByteArray::number(i)),
                  i == 150 ? Status::Differs : Status::Equal)
            << i;
    }
    EXPECT_EQ(plain.at("a.txt"), Status::Equal);
    EXPECT_EQ(content.at("a.txt"), Status::Equal);
    EXPECT_EQ(plain.at("b.txt"), Status::Equal);
    EXPECT_EQ(content.at("b.txt"), Status::Differs);
    // Equal contents outweigh the 100 seconds between the dates. In d.txt the contents differ, so
    // there the date still names the newer side.
    EXPECT_EQ(plain.at("c.txt"), Status::LeftNewer);
    EXPECT_EQ(content.at("c.txt"), Status::Equal);
    EXPECT_EQ(content.at("d.txt"), Status::LeftNewer);
}

TEST_F(FolderComparisonTest, WhatCannotBeReadIsLeftAlone) {
    // Root is needed first, to be able to act as another user; for root itself, a folder of mode 0
    // would not be closed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to read as another user (runs as root in CI)";
    }
    // The right side is read on the calling thread, which reads as an ordinary user here.
    ASSERT_EQ(::chmod(tmp_.path().toUtf8().constData(), 0755), 0);
    folder('L', "closed");
    file('L', "closed/a.txt", "a");
    folder('R', "closed");
    file('R', "closed/b.txt", "b");
    file('R', "open.txt", "o");
    // Closed only after it is filled. The left folder of the same name stays readable, so just one
    // side fails.
    ASSERT_EQ(::chmod(at('R', "closed").constData(), 0), 0);
    Comparison comparison;
    {
        // The block ends the other user's reading before the folder is opened again, which the
        // clean-up of the trees relies on.
        filetrees::AsOrdinaryUser user;
        // Checks the setting itself: if the folder could be opened after all, the statuses below
        // would prove nothing.
        ASSERT_TRUE(filetrees::AsOrdinaryUser::cannotOpen(at('R', "closed")));
        comparison = run();
    }
    ::chmod(at('R', "closed").constData(), 0755);
    const std::map<QByteArray, Status> seen = statuses(comparison);
    EXPECT_EQ(seen.at("closed"), Status::Unreadable);
    // Nothing inside it is taken for one side's only: it would be copied or deleted.
    EXPECT_EQ(seen.count("closed/a.txt"), 0u);
    // One closed folder does not end the comparison; its neighbours still get their lines.
    EXPECT_EQ(seen.at("open.txt"), Status::RightOnly);
    // Left to right with deletion is the mode that could do most harm here: it would copy a.txt
    // over and delete b.txt.
    const auto plan =
        SyncPlan(std::make_shared<Comparison>(comparison), {SyncMode::LeftToRight, true});
    // The line is certain to be found, since seen.at("closed") above would have thrown without it.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan.comparison().path(i) == QByteArrayView("closed")) {
            EXPECT_EQ(plan.action(i), Action::Leave);
            // Leave is also the only action on offer, so no other choice is open for this line.
            EXPECT_EQ(SyncPlan::allowedActions(plan.comparison().lines[i]),
                      std::vector<Action>{Action::Leave});
        }
    }
}

TEST_F(FolderComparisonTest, AMissingRootIsAnErrorAndAStopEndsWithoutLines) {
    file('L', "a.txt", "a");
    const Comparison missing = FolderComparison::run(leftRoot(), rightRoot().child("gone"),
                                                     CompareRules(), platform::StopToken());
    // The error is the system's number, and failedRoot names the side it belongs to, which the
    // number alone could not tell.
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.failedRoot, rightRoot().child("gone"));
    EXPECT_TRUE(missing.lines.empty());
    const Comparison notFolder = FolderComparison::run(leftRoot(), leftRoot().child("a.txt"),
                                                       CompareRules(), platform::StopToken());
    // The path exists but is a file, so the error differs from that of a missing root.
    EXPECT_EQ(notFolder.error, ENOTDIR);

    platform::StopToken stop;
    // Requested before the run begins. Both roots are good and the left one holds a file, so the
    // empty result comes from the stop alone.
    stop.requestStop();
    const Comparison stopped = FolderComparison::run(leftRoot(), rightRoot(), CompareRules(), stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.lines.empty());
}

TEST(TreeOrder, TheEndOfANameComesFirst) {
    // A slash ranks below every other byte of a name. In plain byte order "a!" and "a-b" would
    // come before "a/x", as '!' is 0x21 and '-' is 0x2d against 0x2f for the slash, and would part
    // the folder a from its contents. The last name shows that bytes count as unsigned: 0xe9 comes
    // after 'b'.
    const char* sorted[] = {"a", "a/x", "a/x/y", "a!", "a-b", "a-b/c", "a0", "b", "\xe9"};
    // Compares neighbours only, but in both directions, so an order that gives the same sign both
    // ways fails.
    for (std::size_t i = 0; i + 1 < std::size(sorted); ++i) {
        EXPECT_LT(TreeListing::treeOrder(sorted[i], sorted[i + 1]), 0)
            << sorted[i] << " before " << sorted[i + 1];
        EXPECT_GT(TreeListing::treeOrder(sorted[i + 1], sorted[i]), 0);
    }
    EXPECT_EQ(TreeListing::treeOrder("a/b", "a/b"), 0);
}

} // namespace
