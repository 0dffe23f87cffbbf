/*
 * Shows the configuration's hotlist as a menu that is rebuilt at each showing, followed by an
 * entry to add or remove the active panel's folder and one to configure the list. The menu and the
 * toggle both get the folder from activeTarget, so the caption and what the toggle then does
 * follow the same lookup. The entries read the active panel when they are triggered, not when the
 * menu is built.
 */
#include "app/hotlistcommand.h"

#include "app/mainform.h"
#include "app/modalwindow.h"

#include "panels/ui/panelchrome.h"
#include "platform/shellnamespace.h"
#include "platform/texts.h"
#include "settings/ui/hotlistdialog.h"

#include <QAction>
#include <QMenu>

HotlistCommand::HotlistCommand(MainForm& form)
    : QObject(&form), form_(form), action_(new QAction(&form)) {
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    action_->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action_);
    form.mainMenu(MainForm::MainMenu::Commands)->addAction(action_);
    connect(action_, &QAction::triggered, this, &HotlistCommand::show);
    connect(&form, &MainForm::languageLoaded, this, &HotlistCommand::retranslate);
    retranslate();
}

void HotlistCommand::retranslate() {
    action_->setText(platform::Texts::current().text("Folder hotlist"));
}

// Returns the target and writes its caption through name, which must not be null. A shell place
// gives its shell path and display name; a folder is normalized first, so that it is looked up and
// added in one form.
QString HotlistCommand::activeTarget(QString* name) const {
    const PanelState& state = form_.activePanel()->panel().state();
    if (state.shellMode) {
        *name = form_.shell().displayName(state.shellPath);
        return state.shellPath;
    }
    // The root is named by its whole path, other folders by their last component.
    QString folder = Hotlist::normalized(state.folder);
    *name = folder == QLatin1String("/") ? folder : Panel::lastComponent(folder);
    return folder;
}

void HotlistCommand::show() {
    const platform::Texts texts = platform::Texts::current();
    Hotlist& hotlist = form_.config().hotlist;
    if (menu_ == nullptr) {
        menu_ = new QMenu(&form_);
        menu_->setObjectName(QStringLiteral("HotlistMenu"));
    }
    menu_->clear();
    // A single ampersand in a menu text marks a shortcut key, so a name such as R&D is written
    // R&&D to show as it is.
    const auto escaped = [](QString text) {
        return text.replace(QLatin1Char('&'), QLatin1String("&&"));
    };
    for (int i = 0; i < hotlist.count(); ++i) {
        const HotlistEntry& e = hotlist.entries()[std::size_t(i)];
        // The first nine entries get the digits 1 to 9 as their keys: i = 0 gives "&1". From the
        // tenth on, blanks stand in place of the digit.
        const QString mark = i < 9 ? QStringLiteral("&%1  ").arg(i + 1) : QStringLiteral("    ");
        // The text after the tab stands in the menu's right column.
        QAction* entry = menu_->addAction(mark + escaped(e.name) + QLatin1Char('\t') + e.folder);
        // The folder is copied into the handler, so the choice does not depend on the entry still
        // being in the hotlist.
        connect(entry, &QAction::triggered, this, [this, folder = e.folder] {
            PanelWidget* panel = form_.activePanel();
            form_.chrome(panel)->showTarget(folder, QString());
            panel->list()->setFocus();
        });
    }
    if (!hotlist.isEmpty()) {
        menu_->addSeparator();
    }
    QString name;
    const QString target = activeTarget(&name);
    const bool listed = hotlist.indexOf(target) >= 0;
    QAction* toggle = menu_->addAction((listed ? texts.text("&Remove \"%1\" from the hotlist")
                                               : texts.text("&Add \"%1\" to the hotlist"))
                                           .arg(escaped(name)));
    toggle->setEnabled(!target.isEmpty());
    connect(toggle, &QAction::triggered, this, &HotlistCommand::toggleActiveFolder);
    QAction* configure = menu_->addAction(texts.text("&Configure..."));
    configure->setEnabled(!hotlist.isEmpty());
    connect(configure, &QAction::triggered, this, &HotlistCommand::configure);

    QWidget* list = form_.activePanel()->list()->viewport();
    menu_->popup(list->mapToGlobal(QPoint(8, 8)));
    // The first action is highlighted so that Enter works at once: the first bookmark, or the
    // toggle when the hotlist is empty.
    menu_->setActiveAction(menu_->actions().value(0));
}

// The target is worked out afresh, because this can also be called without the menu having been
// shown.
void HotlistCommand::toggleActiveFolder() {
    Hotlist& hotlist = form_.config().hotlist;
    QString name;
    const QString target = activeTarget(&name);
    const int listed = hotlist.indexOf(target);
    if (listed >= 0) {
        hotlist.remove(listed);
    } else {
        hotlist.add(target, name);
    }
}

void HotlistCommand::configure() {
    HotlistDialog dialog(form_.config().hotlist, form_.dialogs(), &form_);
    execOverMainWindow(form_, dialog);
    // The keyboard goes back to the file list however the dialog ended.
    form_.activePanel()->list()->setFocus();
}
