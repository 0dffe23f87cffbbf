#include "panels/drivenavigation.h"

#include "panels/panel.h"
#include "panels/paneltabs.h"

#include "platform/dialogs.h"
#include "platform/drivestates.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/volumes.h"

#include <cerrno>
#include <chrono>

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
                                 const platform::ShellNamespace& shell, platform::Dialogs& dialogs,
                                 platform::DriveStates& drives)
    : volumes_(volumes), shell_(shell), dialogs_(dialogs), drives_(drives) {}

bool DriveNavigation::isReady(const QString& mountPoint, bool report) const {
    const platform::DriveStatus status = volumes_.probe(mountPoint, QuickDeadline);
    drives_.refresh(mountPoint);
    if (volumes_.isDrive(mountPoint) && status.health != platform::DriveHealth::NotReady) {
        return true;
    }
    if (report) {
        const int error = status.error != 0 ? status.error : ENOMEDIUM;
        dialogs_.message(platform::systemErrorText(error), platform::MessageIcon::Warning,
                         platform::Ok);
    }
    return false;
}

void DriveNavigation::readDriveFolder(Panel& panel, const QString& folder, const QString& caption) {
    panel.readFolder(withSlash(folder), [&panel, caption](const Panel::ReadOutcome&) {
        Q_EMIT panel.navigated(panel.state().folder, caption);
        Q_EMIT panel.selectRowRequested(0);
    });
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
    state.rememberedName = there.rememberedName;
    panel.readFolder(there.folder, [&panel](const Panel::ReadOutcome&) {
        const QString& folder = panel.state().folder;
        Q_EMIT panel.navigated(folder, withoutSlash(folder));
        Q_EMIT panel.selectRowRequested(0);
    });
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
    panel.readShellPlace(parsingName, [this, &panel](const Panel::ReadOutcome&) {
        const PanelState& state = panel.state();
        if (state.shellMode) {
            Q_EMIT panel.navigated(state.shellPath, shell_.displayName(state.shellPath));
        } else {
            Q_EMIT panel.navigated(state.folder, PanelTabs::folderCaption(state.folder));
        }
        Q_EMIT panel.selectRowRequested(0);
    });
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

void DriveNavigation::openHistoryFolder(Panel& panel, const QString& folder,
                                        const std::function<void(bool)>& done) {
    panel.readExistingFolder(
        withSlash(folder), [&panel, folder, done](const Panel::ReadOutcome& outcome) {
            if (!outcome.refused) {
                Q_EMIT panel.navigated(panel.state().folder, withoutSlash(folder));
                Q_EMIT panel.selectRowRequested(0);
            }
            if (done) {
                done(!outcome.refused);
            }
        });
}

bool DriveNavigation::followDriveChange(Panel& panel) {
    PanelState& state = panel.state();
    if (state.shellMode) {
        // The computer lists the drives and is read again; the trash, recent files and the
        // network do not depend on one drive and stay where they are.
        if (state.shellPath != platform::ShellNamespace::computer()) {
            return false;
        }
        openComputer(panel);
        return true;
    }
    const QString folder =
        state.folder.isEmpty() ? platform::Volumes::defaultDrive() : state.folder;
    const bool driveGone =
        !volumes_.isDrive(state.drive) ||
        volumes_.probe(state.drive, QuickDeadline).health == platform::DriveHealth::NotReady;
    if (driveGone) {
        const QString root = platform::Volumes::defaultDrive();
        readDriveFolder(panel, root, PanelTabs::folderCaption(root));
        return true;
    }
    if (volumes_.driveOf(folder) != state.drive) {
        const int row = state.rememberedRow;
        // The read itself falls back to the drive root when the folder went away.
        panel.readFolder(folder, [&panel, row](const Panel::ReadOutcome&) {
            Q_EMIT panel.selectRowRequested(row);
        });
        return true;
    }
    return false;
}
