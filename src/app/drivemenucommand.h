#pragma once
// Alt+F1 and Alt+F2, Commands > Left drive menu / Right drive menu: the drive list and the
// places as a menu under the panel's path box; a choice opens in that panel and makes it the
// active one, as the path box does.
#include <QObject>

class MainForm;
class PanelWidget;
class QAction;
class QMenu;

class DriveMenuCommand : public QObject {
    Q_OBJECT
public:
    explicit DriveMenuCommand(MainForm& form);

    QAction* leftAction() const { return actions_[0]; }
    QAction* rightAction() const { return actions_[1]; }
    // The menu shown last (for the tests); null before the first.
    QMenu* menu() const { return menu_; }
    void show(PanelWidget* panel);

private:
    void retranslate();

    MainForm& form_;
    QAction* actions_[2] = {};
    QMenu* menu_ = nullptr;
};
