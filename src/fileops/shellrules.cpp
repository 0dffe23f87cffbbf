#include "fileops/shellrules.h"

#include "panels/panelstate.h"
#include "platform/launcher.h"

QStringList ShellRules::propertiesPaths(const PanelState& state, const std::vector<int>& rows,
                                        const platform::ItemSet::Resolver& resolve) {
    QStringList paths;
    for (const int row : rows) {
        if (row < 0 || std::size_t(row) >= state.entries.size()) {
            continue;
        }
        const TFileEntry& entry = state.entries[std::size_t(row)];
        QString path = entry.longName();
        if (entry.ShellNameSpace || path.startsWith(QStringLiteral("::"))) {
            if (rows.size() >= 20 || !resolve) {
                continue;
            }
            path = resolve(path);
        }
        if (!path.isEmpty()) {
            paths << path;
        }
    }
    if (paths.size() > 1 && paths.front().startsWith(fontsFolder() + QLatin1Char('/'))) {
        return {paths.front()};
    }
    return paths;
}

bool ShellRules::runsAsAdministrator(const QString& path) {
    return platform::SystemLauncher::isExecutable(path);
}
