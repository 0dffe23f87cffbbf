#pragma once
// Two panels on the same folder with the same filter and order hold one listing, not two.
// After a read, a panel looks for another panel that shows an equal listing of the same
// folder and takes that one instead of its own. Main thread only.
#include "panels/panelstate.h"

#include <functional>

class SharedListings {
public:
    // What a listing is shown with; a shared listing must agree on all of it.
    static bool sameView(const PanelState& a, const PanelState& b);
    // The entries agree in every listed field, row by row (the parts filled in on paint aside).
    static bool sameEntries(const EntryList& a, const EntryList& b);

    // A panel's state is known while it is alive; onShared runs when a listing of it was
    // taken up by another panel (its listing did not change, but the other read newer stored
    // attribute bits into it).
    static void add(const PanelState* state, std::function<void()> onShared);
    static void remove(const PanelState* state);
    // An equal listing that another panel than self shows, for fresh, the state just read for
    // self; null when none.
    static const EntryList* find(const PanelState& self, const PanelState& fresh);
};
