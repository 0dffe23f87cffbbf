#include "viewer/ui/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

using viewer::TextDocument;
using viewer::TextPosition;

namespace {

constexpr int margin = 3;
constexpr std::size_t maxUndo = 500;
constexpr std::size_t maxCachedLayouts = 400;

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent), document_(std::make_shared<TextDocument>()) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    caret_.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2
                                                           : 500);
    connect(&caret_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        viewport()->update();
    });
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
}

TextView::~TextView() = default;

void TextView::setDocument(std::shared_ptr<TextDocument> document) {
    document_ = document ? std::move(document) : std::make_shared<TextDocument>();
    cursor_ = anchor_ = TextPosition{};
    preferredX_ = -1;
    undo_.clear();
    redo_.clear();
    forgetLayouts();
    widest_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void TextView::setTextFont(const QFont& font, const QColor& color) {
    setFont(font);
    QPalette p = palette();
    if (color.isValid()) {
        p.setColor(QPalette::Text, color);
    }
    setPalette(p);
    forgetLayouts();
    widest_ = 0;
    updateScrollBars();
    viewport()->update();
}

void TextView::forgetLayouts() {
    layouts_.clear();
}

int TextView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int TextView::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

qsizetype TextView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

QTextLayout& TextView::layoutOf(qsizetype line) const {
    auto found = layouts_.find(line);
    if (found != layouts_.end()) {
        return *found->second;
    }
    if (layouts_.size() >= maxCachedLayouts) {
        layouts_.clear();
    }
    QString text = document_->line(line);
    // Separators would start a new line inside the layout; they take a blank's place.
    for (QChar& c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    auto layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    if (textLine.isValid()) {
        textLine.setLineWidth(1e7);
    }
    layout->endLayout();
    if (textLine.isValid()) {
        widest_ = std::max(widest_, textLine.naturalTextWidth());
    }
    return *layouts_.emplace(line, std::move(layout)).first->second;
}

qreal TextView::columnX(TextPosition position) const {
    QTextLayout& layout = layoutOf(position.line);
    if (layout.lineCount() == 0) {
        return 0;
    }
    return layout.lineAt(0).cursorToX(int(position.column));
}

TextPosition TextView::positionAt(const QPoint& point) const {
    const qsizetype line = std::clamp<qsizetype>(
        firstVisibleLine() + std::max(0, point.y()) / lineHeight(), 0, document_->lineCount() - 1);
    QTextLayout& layout = layoutOf(line);
    const qreal x = point.x() + horizontalScrollBar()->value() - margin;
    if (layout.lineCount() == 0) {
        return TextPosition{line, 0};
    }
    return TextPosition{line, layout.lineAt(0).xToCursor(x)};
}

void TextView::updateScrollBars() {
    const qsizetype lines = document_->lineCount();
    const int visible = visibleLines();
    verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, lines - visible)));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    const qreal estimate = document_->longestLine() * fontMetrics().averageCharWidth() + 2 * margin;
    const int width = int(std::max(estimate, widest_ + 2 * margin + 2));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 4));
}

void TextView::ensureCursorVisible() {
    const int visible = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    if (cursor_.line < vertical->value()) {
        vertical->setValue(int(cursor_.line));
    } else if (cursor_.line >= vertical->value() + visible) {
        vertical->setValue(int(cursor_.line - visible + 1));
    }
    const qreal x = columnX(cursor_) + margin;
    QScrollBar* horizontal = horizontalScrollBar();
    updateScrollBars();
    const int width = viewport()->width();
    if (x < horizontal->value()) {
        horizontal->setValue(std::max(0, int(x) - width / 3));
    } else if (x > horizontal->value() + width - 2 * margin) {
        horizontal->setValue(int(x) - width + width / 3);
    }
}

void TextView::restartCaret() {
    caretShown_ = true;
    if (hasFocus()) {
        caret_.start();
    }
    viewport()->update();
}

void TextView::setCursorPosition(TextPosition position, bool select) {
    cursor_ = document_->clamp(position);
    if (!select) {
        anchor_ = cursor_;
    }
    ensureCursorVisible();
    restartCaret();
}

QString TextView::selectedText() const {
    return document_->text(anchor_, cursor_);
}

void TextView::selectAll() {
    anchor_ = TextPosition{};
    cursor_ = document_->end();
    ensureCursorVisible();
    restartCaret();
}

TextPosition TextView::previousPosition(TextPosition p) const {
    if (p.column > 0) {
        const QString line = document_->line(p.line);
        --p.column;
        if (p.column > 0 && line[p.column].isLowSurrogate() &&
            line[p.column - 1].isHighSurrogate()) {
            --p.column;
        }
        return p;
    }
    if (p.line > 0) {
        return TextPosition{p.line - 1, document_->lineLength(p.line - 1)};
    }
    return p;
}

