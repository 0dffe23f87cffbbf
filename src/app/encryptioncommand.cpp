#include "app/encryptioncommand.h"

#include "app/mainform.h"

#include "archive/encryptionlist.h"
#include "archive/encryptionprompts.h"
#include "archive/ui/encryptedform.h"
#include "platform/dialogs.h"
#include "platform/volumes.h"

#include <vector>

void openEncryptionWindow(MainForm& form) {
    PanelWidget* widget = form.activePanel();
    PanelState& state = widget->panel().state();
    if (state.shellMode || state.rootView) {
        return;
    }
    std::vector<archive::EncryptionList::Candidate> selected;
    for (const int row : widget->selectedRows()) {
        if (row >= 0 && std::size_t(row) < state.entries.size()) {
            const TFileEntry& entry = state.entries[std::size_t(row)];
            selected.push_back({entry.RealName, entry.IsFile, std::int64_t(entry.size)});
        }
    }
    const platform::Volumes& volumes = form.volumes();
    const archive::EncryptionList list =
        archive::EncryptionList::build(state.folder, selected, [&volumes](const QString& path) {
            return volumes.isCdRom(volumes.driveOf(path));
        });
    const bool english = form.config().english;
    if (list.isEmpty()) {
        form.dialogs().message(archive::EncryptionPrompts::noFilesSelected(english),
                               platform::MessageIcon::Information, platform::Ok);
        return;
    }
    {
        TEcryptedForm window(list, form.language(), english, form.dialogs(), &form);
        window.setWindowTitle(form.windowTitle());
        window.exec();
    }
    // The files changed on disk: read the panel again and keep the cursor where it was.
    const int row = widget->currentRow();
    state.targetFolder = state.folder;
    widget->panel().readFolder(state.folder);
    widget->selectRow(row);
}
