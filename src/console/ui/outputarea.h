#pragma once
// The console window's output area: a dark text area whose first line is the command the user
// types (an embedded line edit) and whose other lines show that command's output. Only the lines on
// screen are drawn, so an area of millions of lines scrolls and grows as quickly as a short
// one. When output was dropped from the front, a line above the text says how much.
#include "console/outputtext.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <functional>

class QLineEdit;

class OutputArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputArea(QWidget* parent = nullptr);

    const console::OutputText& text() const { return text_; }
    // The first line as it is shown.
    QString firstLine() const { return text_.firstLine(); }
    // The command: what the user typed into the first line, or what setFirstLine put there.
    // Output never changes it, even output that reaches the first line, so Enter never runs
    // a command's output.
    const QString& command() const { return command_; }
    // Empties the area; the command too.
    void clearArea();
    // Empties the area and puts line in as its first line, which becomes the command.
    void setFirstLine(const QString& line);
    // Keeps the command as the first line, drops everything after it (the output of the
    // command before) and opens the line below it, where output goes.
    void beginOutput();
    // Appends output (see OutputText::append).
    void appendOutput(const QString& output, qint64 skipped = 0);
    // Adds a line of its own at the end.
    void appendLine(const QString& line);
    // The text of the line above dropped output, given the characters dropped and the limit.
    void setDroppedText(std::function<QString(qint64, qsizetype)> droppedText);

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    // Puts the caret at the start of the first line.
    void focusCommand();
    QLineEdit* commandEdit() const { return edit_; }

    QString selectedText() const;
    void selectAll();
    void copy() const;

    // Lines drawn per screen and the first line on screen (the dropped-output line counts).
    int visibleRows() const;
    qint64 topRow() const;

Q_SIGNALS:
    void runRequested();  // Enter
    void stopRequested(); // Esc
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Position {
        qint64 line = 0;
        qsizetype column = 0; // index into the line's characters
        bool operator==(const Position&) const = default;
    };

    int bannerRows() const { return text_.dropped() > 0 ? 1 : 0; }
    qint64 totalRows() const { return bannerRows() + text_.lineCount(); }
    int rowHeight() const;
    int charWidth() const;
    // Whether the first line is edited in the line edit (not when it is huge).
    bool firstLineEditable() const;
    void updateScrollBars();
    void placeEdit();
    void syncEdit();
    Position positionAt(const QPoint& point) const;
    bool handleScrollKey(QKeyEvent* event);
    void afterChange(const console::OutputText::Change& change, bool followEnd);

    console::OutputText text_;
    QString command_;
    QLineEdit* edit_ = nullptr;
    QColor textColor_{Qt::white};
    std::function<QString(qint64, qsizetype)> droppedText_;
    bool selecting_ = false;
    bool hasSelection_ = false;
    Position anchor_;
    Position cursor_;
};
