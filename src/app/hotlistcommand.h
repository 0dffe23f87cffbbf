#pragma once
// Ctrl+D, Commands > Folder hotlist: the bookmarked folders as a menu over the active panel,
// numbered for the keyboard; a choice opens in the active panel. Below them: add the active
// panel's folder (or remove it, when it is listed) and Configure, which removes, renames and
// orders the entries. The list lives in the configuration (section "Hotlist").
#include <QObject>

class MainForm;
class QAction;
class QMenu;

class HotlistCommand : public QObject {
    Q_OBJECT
public:
    explicit HotlistCommand(MainForm& form);

    QAction* action() const { return action_; }
    // The menu shown last (for the tests); null before the first.
    QMenu* menu() const { return menu_; }
    void show();
    // Adds the active panel's folder, or removes it when it is listed already.
    void toggleActiveFolder();
    void configure();

private:
    void retranslate();
    // The folder (or place) the active panel shows, as the hotlist keeps it, and its name.
    QString activeTarget(QString* name) const;

    MainForm& form_;
    QAction* action_;
    QMenu* menu_ = nullptr;
};
