#include "console/ui/outputarea.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int Margin = 2;
constexpr int TabWidth = 8;
// A first line longer than this is drawn like the others instead of being put in the line
// edit, which lays out all of its text at once.
constexpr qsizetype EditableLength = 64 * 1024;
// Lines longer than this are drawn without expanding tabs, so that finding the part on screen
// does not walk the whole line.
constexpr qsizetype ExpandedLength = 64 * 1024;

bool expands(QStringView line) {
    return line.size() <= ExpandedLength;
}

// Columns a character takes at display column column.
int widthAt(QChar c, qsizetype column, bool expandTabs) {
    return c == QLatin1Char('\t') && expandTabs ? int(TabWidth - column % TabWidth) : 1;
}

// Control characters are drawn as their pictures (U+2400...), tabs as blanks.
QString displayed(QStringView part, qsizetype startColumn, bool expandTabs) {
    QString out;
    out.reserve(part.size());
    qsizetype column = startColumn;
    for (const QChar c : part) {
        const int width = widthAt(c, column, expandTabs);
        if (c == QLatin1Char('\t')) {
            out += QString(width, QLatin1Char(' '));
        } else if (c.unicode() < 0x20) {
            out += QChar(0x2400 + c.unicode());
        } else if (c.unicode() == 0x7F) {
            out += QChar(0x2421);
        } else {
            out += c;
        }
        column += width;
    }
    return out;
}

qsizetype columnOfIndex(QStringView line, qsizetype index) {
    if (!expands(line)) {
        return index;
    }
    qsizetype column = 0;
    for (qsizetype i = 0; i < std::min(index, line.size()); ++i) {
        column += widthAt(line[i], column, true);
    }
    return column + std::max<qsizetype>(0, index - line.size());
}

// The index of the character at display column, or the line's length past its end.
qsizetype indexOfColumn(QStringView line, qsizetype column) {
    if (!expands(line)) {
        return std::clamp<qsizetype>(column, 0, line.size());
    }
    qsizetype at = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const int width = widthAt(line[i], at, true);
        if (column < at + (width + 1) / 2) {
            return i;
        }
        at += width;
    }
    return line.size();
}

} // namespace

OutputArea::OutputArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    edit_ = new QLineEdit(viewport());
    edit_->setFrame(false);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& line) {
        command_ = line;
        text_.setFirstLine(line);
        updateScrollBars();
    });
    updateScrollBars();
}

int OutputArea::rowHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int OutputArea::charWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int OutputArea::visibleRows() const {
    return std::max(1, viewport()->height() / rowHeight());
}

qint64 OutputArea::topRow() const {
    return verticalScrollBar()->value();
}

bool OutputArea::firstLineEditable() const {
    return text_.line(0).size() <= EditableLength;
}

void OutputArea::setDroppedText(std::function<QString(qint64, qsizetype)> droppedText) {
    droppedText_ = std::move(droppedText);
    viewport()->update();
}

void OutputArea::setTextColor(const QColor& color) {
    textColor_ = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
    viewport()->update();
}

void OutputArea::focusCommand() {
    verticalScrollBar()->setValue(0);
    if (edit_->isVisible()) {
        edit_->setFocus();
        edit_->setCursorPosition(0);
    } else {
        setFocus();
    }
}

void OutputArea::clearArea() {
    command_.clear();
    text_.clear();
    hasSelection_ = false;
    afterChange({}, false);
    verticalScrollBar()->setValue(0);
}

void OutputArea::setFirstLine(const QString& line) {
    clearArea();
    command_ = line;
    text_.setFirstLine(line);
    afterChange({}, false);
}

void OutputArea::beginOutput() {
    setFirstLine(QString(command_));
    afterChange(text_.append(u"\n"), false);
}

void OutputArea::appendOutput(const QString& output, qint64 skipped) {
    QScrollBar* bar = verticalScrollBar();
    const bool followEnd = bar->value() >= bar->maximum() && text_.lineCount() > 1;
    afterChange(text_.append(output, skipped), followEnd || text_.lineCount() == 1);
}

