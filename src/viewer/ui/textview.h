#pragma once
// The text panel's editor: a TextDocument drawn one line at a time, only the lines on screen,
// so a file of hundreds of megabytes opens at once. Lines are not wrapped (both scroll bars).
// The text can be edited, with undo, but nothing is ever saved.
#include "viewer/textdocument.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

class QTextLayout;

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Shows document (an empty one when null), the cursor at its start.
    void setDocument(std::shared_ptr<viewer::TextDocument> document);
    const viewer::TextDocument& document() const { return *document_; }
    void clear() { setDocument(nullptr); }

    viewer::TextPosition cursorPosition() const { return cursor_; }
    // Moves the cursor; with select the selection runs from where it was.
    void setCursorPosition(viewer::TextPosition position, bool select = false);
    QString selectedText() const;
    void selectAll();
    void setTextFont(const QFont& font, const QColor& color);
    // The first line on screen.
    qsizetype firstVisibleLine() const;

    void undo();
    void redo();
    void copy() const;
    void cut();
    void paste();
    // Replaces the selection (or inserts at the cursor), as typing does.
    void insertText(const QString& text);

protected:
    // Typed letters, the word moves (Ctrl+Left, Ctrl+Right) and the editing keys (Ctrl+C,
    // Ctrl+A, ...) are the editor's, before any shortcut of the window it stands in.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Edit {
        bool inserted = false; // else removed
        viewer::TextPosition from;
        viewer::TextPosition to; // the end of the inserted text
        QString text;
    };

    QTextLayout& layoutOf(qsizetype line) const;
    void forgetLayouts();
    int lineHeight() const;
    int visibleLines() const;
    qreal columnX(viewer::TextPosition position) const;
    viewer::TextPosition positionAt(const QPoint& point) const;
    viewer::TextPosition wordStart(viewer::TextPosition position) const;
    viewer::TextPosition wordEnd(viewer::TextPosition position) const;
    viewer::TextPosition previousPosition(viewer::TextPosition position) const;
    viewer::TextPosition nextPosition(viewer::TextPosition position) const;
    bool hasSelection() const { return cursor_ != anchor_; }
    void removeRange(viewer::TextPosition from, viewer::TextPosition to);
    void record(Edit edit);
    void edited();
    void updateScrollBars();
    void ensureCursorVisible();
    void restartCaret();

    std::shared_ptr<viewer::TextDocument> document_;
    viewer::TextPosition cursor_;
    viewer::TextPosition anchor_;
    qreal preferredX_ = -1;
    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
    mutable std::map<qsizetype, std::unique_ptr<QTextLayout>> layouts_;
    mutable qreal widest_ = 0;
    QTimer caret_;
    bool caretShown_ = true;
    bool selectingWords_ = false;
};
