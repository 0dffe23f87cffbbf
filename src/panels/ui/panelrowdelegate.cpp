#include "panels/ui/panelcursordelegate.h"
#include "panels/ui/panellist.h"

#include <QPainter>

PanelCursorDelegate::PanelCursorDelegate(PanelList* list)
    : QStyledItemDelegate(list), list_(list) {}

void PanelCursorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    cell.state &= ~QStyle::State_HasFocus;
    const QModelIndex current = list_->currentIndex();
    const bool cursor = current.isValid() && current.row() == index.row();
    if (!cursor) {
        QStyledItemDelegate::paint(painter, cell, index);
        return;
    }
    const bool marked = (option.state & QStyle::State_Selected) != 0;
    const bool active = list_->isActive();
    const QPalette& palette = option.palette;
    if (active && !marked) {
        QColor bar = palette.color(QPalette::Active, QPalette::Highlight);
        bar.setAlpha(60);
        painter->fillRect(option.rect, bar);
    }
    QStyledItemDelegate::paint(painter, cell, index);

    // The frame around the whole row: each cell draws its top and bottom edge, the first and the
    // last column their outer edge.
    const int width = active ? 2 : 1;
    QColor frame = palette.color(QPalette::Inactive, QPalette::Text);
    if (active) {
        frame = marked ? palette.color(QPalette::Active, QPalette::HighlightedText)
                       : palette.color(QPalette::Active, QPalette::Highlight).darker(130);
    } else {
        // Grey on light and dark styles alike, and still seen over a marked row.
        frame.setAlpha(150);
    }
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), frame);
    painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), frame);
    if (index.column() == 0) {
        painter->fillRect(QRect(r.left(), r.top(), width, r.height()), frame);
    }
    const int last = index.model() != nullptr ? index.model()->columnCount(index.parent()) - 1 : 0;
    if (index.column() == last) {
        painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), frame);
    }
    painter->restore();
}
