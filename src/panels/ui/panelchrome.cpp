#include "panels/ui/panelchrome.h"

#include "panels/drivelist.h"
#include "panels/ui/drivebuttons.h"

#include "platform/shellnamespace.h"
#include "platform/volumes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

namespace {

constexpr int DisplayNameRole = Qt::UserRole + 1;

// Items of the path box's drop-down: the icon and short text, and beside them the entry's
// display name.
class PathBoxDelegate : public QStyledItemDelegate {
public:
    PathBoxDelegate(int shortWidth, QObject* parent)
        : QStyledItemDelegate(parent), shortWidth_(shortWidth) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString displayName = index.data(DisplayNameRole).toString();
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect r = opt.rect.adjusted(4, 0, -4, 0);
        painter->save();
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const int textLeft = r.left() + 16 + 6;
        painter->drawText(QRect(textLeft, r.top(), shortWidth_, r.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        painter->drawText(QRect(textLeft + shortWidth_ + 10, r.top(),
                                r.right() - textLeft - shortWidth_ - 10, r.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          opt.fontMetrics.elidedText(displayName, Qt::ElideMiddle,
                                                     r.right() - textLeft - shortWidth_ - 10));
        painter->restore();
    }

private:
    int shortWidth_;
};

} // namespace

PanelChrome::PanelChrome(PanelWidget& widget, const Services& services, QObject* parent)
    : QObject(parent), widget_(widget), services_(services), watch_(widget.panel().state(), this),
      diskSpace_(services.driveStates,
                 widget.panel().state().drive.isEmpty() ? platform::Volumes::defaultDrive()
                                                        : widget.panel().state().drive,
                 this) {
    diskSpace_.OnSpaceChange = [this](platform::TDiskSpace&, std::int64_t, std::int64_t) {
        Q_EMIT spaceChanged();
    };
    // While the window is active the list follows other programs' changes, at most a few
    // times a second; an inactive window reads them when it is activated again.
    liveChanges_.setSingleShot(true);
    liveChanges_.setInterval(300);
    connect(&liveChanges_, &QTimer::timeout, this, &PanelChrome::applyLiveChanges);
    connect(&watch_, &PanelChangeWatch::changed, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive &&
            !liveChanges_.isActive()) {
            liveChanges_.start();
        }
    });
    // The read of a folder that went away lands on the nearest folder above it.
    connect(&watch_, &PanelChangeWatch::folderGone, this, [this] {
        panel().reread([this](const Panel::ReadOutcome&) { widget_.selectRow(0); });
    });

    QTabBar* bar = widget_.tabBar();
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setUsesScrollButtons(true);
    bar->setMinimumHeight(bar->fontMetrics().height() + 10);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    tabMenu_ = new QMenu(&widget_);
    tabMenu_->addAction(QString(), this, &PanelChrome::addTab);
    tabMenu_->addAction(QString(), this, &PanelChrome::removeActiveTab);
    tabMenu_->addAction(QString(), this, &PanelChrome::removeAllTabs);
    retranslate();
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& pos) { tabMenu_->popup(bar->mapToGlobal(pos)); });
    connect(bar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            openTab(index);
        }
    });

    // The menu hangs on the button, which pops it up on the press and stays in step with it;
    // its items are made afresh each time.
    historyMenu_ = new QMenu(&widget_);
    QToolButton* historyButton = widget_.historyButton();
    historyButton->setMenu(historyMenu_);
    historyButton->setPopupMode(QToolButton::InstantPopup);
    historyButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    connect(historyMenu_, &QMenu::aboutToShow, this, &PanelChrome::fillHistoryMenu);
    connect(widget_.pathBox(), &QComboBox::activated, this, &PanelChrome::choosePathBoxEntry);
    connect(&panel(), &Panel::navigated, this,
            [this](const QString& target, const QString& caption) {
                if (tabs_.isEmpty()) {
                    return;
                }
                tabs_.rewriteActive(target, caption);
                syncTabBar();
            });
}

void PanelChrome::retranslate() {
    const QList<QAction*> actions = tabMenu_->actions();
    actions[0]->setText(widget_.text(36, QStringLiteral("Fájlablakfül hozzáadása")));
    actions[1]->setText(widget_.text(37, QStringLiteral("Fájlablakfül törlése")));
    actions[2]->setText(widget_.text(38, QStringLiteral("Összes fül törlése")));
}

