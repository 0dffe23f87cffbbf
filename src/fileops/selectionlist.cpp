#include "fileops/selectionlist.h"

#include "panels/panelstate.h"

SelectionList SelectionList::of(const PanelState& state, const std::vector<int>& selectedRows) {
    SelectionList list;
    list.folder = state.folder;
    if (!list.folder.endsWith(QLatin1Char('/'))) {
        list.folder += QLatin1Char('/');
    }
    for (const int row : selectedRows) {
        if (row < 0 || size_t(row) >= state.entries.size()) {
            continue;
        }
        const TFileEntry& entry = state.entries[size_t(row)];
        if (!entry.isParent()) {
            list.names.push_back(entry.RealName);
        }
    }
    return list;
}

QStringList SelectionList::fullPaths() const {
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names) {
        paths.push_back(folder + name);
    }
    return paths;
}
