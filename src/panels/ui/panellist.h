#pragma once
// The list of one panel: a table view whose rows all have one height, so that showing a
// folder of a million entries costs the window nothing per row (a tree view lays out every
// row when its model is reset). Home and End go to the first and last row, the arrows move
// between rows only.
#include <QHeaderView>
#include <QTableView>

class PanelList : public QTableView {
    Q_OBJECT
public:
    explicit PanelList(QWidget* parent = nullptr);

    // The column header.
    QHeaderView* header() const { return horizontalHeader(); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;

private:
    void fitRowHeight();
};
