/*
 * Adds two window-wide actions to the Commands menu, one for each panel, and shows one popup menu
 * that both share. The menu is rebuilt from the drive list at each showing, so it follows drives
 * that come and go. A choice is handed as an index to the panel's chrome, which carries it out.
 */
#include "app/drivemenucommand.h"

#include "app/mainform.h"

#include "panels/drivemenu.h"
#include "panels/ui/panelchrome.h"
#include "platform/drivestates.h"
#include "platform/texts.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

DriveMenuCommand::DriveMenuCommand(MainForm& form) : QObject(&form), form_(form) {
    QMenu* commands = form.mainMenu(MainForm::MainMenu::Commands);
    const Qt::Key keys[2] = {Qt::Key_F1, Qt::Key_F2};
    for (int side = 0; side < 2; ++side) {
        auto* action = new QAction(&form);
        action->setShortcut(QKeySequence(Qt::ALT | keys[side]));
        action->setShortcutContext(Qt::WindowShortcut);
        form.addAction(action);
        commands->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, side] { show(side == 0 ? form_.leftPanel() : form_.rightPanel()); });
        actions_[side] = action;
    }
    // The actions are made without text, so retranslate also runs once here; later language loads
    // call it again.
    connect(&form, &MainForm::languageLoaded, this, &DriveMenuCommand::retranslate);
    retranslate();
}

void DriveMenuCommand::retranslate() {
    const platform::Texts texts = platform::Texts::current();
    actions_[0]->setText(texts.text("Left drive menu"));
    actions_[1]->setText(texts.text("Right drive menu"));
}

void DriveMenuCommand::show(PanelWidget* panel) {
    PanelChrome* chrome = form_.chrome(panel);
    const DriveList& drives = form_.driveList();
    // An empty shown place means the panel stands on a drive, which is then looked up by its
    // drive; otherwise the place is looked up.
    const int shown = chrome->shownPlace().isEmpty()
                          ? drives.indexOfDrive(panel->panel().state().drive)
                          : drives.indexOfPlace(chrome->shownPlace());
    if (menu_ == nullptr) {
        menu_ = new QMenu(&form_);
        menu_->setObjectName(QStringLiteral("DriveMenu"));
    }
    // Clearing deletes the entries of the last showing, which the menu owns, along with their
    // connections.
    menu_->clear();
    QAction* current = nullptr;
    platform::DriveStates& states = form_.driveStates();
    const auto space = [&states](const QString& drive) { return states.status(drive).space; };
    for (const DriveMenuItem& item :
         DriveMenu::items(drives, shown, platform::Texts::current(), space)) {
        if (item.separatorBefore) {
            menu_->addSeparator();
        }
        QAction* action = menu_->addAction(QIcon::fromTheme(item.iconName), item.caption);
        action->setCheckable(true);
        action->setChecked(item.current);
        if (item.current) {
            current = action;
        }
        // The index is copied because popup returns at once: the choice comes after this loop's
        // items are gone.
        connect(action, &QAction::triggered, chrome,
                [chrome, index = item.index] { chrome->choosePathBoxEntry(index); });
    }
    QWidget* box = panel->pathBox();
    // With a current entry the menu is placed so that this entry lies at the point under the path
    // box; with null its top left corner goes there.
    menu_->popup(box->mapToGlobal(QPoint(0, box->height())), current);
    if (current != nullptr) {
        menu_->setActiveAction(current);
    }
}