void OutputArea::appendLine(const QString& line) {
    const bool empty = text_.size() == 0;
    afterChange(text_.append(empty ? line : QLatin1Char('\n') + line), true);
}

void OutputArea::afterChange(const console::OutputText::Change& change, bool followEnd) {
    if (change.cleared) {
        hasSelection_ = false;
    } else if (hasSelection_ && change.removedLines > 0) {
        anchor_.line -= change.removedLines;
        cursor_.line -= change.removedLines;
        hasSelection_ = anchor_.line >= 0 && cursor_.line >= 0;
    }
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    updateScrollBars();
    if (followEnd) {
        bar->setValue(bar->maximum());
    } else if (change.cleared) {
        bar->setValue(0);
    } else if (change.removedLines > 0) {
        bar->setValue(int(std::max<qint64>(0, before - change.removedLines)));
    }
    syncEdit();
    placeEdit();
    viewport()->update();
}

void OutputArea::updateScrollBars() {
    const qint64 rows = totalRows();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0,
                       int(std::min<qint64>(INT_MAX, std::max<qint64>(0, rows - visibleRows()))));
    vertical->setPageStep(visibleRows());
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const qint64 width = qint64(text_.longestLine() + 2) * charWidth() + 2 * Margin;
    horizontal->setRange(
        0, int(std::min<qint64>(INT_MAX, std::max<qint64>(0, width - viewport()->width()))));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(charWidth() * 4);
}

void OutputArea::syncEdit() {
    if (!firstLineEditable()) {
        edit_->hide();
        return;
    }
    if (edit_->text() != text_.firstLine()) {
        const int cursor = edit_->cursorPosition();
        edit_->setText(text_.firstLine());
        edit_->setCursorPosition(std::min(cursor, int(text_.firstLine().size())));
    }
    edit_->show();
}

void OutputArea::placeEdit() {
    const int y = int((bannerRows() - verticalScrollBar()->value()) * rowHeight());
    edit_->setGeometry(0, y, viewport()->width(), rowHeight());
}

void OutputArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    placeEdit();
}

void OutputArea::scrollContentsBy(int, int) {
    placeEdit();
    viewport()->update();
}

void OutputArea::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        placeEdit();
        viewport()->update();
    }
}

void OutputArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int height = rowHeight();
    const int width = charWidth();
    const int ascent = fontMetrics().ascent();
    const int scrollX = horizontalScrollBar()->value();
    const qint64 first = verticalScrollBar()->value();
    const qint64 last = std::min(totalRows(), first + visibleRows() + 1);
    const qsizetype firstColumn = std::max(0, scrollX / width - 1);
    const qsizetype columns = viewport()->width() / width + 3;
    Position start = anchor_;
    Position end = cursor_;
    if (end.line < start.line || (end.line == start.line && end.column < start.column)) {
        std::swap(start, end);
    }
    for (qint64 row = first; row < last; ++row) {
        const int y = int(row - first) * height;
        if (row < bannerRows()) {
            QFont italic = font();
            italic.setItalic(true);
            painter.setFont(italic);
            painter.setPen(QColor(0xE0, 0xC0, 0x60));
            const QString banner = droppedText_
                                       ? droppedText_(text_.dropped(), text_.limit())
                                       : QStringLiteral("[... %1 ...]").arg(text_.dropped());
            painter.drawText(Margin - scrollX, y + ascent, banner);
            painter.setFont(font());
            continue;
        }
        const qint64 index = row - bannerRows();
        const QStringView line = text_.line(index);
        if (hasSelection_ && index >= start.line && index <= end.line) {
            const qsizetype from = index == start.line ? columnOfIndex(line, start.column) : 0;
            const qsizetype to = index == end.line ? columnOfIndex(line, end.column)
                                                   : columnOfIndex(line, line.size()) + 1;
            painter.fillRect(
                QRect(int(Margin - scrollX + from * width), y, int((to - from) * width), height),
                palette().color(QPalette::Highlight));
        }
        if (index == 0 && firstLineEditable()) {
            continue; // the line edit shows it
        }
        // Only the part of the line on screen is laid out.
        const bool expandTabs = expands(line);
        qsizetype startIndex = 0;
        qsizetype startColumn = 0;
        if (expandTabs) {
            while (startIndex < line.size() &&
                   startColumn + widthAt(line[startIndex], startColumn, true) <= firstColumn) {
                startColumn += widthAt(line[startIndex], startColumn, true);
                ++startIndex;
            }
        } else {
            startIndex = std::min(firstColumn, line.size());
            startColumn = startIndex;
        }
        const QStringView part =
            line.sliced(startIndex).first(std::min(line.size() - startIndex, columns + TabWidth));
        painter.setPen(textColor_);
        painter.drawText(int(Margin - scrollX + startColumn * width), y + ascent,
                         displayed(part, startColumn, expandTabs));
    }
}

