#pragma once
// The strip above the panels with one row of drive buttons per panel: a button per drive of
// the drive list, then the computer button. Each row is one radio group. A row that does not
// fit into its half of the strip wraps onto more lines and the strip grows.
#include "panels/drivelist.h"
#include "panels/panelstate.h"

#include <QSet>
#include <QWidget>
#include <array>
#include <vector>

class QButtonGroup;
class QToolButton;

class DriveButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonHeight = 30;
    static constexpr int LineHeight = 32;
    static constexpr int MinButtonWidth = 40;
    static constexpr int MaxButtonWidth = 110;

    explicit DriveButtons(QWidget* parent = nullptr);

    // Builds both rows anew from the list (its drives, then the computer).
    void rebuild(const DriveList& list);
    // Presses the button of a drive (by mount point) in one row, or the computer button when
    // drive is empty or not in the row.
    void press(PanelSide side, const QString& drive);
    void pressComputer(PanelSide side);

    // Buttons of a row in order, the computer button last.
    const std::vector<QToolButton*>& buttons(PanelSide side) const {
        return rows_[size_t(side)].buttons;
    }
    QToolButton* computerButton(PanelSide side) const;
    // The mount point of a row's pressed drive button; empty when the computer is pressed.
    QString pressedDrive(PanelSide side) const;
    // Marks a drive's buttons as not responding (greyed, said so in the hint), or normal.
    void setResponding(const QString& drive, bool responding);
    // Height the strip needs for width (every line is LineHeight high).
    int heightFor(int width) const;

Q_SIGNALS:
    void driveClicked(PanelSide side, const QString& mountPoint);
    void computerClicked(PanelSide side);
    // A right-button press on a drive button.
    void drivePropertiesRequested(PanelSide side, const QString& mountPoint);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        std::vector<QToolButton*> buttons;
        std::vector<QString> drives; // per button; empty for the computer
        QButtonGroup* group = nullptr;
    };
    // Places a row's buttons from x0 in a band of the given width; returns the lines used.
    int placeRow(const Row& row, int x0, int width, bool move) const;
    void relayout();
    void showResponding(QToolButton* button, bool responding);

    std::array<Row, 2> rows_;
    QSet<QString> notResponding_;
};
