#pragma once
// Notices changes that other programs make in the folder one panel lists. A change only marks
// the panel as changed and remembers the item; the panel is read again later (when the
// program is activated) and the cursor put on that item.
#include "panels/panelstate.h"

#include "platform/directorymonitor.h"

#include <QObject>

class PanelChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit PanelChangeWatch(PanelState& state, QObject* parent = nullptr);

    // The kinds of change the panels watch: names of files and folders, attributes, writes
    // and creation.
    static platform::TActionsToWatch panelActions();

    // Watches folder (its own items, not its subfolders) from now on; a watch of that folder
    // that is set up already is kept.
    void watch(const QString& folder);
    void stop();
    bool isWatching() const { return monitor_.Active(); }
    platform::TDirectoryMonitor& monitor() { return monitor_; }

    // The last item reported in the panel's folder since the last clear; empty when none.
    const QString& reportedPath() const { return reported_; }
    void clearReported() { reported_.clear(); }

    // A report from the monitor: only items directly in the panel's folder count.
    void handleChange(platform::TDirectoryMonitorAction action, const QString& path);

    // The row to put the cursor on after the panel was read again because of a change: the
    // reported item's row, else fallbackRow (the cursor stays where it was when the reported
    // item, an editor's swap file say, is gone again).
    static int rowAfterChange(const PanelState& state, const QString& reported, int fallbackRow);

Q_SIGNALS:
    // An item directly in the panel's folder changed (the panel is marked as changed).
    void changed();
    // The panel's folder itself was deleted, moved away or unmounted.
    void folderGone();

private:
    PanelState& state_;
    platform::TDirectoryMonitor monitor_;
    QString reported_;
};
