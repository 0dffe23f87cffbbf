/*
 * Decides the status of a pair of entries from their facts alone, without touching the disk. A
 * caller classifies the pair, asks needsData whether equal data would matter, and if so finds out
 * and classifies again. The two must agree on when data counts.
 */
#include "compare/comparerules.h"

#include <sys/stat.h>

namespace compare {

namespace {

// 1.9 s gives 1, and -1 ns gives -1; plain division would put the latter in second 0.
std::int64_t wholeSeconds(std::int64_t ns) {
    constexpr std::int64_t second = 1'000'000'000;
    // Down, also before 1970, as the system shows the seconds of a time.
    return ns >= 0 ? ns / second : -((-ns + second - 1) / second);
}

} // namespace

bool CompareRules::sameDate(std::int64_t leftNs, std::int64_t rightNs) const {
    // With a tolerance of 2, 10.9 s and 12.1 s become 10 and 12 and are one date; with 0, 10.9 and
    // 11.0 are two.
    const std::int64_t difference = wholeSeconds(leftNs) - wholeSeconds(rightNs);
    return (difference < 0 ? -difference : difference) <= toleranceSeconds;
}

bool CompareRules::needsData(const EntryFacts& left, const EntryFacts& right) const {
    if (left.error != 0 || right.error != 0 || left.kind != right.kind) {
        return false;
    }
    return left.kind == EntryKind::Link ||
           (left.kind == EntryKind::File && byContent && left.size == right.size);
}

Status CompareRules::classify(const EntryFacts& left, const EntryFacts& right,
                              bool sameData) const {
    // Errors come first: an entry that could not be read has no facts to judge by.
    if (left.error != 0 || right.error != 0) {
        return Status::Unreadable;
    }
    if (left.kind == EntryKind::None) {
        return right.kind == EntryKind::None ? Status::Equal : Status::RightOnly;
    }
    if (right.kind == EntryKind::None) {
        return Status::LeftOnly;
    }
    if (left.kind != right.kind) {
        return Status::KindsDiffer;
    }
    // For pairs already known to be unequal: with a tolerance of 2, 10 s against 11 s is Differs,
    // against 15 s RightNewer.
    const auto byDate = [&] {
        if (sameDate(left.modifiedNs, right.modifiedNs)) {
            return Status::Differs;
        }
        return left.modifiedNs > right.modifiedNs ? Status::LeftNewer : Status::RightNewer;
    };
    switch (left.kind) {
    case EntryKind::Folder:
        // Their contents are compared one by one.
        return Status::Equal;
    case EntryKind::Special:
        // Special covers several types, such as sockets and devices; the type bits tell them
        // apart.
        if ((left.mode & S_IFMT) != (right.mode & S_IFMT)) {
            return Status::KindsDiffer;
        }
        return left.device == right.device ? Status::Equal : byDate();
    case EntryKind::Link:
        return sameData ? Status::Equal : byDate();
    case EntryKind::File:
        if (left.size != right.size) {
            return byDate();
        }
        if (byContent) {
            return sameData ? Status::Equal : byDate();
        }
        return sameDate(left.modifiedNs, right.modifiedNs) ? Status::Equal : byDate();
    case EntryKind::None:
        break;
    }
    return Status::Equal;
}

} // namespace compare
