#pragma once
// One file panel without its widgets: reading, sorting and every navigation of the panel.
// The main window forwards events here and follows the signals.
#include "panels/folderreader.h"
#include "panels/panelmodel.h"
#include "panels/panelstate.h"

#include <QObject>
#include <functional>
#include <vector>

namespace platform {
class Dialogs;
class IconList;
class Launcher;
class ShellNamespace;
class Volumes;
} // namespace platform

struct PanelServices {
    const platform::Volumes& volumes;
    const platform::ShellNamespace& shell;
    platform::Dialogs& dialogs;
    platform::Launcher& launcher;
    platform::IconList& icons;
    // The interface language of the built-in messages: true for English.
    std::function<bool()> english;
};

class Panel : public QObject {
    Q_OBJECT
public:
    Panel(PanelSide side, const PanelServices& services, QObject* parent = nullptr);

    PanelState& state() { return state_; }
    const PanelState& state() const { return state_; }
    PanelModel& model() { return model_; }

    // Reads; each ends with readDone().
    void readFolder(const QString& path);
    void readShellPlace(const QString& parsingName);
    void readRootView();
    void resort();

    // Navigation. Each ends by asking for a row to be selected.
    void openEntry(int row);
    void goUp(bool backspace);
    void goRoot();
    // Enter in the path edit box: ignored unless text is an existing folder.
    bool goToTypedPath(const QString& text);
    void applyFilter(const QString& mask);
    // Space: the total size of the folder at row, shown in its size column.
    void folderSize(int row);
    // A click on a column header; returns the row to select, or -1 when nothing changed.
    int headerClicked(int column);

    int findRowByCaption(const QString& caption) const;
    int findFolderRow(const QString& name) const;
    // The path label text: the folder, or the display path of a shell place.
    QString pathText() const;
    // Full path of the entry at row, or empty.
    QString entryPath(int row) const;

    static QString parentFolder(const QString& path);
    static QString lastComponent(const QString& path);

Q_SIGNALS:
    void readDone();
    void selectRowRequested(int row);
    void filterResetRequested();
    // The command-line box echoes the name of the opened or picked entry.
    void commandLineEcho(const QString& text);
    // The folder could not be entered and the user asked to restart elevated there.
    void restartElevatedRequested(const QString& folder);
    // A navigation moved the panel: tabs follow it.
    void navigated(const QString& target, const QString& caption);

private:
    void enterFolder(const QString& path, bool parent);
    void followLink(const QString& path);
    void openFile(const QString& path);
    void readAppDataFolder();
    bool english() const;

    PanelState state_;
    PanelServices services_;
    FolderReader reader_;
    PanelModel model_;
};