void PanelChrome::activate() {
    Q_EMIT widget_.activated(&widget_);
}

void PanelChrome::syncTabBar() {
    QTabBar* bar = widget_.tabBar();
    const QSignalBlocker block(bar);
    while (bar->count() > tabs_.count()) {
        bar->removeTab(bar->count() - 1);
    }
    while (bar->count() < tabs_.count()) {
        bar->addTab(QString());
    }
    for (int i = 0; i < tabs_.count(); ++i) {
        const PanelTabs::Tab& tab = tabs_.at(i);
        const QString text = PanelTabs::barText(tab.caption);
        if (bar->tabText(i) != text) {
            bar->setTabText(i, text);
        }
        bar->setTabToolTip(i, PanelTabs::isPlace(tab.target)
                                  ? services_.shell.displayName(tab.target)
                                  : tab.target);
    }
    if (tabs_.active() >= 0) {
        bar->setCurrentIndex(tabs_.active());
    }
}

void PanelChrome::fillPathBox() {
    QComboBox* box = widget_.pathBox();
    const QSignalBlocker block(box);
    box->clear();
    const QFontMetrics metrics(box->font());
    int shortWidth = 0;
    int displayWidth = 0;
    for (const TalapDrivekFileEntry& e : services_.drives.entries()) {
        shortWidth = std::max(shortWidth, metrics.horizontalAdvance(e.rovidnev));
        displayWidth = std::max(displayWidth, metrics.horizontalAdvance(e.szDisplayName));
    }
    for (int i = 0; i < services_.drives.count(); ++i) {
        const TalapDrivekFileEntry& e = services_.drives.at(i);
        box->addItem(QIcon::fromTheme(e.iconName), e.rovidnev);
        box->setItemData(i, e.szDisplayName, DisplayNameRole);
        box->setItemData(i, e.szDisplayName, Qt::ToolTipRole);
    }
    box->setMaxVisibleItems(std::max(1, services_.drives.count()));
    auto* delegate = new PathBoxDelegate(shortWidth, box);
    QAbstractItemDelegate* old = box->view()->itemDelegate();
    box->view()->setItemDelegate(delegate);
    if (old && old->parent() == box) {
        old->deleteLater();
    }
    box->view()->setMinimumWidth(box->width() + 16 + 6 + shortWidth + displayWidth + 10);
    selectPathBoxEntry();
}

void PanelChrome::selectPathBoxEntry() {
    const PanelState& state = panel().state();
    int index = 0;
    if (!shownPlace_.isEmpty()) {
        index = std::max(0, services_.drives.indexOfPlace(shownPlace_));
    } else {
        index = std::max(0, services_.drives.indexOfDrive(state.drive));
    }
    if (index < widget_.pathBox()->count()) {
        widget_.pathBox()->setCurrentIndex(index);
    }
}

void PanelChrome::pressDriveButton() {
    services_.buttons.press(side(), shownPlace_.isEmpty() ? panel().state().drive : QString());
}

void PanelChrome::rewatch() {
    const PanelState& state = panel().state();
    if (shownPlace_.isEmpty() && !state.folder.isEmpty() && !state.inArchive()) {
        watch_.watch(state.folder);
    }
}

void PanelChrome::applyLiveChanges() {
    PanelState& state = panel().state();
    if (!state.changed || state.shellMode) {
        return;
    }
    // Not under a running read or an open rename editor: try again a little later.
    QWidget* focus = QApplication::focusWidget();
    if (panel().isReading() ||
        (focus && focus != widget_.list() && widget_.list()->isAncestorOf(focus))) {
        liveChanges_.start();
        return;
    }
    state.changed = false;
    // The cursor stays on its entry (or its row when the entry went away), and the marks on
    // the entries that are still there.
    widget_.rereadKeepingPlace();
}

void PanelChrome::afterRead() {
    PanelState& state = panel().state();
    // A read shows the folder as it is now: changes reported before it are in the list.
    state.changed = false;
    watch_.clearReported();
    shownPlace_ = state.shellMode ? state.shellPath : QString();
    trail_.visit(state.shellMode ? state.shellPath : state.folder);
    if (!state.shellMode) {
        history_.add(state.folder);
        // A folder inside an archive changes only through the panel's own commands.
        if (state.inArchive()) {
            watch_.stop();
        } else {
            watch_.watch(state.folder);
        }
        diskSpace_.setDiskRoot(state.drive);
    } else {
        watch_.stop();
    }
    pressDriveButton();
    selectPathBoxEntry();
}