TextPosition TextView::nextPosition(TextPosition p) const {
    if (p.column < document_->lineLength(p.line)) {
        const QString line = document_->line(p.line);
        ++p.column;
        if (p.column < line.size() && line[p.column].isLowSurrogate() &&
            line[p.column - 1].isHighSurrogate()) {
            ++p.column;
        }
        return p;
    }
    if (p.line + 1 < document_->lineCount()) {
        return TextPosition{p.line + 1, 0};
    }
    return p;
}

TextPosition TextView::wordStart(TextPosition p) const {
    const QString line = document_->line(p.line);
    if (p.column == 0) {
        return previousPosition(p);
    }
    qsizetype c = p.column;
    while (c > 0 && !isWordCharacter(line[c - 1])) {
        --c;
    }
    while (c > 0 && isWordCharacter(line[c - 1])) {
        --c;
    }
    return TextPosition{p.line, c};
}

TextPosition TextView::wordEnd(TextPosition p) const {
    const QString line = document_->line(p.line);
    if (p.column >= line.size()) {
        return nextPosition(p);
    }
    qsizetype c = p.column;
    while (c < line.size() && !isWordCharacter(line[c])) {
        ++c;
    }
    while (c < line.size() && isWordCharacter(line[c])) {
        ++c;
    }
    return TextPosition{p.line, c};
}

void TextView::record(Edit edit) {
    redo_.clear();
    undo_.push_back(std::move(edit));
    if (undo_.size() > maxUndo) {
        undo_.erase(undo_.begin());
    }
}

void TextView::edited() {
    forgetLayouts();
    preferredX_ = -1;
    ensureCursorVisible();
    restartCaret();
}

void TextView::removeRange(TextPosition from, TextPosition to) {
    if (to < from) {
        std::swap(from, to);
    }
    if (from == to) {
        return;
    }
    record(Edit{false, from, to, document_->text(from, to)});
    document_->remove(from, to);
    cursor_ = anchor_ = from;
}

void TextView::insertText(const QString& text) {
    if (hasSelection()) {
        removeRange(anchor_, cursor_);
    }
    if (!text.isEmpty()) {
        const TextPosition from = cursor_;
        const TextPosition to = document_->insert(from, text);
        record(Edit{true, from, to, text});
        cursor_ = anchor_ = to;
    }
    edited();
}

void TextView::undo() {
    if (undo_.empty()) {
        return;
    }
    Edit edit = std::move(undo_.back());
    undo_.pop_back();
    if (edit.inserted) {
        document_->remove(edit.from, edit.to);
        cursor_ = anchor_ = edit.from;
    } else {
        edit.to = document_->insert(edit.from, edit.text);
        cursor_ = anchor_ = edit.to;
    }
    redo_.push_back(std::move(edit));
    edited();
}

void TextView::redo() {
    if (redo_.empty()) {
        return;
    }
    Edit edit = std::move(redo_.back());
    redo_.pop_back();
    if (edit.inserted) {
        edit.to = document_->insert(edit.from, edit.text);
        cursor_ = anchor_ = edit.to;
    } else {
        document_->remove(edit.from, edit.to);
        cursor_ = anchor_ = edit.from;
    }
    undo_.push_back(std::move(edit));
    edited();
}

void TextView::copy() const {
    if (hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

void TextView::cut() {
    if (hasSelection()) {
        copy();
        removeRange(anchor_, cursor_);
        edited();
    }
}

void TextView::paste() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) {
        insertText(text);
    }
}

