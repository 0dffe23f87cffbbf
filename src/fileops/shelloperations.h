#pragma once
// Small file-system steps of the commands that do not go through the file operation engine's
// item sets.
#include <QString>

namespace shellops {

struct FolderCreation {
    bool created = false;
    bool existed = false; // the folder was there already
    QString error;        // the system's message when making it failed
};

// Creates the folder and any missing parents.
FolderCreation CreateFolderPath(const QString& path);

} // namespace shellops