void PanelChrome::chooseDrive(const QString& mountPoint) {
    activate();
    if (!other_ || !services_.navigation.chooseDrive(panel(), *other_, mountPoint)) {
        pressDriveButton();
    }
    widget_.list()->setFocus();
}

void PanelChrome::openComputer() {
    activate();
    services_.navigation.openComputer(panel());
    widget_.list()->setFocus();
}

void PanelChrome::choosePathBoxEntry(int index) {
    if (index < 0 || index >= services_.drives.count()) {
        return;
    }
    activate();
    const TalapDrivekFileEntry& e = services_.drives.at(index);
    if (services_.drives.isComputer(index)) {
        services_.navigation.openComputer(panel());
    } else if (services_.drives.isDrive(index)) {
        if (!services_.navigation.openDriveRoot(panel(), e.hosszunev)) {
            selectPathBoxEntry();
        }
    } else {
        services_.navigation.openPlace(panel(), e.hosszunev);
    }
    widget_.list()->setFocus();
}

void PanelChrome::addTab() {
    const PanelState& state = panel().state();
    if (!shownPlace_.isEmpty()) {
        tabs_.add(shownPlace_, services_.shell.displayName(shownPlace_));
    } else {
        tabs_.add(state.folder, PanelTabs::folderCaption(state.folder));
    }
    syncTabBar();
}

void PanelChrome::openInNewTab(const QString& folder, const QString& cursorName) {
    if (tabs_.isEmpty()) {
        addTab();
    }
    if (tabs_.add(folder, PanelTabs::folderCaption(folder))) {
        tabs_.setActive(tabs_.count() - 1);
        // The tab names its folder at once: another folder may follow before this one is read.
        tabs_.rewriteActive(folder, PanelTabs::folderCaption(folder));
    }
    activate();
    syncTabBar();
    showTarget(folder, cursorName);
    widget_.list()->setFocus();
}

void PanelChrome::removeActiveTab() {
    if (tabs_.isEmpty()) {
        return;
    }
    panel().state().filter = QStringLiteral("*");
    Q_EMIT panel().filterResetRequested();
    const std::optional<QString> next = tabs_.removeActive();
    syncTabBar();
    if (next) {
        services_.navigation.openTab(panel(), *next);
    }
}

void PanelChrome::removeAllTabs() {
    tabs_.clear();
    syncTabBar();
}

void PanelChrome::openTab(int index) {
    if (!tabs_.setActive(index)) {
        return;
    }
    activate();
    services_.navigation.openTab(panel(), tabs_.at(index).target);
    syncTabBar();
    widget_.list()->setFocus();
}

void PanelChrome::goBack() {
    const QString target = trail_.back();
    if (!target.isEmpty()) {
        activate();
        // Back up into the parent puts the cursor on the folder one came from.
        showTarget(target, Panel::lastComponent(panel().state().folder));
    }
}

void PanelChrome::goForward() {
    const QString target = trail_.forward();
    if (!target.isEmpty()) {
        activate();
        showTarget(target, Panel::lastComponent(panel().state().folder));
    }
}

void PanelChrome::showTarget(const QString& target, const QString& cursorName) {
    if (PanelTabs::isPlace(target)) {
        services_.navigation.openPlace(panel(), target);
    } else {
        panel().navigateTo(target, cursorName);
    }
}

void PanelChrome::openNextTab() {
    const int count = widget_.tabBar()->count();
    if (count > 1) {
        openTab((widget_.tabBar()->currentIndex() + 1) % count);
    }
}

void PanelChrome::showHistory() {
    historyMenu_->popup(
        widget_.historyButton()->mapToGlobal(QPoint(0, widget_.historyButton()->height())));
}

void PanelChrome::fillHistoryMenu() {
    activate();
    widget_.setCursorRow(panel().state().rememberedRow);
    historyMenu_->clear();
    for (const QString& entry : history_.entries()) {
        historyMenu_->addAction(PanelHistory::menuCaption(entry), this,
                                [this, folder = entry] { openHistoryFolder(folder); });
    }
}

void PanelChrome::openHistoryFolder(const QString& folder) {
    activate();
    services_.navigation.openHistoryFolder(panel(), folder, [this](bool opened) {
        if (opened) {
            widget_.list()->setFocus();
        }
    });
}
