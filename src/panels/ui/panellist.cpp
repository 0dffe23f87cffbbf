#include "panels/ui/panellist.h"
#include "panels/ui/panelrowdelegate.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <vector>

PanelList::PanelList(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new PanelRowDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(true);
    // A scroll bar that fills its own background: otherwise every move of its slider repaints
    // the frame, the panel and the window beneath it, which only show their background there.
    verticalScrollBar()->setAutoFillBackground(true);
    fitRowHeight();
}

void PanelList::fitRowHeight() {
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void PanelList::setActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    viewport()->update();
}

void PanelList::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitRowHeight();
    }
}

void PanelList::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void PanelList::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void PanelList::updateRow(int row) {
    if (row >= 0) {
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
    }
}

void PanelList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The cursor spans the whole row, not only the current cell.
    updateRow(previous.isValid() ? previous.row() : -1);
    updateRow(current.isValid() ? current.row() : -1);
}

QModelIndex PanelList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int rows = model() != nullptr ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) {
        return QModelIndex();
    }
    const int column = current.isValid() ? current.column() : 0;
    switch (action) {
    case MoveHome:
        return model()->index(0, column, rootIndex());
    case MoveEnd:
        return model()->index(rows - 1, column, rootIndex());
    case MoveLeft:
    case MoveRight:
        return current;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void PanelList::paintEvent(QPaintEvent* event) {
    auto* delegate = qobject_cast<PanelRowDelegate*>(itemDelegate());
    QAbstractItemModel* items = model();
    if (delegate == nullptr || items == nullptr || state() == DraggingState || showGrid() ||
        alternatingRowColors() || isRightToLeft()) {
        QTableView::paintEvent(event);
        return;
    }
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    if (columns->count() == 0 || rows->count() == 0) {
        return;
    }
    const int contentRight = columns->length() - columns->offset() - 1;
    const int contentBottom = rows->length() - rows->offset() - 1;
    const int firstRow = std::max(rows->visualIndexAt(0), 0);
    int lastRow = rows->visualIndexAt(viewport()->height());
    if (lastRow < 0) {
        lastRow = rows->count() - 1;
    }
    const int columnCount = columns->count();
    // The cells the dirty rectangles touch, each painted once: a cell that two rectangles
    // cut would otherwise get its text drawn twice, antialiased edges darker.
    std::vector<bool> dirty(std::size_t(lastRow - firstRow + 1) * std::size_t(columnCount));
    bool any = false;
    for (QRect area : event->region()) {
        area.setBottom(std::min(area.bottom(), contentBottom));
        area.setRight(std::min(area.right(), contentRight));
        if (!area.isValid()) {
            continue;
        }
        const int top = rows->visualIndexAt(area.top());
        int bottom = rows->visualIndexAt(area.bottom());
        int left = columns->visualIndexAt(area.left());
        int right = columns->visualIndexAt(area.right());
        if (top < 0) {
            continue;
        }
        bottom = bottom < 0 ? rows->count() - 1 : bottom;
        left = std::max(left, 0);
        right = right < 0 ? columnCount - 1 : right;
        for (int r = std::max(top, firstRow); r <= std::min(bottom, lastRow); ++r) {
            for (int c = left; c <= right; ++c) {
                dirty[std::size_t(r - firstRow) * std::size_t(columnCount) + std::size_t(c)] = true;
                any = true;
            }
        }
    }
    if (!any) {
        return;
    }

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Every cell of the panel's model is enabled: the colour group the view sets per cell.
    if ((option.state & QStyle::State_Enabled) != 0) {
        option.palette.setCurrentColorGroup(QPalette::Normal);
    }
    const QStyle::State state = option.state;
    const QItemSelectionModel* marks = selectionModel();
    QStyle* rowStyle = style();
    QPainter painter(viewport());
    for (int visualRow = firstRow; visualRow <= lastRow; ++visualRow) {
        const int row = rows->logicalIndex(visualRow);
        if (rows->isSectionHidden(row)) {
            continue;
        }
        const int y = rowViewportPosition(row);
        const int height = rowHeight(row);
        for (int visualColumn = 0; visualColumn < columnCount; ++visualColumn) {
            if (!dirty[std::size_t(visualRow - firstRow) * std::size_t(columnCount) +
                       std::size_t(visualColumn)]) {
                continue;
            }
            const int column = columns->logicalIndex(visualColumn);
            if (columns->isSectionHidden(column)) {
                continue;
            }
            const QModelIndex index = items->index(row, column, rootIndex());
            if (!index.isValid()) {
                continue;
            }
            option.rect = QRect(columnViewportPosition(column), y, columnWidth(column), height);
            option.state = state;
            if (marks != nullptr && marks->isSelected(index)) {
                option.state |= QStyle::State_Selected;
                rowStyle->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            }
            delegate->paint(&painter, option, index);
        }
    }
}

void PanelList::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().isValid() ? currentIndex().row() : -1;
    QTableView::keyPressEvent(event);
    if (isMovementKey(event->key()) && currentIndex().isValid() && currentIndex().row() != before) {
        Q_EMIT cursorMovedByKey();
    }
}

bool PanelList::isMovementKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void PanelList::verticalScrollbarValueChanged(int /*value*/) {}

bool PanelList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == CurrentChanged && (editTriggers() & CurrentChanged) == 0) {
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

int PanelList::rowAfterKey(int key) {
    CursorAction action = MoveDown;
    switch (key) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        return -1;
    }
    const QModelIndex target = moveCursor(action, Qt::NoModifier);
    return target.isValid() ? target.row() : -1;
}

QItemSelectionModel::SelectionFlags PanelList::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    if (event == nullptr) {
        return QItemSelectionModel::NoUpdate;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        clearOnRelease_ = false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !index.isValid()) {
            return QItemSelectionModel::NoUpdate;
        }
        if (mouse->modifiers() & Qt::ControlModifier) {
            return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
        }
        if (mouse->modifiers() != Qt::NoModifier) {
            return QItemSelectionModel::NoUpdate;
        }
        if (selectionModel()->isRowSelected(index.row(), rootIndex())) {
            clearOnRelease_ = true;
            return QItemSelectionModel::NoUpdate;
        }
        return QItemSelectionModel::Clear;
    }
    case QEvent::MouseButtonRelease: {
        const bool clear =
            clearOnRelease_ && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
        clearOnRelease_ = false;
        return clear ? QItemSelectionModel::Clear : QItemSelectionModel::NoUpdate;
    }
    default:
        // Keys and mouse moves only move the cursor.
        return QItemSelectionModel::NoUpdate;
    }
}

void PanelList::keyboardSearch(const QString& search) {
    if (!findPrefix) {
        QTableView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty()) {
        typed_.clear();
        return;
    }
    const bool fresh =
        !typedTimer_.isValid() || typedTimer_.elapsed() > QApplication::keyboardInputInterval();
    typedTimer_.start();
    typed_ = fresh ? search : typed_ + search;
    // The same letter again goes on to the next entry that begins with it.
    const bool sameLetter = typed_.size() > 1 && typed_.count(typed_.front()) == typed_.size();
    const QString prefix = sameLetter ? typed_.left(1) : typed_;
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    const int rows = model() != nullptr ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) {
        return;
    }
    const int start = fresh || sameLetter ? (current + 1) % rows : current;
    const int row = findPrefix(prefix, start);
    if (row >= 0) {
        const QModelIndex target = model()->index(row, 0, rootIndex());
        setCurrentIndex(target);
        scrollTo(target);
    }
}
