/*
 * Checks the rules that give a pair of entries its status, on facts made up in memory, so no file
 * is touched. Three small builders fill in the facts, and one table runs classify() over them with
 * different rules. The caller tells classify() whether the data is the same, and a second test
 * checks needsData(), which says when that answer has to be found out at all.
 */
#include "compare/comparerules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace compare;

namespace {

// Modification times are held in nanoseconds; the builders take whole seconds and scale them with
// this.
constexpr std::int64_t Second = 1'000'000'000;

// extraNs shifts the time within its second, also for negative seconds: -5 with 100 gives
// -4,999,999,900 ns.
EntryFacts file(std::int64_t size, std::int64_t seconds, std::int64_t extraNs = 0) {
    EntryFacts f;
    f.kind = EntryKind::File;
    f.size = size;
    f.modifiedNs = seconds * Second + extraNs;
    f.mode = S_IFREG | 0644;
    return f;
}

// Sets no size, as it serves folders, links and special entries. mode tells kinds of special
// entries apart, and device the numbers of two devices.
EntryFacts of(EntryKind kind, std::int64_t seconds = 1000, std::uint32_t mode = 0,
              std::uint64_t device = 0) {
    EntryFacts f;
    f.kind = kind;
    f.modifiedNs = seconds * Second;
    f.mode = mode;
    f.device = device;
    return f;
}

// The kind is known but an error is recorded, as for an entry that is seen and cannot be opened.
EntryFacts unreadable(EntryKind kind) {
    EntryFacts f = of(kind);
    f.error = EACCES;
    return f;
}

TEST(CompareRules, Classify) {
    // sameData stands for the result of comparing contents or link targets. Where the rules do not
    // need it, it must not count: the first row passes false and still expects Equal.
    struct Case {
        const char* name;
        EntryFacts left;
        EntryFacts right;
        CompareRules rules;
        bool sameData;
        Status expected;
    };
    const CompareRules plain;
    // Allows for file systems with coarse times: with a tolerance of 2, times 1000 and 1002 are
    // equal, while 1000 and 1003 are not.
    CompareRules fat;
    fat.toleranceSeconds = 2;
    CompareRules content;
    content.byContent = true;
    // Default facts stand for an entry that is absent. Times are compared in whole seconds rounded
    // down, which matters before 1970: -6 s and 999,999,999 ns is -5,000,000,001 ns and belongs to
    // second -6. Cutting toward zero would give -5, the same as the other side, and lose the
    // RightNewer. Where files differ, the later date names the newer side, and equal dates give
    // Differs. A difference in kind, or an error, is decided before any date.
    const std::vector<Case> cases = {
        {"same size, same second", file(10, 1000), file(10, 1000, 999'999'999), plain, false,
         Status::Equal},
        {"same size, left a second later", file(10, 1001), file(10, 1000), plain, false,
         Status::LeftNewer},
        {"same size, right later", file(10, 1000), file(10, 1005), plain, false,
         Status::RightNewer},
        {"other size, same date", file(10, 1000), file(11, 1000), plain, false, Status::Differs},
        {"other size, left newer", file(10, 2000), file(11, 1000), plain, false, Status::LeftNewer},
        {"two seconds apart on FAT", file(10, 1000), file(10, 1002), fat, false, Status::Equal},
        {"three seconds apart on FAT", file(10, 1000), file(10, 1003), fat, false,
         Status::RightNewer},
        {"before 1970, within one second", file(1, -5, 100), file(1, -5, 900'000'000), plain, false,
         Status::Equal},
        {"before 1970, seconds apart", file(1, -6, 999'999'999), file(1, -5), plain, false,
         Status::RightNewer},
        {"by content, equal contents, other dates", file(10, 1000), file(10, 5000), content, true,
         Status::Equal},
        {"by content, other contents, same date", file(10, 1000), file(10, 1000), content, false,
         Status::Differs},
        {"by content, other contents, left newer", file(10, 5000), file(10, 1000), content, false,
         Status::LeftNewer},
        {"by content, other sizes", file(10, 1000), file(12, 1000), content, true, Status::Differs},
        {"only left", file(1, 1), EntryFacts(), plain, false, Status::LeftOnly},
        {"only right", EntryFacts(), of(EntryKind::Folder), plain, false, Status::RightOnly},
        {"file and folder", file(1, 1), of(EntryKind::Folder), plain, false, Status::KindsDiffer},
        {"file and link", file(1, 1), of(EntryKind::Link), plain, false, Status::KindsDiffer},
        {"two folders, whatever their dates", of(EntryKind::Folder, 1), of(EntryKind::Folder, 9),
         plain, false, Status::Equal},
        {"links to one target", of(EntryKind::Link, 1), of(EntryKind::Link, 9), plain, true,
         Status::Equal},
        {"links elsewhere, right newer", of(EntryKind::Link, 1), of(EntryKind::Link, 9), plain,
         false, Status::RightNewer},
        {"two FIFOs", of(EntryKind::Special, 1, S_IFIFO), of(EntryKind::Special, 7, S_IFIFO), plain,
         false, Status::Equal},
        {"FIFO and socket", of(EntryKind::Special, 1, S_IFIFO), of(EntryKind::Special, 1, S_IFSOCK),
         plain, false, Status::KindsDiffer},
        {"devices of other numbers", of(EntryKind::Special, 1, S_IFCHR, 5),
         of(EntryKind::Special, 1, S_IFCHR, 6), plain, false, Status::Differs},
        {"unreadable folder on one side", unreadable(EntryKind::Folder), of(EntryKind::Folder),
         plain, false, Status::Unreadable},
        {"unreadable entry facing nothing", EntryFacts(), unreadable(EntryKind::File), plain, false,
         Status::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rules.classify(c.left, c.right, c.sameData), c.expected) << c.name;
    }
}

// Reading data is costly, so it is asked for only when nothing cheaper settles the pair. Files of
// different sizes are known to differ, and without byContent the size and date suffice. Two links
// are asked about under the plain rules too, since their targets decide. Different kinds or an
// unreadable side leave nothing to compare.
TEST(CompareRules, DataIsAskedForOnlyWhereItDecides) {
    CompareRules content;
    content.byContent = true;
    const CompareRules plain;
    EXPECT_TRUE(content.needsData(file(10, 1), file(10, 2)));
    EXPECT_FALSE(content.needsData(file(10, 1), file(11, 1)));
    EXPECT_FALSE(plain.needsData(file(10, 1), file(10, 2)));
    EXPECT_TRUE(plain.needsData(of(EntryKind::Link), of(EntryKind::Link)));
    EXPECT_FALSE(plain.needsData(of(EntryKind::Link), file(1, 1)));
    EXPECT_FALSE(content.needsData(unreadable(EntryKind::File), file(0, 1000)));
}

} // namespace
