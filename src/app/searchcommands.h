#pragma once
// "Parancsok" > "Keresés" (Alt+F7): the file search window over the active panel's folder,
// and what its result commands need from the main window: the jump into the panel it was
// opened from, F3, the trash, properties, opening, and the results archive window.
#include "panels/ui/panelwidget.h"
#include "platform/ui/widgetdialogs.h"
#include "search/ui/searchform.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class MainForm;
class ResultModel;

class SearchCommands : public QObject {
    Q_OBJECT
public:
    explicit SearchCommands(MainForm& form);
    ~SearchCommands() override;

    // Opens the search window (or brings it up when it is open). Does nothing while the
    // active panel shows a place.
    void open();
    SearchForm* window() const { return window_; }

    // "Fájlhoz ugrás": a path that still exists is shown in the panel the window was opened
    // from, its entry selected; that panel becomes the active one.
    void jumpTo(const QString& path);
    // "ZED": the results not on a CD-ROM drive go to the results archive window; none left
    // is said so.
    void openZed(ResultModel& results);
    // A plain summary of the paths (count, sizes of the files, the first paths).

private:
    // The questions and messages of the search window, which stand over it.
    platform::Dialogs& dialogs();
    // The search window's commands on its results.
    void trash(const QStringList& paths, std::function<void()> done);
    void openResult(const QString& path);

    MainForm& form_;
    platform::WidgetDialogs windowDialogs_;
    QPointer<SearchForm> window_;
    QPointer<PanelWidget> side_;
};
