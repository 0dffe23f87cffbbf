#include "app/viewercommands.h"

#include "app/archivepanelcommands.h"
#include "app/drivecalls.h"
#include "app/mainform.h"
#include "app/modalwindow.h"

#include "fileops/ui/propertiesdialog.h"

#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/openforwriting.h"
#include "viewer/ui/imageform.h"
#include "viewer/viewedfile.h"

#include <QPointer>
#include <QTreeView>
#include <optional>

bool isViewable(const TFileEntry& entry);

namespace {

// What F3 does not view shows its properties.
void showItemProperties(MainForm& form, const QString& path) {
    showProperties(&form, {path}, form.config().english);
}

// The panel's files in its order, for N and P in the viewer: regular files and the links that
// do not lead to a folder (FIFOs and devices, which F3 refuses, are no stop).
QStringList viewableFiles(const Panel& panel) {
    QStringList files;
    const auto& entries = panel.state().entries;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const TFileEntry& e = entries[row];
        if (e.isRegular || (e.SymLink && !e.IsDir)) {
            files << panel.entryPath(int(row));
        }
    }
    return files;
}

void openViewer(MainForm& form, const QString& path, const QPointer<PanelWidget>& from,
                const std::optional<TImageForm::Place>& place = std::nullopt) {
    ViewerServices services{form.dialogs(),    form.launcher(),
                            form.language(),   form.config().english,
                            form.configPath(), form.otherPanel()->panel().state().folder};
    if (from) {
        services.panelFiles = viewableFiles(from->panel());
    }
    TImageForm window(path, services, &form);
    if (place) {
        window.openAt(*place);
    }
    QObject::connect(&window, &TImageForm::panelsRefreshRequested, &form, &MainForm::refreshPanels);
    execOverMainWindow(form, window);
    // N and P went on to another file: the panel's cursor follows to it.
    if (from && window.fileName() != path) {
        const QString name = Panel::lastComponent(window.fileName());
        const int row = from->panel().findRowByExactName(name);
        if (row >= 0 && from->panel().entryPath(row) == window.fileName()) {
            from->setCursorRow(row);
        }
    }
}

// F3 and the search results' view: the file is looked at on a worker with its drive's deadline
// (held for writing elsewhere, not a regular file), then the viewer opens from the answer.
void checkThenView(MainForm& form, const QString& path, const QPointer<PanelWidget>& from,
                   const std::optional<TImageForm::Place>& place = std::nullopt) {
    platform::DeadlineCall::of(form, QStringLiteral("view"))
        .start<int>(
            path,
            [path] { return viewer::ViewedFile::check(path, platform::openForWritingElsewhere); },
            [&form, from, path, place](std::optional<int> error) {
                if (!error) {
                    form.tellDriveDoesNotAnswer(path);
                } else if (*error != 0) {
                    form.dialogs().message(viewer::ViewedFile::errorText(*error),
                                           platform::MessageIcon::Warning, platform::Ok);
                } else {
                    openViewer(form, path, from, place);
                    if (from) {
                        from->list()->setFocus();
                    }
                }
            });
}

} // namespace

// Files, and links that do not lead to a folder: where a link leads is checked when the file
// is opened, so a dangling link or one to a FIFO gets its message there.
bool isViewable(const TFileEntry& entry) {
    return entry.IsFile || (entry.SymLink && !entry.IsDir);
}

// The cursor's row wins only if it is itself selected; otherwise the first selected row is taken.
// With rows 2 and 5 selected, a cursor on 5 gives 5 and a cursor on 7 gives 2. No selection gives
// -1, which callers must test before indexing.
int viewedRow(const PanelWidget& panel) {
    const std::vector<int> selected = panel.selectedRows();
    if (selected.empty()) {
        return -1;
    }
    const int current = panel.currentRow();
    for (const int row : selected) {
        if (row == current) {
            return current;
        }
    }
    return selected.front();
}

void viewSelected(MainForm& form) {
    if (auto* archives = form.findChild<ArchivePanelCommands*>(); archives && archives->view()) {
        return;
    }
    PanelWidget* panel = form.activePanel();
    const int row = viewedRow(*panel);
    const auto& entries = panel->panel().state().entries;
    if (row < 0 || std::size_t(row) >= entries.size()) {
        return;
    }
    const QString path = panel->panel().entryPath(row);
    if (!isViewable(entries[std::size_t(row)])) {
        showItemProperties(form, path);
        return;
    }
    checkThenView(form, path, QPointer<PanelWidget>(panel));
}

void viewFileAt(MainForm& form, const QString& path, qint64 line, int column, int length,
                qint64 offset) {
    checkThenView(form, path, nullptr, TImageForm::Place{line, column, length, offset});
}

void editSelected(MainForm& form) {
    if (auto* archives = form.findChild<ArchivePanelCommands*>(); archives && archives->edit()) {
        return;
    }
    PanelWidget* panel = form.activePanel();
    const int row = viewedRow(*panel);
    const auto& entries = panel->panel().state().entries;
    if (row < 0 || std::size_t(row) >= entries.size() || !isViewable(entries[std::size_t(row)])) {
        return;
    }
    const QString path = panel->panel().entryPath(row);
    platform::Launcher* launcher = &form.launcher();
    startOnDrive(form, QStringLiteral("edit"), path, [launcher, path] {
        Started started;
        started.error = launcher->openAs(path, QStringLiteral("text/plain"), &started.reason);
        return started;
    });
}
