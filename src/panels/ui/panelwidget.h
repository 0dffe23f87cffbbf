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

    // Clamps, selects only that row, makes it current and brings it to about the middle.
    void selectRow(int row);
    std::vector<int> selectedRows() const;
    int currentRow() const;
    void selectAll();
    void setColumnWidths(const std::vector<int>& widths);
    void showPathLabel();
    // Where the name text of row is drawn in the list's viewport (the slow second click
    // renames only there).
    QRect nameTextRect(int row) const;

    // Texts of the language table, or the built-in ones.
    std::function<QString(int line, const QString& builtIn)> text;

Q_SIGNALS:
    void activated(PanelWidget* self);
    void switchPanelRequested();
    void selectionEcho(PanelWidget* self);
    void deleteRequested();
    // A slow second click on the row that was already selected: rename it in place.
    void renameRequested(PanelWidget* self);
    void columnWidthsChanged(PanelWidget* self);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRowPicked();
    void toggleCurrentAndAdvance();
    // The viewport's mouse events that make up a slow second click.
    void trackSlowClick(QEvent* event);

    // Armed by a plain left press on the name text of the selected current row, clearly
    // longer than a double click after the press before; a double click, a drag or a press
    // elsewhere disarms it. It fires after the double-click interval.
    QTimer slowClick_;
    int slowClickRow_ = -1;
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
