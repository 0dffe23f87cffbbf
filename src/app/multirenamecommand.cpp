/*
 * Turns the active panel's selected rows into rename items and opens the multi-rename window over
 * them. The action triggers run(), which refuses places that are no folder, collects the items and
 * the names the panel lists, and shows the window through execWindow. While the window is up, a
 * detached worker reads the folder's names and posts them to the main thread, which hands them
 * over if the window still stands.
 */
#include "app/multirenamecommand.h"

#include "app/mainform.h"
#include "app/modalwindow.h"

#include "fileops/ui/multirenameform.h"
#include "platform/dialogs.h"
#include "platform/foldernames.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"
#include "platform/workerthreads.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <fcntl.h>

MultiRenameCommand::MultiRenameCommand(MainForm& form)
    : QObject(&form), action(new QAction(&form)), form_(form) {
    execWindow = [this](MultiRenameForm& window) { execOverMainWindow(form_, window); };
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    file->insertAction(form.exitAction, action);
    connect(action, &QAction::triggered, this, &MultiRenameCommand::run);
    connect(&form, &MainForm::languageLoaded, this, &MultiRenameCommand::retranslate);
    retranslate();
}

void MultiRenameCommand::retranslate() {
    action->setText(platform::Texts::current().text("Multi-rename..."));
}

void MultiRenameCommand::run() {
    const platform::Texts texts = platform::Texts::current();
    PanelWidget* widget = form_.activePanel();
    const PanelState& state = widget->panel().state();
    if (state.shellMode || state.rootView || state.folder.isEmpty()) {
        form_.dialogs().message(texts.text("Many items can be renamed at once only in a folder."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    std::vector<RenameItem> items;
    for (const int row : widget->selectedRows()) {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (row < 0 || std::size_t(row) >= state.entries.size()) {
            continue;
        }
        const TFileEntry& entry = state.entries[std::size_t(row)];
        // A selection holding nothing but such entries leaves items empty and ends at the message
        // below.
        if (entry.isParent() || entry.ShellNameSpace || entry.RealName.isEmpty()) {
            continue;
        }
        // A link to a folder goes in as not a folder: IsDir true with SymLink true gives false.
        items.push_back({entry.RealName, entry.IsDir && !entry.SymLink, entry.date_tim});
    }
    if (items.empty()) {
        form_.dialogs().message(texts.text("Mark the items to rename first."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Names of all listed entries, not just the selected ones, since a new name can clash with an
    // unselected neighbour.
    QSet<QString> listed;
    for (const TFileEntry& entry : state.entries) {
        if (!entry.isParent()) {
            listed.insert(entry.RealName);
        }
    }
    const platform::Path folder = platform::Path::fromString(state.folder);
    MultiRenameForm::Host host;
    host.dialogs = &form_.dialogs();
    host.jobs = &form_.jobs();
    host.presets = &form_.config().renamePresets;
    QPointer<MainForm> main(&form_);
    host.refreshPanels = [main] {
        if (main) {
            main->refreshPanels();
        }
    };
    MultiRenameForm window(std::move(host), folder, std::move(items), listed, &form_);
    // Every name of the folder, the ones the panel hides included, read on a worker.
    QPointer<MultiRenameForm> target(&window);
    // The worker may outlast this call, so it gets its own copy of the path and a guarded pointer,
    // no reference to this frame.
    platform::WorkerThreads::detach([folder, target] {
        QSet<QString> names;
        const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        platform::FolderNames read;
        // On failure nothing is posted, and the window goes on with the listed names.
        if (!dir.valid() || read.read(dir.get()) != 0) {
            return;
        }
        for (std::size_t i = 0; i < read.size(); ++i) {
            names.insert(platform::fileNameFromBytes(read.name(i)));
        }
        // Queued to the application object, so the pointer is tested on the thread that destroys
        // the window: it cannot vanish between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, names = std::move(names)]() mutable {
                if (target) {
                    target->setExisting(std::move(names));
                }
            },
            Qt::QueuedConnection);
    });
    // The window lives on this stack frame, so this call has to last until it is closed.
    execWindow(window);
}
