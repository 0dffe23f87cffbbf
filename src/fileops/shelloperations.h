#pragma once
// Small file-system steps of the commands that do not go through the file operation engine's
// item sets.
#include "platform/operationui.h"

#include <QString>

namespace shellops {

// True when nothing was aborted.
bool mydlgRenameFiles(const QString& path, const QString& newName, platform::OperationUi& ui);

struct FolderCreation {
    bool created = false;
    bool existed = false; // the folder was there already
    QString error;        // the system's message when making it failed
};

// Creates the folder and any missing parents.
FolderCreation CreateFolderPath(const QString& path);

} // namespace shellops
