#pragma once
// The operation routines that the commands and the workers run: one ItemSet through the file
// operation engine, with the results the commands expect.
#include "platform/itemset.h"
#include "platform/operationui.h"

#include <atomic>
#include <functional>

namespace shellops {

// True when nothing was aborted.
bool mydlgCopyFiles(const platform::ItemSet& items, const QString& destination,
                    platform::OperationUi& ui, const std::atomic<bool>* stop = nullptr);
// 1 done, 0 something aborted, -1 the destination could not be opened.
int mydlgMoveFiles(const platform::ItemSet& items, const QString& destination,
                   platform::OperationUi& ui, const std::atomic<bool>* stop = nullptr);
// Always -1: the engine reports its own failures.
int mydlgDeleteFiles(const platform::ItemSet& items, platform::OperationUi& ui,
                     const std::atomic<bool>* stop = nullptr);
// True when nothing was aborted.
bool mydlgRenameFiles(const QString& path, const QString& newName, platform::OperationUi& ui);

// Creates the folder and any missing parents. False when it already exists or could not be
// created; a failure to create is shown through report with the system's message.
bool CreateFolderPath(const QString& path, const std::function<void(const QString&)>& report);

} // namespace shellops
