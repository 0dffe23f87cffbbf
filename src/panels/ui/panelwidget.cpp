#include "panels/ui/panelwidget.h"
#include "panels/ui/elidedlabel.h"
#include "panels/wildcardmask.h"
#include "platform/textdecoding.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

PanelWidget::PanelWidget(Panel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), pathBox_(new QComboBox(this)),
      driveSize_(new ElidedLabel(Qt::ElideRight, this)), rootButton_(new QToolButton(this)),
      upButton_(new QToolButton(this)), tabs_(new QTabBar(this)),
      pathLabel_(new ElidedLabel(Qt::ElideMiddle, this)), pathEdit_(new QLineEdit(this)),
      filter_(new QComboBox(this)), historyButton_(new QToolButton(this)),
      list_(new PanelList(this)), status_(new QLabel(this)) {
    text = [](int, const QString& builtIn) { return builtIn; };

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // Drive captions are short ("/", "usb"); the drop-down shows the long names. A narrow box
    // leaves the free-space label room for its whole text at the designed window size.
    pathBox_->setMinimumContentsLength(6);
    pathBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(pathBox_);
    top->addWidget(driveSize_, 1);
    rootButton_->setText(QStringLiteral("/"));
    rootButton_->setToolTip(QStringLiteral("gyökér"));
    upButton_->setText(QStringLiteral(".."));
    upButton_->setToolTip(QStringLiteral("egy könyvtárral feljebb"));
    top->addWidget(rootButton_);
    top->addWidget(upButton_);

    auto* pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    pathLabel_->setCursor(Qt::IBeamCursor);
    pathLabel_->installEventFilter(this);
    pathEdit_->hide();
    pathEdit_->installEventFilter(this);
    pathRow->addWidget(pathLabel_, 1);
    pathRow->addWidget(pathEdit_, 1);
    filter_->setEditable(true);
    filter_->setInsertPolicy(QComboBox::NoInsert);
    filter_->addItem(QStringLiteral("*"));
    filter_->setMinimumContentsLength(6);
    pathRow->addWidget(filter_);
    historyButton_->setText(QStringLiteral("H"));
    historyButton_->setToolTip(QStringLiteral("History"));
    pathRow->addWidget(historyButton_);

    tabs_->setDocumentMode(true);
    tabs_->setExpanding(false);
    tabs_->setElideMode(Qt::ElideMiddle);

    list_->setModel(&panel_.model());
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    slowClick_.setSingleShot(true);
    connect(&slowClick_, &QTimer::timeout, this, [this] {
        const int row = slowClickRow_;
        slowClickRow_ = -1;
        if (row >= 0 && row == currentRow() && !panel_.state().renaming) {
            Q_EMIT renameRequested(this);
        }
    });
    setColumnWidths({140, 60, 110, 120}); // the size column holds "1,073,741,824"

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(tabs_);
    layout->addLayout(pathRow);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);

    connect(rootButton_, &QToolButton::clicked, this, [this] {
        Q_EMIT activated(this);
        panel_.goRoot();
    });
    connect(upButton_, &QToolButton::clicked, this, [this] {
        Q_EMIT activated(this);
        panel_.goUp(false);
    });
    connect(&panel_, &Panel::selectRowRequested, this, &PanelWidget::selectRow);
    connect(&panel_, &Panel::filterResetRequested, this,
            [this] { filter_->setEditText(QStringLiteral("*")); });
    connect(list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { panel_.openEntry(index.row()); });
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        Q_EMIT activated(this);
        // Sorting again keeps the marks; the cursor stays on its entry.
        const QStringList marks = markedNames();
        panel_.headerClicked(column);
        if (!panel_.isReading()) {
            restoreMarks(marks);
        }
    });
    connect(list_->header(), &QHeaderView::sectionResized, this,
            [this] { Q_EMIT columnWidthsChanged(this); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    panel_.state().rememberedRow = current.row();
                    Q_EMIT cursorMoved(this);
                }
            });
    // ".." is the way up, never an item to work on: however a mark reaches it, it goes.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const auto& entries = panel_.state().entries;
                if (entries.empty() || !entries.front().isParent()) {
                    return;
                }
                const QModelIndex parentRow = panel_.model().index(0, 0);
                if (selected.contains(parentRow)) {
                    list_->selectionModel()->select(parentRow, QItemSelectionModel::Deselect |
                                                                   QItemSelectionModel::Rows);
                }
            });
    list_->findPrefix = [this](const QString& prefix, int start) {
        return panel_.findRowByPrefix(prefix, start);
    };
    // The wheel over the strip would switch tabs without opening their folders.
    tabs_->installEventFilter(this);
    connect(list_, &QAbstractItemView::clicked, this, [this] { onRowPicked(); });
    connect(list_, &PanelList::cursorMovedByKey, this, [this] {
        onRowPicked();
        echoedByKey_ = true;
    });
    connect(filter_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString mask = filter_->currentText().trimmed();
        if (mask.isEmpty()) {
            return;
        }
        Q_EMIT activated(this);
        if (filter_->findText(mask, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
            filter_->addItem(mask);
        }
        panel_.applyFilter(mask);
        filter_->setEditText(mask);
    });
    connect(pathEdit_, &QLineEdit::returnPressed, this, [this] {
        Q_EMIT activated(this);
        panel_.goToTypedPath(pathEdit_->text());
    });
    connect(&panel_, &Panel::readDone, this, [this] {
        if (pathEdit_->isVisible()) {
            showPathLabel();
            list_->setFocus();
        }
    });
}

