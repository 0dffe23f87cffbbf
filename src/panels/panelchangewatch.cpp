#include "panels/panelchangewatch.h"

namespace {

QString withoutSlash(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

} // namespace

PanelChangeWatch::PanelChangeWatch(PanelState& state, QObject* parent)
    : QObject(parent), state_(state) {
    monitor_.setActions(panelActions());
    monitor_.setSubdirectories(false);
    monitor_.OnChange = [this](platform::TDirectoryMonitor&,
                               platform::TDirectoryMonitorAction action,
                               const QString& path) { handleChange(action, path); };
}

platform::TActionsToWatch PanelChangeWatch::panelActions() {
    using namespace platform;
    return actionSet({awChangeFileName, awChangeDirName, awChangeAttributes, awChangeLastWrite,
                      awChangeCreation});
}

void PanelChangeWatch::watch(const QString& folder) {
    // A panel read again keeps its working watch: setting it up anew leaves a moment in which
    // changes are not seen.
    if (monitor_.Active() && monitor_.Watching() && monitor_.Directory() == folder) {
        return;
    }
    monitor_.Stop();
    monitor_.setDirectory(folder);
    monitor_.Start();
}

void PanelChangeWatch::stop() {
    monitor_.Stop();
}

void PanelChangeWatch::handleChange(platform::TDirectoryMonitorAction action, const QString& path) {
    if (action == platform::daFolderGone) {
        if (!state_.shellMode && path == withoutSlash(state_.folder)) {
            Q_EMIT folderGone();
        }
        return;
    }
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        return;
    }
    const QString parent = cut == 0 ? QStringLiteral("/") : path.left(cut);
    if (state_.shellMode || parent != withoutSlash(state_.folder)) {
        return; // deeper in the tree, or the panel has moved on
    }
    reported_ = path;
    state_.changed = true;
    Q_EMIT changed();
}

int PanelChangeWatch::rowAfterChange(const PanelState& state, const QString& reported,
                                     int fallbackRow) {
    if (reported.isEmpty()) {
        return fallbackRow;
    }
    const QString name = reported.mid(reported.lastIndexOf(QLatin1Char('/')) + 1);
    for (size_t i = 0; i < state.entries.size(); ++i) {
        if (state.entries[i].RealName == name) {
            return int(i);
        }
    }
    return fallbackRow;
}
