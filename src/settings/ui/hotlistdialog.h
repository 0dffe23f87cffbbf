#pragma once
// Folder hotlist > Configure: the bookmarked folders in their order, to remove, rename and
// move. Every change goes straight into the hotlist it was given (kept at exit with the other
// settings). Keys in the list: Delete removes, F2 renames, Ctrl+Up and Ctrl+Down move.
#include <QDialog>

class Hotlist;
class QListWidget;
class QPushButton;

namespace platform {
class Dialogs;
}

class HotlistDialog : public QDialog {
    Q_OBJECT
public:
    HotlistDialog(Hotlist& hotlist, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    void removeCurrent();
    void renameCurrent();
    void moveCurrent(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(int current);
    void updateButtons();

    Hotlist& hotlist_;
    platform::Dialogs& dialogs_;
    QListWidget* list_;
    QPushButton* remove_;
    QPushButton* rename_;
    QPushButton* up_;
    QPushButton* down_;
};
