#pragma once
// Which items the shell commands work on, without a window: the properties of a selection
// (the 20-item rule for shell items, the fonts-folder rule), the files that may be run as
// administrator, the popup menu's "Get Assoc" condition.
#include "platform/itemset.h"

#include <QString>
#include <QStringList>
#include <vector>

struct PanelState;

class ShellRules {
public:
    // The folder whose files show only the first one's properties when several are chosen.
    static QString fontsFolder() { return QStringLiteral("/usr/share/fonts"); }

    // The paths whose properties F2 shows for the selected rows (".." included: it stands for
    // the folder itself). Shell items without a path of their own are resolved through resolve
    // while fewer than 20 rows are selected, and left out otherwise. When the first path lies
    // in the fonts folder, only that one remains.
    static QStringList propertiesPaths(const PanelState& state, const std::vector<int>& rows,
                                       const platform::ItemSet::Resolver& resolve);

    // Whether the item may be run as administrator: a file that is executable here (mode x and
    // ELF or "#!"), which is what "exe" and "bat" stand for.
    static bool runsAsAdministrator(const QString& path);
};