OutputArea::Position OutputArea::positionAt(const QPoint& point) const {
    const qint64 row = verticalScrollBar()->value() + std::max(0, point.y()) / rowHeight();
    Position position;
    position.line = std::clamp<qint64>(row - bannerRows(), 0, text_.lineCount() - 1);
    const QStringView line = text_.line(position.line);
    const qsizetype column =
        std::max(0, point.x() - Margin + horizontalScrollBar()->value()) / charWidth();
    position.column = indexOfColumn(line, column);
    return position;
}

QString OutputArea::selectedText() const {
    if (!hasSelection_) {
        return {};
    }
    Position start = anchor_;
    Position end = cursor_;
    if (end.line < start.line || (end.line == start.line && end.column < start.column)) {
        std::swap(start, end);
    }
    QString out;
    for (qint64 index = start.line; index <= end.line && index < text_.lineCount(); ++index) {
        const QStringView line = text_.line(index);
        const qsizetype from = index == start.line ? std::min(start.column, line.size()) : 0;
        const qsizetype to = index == end.line ? std::min(end.column, line.size()) : line.size();
        out += line.sliced(from, std::max<qsizetype>(0, to - from));
        if (index != end.line) {
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void OutputArea::selectAll() {
    anchor_ = {0, 0};
    cursor_ = {text_.lineCount() - 1, text_.line(text_.lineCount() - 1).size()};
    hasSelection_ = true;
    viewport()->update();
}

void OutputArea::copy() const {
    const QString selected = selectedText();
    if (!selected.isEmpty()) {
        QGuiApplication::clipboard()->setText(selected);
    }
}

void OutputArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus();
    anchor_ = cursor_ = positionAt(event->position().toPoint());
    hasSelection_ = false;
    selecting_ = true;
    viewport()->update();
}

void OutputArea::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (point.y() < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() > viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    cursor_ = positionAt(point);
    hasSelection_ = !(cursor_ == anchor_);
    viewport()->update();
}

void OutputArea::mouseDoubleClickEvent(QMouseEvent*) {
    selecting_ = false;
    Q_EMIT doubleClicked();
}

void OutputArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QCoreApplication::translate("QLineEdit", "&Copy"));
    copyAction->setEnabled(hasSelection_);
    QAction* allAction = menu.addAction(QCoreApplication::translate("QLineEdit", "Select All"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copyAction) {
        copy();
    } else if (chosen == allAction) {
        selectAll();
    }
}

bool OutputArea::handleScrollKey(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Home:
        if (control) {
            bar->setValue(0);
            return true;
        }
        return false;
    case Qt::Key_End:
        if (control) {
            bar->setValue(bar->maximum());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void OutputArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT runRequested();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT stopRequested();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (handleScrollKey(event)) {
        return;
    }
    // Typing goes to the command line.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && edit_->isVisible()) {
        focusCommand();
        edit_->end(false);
        QApplication::sendEvent(edit_, event);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool OutputArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) {
        return QAbstractScrollArea::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT doubleClicked();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Q_EMIT runRequested();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        Q_EMIT stopRequested();
        return true;
    }
    return handleScrollKey(key);
}
