#include "app/archivecommands.h"

#include "fileops/filecommands.h"

#include "app/mainform.h"

#include "archive/ui/zipform.h"
#include "archive/ziplist.h"
#include "checksum/ui/checksumform.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/itemset.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/openforwriting.h"
#include "platform/path.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "settings/languagetable.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace {

// The size walk of a large folder runs as a job; a second command meanwhile is ignored.
bool collecting = false;

// The selected entries of the panel in display order, without "..".
std::vector<const TFileEntry*> selectedEntries(PanelWidget& widget) {
    const PanelState& state = widget.panel().state();
    std::vector<const TFileEntry*> entries;
    for (const int row : widget.selectedRows()) {
        if (row >= 0 && std::size_t(row) < state.entries.size() &&
            !state.entries[std::size_t(row)].isParent()) {
            entries.push_back(&state.entries[std::size_t(row)]);
        }
    }
    return entries;
}

bool showsFolder(const PanelState& state) {
    return !state.shellMode && !state.rootView;
}

// Reads the panel's folder again and puts the cursor back on its row.
void rereadKeepingCursor(PanelWidget& widget) {
    FileCommands::reread(widget.panel(), widget.currentRow());
}

// Says that nothing fits, or shows the zip window over the list.
void showZipWindow(MainForm& form, archive::ZipList list) {
    if (list.paths.isEmpty()) {
        form.dialogs().message(
            platform::Texts(form.config().english).text("No files selected!\r\n"),
            platform::MessageIcon::Information, platform::Ok);
        return;
    }
    TZipForm window(std::move(list), form.language(), form.dialogs(), form.jobs(), &form);
    QObject::connect(&window, &TZipForm::panelsRefreshRequested, &form, &MainForm::refreshPanels);
    window.exec();
}

} // namespace

void openZipWindow(MainForm& form) {
    PanelWidget* widget = form.activePanel();
    const PanelState& state = widget->panel().state();
    if (!showsFolder(state) || collecting) {
        return;
    }
    QStringList names;
    for (const TFileEntry* entry : selectedEntries(*widget)) {
        names.append(entry->RealName);
    }
    const QString folder = state.folder;
    // The mount table is asked here; the walks that sum up the folders run as a job.
    QSet<QString> onCdRom;
    if (widget == form.rightPanel()) {
        const platform::Volumes& volumes = form.volumes();
        for (const QString& name : names) {
            const QString path = platform::Path::fromString(folder).child(name).toString();
            if (volumes.isCdRom(volumes.driveOf(path))) {
                onCdRom.insert(path);
            }
        }
    }
    auto list = std::make_shared<archive::ZipList>();
    auto job = std::make_unique<platform::Job>(
        platform::JobKind::FolderSize, names, folder,
        [list, folder, names, onCdRom](const platform::StopToken& stop) {
            archive::ZipList::Options options;
            options.heldElsewhere = platform::openForWritingElsewhere;
            if (!onCdRom.isEmpty()) {
                options.stopAt = [onCdRom](const QString& path) { return onCdRom.contains(path); };
            }
            options.keepGoing = [stop] { return !stop.stopRequested(); };
            *list = archive::ZipList::build(folder, names, options);
            platform::OperationResult result;
            result.cancelled = list->cancelled;
            return result;
        });
    collecting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window opens once the job has left the job list (in the same turn of the event
    // loop): while it is open, no job of its own counts as running.
    platform::Job* raw = job.get();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(&form.jobs(), &platform::JobList::jobFinished, &form,
                         [&form, list, raw, connection](platform::Job* done,
                                                        const platform::OperationResult& result) {
                             if (done != raw) {
                                 return;
                             }
                             QObject::disconnect(*connection);
                             QApplication::restoreOverrideCursor();
                             collecting = false;
                             if (!result.cancelled) {
                                 showZipWindow(form, std::move(*list));
                             }
                         });
    form.jobs().start(std::move(job));
    // A walk may take long on a drive that answers; on one that does not, it waits for good:
    // the items are asked on their own, and when they do not answer in time the walk is given
    // up and the user is told.
    QPointer<platform::Job> walk(raw);
    platform::DeadlineCall::of(form, QStringLiteral("zip"))
        .start<bool>(
            folder,
            [folder, names] {
                return platform::ItemSet::fromNames(folder, names).items.has_value();
            },
            [&form, walk, connection, folder](std::optional<bool> answered) {
                if (answered || !walk || !collecting) {
                    return;
                }
                QObject::disconnect(*connection);
                walk->requestStop();
                QApplication::restoreOverrideCursor();
                collecting = false;
                form.tellDriveDoesNotAnswer(folder);
            });
}

void openChecksumWindow(MainForm& form) {
    PanelWidget* widget = form.activePanel();
    const PanelState& state = widget->panel().state();
    if (!showsFolder(state)) {
        return;
    }
    QStringList files;
    for (const TFileEntry* entry : selectedEntries(*widget)) {
        if (entry->IsFile && entry->isRegular) {
            files.append(entry->RealName);
        }
    }
    if (files.isEmpty()) {
        const LanguageTable& language = form.language();
        const QString text =
            language.isLoaded()
                ? language.text(181)
                : (platform::Texts(form.config().english).text("Please select a file or files"));
        form.dialogs().message(text, platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    TCheckSumForm window(state.folder, files, form.language(), form.dialogs(), form.jobs(), &form);
    QObject::connect(&window, &TCheckSumForm::panelRefreshRequested, &form,
                     [widget] { rereadKeepingCursor(*widget); });
    window.exec();
    // Closed while the run still ends its current block: read the panel once it has.
    if (platform::Job* job = window.job()) {
        QObject::connect(job, &platform::Job::finished, &form,
                         [widget](const platform::OperationResult& result) {
                             if (!result.aborted) {
                                 rereadKeepingCursor(*widget);
                             }
                         });
    }
}
