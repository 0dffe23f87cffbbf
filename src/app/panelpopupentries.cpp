#include "app/panelpopupentries.h"

#include "panels/panelstate.h"

#include <algorithm>
#include <cassert>

const std::vector<PanelPopupEntries::Item>& PanelPopupEntries::items() {
    // Line 15 is also the exit function button's caption, which already names Alt+F4.
    static const std::vector<Item> table = {
        {Entry::Properties, 0, 72, "Tulajdonságok", true},
        {Entry::View, 0, 73, "Nézőke", true},
        {Entry::Rename, 0, 74, "Átnevezés", true},
        {Entry::Copy, 0, 75, "Másolás", true},
        {Entry::Move, 0, 76, "Áthelyezés", true},
        {Entry::NewFolder, 0, 77, "Új könyvtár", true},
        {Entry::Delete, 0, 78, "Törlés", true},
        {Entry::Edit, 1, 79, "Szerkesztés", true},
        {Entry::Associate, 1, 80, "Társítás", true},
        {Entry::RunAsAdministrator, 1, 81, "Futtatás rendszergazdaként", true},
        {Entry::DesktopShortcut, 2, 82, "Parancsikon létrehozása az asztalon", true},
        {Entry::Zip, 3, 85, "Zip/Unzip", true},
        {Entry::Pack, 3, 0, "", true},
        {Entry::GetAssoc, 3, 86, "Get Assoc", true},
        {Entry::ClipboardCopy, 3, 95, "Másolás a vágólapra", true},
        {Entry::ClipboardPaste, 3, 96, "Beillesztés a vágólapról", true},
        {Entry::Exit, 4, 15, "Kilépés", false},
    };
    return table;
}

const PanelPopupEntries::Item& PanelPopupEntries::item(Entry entry) {
    const auto& table = items();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [entry](const Item& i) { return i.entry == entry; });
    assert(it != table.end());
    return *it;
}

PanelPopupEntries::Visibility PanelPopupEntries::onOpening(const Visibility& before,
                                                           const PanelState& state,
                                                           const std::vector<int>& selectedRows) {
    if (selectedRows.empty()) {
        return before;
    }
    const int row = selectedRows.front();
    if (row < 0 || std::size_t(row) >= state.entries.size()) {
        return before;
    }
    Visibility shown;
    shown.getAssoc = !state.entries[std::size_t(row)].IsDir;
    shown.runAsAdministrator = state.entries[std::size_t(row)].IsFile;
    shown.rename = !state.shellMode;
    return shown;
}
