#pragma once
// The one-line editor laid over a row of a panel's list while its name is edited in place.
#include <QLineEdit>
#include <functional>

class QAbstractItemView;

class RenameEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit RenameEditor(QWidget* parent = nullptr);

    // Shows the editor over row of list with text, the name part selected.
    void open(QAbstractItemView* list, int row, const QString& text);
    QAbstractItemView* list() const { return list_; }

Q_SIGNALS:
    // Enter, or the focus went elsewhere with a name typed.
    void accepted(const QString& text);
    // Escape, or the focus went elsewhere with the name erased.
    void abandoned();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish(bool accept);

    QAbstractItemView* list_ = nullptr;
    bool open_ = false;
};
