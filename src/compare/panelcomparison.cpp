/*
 * Matches two listings by RealName and returns the row numbers to mark on each side. compare puts
 * the right rows in a hash, walks the left rows and lets CompareRules classify each pair, then
 * adds the right rows that found no partner. Parent entries take no part on either side. Both
 * results come out in ascending row order.
 */
#include "compare/panelcomparison.h"

#include <QHash>

namespace compare {

EntryFacts PanelComparison::factsOf(const TFileEntry& entry) {
    EntryFacts facts;
    facts.kind = entry.IsDir ? EntryKind::Folder : EntryKind::File;
    facts.size = std::int64_t(entry.size);
    // date_tim counts milliseconds, so 1,500 becomes 1,500,000,000 ns; an entry with NoDate gets
    // 0, so the NoDate marker itself never enters a date comparison.
    facts.modifiedNs =
        entry.date_tim == TFileEntry::NoDate ? 0 : entry.date_tim * std::int64_t(1'000'000);
    return facts;
}

PanelComparison::Marks PanelComparison::compare(const EntryList& left, const EntryList& right,
                                                const CompareRules& rules) {
    Marks marks;
    QHash<QString, int> rightRows;
    rightRows.reserve(qsizetype(right.size()));
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (!right[i].isParent()) {
            rightRows.insert(right[i].RealName, int(i));
        }
    }
    std::vector<bool> rightSeen(right.size(), false);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const TFileEntry& entry = left[i];
        if (entry.isParent()) {
            continue;
        }
        const auto found = rightRows.constFind(entry.RealName);
        if (found == rightRows.constEnd()) {
            marks.left.push_back(int(i));
            continue;
        }
        rightSeen[std::size_t(*found)] = true;
        // A panel lists no link targets to compare: a link counts as what it shows.
        const EntryFacts facts = factsOf(entry);
        EntryFacts other = factsOf(right[std::size_t(*found)]);
        switch (rules.classify(facts, other, true)) {
        case Status::LeftOnly:
        case Status::LeftNewer:
            marks.left.push_back(int(i));
            break;
        case Status::RightOnly:
        case Status::RightNewer:
            marks.right.push_back(*found);
            break;
        case Status::Differs:
        case Status::KindsDiffer:
        case Status::Unreadable:
            marks.left.push_back(int(i));
            marks.right.push_back(*found);
            break;
        case Status::Equal:
            break;
        }
    }
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (!rightSeen[i] && !right[i].isParent()) {
            marks.right.push_back(int(i));
        }
    }
    // Matched rows were added in the order of the left listing and unmatched ones after them: 7,
    // 2, then 4 becomes 2, 4, 7.
    std::sort(marks.right.begin(), marks.right.end());
    return marks;
}

} // namespace compare
