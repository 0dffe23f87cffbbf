/*
 * Turns a request from the session's file-manager interface into calls on the active panel's
 * chrome or the properties window. Whatever the kind, the window is brought to the front last,
 * with the caller's startup id.
 */
#include "app/filemanagerrequests.h"

#include "app/mainform.h"
#include "fileops/ui/propertiesdialog.h"
#include "panels/ui/panelchrome.h"

#include "platform/path.h"

void answerFileManagerRequest(MainForm& form, platform::FileManagerBus::Request request,
                              const QStringList& paths, const QString& startupId) {
    using Request = platform::FileManagerBus::Request;
    PanelChrome* chrome = form.chrome(form.activePanel());
    switch (request) {
    case Request::Folders:
        for (const QString& folder : paths) {
            chrome->openInNewTab(folder);
        }
        break;
    case Request::Items: {
        // One tab for each folder, the cursor on the first of its items.
        QStringList opened;
        // Only the first item of a folder counts: /a/x, /a/y and /b/z open /a with the cursor on x
        // and /b with it on z.
        for (const QString& item : paths) {
            const platform::Path path = platform::Path::fromString(item);
            // A path without a parent has no folder to show it in, so it is opened itself.
            if (!path.hasParent()) {
                chrome->openInNewTab(item);
                continue;
            }
            const QString folder = path.parent().toString();
            if (!opened.contains(folder)) {
                opened << folder;
                chrome->openInNewTab(folder, platform::Path::fromBytes(path.name()).toString());
            }
        }
        break;
    }
    case Request::Properties:
        showProperties(&form, paths, form.config().english);
        break;
    }
    platform::FileManagerBus::bringToFront(form, startupId);
}
