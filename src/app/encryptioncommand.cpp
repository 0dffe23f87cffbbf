#include "app/encryptioncommand.h"

#include "fileops/filecommands.h"

#include "app/mainform.h"

#include "encryption/encryptionlist.h"
#include "encryption/encryptionprompts.h"
#include "encryption/ui/encryptedform.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/volumes.h"

#include <vector>

void openEncryptionWindow(MainForm& form) {
    PanelWidget* widget = form.activePanel();
    const PanelState& state = widget->panel().state();
    if (state.shellMode || state.rootView) {
        return;
    }
    std::vector<encryption::EncryptionList::Candidate> selected;
    for (const int row : widget->selectedRows()) {
        if (row >= 0 && std::size_t(row) < state.entries.size()) {
            const TFileEntry& entry = state.entries[std::size_t(row)];
            selected.push_back(
                {entry.RealName, entry.IsFile && entry.isRegular, std::int64_t(entry.size)});
        }
    }
    const platform::Volumes& volumes = form.volumes();
    const encryption::EncryptionList list =
        encryption::EncryptionList::build(state.folder, selected, [&volumes](const QString& path) {
            return volumes.isCdRom(volumes.driveOf(path));
        });
    const bool english = form.config().english;
    if (list.isEmpty()) {
        form.dialogs().message(encryption::EncryptionPrompts::noFilesSelected(english),
                               platform::MessageIcon::Information, platform::Ok);
        return;
    }
    // The files changed on disk: read the panel again and keep the cursor where it was.
    const auto reread = [widget] { FileCommands::reread(widget->panel(), widget->currentRow()); };
    TEcryptedForm window(list, form.language(), english, form.dialogs(), form.jobs(), &form);
    window.setWindowTitle(form.windowTitle());
    window.exec();
    // Closed during a run, which leaves its current file unchanged and then ends.
    if (platform::Job* job = window.job()) {
        QObject::connect(job, &platform::Job::finished, &form, reread);
    } else {
        reread();
    }
}
