#pragma once
// The list of one panel: a table view whose rows all have one height, so that showing a
// folder of a million entries costs the window nothing per row (a tree view lays out every
// row when its model is reset). Home and End go to the first and last row, the arrows move
// between rows only.
//
// The cursor and the marks are apart, as in every two-panel file manager: the current index
// is the cursor, the selection holds the marks. Keys move the cursor and never mark; a plain
// click puts the cursor on a row and drops the marks, Ctrl+click marks or unmarks a row. The
// marking keys (Insert, Shift with the arrows) are the panel's own.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <functional>

class PanelList : public QTableView {
    Q_OBJECT
public:
    explicit PanelList(QWidget* parent = nullptr);

    // The column header.
    QHeaderView* header() const { return horizontalHeader(); }

    // The active panel draws its cursor as a bar with a solid frame, the other one as a grey
    // outline.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // Up, Down, PageUp, PageDown, Home and End.
    static bool isMovementKey(int key);
    // The row the cursor goes to for a movement key (Up, Down, PageUp, PageDown, Home, End);
    // -1 for other keys or an empty list.
    int rowAfterKey(int key);

    // Type-ahead: the row to go to for a typed prefix, from a start row on (wrapping); -1 when
    // none. Without it the view's own search over the captions is used.
    std::function<int(const QString& prefix, int start)> findPrefix;

    void keyboardSearch(const QString& search) override;
    using QTableView::edit;

Q_SIGNALS:
    // A movement key (Up, Down, PageUp, PageDown, Home, End) moved the cursor.
    void cursorMovedByKey();

protected:
    // Paints the rows through the panel's own delegate. The table view's loop copies the whole
    // style option (font, palette, locale) for every cell and detaches its palette; here one
    // option serves the whole paint. Other delegates, and a drag with its drop indicator, go
    // through the table view.
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The view's own handler asks the X server where the pointer is after every scroll, to
    // find the row under the mouse. Nothing in the list is drawn for hovering, and the next
    // mouse move finds that row anyway.
    void verticalScrollbarValueChanged(int value) override;
    // The view offers every cursor move to the delegate as a possible start of editing, and
    // sets up a style option for it, before it sees that moving the cursor edits nothing here.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitRowHeight();
    void updateRow(int row);

    bool active_ = false;
    // A plain press on a marked row keeps the marks until the release, so a drag can take
    // them all; the release without a drag drops them.
    mutable bool clearOnRelease_ = false;
    QString typed_;
    QElapsedTimer typedTimer_;
};
