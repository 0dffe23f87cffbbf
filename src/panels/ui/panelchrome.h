#pragma once
// What surrounds one panel's list besides its own widgets' basics: the tab strip, the history
// menu, the path box, its drive-button row, its change watch and its free-space watch. It
// forwards the user's choices to the navigation and keeps the widgets in step after reads.
#include "panels/drivenavigation.h"
#include "panels/navigationtrail.h"
#include "panels/panelchangewatch.h"
#include "panels/panelhistory.h"
#include "panels/paneltabs.h"
#include "panels/ui/panelwidget.h"

#include "platform/diskspace.h"

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QTimer>

class DriveButtons;
class DriveList;

namespace platform {
class ShellNamespace;
class Volumes;
} // namespace platform

class PanelChrome : public QObject {
    Q_OBJECT
public:
    struct Services {
        const platform::Volumes& volumes;
        const platform::ShellNamespace& shell;
        DriveNavigation& navigation;
        const DriveList& drives;
        DriveButtons& buttons;
        platform::DriveStates& driveStates;
    };

    PanelChrome(PanelWidget& widget, const Services& services, QObject* parent = nullptr);
    // The panel on the other side (a drive button for its drive opens its folder).
    void setOtherPanel(Panel* other) { other_ = other; }

    PanelWidget& widget() { return widget_; }
    Panel& panel() { return widget_.panel(); }
    PanelSide side() const { return widget_.panel().state().side; }
    PanelTabs& tabs() { return tabs_; }
    PanelHistory& history() { return history_; }
    PanelChangeWatch& changeWatch() { return watch_; }
    platform::TDiskSpace& diskSpace() { return diskSpace_; }

    // Shows what tabs() holds in the tab strip.
    void syncTabBar();
    // Refills the path box from the drive list and selects the panel's entry.
    void fillPathBox();
    void selectPathBoxEntry();
    // Presses the panel's drive button (the computer's while it shows a place).
    void pressDriveButton();
    // Watches the panel's folder again (after the monitors were stopped).
    void rewatch();
    // The place the last read listed; empty after a folder read.
    const QString& shownPlace() const { return shownPlace_; }
    // Everything that follows a read of the panel: history, change watch, free-space watch,
    // drive button and path box.
    void afterRead();

    // The drive buttons of this panel's row.
    void chooseDrive(const QString& mountPoint);
    void openComputer();
    // Path box choice by entry index.
    void choosePathBoxEntry(int index);

    // Tabs: the strip's context menu and the main menu's command. A panel showing a place
    // gives a tab that keeps the place.
    void addTab();
    // Opens folder in a tab of its own, which becomes the active one, with the cursor on
    // cursorName when given; the folder shown so far keeps its tab. With every tab taken, the
    // active tab goes there.
    void openInNewTab(const QString& folder, const QString& cursorName = QString());
    void removeActiveTab();
    void removeAllTabs();
    void openTab(int index);
    QMenu* tabMenu() const { return tabMenu_; }
    // Takes the menu texts from the language table again.
    void retranslate();

    // The "H" button's menu: lists the history.
    void showHistory();
    QMenu* historyMenu() const { return historyMenu_; }
    // A history menu item: nothing happens when the folder cannot be listed any more.
    void openHistoryFolder(const QString& folder);
    // Alt+Left and Alt+Right: back and forward along what the panel showed.
    void goBack();
    void goForward();
    // Shows target (a folder or a place) with the cursor on the entry called cursorName.
    void showTarget(const QString& target, const QString& cursorName);
    // Ctrl+Tab: the next tab, after the last the first.
    void openNextTab();

Q_SIGNALS:
    void spaceChanged();

private:
    void activate();
    // Reads the folder again after changes other programs made, keeping the cursor's item.
    void applyLiveChanges();
    void fillHistoryMenu();

    PanelWidget& widget_;
    Services services_;
    Panel* other_ = nullptr;
    PanelTabs tabs_;
    PanelHistory history_;
    NavigationTrail trail_;
    PanelChangeWatch watch_;
    platform::TDiskSpace diskSpace_;
    QString shownPlace_;
    QMenu* tabMenu_ = nullptr;
    QMenu* historyMenu_ = nullptr;
    QTimer liveChanges_;
};
