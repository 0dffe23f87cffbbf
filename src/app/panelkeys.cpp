#include "app/panelkeys.h"
#include "app/mainform.h"

#include "panels/ui/panelchrome.h"
#include "platform/dialogs.h"
#include "platform/texts.h"

#include <QAction>

PanelKeys::PanelKeys(MainForm& form) : QObject(&form), form_(form) {
    form.refreshAction->setShortcuts(
        {QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::Key_R)});
    form.renameAction->setShortcuts(
        {QKeySequence(Qt::Key_F9), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    // Alt+Enter on the main keyboard and on the keypad.
    form.propertiesAction->setShortcuts({QKeySequence(Qt::Key_F2),
                                         QKeySequence(Qt::ALT | Qt::Key_Return),
                                         QKeySequence(Qt::ALT | Qt::Key_Enter)});
    parentAction = add(QKeyCombination(Qt::CTRL, Qt::Key_PageUp), &PanelKeys::goUp);
    backAction = add(QKeyCombination(Qt::ALT, Qt::Key_Left), &PanelKeys::goBack);
    forwardAction = add(QKeyCombination(Qt::ALT, Qt::Key_Right), &PanelKeys::goForward);
    newTabAction = add(QKeyCombination(Qt::CTRL, Qt::Key_T), &PanelKeys::newTab);
    closeTabAction = add(QKeyCombination(Qt::CTRL, Qt::Key_W), &PanelKeys::closeTab);
    nextTabAction = add(QKeyCombination(Qt::CTRL, Qt::Key_Tab), &PanelKeys::nextTab);
    swapAction = add(QKeyCombination(Qt::CTRL, Qt::Key_U), &PanelKeys::swapPanels);
    hiddenAction = add(QKeyCombination(Qt::CTRL, Qt::Key_H), &PanelKeys::toggleHidden);
    hiddenAction->setCheckable(true);
    hiddenAction->setChecked(form.config().showHidden);
    for (PanelWidget* w : {form.leftPanel(), form.rightPanel()}) {
        w->panel().state().showHidden = form.config().showHidden;
        connect(w, &PanelWidget::markByMaskRequested, this, &PanelKeys::markByMask);
    }
}

QAction* PanelKeys::add(QKeyCombination key, void (PanelKeys::*slot)()) {
    auto* action = new QAction(&form_);
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    form_.addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void PanelKeys::goUp() {
    form_.activePanel()->panel().goUp(true);
}

void PanelKeys::goBack() {
    form_.chrome(form_.activePanel())->goBack();
}

void PanelKeys::goForward() {
    form_.chrome(form_.activePanel())->goForward();
}

void PanelKeys::newTab() {
    form_.chrome(form_.activePanel())->addTab();
}

void PanelKeys::closeTab() {
    form_.chrome(form_.activePanel())->removeActiveTab();
}

void PanelKeys::nextTab() {
    form_.chrome(form_.activePanel())->openNextTab();
}

void PanelKeys::swapPanels() {
    PanelWidget* sides[] = {form_.leftPanel(), form_.rightPanel()};
    QString targets[2];
    QString cursors[2];
    for (int i = 0; i < 2; ++i) {
        const PanelState& state = sides[i]->panel().state();
        if (sides[i]->panel().isReading()) {
            return;
        }
        targets[i] = state.shellMode ? state.shellPath : state.folder;
        const int row = sides[i]->currentRow();
        if (row >= 0 && size_t(row) < state.entries.size()) {
            cursors[i] = state.entries[size_t(row)].RealName;
        }
    }
    for (int i = 0; i < 2; ++i) {
        form_.chrome(sides[i])->showTarget(targets[1 - i], cursors[1 - i]);
    }
}

void PanelKeys::toggleHidden() {
    form_.config().showHidden = !form_.config().showHidden;
    hiddenAction->setChecked(form_.config().showHidden);
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        w->panel().state().showHidden = form_.config().showHidden;
        if (!w->panel().state().shellMode) {
            w->rereadKeepingPlace();
        }
    }
}

void PanelKeys::markByMask(PanelWidget* panel, bool mark) {
    const bool english = form_.config().english;
    const std::optional<QString> mask = form_.dialogs().inputText(
        mark ? (platform::Texts(english).text("Mark")) : (platform::Texts(english).text("Unmark")),
        platform::Texts(english).text("Files matching:"), mark ? lastMarkMask_ : lastUnmarkMask_);
    if (!mask || mask->trimmed().isEmpty()) {
        return;
    }
    // Each question offers what it was last answered with: unmarking starts from "*", not from
    // the mask that marked.
    (mark ? lastMarkMask_ : lastUnmarkMask_) = mask->trimmed();
    panel->markMatching(mask->trimmed(), mark);
}
