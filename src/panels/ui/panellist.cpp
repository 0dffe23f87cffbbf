#include "panels/ui/panellist.h"
#include "panels/ui/panelrowdelegate.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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

void PanelList::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().isValid() ? currentIndex().row() : -1;
    QTableView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (currentIndex().isValid() && currentIndex().row() != before) {
            Q_EMIT cursorMovedByKey();
        }
        break;
    default:
        break;
    }
}

void PanelList::verticalScrollbarValueChanged(int /*value*/) {}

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
