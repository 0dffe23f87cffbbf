#pragma once
// The one-line editor laid over a row of a panel's list while its name is edited in place.
#include <QLineEdit>
#include <functional>

class QTreeView;

class RenameEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit RenameEditor(QWidget* parent = nullptr);

    // Shows the editor over row of list with text, the name part selected.
    void open(QTreeView* list, int row, const QString& text);
    QTreeView* list() const { return list_; }

Q_SIGNALS:
    void accepted(const QString& text);
    // Escape or the focus went elsewhere.
    void abandoned();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish(bool accept);

    QTreeView* list_ = nullptr;
    bool open_ = false;
};
