#include "app/viewercommands.h"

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

namespace {

// What F3 does not view shows its properties.
void showItemProperties(MainForm& form, const QString& path) {
    showProperties(&form, {path}, form.config().english);
}

void openViewer(MainForm& form, const QString& path) {
    const ViewerServices services{form.dialogs(),    form.launcher(),
                                  form.language(),   form.config().english,
                                  form.configPath(), form.otherPanel()->panel().state().folder};
    TImageForm window(path, services, &form);
    QObject::connect(&window, &TImageForm::panelsRefreshRequested, &form, &MainForm::refreshPanels);
    execOverMainWindow(form, window);
}

} // namespace

// Files, and links that do not lead to a folder: where a link leads is checked when the file
// is opened, so a dangling link or one to a FIFO gets its message there.
bool isViewable(const TFileEntry& entry) {
    return entry.IsFile || (entry.SymLink && !entry.IsDir);
}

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
    QPointer<PanelWidget> from(panel);
    platform::DeadlineCall::of(form, QStringLiteral("view"))
        .start<int>(
            path,
            [path] { return viewer::ViewedFile::check(path, platform::openForWritingElsewhere); },
            [&form, from, path](std::optional<int> error) {
                if (!error) {
                    form.tellDriveDoesNotAnswer(path);
                } else if (*error != 0) {
                    form.dialogs().message(viewer::ViewedFile::errorText(*error),
                                           platform::MessageIcon::Warning, platform::Ok);
                } else {
                    openViewer(form, path);
                    if (from) {
                        from->list()->setFocus();
                    }
                }
            });
}

void editSelected(MainForm& form) {
    PanelWidget* panel = form.activePanel();
    const int row = viewedRow(*panel);
    const auto& entries = panel->panel().state().entries;
    if (row < 0 || std::size_t(row) >= entries.size() || !isViewable(entries[std::size_t(row)])) {
        return;
    }
    QString reason;
    if (form.launcher().openAs(panel->panel().entryPath(row), QStringLiteral("text/plain"),
                               &reason) != 0) {
        form.dialogs().message(reason, platform::MessageIcon::Warning, platform::Ok);
    }
}
