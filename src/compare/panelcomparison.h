#pragma once
// Compare folders (Shift+F2): the two panels' listings side by side, by name. What is only in
// one panel, or newer in one, is marked there; two files of one date whose sizes differ, and a
// name that is a file in one panel and a folder in the other, are marked in both. Equal
// entries and folders that both panels hold stay unmarked. The listings are compared as the
// panels show them (their filter and hidden entries apply), so the work needs no disk.
#include "compare/comparerules.h"
#include "panels/entrylist.h"

#include <vector>

namespace compare {

class PanelComparison {
public:
    struct Marks {
        std::vector<int> left; // rows of the left listing, in row order
        std::vector<int> right;
    };

    static Marks compare(const EntryList& left, const EntryList& right,
                         const CompareRules& rules = {});
    // What the comparison takes of a listed entry.
    static EntryFacts factsOf(const TFileEntry& entry);
};

} // namespace compare
