#include "panels/drivenavigation.h"

#include "panels/panel.h"
#include "panels/paneltabs.h"

#include "platform/dialogs.h"
#include "platform/diskspace.h"
#include "platform/folderlisting.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/volumes.h"

#include <cerrno>

namespace {

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString withoutSlash(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

void resetFilter(Panel& panel) {
    panel.state().filter = QStringLiteral("*");
    Q_EMIT panel.filterResetRequested();
}

} // namespace

DriveNavigation::DriveNavigation(const platform::Volumes& volumes,
                                 const platform::ShellNamespace& shell, platform::Dialogs& dialogs)
    : volumes_(volumes), shell_(shell), dialogs_(dialogs) {}

bool DriveNavigation::isReady(const QString& mountPoint, bool report) const {
    if (volumes_.isDrive(mountPoint) && volumes_.isReady(mountPoint)) {
        return true;
    }
    if (report) {
        int error = platform::driveReadyError(mountPoint);
        if (error == 0) {
            error = ENOMEDIUM;
        }
        dialogs_.message(platform::systemErrorText(error), platform::MessageIcon::Warning,
                         platform::Ok);
    }
    return false;
}

void DriveNavigation::readDriveFolder(Panel& panel, const QString& folder, const QString& caption) {
    PanelState& state = panel.state();
    state.targetFolder = withSlash(folder);
    panel.readFolder(state.targetFolder);
    Q_EMIT panel.navigated(state.folder, caption);
    Q_EMIT panel.selectRowRequested(0);
}

bool DriveNavigation::chooseDrive(Panel& panel, const Panel& other, const QString& mountPoint) {
    resetFilter(panel);
    if (!isReady(mountPoint, true)) {
        return false;
    }
    PanelState& state = panel.state();
    const PanelState& there = other.state();
    const bool sameDrive = !state.shellMode && !there.shellMode && there.drive == mountPoint &&
                           !there.folder.isEmpty();
    if (!sameDrive) {
        readDriveFolder(panel, mountPoint, withoutSlash(mountPoint));
        return true;
    }
    state.folder = there.folder;
    state.targetFolder = there.targetFolder.isEmpty() ? there.folder : there.targetFolder;
    panel.readFolder(state.targetFolder);
    state.rememberedName = there.rememberedName;
    Q_EMIT panel.navigated(state.folder, withoutSlash(state.folder));
    Q_EMIT panel.selectRowRequested(0);
    return true;
}

bool DriveNavigation::openDriveRoot(Panel& panel, const QString& mountPoint) {
    resetFilter(panel);
    if (!isReady(mountPoint, true)) {
        return false;
    }
    panel.state().parentNavigation = true;
    readDriveFolder(panel, mountPoint, PanelTabs::folderCaption(mountPoint));
    return true;
}

void DriveNavigation::openComputer(Panel& panel) {
    openPlace(panel, platform::ShellNamespace::computer());
}

void DriveNavigation::openPlace(Panel& panel, const QString& parsingName) {
    resetFilter(panel);
    panel.readShellPlace(parsingName);
    const PanelState& state = panel.state();
    if (state.shellMode) {
        Q_EMIT panel.navigated(state.shellPath, shell_.displayName(state.shellPath));
    } else {
        Q_EMIT panel.navigated(state.folder, PanelTabs::folderCaption(state.folder));
    }
    Q_EMIT panel.selectRowRequested(0);
}

void DriveNavigation::openTab(Panel& panel, const QString& target) {
    if (PanelTabs::isPlace(target)) {
        openPlace(panel, target);
        return;
    }
    resetFilter(panel);
    panel.state().parentNavigation = true;
    readDriveFolder(panel, target, PanelTabs::folderCaption(target));
}

bool DriveNavigation::openHistoryFolder(Panel& panel, const QString& folder) {
    if (!platform::FolderListing::isFolder(folder) ||
        !platform::FolderListing::canEnumerate(folder)) {
        return false;
    }
    panel.state().folder = withSlash(folder);
    readDriveFolder(panel, folder, withoutSlash(folder));
    return true;
}

bool DriveNavigation::followDriveChange(Panel& panel) {
    PanelState& state = panel.state();
    if (state.shellMode) {
        openComputer(panel);
        return true;
    }
    const QString folder =
        state.folder.isEmpty() ? platform::Volumes::defaultDrive() : state.folder;
    const bool driveGone = !volumes_.isDrive(state.drive) || !volumes_.isReady(state.drive);
    if (driveGone || !platform::FolderListing::isFolder(folder)) {
        const QString root = platform::Volumes::defaultDrive();
        readDriveFolder(panel, root, PanelTabs::folderCaption(root));
        return true;
    }
    if (volumes_.driveOf(folder) != state.drive) {
        const int row = state.rememberedRow;
        state.targetFolder = folder;
        panel.readFolder(folder);
        Q_EMIT panel.selectRowRequested(row);
        return true;
    }
    return false;
}
