#pragma once
// The widgets of one panel: top bar, list, status line. Events go to the Panel.
#include "panels/panel.h"
#include "panels/ui/panellist.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QToolButton;

class PanelWidget : public QWidget {
    Q_OBJECT
public:
    PanelWidget(Panel& panel, QWidget* parent = nullptr);

    Panel& panel() { return panel_; }
    PanelList* list() const { return list_; }
    QComboBox* filterBox() const { return filter_; }
    QComboBox* pathBox() const { return pathBox_; }
    QTabBar* tabBar() const { return tabs_; }
    QLabel* driveSizeLabel() const { return driveSize_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* pathLabel() const { return pathLabel_; }
    QLineEdit* pathEdit() const { return pathEdit_; }
    QToolButton* rootButton() const { return rootButton_; }
    QToolButton* upButton() const { return upButton_; }
    QToolButton* historyButton() const { return historyButton_; }

    // The cursor and the marks. The cursor is the list's current row; the marks are its
    // selected rows. Commands work on selectedRows().

    // Drops the marks and puts the cursor on row (clamped), brought to about the middle.
    void selectRow(int row);
    // Puts the cursor on row (clamped) and keeps the marks.
    void setCursorRow(int row);
    // What commands work on, in row order: the marked rows when there are any, otherwise the
    // cursor row. Empty only when the list is.
    std::vector<int> selectedRows() const;
    // The marked rows only, in row order.
    std::vector<int> markedRows() const;
    int currentRow() const;
    // Marks (or unmarks) row; ".." is never marked.
    void setMarked(int row, bool marked);
    bool isMarked(int row) const;
    // Ctrl+A: marks every row but "..".
    void selectAll();
    // Keypad "*": marks the unmarked rows and unmarks the marked ones.
    void invertMarks();
    // Keypad "+" and "-": marks or unmarks the rows whose name matches mask ("*.txt").
    void markMatching(const QString& mask, bool marked);
    // The names of the marked entries, and marking them again after a read.
    QStringList markedNames() const;
    void restoreMarks(const QStringList& names);
    // Reads the shown folder again and keeps the marks of the entries that still exist and the
    // cursor: on preferredName when it is there, else on the entry it was on, else on its row.
    void rereadKeepingPlace(const QString& preferredName = QString());
    // The active panel draws its cursor bar and highlights its path label.
    void setActive(bool active);
    void setColumnWidths(const std::vector<int>& widths);
    void showPathLabel();
    // Where the name text of row is drawn in the list's viewport (the slow second click
    // renames only there).
    QRect nameTextRect(int row) const;

    // Texts of the language table, or the built-in ones.
    std::function<QString(int line, const QString& builtIn)> text;

Q_SIGNALS:
    void activated(PanelWidget* self);
    // The cursor moved to another row (by a key, a click, a read or a command).
    void cursorMoved(PanelWidget* self);
    void switchPanelRequested();
    void selectionEcho(PanelWidget* self);
    void deleteRequested();
    // Keypad "+" (mark) or "-" (unmark): the rows that match a mask the user gives.
    void markByMaskRequested(PanelWidget* self, bool mark);
    // A slow second click on the row that was already selected: rename it in place.
    void renameRequested(PanelWidget* self);
    void columnWidthsChanged(PanelWidget* self);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRowPicked();
    void toggleCurrentAndAdvance();
    // Shift with a movement key: marks the rows the cursor passes over.
    void markWhileMoving(int key);
    // Shift+click: marks the rows from the cursor to row.
    void markUpTo(int row);
    // Brings row into view, to about the middle when it was outside.
    void bringIntoView(int row);
    // The viewport's mouse events that make up a slow second click.
    void trackSlowClick(QEvent* event);

    // Armed by a plain left press on the name text of the selected current row, clearly
    // longer than a double click after the press before; a double click, a drag or a press
    // elsewhere disarms it. It fires after the double-click interval.
    QTimer slowClick_;
    int slowClickRow_ = -1;
    // The last movement key's press moved the cursor and echoed the row.
    bool echoedByKey_ = false;
    QPoint slowClickPress_;
    QElapsedTimer lastPress_;
    int lastPressRow_ = -1;

    Panel& panel_;
    QComboBox* pathBox_;
    QLabel* driveSize_;
    QToolButton* rootButton_;
    QToolButton* upButton_;
    QTabBar* tabs_;
    QLabel* pathLabel_;
    QLineEdit* pathEdit_;
    QComboBox* filter_;
    QToolButton* historyButton_;
    PanelList* list_;
    QLabel* status_;
};