void TextView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    auto moveTo = [&](TextPosition p, bool keepPreferredX = false) {
        const qreal x = preferredX_;
        setCursorPosition(p, shift);
        preferredX_ = keepPreferredX ? x : -1;
    };
    auto vertical = [&](qsizetype lines) {
        if (preferredX_ < 0) {
            preferredX_ = columnX(cursor_);
        }
        const qsizetype line =
            std::clamp<qsizetype>(cursor_.line + lines, 0, document_->lineCount() - 1);
        QTextLayout& layout = layoutOf(line);
        const qsizetype column =
            layout.lineCount() > 0 ? layout.lineAt(0).xToCursor(preferredX_) : 0;
        moveTo(TextPosition{line, column}, true);
    };
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        redo();
    } else {
        switch (event->key()) {
        case Qt::Key_Escape:
            event->ignore();
            return;
        case Qt::Key_Left:
            moveTo(control ? wordStart(cursor_) : previousPosition(cursor_));
            break;
        case Qt::Key_Right:
            moveTo(control ? wordEnd(cursor_) : nextPosition(cursor_));
            break;
        case Qt::Key_Up:
            vertical(-1);
            break;
        case Qt::Key_Down:
            vertical(1);
            break;
        case Qt::Key_PageUp:
            verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
            vertical(-visibleLines());
            break;
        case Qt::Key_PageDown:
            verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
            vertical(visibleLines());
            break;
        case Qt::Key_Home:
            moveTo(control ? TextPosition{} : TextPosition{cursor_.line, 0});
            break;
        case Qt::Key_End:
            moveTo(control ? document_->end()
                           : TextPosition{cursor_.line, document_->lineLength(cursor_.line)});
            break;
        case Qt::Key_Backspace:
            if (hasSelection()) {
                removeRange(anchor_, cursor_);
            } else {
                removeRange(previousPosition(cursor_), cursor_);
            }
            edited();
            break;
        case Qt::Key_Delete:
            if (hasSelection()) {
                removeRange(anchor_, cursor_);
            } else {
                removeRange(cursor_, nextPosition(cursor_));
            }
            edited();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            insertText(QStringLiteral("\n"));
            break;
        case Qt::Key_Tab:
            insertText(QStringLiteral("\t"));
            break;
        default: {
            const QString text = event->text();
            if (!text.isEmpty() && !control && text.at(0).isPrint()) {
                insertText(text);
            } else {
                QAbstractScrollArea::keyPressEvent(event);
                return;
            }
        }
        }
    }
    event->accept();
}

bool TextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const QString text = key->text();
        const bool typed = mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint();
        const bool wordMove = mods == Qt::ControlModifier &&
                              (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right);
        const bool editing = key == QKeySequence::Copy || key == QKeySequence::Cut ||
                             key == QKeySequence::Paste || key == QKeySequence::SelectAll ||
                             key == QKeySequence::Undo || key == QKeySequence::Redo;
        if (typed || wordMove || editing) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        insertText(event->commitString());
    }
    event->accept();
}

void TextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    selectingWords_ = false;
    setCursorPosition(positionAt(event->position().toPoint()),
                      event->modifiers() & Qt::ShiftModifier);
    preferredX_ = -1;
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    TextPosition p = positionAt(event->position().toPoint());
    if (selectingWords_) {
        p = anchor_ < p ? wordEnd(p) : wordStart(p);
    }
    setCursorPosition(p, true);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const TextPosition p = positionAt(event->position().toPoint());
    const QString line = document_->line(p.line);
    qsizetype start = p.column;
    qsizetype end = p.column;
    while (start > 0 && isWordCharacter(line[start - 1])) {
        --start;
    }
    while (end < line.size() && isWordCharacter(line[end])) {
        ++end;
    }
    anchor_ = TextPosition{p.line, start};
    cursor_ = TextPosition{p.line, end};
    selectingWords_ = true;
    restartCaret();
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartCaret();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caret_.stop();
    viewport()->update();
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TextView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& p = palette();
    painter.fillRect(viewport()->rect(), p.base());
    painter.setPen(p.text().color());
    const int height = lineHeight();
    const qsizetype first = firstVisibleLine();
    const qsizetype last = std::min(document_->lineCount() - 1, first + visibleLines());
    const qreal left = margin - horizontalScrollBar()->value();
    const TextPosition from = std::min(anchor_, cursor_);
    const TextPosition to = std::max(anchor_, cursor_);
    const qreal widestBefore = widest_;
    for (qsizetype line = first; line <= last; ++line) {
        QTextLayout& layout = layoutOf(line);
        const qreal y = qreal(line - first) * height;
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection() && line >= from.line && line <= to.line) {
            const qsizetype start = line == from.line ? from.column : 0;
            const qsizetype end = line == to.line ? to.column : document_->lineLength(line);
            QTextLayout::FormatRange range;
            range.start = int(start);
            range.length = int(end - start);
            range.format.setBackground(p.highlight());
            range.format.setForeground(p.highlightedText());
            selections.append(range);
            // The line break is part of the selection: a narrow mark after the line's end.
            if (line < to.line && !document_->continues(line) && layout.lineCount() > 0) {
                const qreal x = layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(left + x, y, fontMetrics().averageCharWidth(), height),
                                 p.highlight());
            }
        }
        layout.draw(&painter, QPointF(left, y), selections);
    }
    if (hasFocus() && caretShown_ && cursor_.line >= first && cursor_.line <= last) {
        const qreal x = left + columnX(cursor_);
        const qreal y = qreal(cursor_.line - first) * height;
        painter.fillRect(QRectF(x, y, 1, height), p.text());
    }
    if (widest_ > widestBefore) {
        QMetaObject::invokeMethod(this, &TextView::updateScrollBars, Qt::QueuedConnection);
    }
}
