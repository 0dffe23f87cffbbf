/*
 * Checks which actions a plan accepts for a line, which ones it chooses from the mode, and how it
 * sums up the work. The comparisons are made by hand in memory: one helper builds lines from a
 * status and two entry kinds, another packs them into a Comparison, and a SyncPlan built on that
 * is asked and changed by line index.
 */
#include "compare/syncplan.h"

#include <gtest/gtest.h>

using namespace compare;

namespace {

ComparisonLine lineOf(Status status, EntryKind left, EntryKind right, std::int64_t size = 0) {
    ComparisonLine line;
    line.status = status;
    line.left.kind = left;
    line.right.kind = right;
    line.left.size = line.right.size = size;
    return line;
}

// The paths lie in one byte buffer and each line keeps an offset and a length into it. The offset
// must be taken before the append: "line0" starts at 0 and "line1" at 5, both five bytes long.
std::shared_ptr<Comparison> comparisonOf(std::vector<ComparisonLine> lines) {
    auto comparison = std::make_shared<Comparison>();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].pathOffset = comparison->paths.size();
        const QByteArray path = "line" + QByteArray::number(qulonglong(i));
        lines[i].pathLength = std::uint32_t(path.size());
        comparison->paths += path;
    }
    comparison->lines = std::move(lines);
    return comparison;
}

TEST(SyncPlan, ALineTakesOnlyTheActionsThatFitIt) {
    using A = Action;
    struct Case {
        const char* name;
        ComparisonLine line;
        std::vector<Action> allowed;
    };
    const std::vector<Case> cases = {
        {"only left",
         lineOf(Status::LeftOnly, EntryKind::File, EntryKind::None),
         {A::Leave, A::CopyToRight, A::DeleteLeft}},
        {"only right",
         lineOf(Status::RightOnly, EntryKind::None, EntryKind::Folder),
         {A::Leave, A::CopyToLeft, A::DeleteRight}},
        {"newer",
         lineOf(Status::LeftNewer, EntryKind::File, EntryKind::File),
         {A::Leave, A::CopyToRight, A::CopyToLeft}},
        {"kinds differ: neither replaces the other",
         lineOf(Status::KindsDiffer, EntryKind::File, EntryKind::Folder),
         {A::Leave, A::DeleteLeft, A::DeleteRight}},
        {"equal files may be copied all the same",
         lineOf(Status::Equal, EntryKind::File, EntryKind::File),
         {A::Leave, A::CopyToRight, A::CopyToLeft}},
        {"two folders: through what they hold",
         lineOf(Status::Equal, EntryKind::Folder, EntryKind::Folder),
         {A::Leave}},
        {"unreadable",
         lineOf(Status::Unreadable, EntryKind::Folder, EntryKind::Folder),
         {A::Leave}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SyncPlan::allowedActions(c.line), c.allowed) << c.name;
    }
    SyncPlan plan(comparisonOf({cases[0].line, cases[3].line}), {});
    EXPECT_EQ(plan.action(0), Action::CopyToRight);
    EXPECT_TRUE(plan.setAction(0, Action::DeleteLeft));
    EXPECT_EQ(plan.action(0), Action::DeleteLeft);
    EXPECT_FALSE(plan.setAction(0, Action::CopyToLeft));
    EXPECT_FALSE(plan.setAction(1, Action::CopyToRight));
    // Index 2 is past the two lines, so even Leave is refused.
    EXPECT_FALSE(plan.setAction(2, Action::Leave));
    EXPECT_EQ(plan.action(1), Action::Leave);
    // A mode sets every line again.
    plan.reset({SyncMode::RightToLeft, true});
    // With the right as source, an entry found only on the left is surplus: deleted when the flag
    // is on, left alone when it is off.
    EXPECT_EQ(plan.action(0), Action::DeleteLeft);
    plan.reset({SyncMode::RightToLeft, false});
    EXPECT_EQ(plan.action(0), Action::Leave);
}

TEST(SyncPlan, TotalsCountWhatTheRunWouldDo) {
    ComparisonLine folder = lineOf(Status::LeftOnly, EntryKind::Folder, EntryKind::None, 300);
    folder.left.items = 4;
    SyncPlan plan(
        comparisonOf({folder, lineOf(Status::RightNewer, EntryKind::File, EntryKind::File, 20),
                      lineOf(Status::RightOnly, EntryKind::None, EntryKind::File, 7),
                      lineOf(Status::Differs, EntryKind::File, EntryKind::File, 1),
                      lineOf(Status::Equal, EntryKind::File, EntryKind::File, 9)}),
        {SyncMode::LeftToRight, true});
    const SyncPlan::Totals totals = plan.totals();
    EXPECT_EQ(totals.copiesToRight, 2); // the folder and the file that differs
    // 300 for the folder and 1 for the differing file; the 20 bytes of the file newer on the right
    // stay out.
    EXPECT_EQ(totals.bytesToRight, 301);
    EXPECT_EQ(totals.copiesToLeft, 0);
    EXPECT_EQ(totals.deletesRight, 1);
    // The equal pair is in no count: five lines give two copies, one delete and one left alone.
    EXPECT_EQ(totals.leftAlone, 1); // newer on the target
    EXPECT_FALSE(totals.empty());
}

} // namespace