void PanelWidget::setColumnWidths(const std::vector<int>& widths) {
    for (size_t i = 0; i < widths.size() && i < 4; ++i) {
        if (list_->header()->sectionSize(int(i)) != widths[i]) {
            list_->header()->resizeSection(int(i), widths[i]);
        }
    }
}

void PanelWidget::showPathLabel() {
    pathEdit_->hide();
    pathLabel_->show();
}

void PanelWidget::bringIntoView(int row) {
    const QModelIndex index = panel_.model().index(row, 0);
    list_->scrollTo(index, QAbstractItemView::EnsureVisible);
    const QRect rect = list_->visualRect(index);
    if (rect.top() < 0 || rect.bottom() > list_->viewport()->height()) {
        list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
}

void PanelWidget::selectRow(int row) {
    list_->selectionModel()->clearSelection();
    setCursorRow(row);
}

void PanelWidget::setCursorRow(int row) {
    const int count = panel_.model().rowCount();
    if (count == 0) {
        return;
    }
    row = std::clamp(row, 0, count - 1);
    list_->selectionModel()->setCurrentIndex(panel_.model().index(row, 0),
                                             QItemSelectionModel::NoUpdate);
    bringIntoView(row);
    panel_.state().rememberedRow = row;
}

std::vector<int> PanelWidget::markedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> PanelWidget::selectedRows() const {
    std::vector<int> rows = markedRows();
    const int cursor = currentRow();
    if (rows.empty() && cursor >= 0 && cursor < panel_.model().rowCount()) {
        rows.push_back(cursor);
    }
    return rows;
}

int PanelWidget::currentRow() const {
    const QModelIndex current = list_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool PanelWidget::isMarked(int row) const {
    return list_->selectionModel()->isRowSelected(row, QModelIndex());
}

void PanelWidget::setMarked(int row, bool marked) {
    const auto& entries = panel_.state().entries;
    if (row < 0 || size_t(row) >= entries.size() || (marked && entries[size_t(row)].isParent())) {
        return;
    }
    list_->selectionModel()->select(
        panel_.model().index(row, 0),
        (marked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

void PanelWidget::selectAll() {
    list_->selectAll();
}

void PanelWidget::invertMarks() {
    const int count = panel_.model().rowCount();
    if (count == 0) {
        return;
    }
    const QItemSelection all(panel_.model().index(0, 0),
                             panel_.model().index(count - 1, panel_.model().columnCount() - 1));
    list_->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void PanelWidget::markMatching(const QString& mask, bool marked) {
    const WildcardMask matcher(mask);
    const auto& entries = panel_.state().entries;
    QItemSelection rows;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isParent() &&
            matcher.matches(platform::fileNameToBytes(entries[i].RealName).constData())) {
            const int row = int(i);
            rows.select(panel_.model().index(row, 0),
                        panel_.model().index(row, panel_.model().columnCount() - 1));
        }
    }
    list_->selectionModel()->select(rows, marked ? QItemSelectionModel::Select
                                                 : QItemSelectionModel::Deselect);
}

QStringList PanelWidget::markedNames() const {
    QStringList names;
    const auto& entries = panel_.state().entries;
    for (const int row : markedRows()) {
        if (size_t(row) < entries.size()) {
            names << entries[size_t(row)].RealName;
        }
    }
    return names;
}

void PanelWidget::restoreMarks(const QStringList& names) {
    QItemSelection rows;
    const int last = panel_.model().columnCount() - 1;
    for (const QString& name : names) {
        const int row = panel_.findRowByExactName(name);
        if (row >= 0) {
            rows.select(panel_.model().index(row, 0), panel_.model().index(row, last));
        }
    }
    if (!rows.isEmpty()) {
        list_->selectionModel()->select(rows, QItemSelectionModel::Select);
    }
}

void PanelWidget::rereadKeepingPlace(const QString& preferredName) {
    const PanelState& state = panel_.state();
    const QString shown = state.shellMode ? state.shellPath : state.folder;
    const QStringList marks = markedNames();
    const int row = currentRow() >= 0 ? currentRow() : state.rememberedRow;
    const QString cursorName = row >= 0 && size_t(row) < state.entries.size()
                                   ? state.entries[size_t(row)].RealName
                                   : QString();
    panel_.reread([this, shown, marks, row, cursorName, preferredName](const Panel::ReadOutcome&) {
        const PanelState& now = panel_.state();
        if ((now.shellMode ? now.shellPath : now.folder) != shown) {
            // The folder went away and the panel moved elsewhere: nothing of it is left.
            selectRow(0);
            return;
        }
        list_->selectionModel()->clearSelection();
        restoreMarks(marks);
        int target = preferredName.isEmpty() ? -1 : panel_.findRowByExactName(preferredName);
        if (target < 0 && !cursorName.isEmpty()) {
            target = panel_.findRowByExactName(cursorName);
        }
        setCursorRow(target >= 0 ? target : row);
    });
}

void PanelWidget::setActive(bool active) {
    list_->setActive(active);
    // Every cursor move asks again; a label given its roles again is painted again.
    if (pathLabel_->backgroundRole() == (active ? QPalette::Highlight : QPalette::Window) &&
        pathLabel_->autoFillBackground() == active) {
        return;
    }
    // The path label of the active panel stands out like a selected item.
    pathLabel_->setAutoFillBackground(active);
    pathLabel_->setBackgroundRole(active ? QPalette::Highlight : QPalette::Window);
    pathLabel_->setForegroundRole(active ? QPalette::HighlightedText : QPalette::WindowText);
}

void PanelWidget::toggleCurrentAndAdvance() {
    const int row = currentRow();
    if (row < 0) {
        return;
    }
    setMarked(row, !isMarked(row));
    const int next = std::min(row + 1, panel_.model().rowCount() - 1);
    setCursorRow(next);
    Q_EMIT selectionEcho(this);
}

void PanelWidget::markWhileMoving(int key) {
    const int from = currentRow();
    const int to = list_->rowAfterKey(key);
    if (from < 0 || to < 0) {
        return;
    }
    // The rows passed over take the opposite of the first one's mark, so Shift+arrows both
    // mark and take marks back. Home and End reach their row and mark it too.
    const bool mark = !isMarked(from);
    const bool toTheEnd = key == Qt::Key_Home || key == Qt::Key_End || to == from;
    const int step = to >= from ? 1 : -1;
    for (int row = from; row != to; row += step) {
        setMarked(row, mark);
    }
    if (toTheEnd) {
        setMarked(to, mark);
    }
    setCursorRow(to);
    Q_EMIT selectionEcho(this);
}

void PanelWidget::markUpTo(int row) {
    const int from = std::max(0, currentRow());
    const int step = row >= from ? 1 : -1;
    for (int r = from;; r += step) {
        setMarked(r, true);
        if (r == row) {
            break;
        }
    }
    setCursorRow(row);
}

QRect PanelWidget::nameTextRect(int row) const {
    const QModelIndex index = panel_.model().index(row, 0);
    const QRect cell = list_->visualRect(index);
    if (!cell.isValid()) {
        return {};
    }
    // The item delegate's layout: a margin, the icon, a margin, the text.
    const int margin =
        list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    int left = cell.left() + margin;
    if (!index.data(Qt::DecorationRole).value<QIcon>().isNull()) {
        const QSize icon = list_->iconSize().isValid()
                               ? list_->iconSize()
                               : QSize(list_->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                       list_->style()->pixelMetric(QStyle::PM_SmallIconSize));
        left += icon.width() + 2 * margin;
    }
    const int width = list_->fontMetrics().horizontalAdvance(index.data().toString());
    const int right = std::min(cell.right(), left + width + margin);
    return QRect(QPoint(left - margin, cell.top()), QPoint(right, cell.bottom()));
}

void PanelWidget::trackSlowClick(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        slowClick_.stop();
        slowClickRow_ = -1;
        // Seen before the view handles the press: the selection is still the old one.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        // A row made current by the keyboard has waited long enough; a row just clicked must
        // wait clearly longer than a double click.
        const bool paused = index.row() != lastPressRow_ || !lastPress_.isValid() ||
                            lastPress_.elapsed() > QApplication::doubleClickInterval() * 3 / 2;
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
            index.isValid() && index.row() == currentRow() && paused &&
            nameTextRect(index.row()).contains(at)) {
            slowClickRow_ = index.row();
            slowClickPress_ = at;
        }
        lastPressRow_ = index.isValid() ? index.row() : -1;
        lastPress_.start();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (slowClickRow_ >= 0 && mouse->button() == Qt::LeftButton &&
            list_->indexAt(at).row() == slowClickRow_ &&
            (at - slowClickPress_).manhattanLength() < QApplication::startDragDistance()) {
            slowClick_.start(QApplication::doubleClickInterval());
        } else {
            slowClickRow_ = -1;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        slowClick_.stop();
        slowClickRow_ = -1;
        break;
    default:
        break;
    }
}

void PanelWidget::onRowPicked() {
    Q_EMIT activated(this);
    const int row = currentRow();
    auto& entries = panel_.state().entries;
    if (row >= 0 && size_t(row) < entries.size()) {
        // The same row in a panel that shares the listing: no copy of it.
        TFileEntry& e = entries.sharedAt(size_t(row));
        e.ItemIndex = row;
        if (e.IsDir && !e.isParent()) {
            panel_.state().rememberedName = e.RealName;
        } else if (e.isParent()) {
            panel_.state().parentNavigation = true;
            panel_.state().rememberedName = Panel::lastComponent(panel_.state().targetFolder);
        }
    }
    Q_EMIT selectionEcho(this);
}

bool PanelWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pathLabel_ && event->type() == QEvent::MouseButtonPress) {
        pathEdit_->setText(pathLabel_->text());
        pathLabel_->hide();
        pathEdit_->show();
        pathEdit_->setFocus();
        pathEdit_->selectAll();
        return true;
    }
    if (watched == pathEdit_) {
        if (event->type() == QEvent::Leave && !pathEdit_->hasFocus()) {
            showPathLabel();
        } else if (event->type() == QEvent::KeyRelease) {
            pathLabel_->setText(pathEdit_->text());
        } else if (event->type() == QEvent::FocusOut) {
            showPathLabel();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            showPathLabel();
            list_->setFocus();
            return true;
        }
        return false;
    }
    if (watched == tabs_) {
        return event->type() == QEvent::Wheel;
    }
    if (watched == list_->viewport()) {
        trackSlowClick(event);
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = list_->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ShiftModifier &&
                index.isValid()) {
                list_->setFocus(Qt::MouseFocusReason);
                markUpTo(index.row());
                onRowPicked();
                return true;
            }
        }
        return false;
    }
    if (watched != list_) {
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        Q_EMIT activated(this);
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && PanelList::isMovementKey(key->key())) {
            // A key that moved the cursor has echoed its row already, in the same repaint as
            // the list; one that did not (at the first or last row) echoes now.
            if (!echoedByKey_) {
                onRowPicked();
            }
            echoedByKey_ = false;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    slowClick_.stop();
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        if (!key->isAutoRepeat()) {
            Q_EMIT switchPanelRequested();
        }
        return true;
    }
    if (mods == Qt::ShiftModifier && PanelList::isMovementKey(key->key())) {
        markWhileMoving(key->key());
        return true;
    }
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) {
        selectAll();
        Q_EMIT selectionEcho(this);
        return true;
    }
    if (mods == Qt::ShiftModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // A file opens with its application even where Enter does something else with it.
        panel_.openEntry(currentRow(), true);
        return true;
    }
    if (mods != Qt::NoModifier) {
        return false;
    }
    if (key->modifiers() & Qt::KeypadModifier) {
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            Q_EMIT markByMaskRequested(this, key->key() == Qt::Key_Plus);
            return true;
        case Qt::Key_Asterisk:
            invertMarks();
            Q_EMIT selectionEcho(this);
            return true;
        default:
            break;
        }
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int row = currentRow();
        if (row == 0 && !panel_.state().entries.empty() && panel_.state().entries[0].isParent()) {
            panel_.state().parentNavigation = true;
        }
        panel_.openEntry(row);
        return true;
    }
    case Qt::Key_Backspace:
        if (!panel_.state().renaming) {
            panel_.goUp(true);
        }
        return true;
    case Qt::Key_Escape:
        panel_.state().renaming = false;
        panel_.stopWork();
        return true;
    case Qt::Key_Space:
        panel_.folderSize(currentRow());
        Q_EMIT selectionEcho(this);
        return true;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        return true;
    case Qt::Key_Insert:
        toggleCurrentAndAdvance();
        return true;
    default:
        return false;
    }
}
