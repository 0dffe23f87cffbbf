#pragma once
// The popup menu both panel lists share. A right click on a list makes its panel active,
// selects the clicked row the way file managers do (a row already in the selection keeps the
// selection) and opens the menu at the mouse; the Menu key and Shift+F10 open it at the
// cursor row. Each entry triggers one of the main window's actions.
#include "app/panelpopupentries.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <map>

class PanelWidget;
class QAction;
class QMenu;
class QWidget;

class PanelPopupMenu : public QObject {
    Q_OBJECT
public:
    using Entry = PanelPopupEntries::Entry;
    using TextFn = std::function<QString(int line, const QString& builtIn)>;

    // The menu belongs to window; text gives the language table's lines or the built-in texts.
    PanelPopupMenu(TextFn text, QWidget* window);
    ~PanelPopupMenu() override;

    // The command behind an entry. Entries without a command are left out of the menu.
    void setCommand(Entry entry, QAction* command);
    // The panel's list opens the menu from now on.
    void attach(PanelWidget* panel);

    QMenu* menu() const { return menu_; }
    // The menu's own item for an entry, or null when the entry has no command.
    QAction* entryAction(Entry entry) const;

    // The menu is about to open over panel: captions and the shown entries are set.
    void bal_PopupMenuPopup(PanelWidget* panel);
    // Makes panel active, selects the row at the list viewport's pos (if any) and opens the
    // menu at globalPos.
    void openFromMouse(PanelWidget* panel, const QPoint& viewportPos, const QPoint& globalPos);
    // Opens the menu over panel's cursor row, or the top of the list without one.
    void openFromKeyboard(PanelWidget* panel);

Q_SIGNALS:
    // A row of panel was picked with the right button: the window echoes it as for a click.
    void rowPicked(PanelWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void popupAt(PanelWidget* panel, const QPoint& globalPos);
    PanelWidget* panelOf(QObject* watched) const;

    TextFn text_;
    QMenu* menu_;
    std::map<Entry, QAction*> commands_;
    std::map<Entry, QAction*> items_;
    std::vector<PanelWidget*> panels_;
    PanelPopupEntries::Visibility shown_;
};
