#pragma once
// Moving a panel to a drive, a shell place, a tab's folder or a history folder. Each ends
// like every navigation of a panel: one read, the panel's navigated() for its tabs, and one
// row to select.
#include <QString>
#include <chrono>
#include <functional>

class Panel;

namespace platform {
class Dialogs;
class DriveStates;
class ShellNamespace;
class Volumes;
} // namespace platform

class DriveNavigation {
public:
    // How long a click or a change of the mount table waits for a drive; one that takes
    // longer counts as ready, is entered, and the panel shows that it is reading.
    static constexpr std::chrono::milliseconds QuickDeadline{40};

    DriveNavigation(const platform::Volumes& volumes, const platform::ShellNamespace& shell,
                    platform::Dialogs& dialogs, platform::DriveStates& drives);

    // A drive button. A drive known not to be ready shows the system's message and leaves the
    // panel where it was (false); one that does not answer is entered, and the panel shows
    // that it is reading until the drive answers or the user moves on. The drive the other panel
    // shows opens the other panel's folder; any other drive opens its root.
    bool chooseDrive(Panel& panel, const Panel& other, const QString& mountPoint);
    // A drive chosen in the path box: always its root. false as for chooseDrive.
    bool openDriveRoot(Panel& panel, const QString& mountPoint);
    // The computer button, or the computer chosen in the path box.
    void openComputer(Panel& panel);
    // A place chosen in the path box or kept by a tab ("::trash").
    void openPlace(Panel& panel, const QString& parsingName);
    // A tab was clicked: its folder or place.
    void openTab(Panel& panel, const QString& target);
    // A history entry: nothing happens when the folder cannot be listed any more; done learns
    // whether it was opened.
    void openHistoryFolder(Panel& panel, const QString& folder,
                           const std::function<void(bool opened)>& done = {});
    // After the drives changed: a panel showing a place goes to the computer; a panel whose
    // drive went away or is not ready lists the default drive's root; a panel whose folder
    // now lies on another volume (one was mounted over it) is read again. true when read.
    bool followDriveChange(Panel& panel);

    // Whether a drive can be read; when it cannot and report is set, the system's message.
    bool isReady(const QString& mountPoint, bool report) const;

private:
    void readDriveFolder(Panel& panel, const QString& folder, const QString& caption);

    const platform::Volumes& volumes_;
    const platform::ShellNamespace& shell_;
    platform::Dialogs& dialogs_;
    platform::DriveStates& drives_;
};
