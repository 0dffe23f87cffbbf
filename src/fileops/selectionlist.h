#pragma once
// The items a command works on: the panel's folder and the names of its selected rows in row
// order, without the parent entry "..".
#include <QString>
#include <QStringList>
#include <vector>

struct PanelState;

struct SelectionList {
    QString folder; // ends with "/"
    QStringList names;

    static SelectionList of(const PanelState& state, const std::vector<int>& selectedRows);
    // folder + name for every name.
    QStringList fullPaths() const;
};
