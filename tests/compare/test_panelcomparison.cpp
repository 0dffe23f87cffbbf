/*
 * Checks which rows PanelComparison::compare marks in the entry lists of two panels, built in
 * memory without touching a disk. One table drives the test: each case gives both lists and the
 * rows expected to be marked on each side, and a failed check prints the name of its case.
 */
#include "compare/panelcomparison.h"

#include <gtest/gtest.h>

using namespace compare;

namespace {

constexpr std::int64_t Minute = 60'000; // ms

TFileEntry entry(const char* name, double size, std::int64_t dateMs, bool folder = false) {
    TFileEntry e;
    e.RealName = QString::fromUtf8(name);
    e.size = size;
    e.date_tim = dateMs;
    e.IsDir = folder;
    e.IsFile = !folder;
    return e;
}

TEST(PanelComparison, MarksWhatDiffersOnTheSideWhereItIsNewerOrAlone) {
    const std::int64_t t = 1'700'000'000'000;
    struct Case {
        const char* name;
        std::vector<TFileEntry> left;
        std::vector<TFileEntry> right;
        // Rows count from 0 over the whole list, so where ".." comes first the next entry is row
        // 1.
        std::vector<int> leftMarks;
        std::vector<int> rightMarks;
    };
    const TFileEntry up = entry("..", 0, t, true);
    // Files 900 ms apart still count as having the same date, and folders found on both sides stay
    // unmarked even five minutes apart. Where dates do differ they decide before sizes: "b" is
    // larger and a minute newer on the right, so only row 2 of the right list is marked for it.
    const std::vector<Case> cases = {
        {"equal entries stay unmarked",
         {up, entry("a.txt", 5, t), entry("sub", 0, t, true)},
         {up, entry("a.txt", 5, t + 900), entry("sub", 0, t + 5 * Minute, true)},
         {},
         {}},
        {"only on one side",
         {up, entry("left.txt", 1, t), entry("shared", 1, t)},
         {up, entry("right-folder", 0, t, true), entry("shared", 1, t)},
         {1},
         {1}},
        {"newer on one side, marked there",
         {up, entry("a", 1, t + Minute), entry("b", 1, t)},
         {up, entry("a", 1, t), entry("b", 2, t + Minute)},
         {1},
         {2}},
        {"same date, other size: both", {up, entry("a", 1, t)}, {up, entry("a", 2, t)}, {1}, {1}},
        {"a file facing a folder: both",
         {up, entry("x", 1, t)},
         {up, entry("x", 0, t, true)},
         {1},
         {1}},
        {"names differ in case: two names",
         {entry("Read.me", 1, t)},
         {entry("read.me", 1, t)},
         {0},
         {0}},
        {"rows in row order, whatever the sort",
         {entry("z", 1, t), entry("m", 1, t), entry("a", 1, t)},
         {entry("a", 1, t + Minute), entry("k", 1, t), entry("z", 1, t + Minute)},
         {1},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const PanelComparison::Marks marks =
            PanelComparison::compare(EntryList(c.left), EntryList(c.right));
        EXPECT_EQ(marks.left, c.leftMarks) << c.name;
        EXPECT_EQ(marks.right, c.rightMarks) << c.name;
    }
}

} // namespace
