#pragma once
// What the desktop's file-manager interface asks of the main window (ShowFolders, ShowItems,
// ShowItemProperties; a second start of the program comes as ShowFolders): each folder opens
// in a new tab of the active panel, each item's folder with the cursor on the item, items'
// properties in their window; then the window comes to the front.
#include "platform/filemanagerbus.h"

#include <QString>
#include <QStringList>

class MainForm;

void answerFileManagerRequest(MainForm& form, platform::FileManagerBus::Request request,
                              const QStringList& paths, const QString& startupId);
