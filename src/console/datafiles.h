#pragma once
// Where the console's files are looked for: the user's configuration folder
// ($XDG_CONFIG_HOME/VELMORA) first, so that a user's own lists win, then the program's
// folder and ../share/tandrel beside it, where the examples are installed.
#include <QString>
#include <QStringList>

namespace console {

class DataFiles {
public:
    static QStringList searchFolders(const QString& programFolder);
    // The first existing file of that name in the search folders, or empty.
    static QString find(const QString& name, const QString& programFolder);
    // The same beside the running program.
    static QString find(const QString& name);
};

} // namespace console
