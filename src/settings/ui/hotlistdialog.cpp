/*
 * Shows a Hotlist as one row per entry in the same order, so that a row number is also an entry
 * index. The buttons and the keys caught by eventFilter() lead to the same three methods:
 * removeCurrent(), renameCurrent() and moveCurrent(). Each changes the Hotlist first and then has
 * fill() rebuild the rows, choose the current one and refresh the buttons. The dialog keeps
 * references to the hotlist and to the message dialogs, so both must outlive it.
 */
#include "settings/ui/hotlistdialog.h"

#include "platform/dialogs.h"
#include "platform/texts.h"
#include "settings/hotlist.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

HotlistDialog::HotlistDialog(Hotlist& hotlist, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), hotlist_(hotlist), dialogs_(dialogs), list_(new QListWidget(this)) {
    const platform::Texts texts = platform::Texts::current();
    setObjectName(QStringLiteral("HotlistDialog"));
    setWindowTitle(texts.text("Folder hotlist"));
    list_->setObjectName(QStringLiteral("HotlistEntries"));
    list_->installEventFilter(this);
    remove_ = new QPushButton(texts.text("&Remove"), this);
    rename_ = new QPushButton(texts.text("Re&name..."), this);
    up_ = new QPushButton(texts.text("Move &up"), this);
    down_ = new QPushButton(texts.text("Move &down"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {remove_, rename_, up_, down_}) {
        // A push button in a dialog is auto-default, so Enter pressed in the list could otherwise
        // trigger one of these, such as Remove.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(buttons);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(close);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove_, &QPushButton::clicked, this, &HotlistDialog::removeCurrent);
    connect(rename_, &QPushButton::clicked, this, &HotlistDialog::renameCurrent);
    connect(up_, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(list_, &QListWidget::currentRowChanged, this, &HotlistDialog::updateButtons);
    fill(0);
    list_->setFocus();
    resize(560, 360);
}

// Call it after the Hotlist has changed. current is clamped, so removing the last of three rows
// (row 2) selects row 1. An empty list skips the clamp, whose upper bound would be -1, below the
// lower one.
void HotlistDialog::fill(int current) {
    list_->clear();
    for (const HotlistEntry& e : hotlist_.entries()) {
        auto* item = new QListWidgetItem(e.name + QStringLiteral("    ") + e.folder, list_);
        item->setToolTip(e.folder);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(std::clamp(current, 0, list_->count() - 1));
    }
    // Called directly as well, because an empty list may never emit currentRowChanged, and the
    // buttons would keep their old state.
    updateButtons();
}

void HotlistDialog::updateButtons() {
    const int row = list_->currentRow();
    const bool any = row >= 0 && row < hotlist_.count();
    remove_->setEnabled(any);
    rename_->setEnabled(any);
    up_->setEnabled(any && row > 0);
    down_->setEnabled(any && row + 1 < hotlist_.count());
}

// The Delete key gets here even when the button is disabled, so the row is checked again.
// fill(row) then selects the entry that moved up into the gap.
void HotlistDialog::removeCurrent() {
    const int row = list_->currentRow();
    if (row < 0) {
        return;
    }
    hotlist_.remove(row);
    fill(row);
}

void HotlistDialog::renameCurrent() {
    const int row = list_->currentRow();
    if (row < 0 || row >= hotlist_.count()) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const HotlistEntry& entry = hotlist_.entries()[std::size_t(row)];
    // The prompt shows the folder and starts with the present name. Cancelling it, or a false from
    // Hotlist::rename, leaves the rows as they are.
    const std::optional<QString> name =
        dialogs_.inputText(texts.text("Rename hotlist entry"), entry.folder, entry.name);
    if (name && hotlist_.rename(row, *name)) {
        fill(row);
    }
}

void HotlistDialog::moveCurrent(int delta) {
    const int row = list_->currentRow();
    if (row >= 0) {
        // Hotlist::move returns the row to select, so the selection follows the entry and repeated
        // moves carry the same one along.
        fill(hotlist_.move(row, delta));
    }
}

bool HotlistDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the numeric keypad carry KeypadModifier; dropping it lets its Delete and arrow
        // keys work like the others.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            removeCurrent();
            return true;
        }
        if (key->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
            renameCurrent();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            mods == Qt::ControlModifier) {
            moveCurrent(key->key() == Qt::Key_Up ? -1 : 1);
            // Returning true keeps the key from the list, which would otherwise move its own
            // current row on Ctrl+Up and Ctrl+Down.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
