#include "panels/ui/panelrowdelegate.h"
#include "panels/panelmodel.h"
#include "panels/ui/panellist.h"

#include "platform/iconlist.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QStaticText staticText(const QString& text, const QFont& font) {
    QStaticText laid;
    laid.setTextFormat(Qt::PlainText);
    laid.setText(text);
    laid.prepare(QTransform(), font);
    return laid;
}

} // namespace

PanelRowDelegate::PanelRowDelegate(PanelList* list) : QStyledItemDelegate(list), list_(list) {}

void PanelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QModelIndex current = list_->currentIndex();
    const bool cursor = current.isValid() && current.row() == index.row();
    const bool marked = (option.state & QStyle::State_Selected) != 0;
    if (cursor && list_->isActive() && !marked) {
        QColor bar = option.palette.color(QPalette::Active, QPalette::Highlight);
        bar.setAlpha(60);
        painter->fillRect(option.rect, bar);
    }
    if (marked || !paintFast(painter, option, index)) {
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
    }
    if (cursor) {
        const int columns =
            index.model() != nullptr ? index.model()->columnCount(index.parent()) : 1;
        paintCursor(painter, option, index.column(), columns);
    }
}

bool PanelRowDelegate::paintFast(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto* model = qobject_cast<const PanelModel*>(index.model());
    if (model == nullptr) {
        return false;
    }
    const PanelModel::PaintedCell cell = model->paintedCell(index.row(), index.column());
    if (cell.text == nullptr) {
        return false;
    }
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The item delegate's layout: the icon centred in its own width plus a margin on each
    // side, then the text inside a margin on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect r = option.rect;
    int left = r.left();
    if (cell.image >= 0) {
        const QSize box = option.decorationSize;
        const QPixmap& icon =
            model->icons().pixmap(cell.image, box.height(), painter->device()->devicePixelRatio());
        const QSize size = icon.deviceIndependentSize().toSize();
        const QRect area(left, r.top(), box.width() + 2 * margin, r.height());
        painter->drawPixmap(
            QStyle::alignedRect(option.direction, Qt::AlignCenter, size,
                                QStyle::alignedRect(option.direction, Qt::AlignCenter, box, area)),
            icon);
        left = area.right() + 1;
    }
    const QRect textRect(left + margin, r.top(), r.right() - margin - (left + margin) + 1,
                         r.height());
    if (cell.text->isEmpty() || textRect.width() <= 0) {
        return true;
    }
    const Shown shown = laidOut(*cell.text, textRect.width(), option.font);

    QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && (option.state & QStyle::State_Active) == 0) {
        group = QPalette::Inactive;
    }
    const QColor color = cell.dimmed
                             ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                             : option.palette.color(group, QPalette::Text);
    // A static text puts its first line below the font's leading, an item view's text not.
    // Whole pixels, as the style centres an item's text.
    const int centred = textRect.top() + textRect.height() / 2 - lineHeight_ / 2;
    const qreal top = centred - leading_;
    const qreal x =
        cell.alignRight ? textRect.left() + textRect.width() - shown.advance : textRect.left();
    // The painter's font is the view's font: then its state is restored without save().
    const QPen pen = painter->pen();
    std::optional<QFont> font;
    if (painter->font() != font_) {
        font = painter->font();
        painter->setFont(font_);
    }
    painter->setPen(color);
    if (shown.glyphs != nullptr) {
        painter->drawGlyphRun(QPointF(x, centred), *shown.glyphs);
    } else {
        painter->drawStaticText(QPointF(x, top), *shown.text);
    }
    painter->setPen(pen);
    if (font) {
        painter->setFont(*font);
    }
    return true;
}

PanelRowDelegate::Shown PanelRowDelegate::laidOut(const QString& text, int width,
                                                  const QFont& font) const {
    if (lineHeight_ == 0 || font != font_ || texts_.size() >= MaxTexts) {
        if (!composer_ || font != font_) {
            composer_.emplace(font);
        }
        font_ = font;
        texts_.clear();
        const QFontMetricsF metrics(font_);
        lineHeight_ = int(std::ceil(metrics.ascent() + metrics.descent()));
        leading_ = std::max(0.0, metrics.leading());
    }
    auto it = texts_.find(text);
    if (it == texts_.end()) {
        it = texts_.emplace(text);
        LaidOutText& laid = it.value();
        if (!composer_->compose(text, laid.composed, laid.advance)) {
            laid.full = staticText(text, font_);
            laid.advance = laid.full->size().width();
        }
    }
    LaidOutText& laid = it.value();
    if (laid.advance <= width) {
        if (laid.full) {
            return {nullptr, &*laid.full, laid.advance};
        }
        return {&laid.composed, nullptr, laid.advance};
    }
    if (laid.elidedWidth != width || !laid.elided) {
        laid.elidedWidth = width;
        laid.elided =
            staticText(QFontMetrics(font_).elidedText(text, Qt::ElideRight, width), font_);
    }
    return {nullptr, &*laid.elided, laid.elided->size().width()};
}

void PanelRowDelegate::paintCursor(QPainter* painter, const QStyleOptionViewItem& option,
                                   int column, int columns) const {
    // The frame around the whole row: each cell draws its top and bottom edge, the first and
    // the last column their outer edge.
    const bool marked = (option.state & QStyle::State_Selected) != 0;
    const bool active = list_->isActive();
    const QPalette& palette = option.palette;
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
    if (column == 0) {
        painter->fillRect(QRect(r.left(), r.top(), width, r.height()), frame);
    }
    if (column == columns - 1) {
        painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), frame);
    }
    painter->restore();
}
