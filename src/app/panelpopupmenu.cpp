#include "app/panelpopupmenu.h"

#include "panels/ui/panelwidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

PanelPopupMenu::PanelPopupMenu(TextFn text, QWidget* window)
    : QObject(window), text_(std::move(text)), menu_(new QMenu(window)) {
    menu_->setObjectName(QStringLiteral("bal_PopupMenu"));
    // Entries hidden when the menu opens must not leave two separators side by side.
    menu_->setSeparatorsCollapsible(true);
}

PanelPopupMenu::~PanelPopupMenu() = default;

void PanelPopupMenu::setCommand(Entry entry, QAction* command) {
    commands_[entry] = command;
    rebuild();
}

void PanelPopupMenu::rebuild() {
    // The menu owns its items and separators; clear() deletes them.
    menu_->clear();
    items_.clear();
    int group = -1;
    for (const PanelPopupEntries::Item& it : PanelPopupEntries::items()) {
        const auto command = commands_.find(it.entry);
        if (command == commands_.end() || !command->second) {
            continue;
        }
        if (group >= 0 && it.group != group) {
            menu_->addSeparator();
        }
        group = it.group;
        auto* item = new QAction(menu_);
        QAction* target = command->second;
        connect(item, &QAction::triggered, target, [target] { target->trigger(); });
        menu_->addAction(item);
        items_[it.entry] = item;
    }
}

QAction* PanelPopupMenu::entryAction(Entry entry) const {
    const auto it = items_.find(entry);
    return it == items_.end() ? nullptr : it->second;
}

void PanelPopupMenu::attach(PanelWidget* panel) {
    panels_.push_back(panel);
    panel->list()->installEventFilter(this);
    panel->list()->viewport()->installEventFilter(this);
}

PanelWidget* PanelPopupMenu::panelOf(QObject* watched) const {
    for (PanelWidget* panel : panels_) {
        if (watched == panel->list() || watched == panel->list()->viewport()) {
            return panel;
        }
    }
    return nullptr;
}

void PanelPopupMenu::bal_PopupMenuPopup(PanelWidget* panel) {
    shown_ = PanelPopupEntries::onOpening(shown_, panel->panel().state(), panel->selectedRows());
    for (auto& [entry, item] : items_) {
        const PanelPopupEntries::Item& it = PanelPopupEntries::item(entry);
        const QAction* command = commands_.at(entry);
        // Commands newer than the language files name themselves.
        QString caption =
            it.textLine == 0 ? command->text() : PanelPopupEntries::caption(entry, text_);
        if (it.shortcutShown && !command->shortcut().isEmpty()) {
            // QMenu shows what follows the tab in its shortcut column.
            caption += QLatin1Char('\t') + command->shortcut().toString(QKeySequence::NativeText);
        }
        item->setText(caption);
        item->setEnabled(command->isEnabled());
    }
    if (QAction* rename = entryAction(Entry::Rename)) {
        rename->setVisible(shown_.rename);
    }
    if (QAction* assoc = entryAction(Entry::GetAssoc)) {
        assoc->setVisible(shown_.getAssoc);
    }
    if (QAction* elevated = entryAction(Entry::RunAsAdministrator)) {
        elevated->setVisible(shown_.runAsAdministrator);
    }
}

void PanelPopupMenu::openFromMouse(PanelWidget* panel, const QPoint& viewportPos,
                                   const QPoint& globalPos) {
    QAbstractItemView* list = panel->list();
    const QModelIndex index = list->indexAt(viewportPos);
    if (index.isValid()) {
        // A marked row keeps the marks, so the menu acts on all of them; any other row drops
        // them and the menu acts on that row alone.
        if (!panel->isMarked(index.row())) {
            panel->selectRow(index.row());
        } else {
            panel->setCursorRow(index.row());
        }
    }
    list->setFocus(Qt::MouseFocusReason);
    Q_EMIT rowPicked(panel);
    popupAt(panel, globalPos);
}

void PanelPopupMenu::openFromKeyboard(PanelWidget* panel) {
    QAbstractItemView* list = panel->list();
    QPoint pos(0, 0);
    const QModelIndex current = list->currentIndex();
    if (current.isValid()) {
        const QRect rect = list->visualRect(current.sibling(current.row(), 0));
        if (rect.intersects(list->viewport()->rect())) {
            pos = QPoint(rect.left() + rect.height(), rect.bottom());
        }
    }
    popupAt(panel, list->viewport()->mapToGlobal(pos));
}

void PanelPopupMenu::popupAt(PanelWidget* panel, const QPoint& globalPos) {
    // Some platforms send both a Menu key press and a context menu event for one press.
    if (menu_->isVisible() || items_.empty()) {
        return;
    }
    bal_PopupMenuPopup(panel);
    menu_->popup(globalPos);
}

bool PanelPopupMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu && event->type() != QEvent::KeyPress) {
        return false;
    }
    PanelWidget* panel = panelOf(watched);
    if (!panel) {
        return false;
    }
    QAbstractItemView* list = panel->list();
    if (event->type() == QEvent::KeyPress) {
        if (watched != list) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            openFromKeyboard(panel);
            return true;
        }
        return false;
    }
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() != QContextMenuEvent::Mouse) {
        openFromKeyboard(panel);
        return true;
    }
    const QPoint viewportPos =
        watched == list ? list->viewport()->mapFrom(list, menuEvent->pos()) : menuEvent->pos();
    // The column header has a menu of its own to offer, or none.
    if (!list->viewport()->rect().contains(viewportPos)) {
        return false;
    }
    openFromMouse(panel, viewportPos, menuEvent->globalPos());
    return true;
}
