#pragma once
// The keys that users of other two-panel file managers bring along, where the program's own
// keys leave them free: Ctrl+R re-read, Ctrl+PgUp parent folder, Alt+Left and Alt+Right back
// and forward, Ctrl+T, Ctrl+W and Ctrl+Tab for tabs, Ctrl+U swap the panels, Ctrl+H hidden
// files, Shift+F6 rename, Alt+Enter properties; and in the lists keypad "+" and "-" to mark
// and unmark by a mask. Keypad "*" (invert the marks) is the list's own.
#include <QObject>

class MainForm;
class PanelWidget;
class QAction;

class PanelKeys : public QObject {
    Q_OBJECT
public:
    explicit PanelKeys(MainForm& form);

    QAction* parentAction = nullptr;
    QAction* backAction = nullptr;
    QAction* forwardAction = nullptr;
    QAction* newTabAction = nullptr;
    QAction* closeTabAction = nullptr;
    QAction* nextTabAction = nullptr;
    QAction* swapAction = nullptr;
    QAction* hiddenAction = nullptr;

    // Ctrl+U: each panel shows what the other one showed, with the cursor on the same entry.
    void swapPanels();
    // Ctrl+H: dot files shown or hidden in both panels; the choice is kept in the
    // configuration.
    void toggleHidden();
    // Keypad "+" or "-" in a list: asks for a mask and marks or unmarks what matches.
    void markByMask(PanelWidget* panel, bool mark);

private:
    QAction* add(QKeyCombination key, void (PanelKeys::*slot)());
    void goUp();
    void goBack();
    void goForward();
    void newTab();
    void closeTab();
    void nextTab();

    MainForm& form_;
    QString lastMarkMask_ = QStringLiteral("*");
    QString lastUnmarkMask_ = QStringLiteral("*");
};
