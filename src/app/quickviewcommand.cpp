#include "app/quickviewcommand.h"

#include "app/mainform.h"

#include "platform/texts.h"
#include "viewer/ui/quickviewpanel.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

QuickViewCommand::QuickViewCommand(MainForm& form)
    : QObject(&form), form_(form), action_(new QAction(&form)) {
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    action_->setShortcutContext(Qt::WindowShortcut);
    action_->setCheckable(true);
    form.addAction(action_);
    form.mainMenu(MainForm::MainMenu::Commands)->addAction(action_);
    connect(action_, &QAction::triggered, this, &QuickViewCommand::toggle);
    connect(&form, &MainForm::languageLoaded, this, &QuickViewCommand::retranslate);
    retranslate();
}

QuickViewCommand::~QuickViewCommand() = default;

bool QuickViewCommand::isOn() const {
    return view_ != nullptr;
}

QuickViewPanel* QuickViewCommand::view() const {
    return view_.data();
}

void QuickViewCommand::retranslate() {
    action_->setText(platform::Texts::current().text("Quick view"));
    if (view_ != nullptr) {
        follow();
    }
}

void QuickViewCommand::toggle() {
    if (view_ != nullptr) {
        close();
    } else {
        open();
    }
    action_->setChecked(view_ != nullptr);
}

void QuickViewCommand::open() {
    source_ = form_.activePanel();
    covered_ = form_.otherPanel();
    view_ = new QuickViewPanel(covered_);
    view_->setGeometry(covered_->rect());
    view_->show();
    view_->raise();
    sourceList_ = source_->list();
    coveredWidget_ = covered_.data();
    coveredWidget_->installEventFilter(this);
    sourceList_->installEventFilter(this);
    connections_ << connect(source_, &PanelWidget::cursorMoved, this, &QuickViewCommand::follow);
    connections_ << connect(&source_->panel(), &Panel::readDone, this, &QuickViewCommand::follow);
    connections_ << connect(covered_, &PanelWidget::activated, this, [this] {
        if (view_ != nullptr) {
            toggle();
        }
    });
    connections_ << connect(view_, &QuickViewPanel::leaveRequested, this, [this] {
        if (source_) {
            source_->list()->setFocus();
        }
    });
    follow();
}

void QuickViewCommand::close() {
    for (const QMetaObject::Connection& c : std::as_const(connections_)) {
        disconnect(c);
    }
    connections_.clear();
    if (coveredWidget_) {
        coveredWidget_->removeEventFilter(this);
    }
    if (sourceList_) {
        sourceList_->removeEventFilter(this);
        sourceList_->setFocus();
    }
    delete view_.data();
    source_ = nullptr;
    covered_ = nullptr;
    sourceList_ = nullptr;
    coveredWidget_ = nullptr;
}

void QuickViewCommand::follow() {
    if (view_ == nullptr || !source_) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const Panel& panel = source_->panel();
    const int row = source_->currentRow();
    const auto& entries = panel.state().entries;
    if (row < 0 || std::size_t(row) >= entries.size()) {
        view_->showMessage(QString(), texts.text("Nothing under the cursor"));
        return;
    }
    const TFileEntry& entry = entries[std::size_t(row)];
    if (entry.isParent()) {
        view_->showMessage(QStringLiteral(".."), texts.text("The folder above"));
    } else if (entry.IsDir || entry.ShellNameSpace) {
        view_->showMessage(entry.RealName, texts.text("Folder"));
    } else {
        view_->showFile(panel.entryPath(row));
    }
}

bool QuickViewCommand::eventFilter(QObject* watched, QEvent* event) {
    if (view_ != nullptr && watched == coveredWidget_ && event->type() == QEvent::Resize) {
        view_->setGeometry(coveredWidget_->rect());
    }
    if (view_ != nullptr && watched == sourceList_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            // The other panel is not there to switch to: Tab goes into the quick view.
            if (QWidget* target = view_->focusTarget()) {
                target->setFocus();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
