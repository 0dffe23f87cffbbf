#include "panels/sharedlistings.h"

#include "platform/attributes.h"

#include <algorithm>
#include <vector>

namespace {

struct Known {
    const PanelState* state;
    std::function<void()> onShared;
};

std::vector<Known>& known() {
    static std::vector<Known> list;
    return list;
}

constexpr std::int32_t StoredBits =
    platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;

bool sameEntry(const TFileEntry& a, const TFileEntry& b) {
    // The stored bits of one side may have been read on paint already, or changed since the
    // other read them: the fresh read's bits are taken over (see find).
    return a.size == b.size && a.date_tim == b.date_tim && ((a.attr ^ b.attr) & ~StoredBits) == 0 &&
           a.IsDir == b.IsDir && a.SymLink == b.SymLink && a.IsFile == b.IsFile &&
           !a.folderSizeAsked() && !b.folderSizeAsked() && a.RealName == b.RealName &&
           a.folder == b.folder;
}

} // namespace

bool SharedListings::sameView(const PanelState& a, const PanelState& b) {
    return !a.shellMode && !b.shellMode && a.folder == b.folder && a.filter == b.filter &&
           a.sortColumn == b.sortColumn && a.ascending == b.ascending &&
           a.folderCount == b.folderCount;
}

bool SharedListings::sameEntries(const EntryList& a, const EntryList& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameEntry(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

void SharedListings::add(const PanelState* state, std::function<void()> onShared) {
    known().push_back({state, std::move(onShared)});
}

void SharedListings::remove(const PanelState* state) {
    std::erase_if(known(), [state](const Known& k) { return k.state == state; });
}

const EntryList* SharedListings::find(const PanelState& self, const PanelState& freshState) {
    const EntryList& fresh = freshState.entries;
    if (fresh.empty()) {
        return nullptr;
    }
    for (const Known& other : known()) {
        if (other.state == &self || !sameView(*other.state, freshState)) {
            continue;
        }
        const EntryList& shown = other.state->entries;
        if (shown.isSharedWith(fresh)) {
            return &shown; // both came from one read
        }
        if (!sameEntries(shown, fresh)) {
            continue;
        }
        // The fresh read knows the stored bits as they are now: the shown listing takes them
        // over, or reads them again on paint where the fresh one left them to painting.
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const TFileEntry& now = fresh[i];
            if (now.storedAttrPending ? !shown[i].storedAttrPending
                                      : shown[i].storedAttrPending || shown[i].attr != now.attr) {
                TFileEntry& e = shown.sharedAt(i);
                e.attr = now.attr;
                e.storedAttrPending = now.storedAttrPending;
            }
        }
        if (other.onShared) {
            other.onShared();
        }
        return &shown;
    }
    return nullptr;
}
