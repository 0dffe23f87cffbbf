#pragma once
// The command line's history and insertions, Commands › Command line:
// - Ctrl+E / Ctrl+X: the previous / next command of the history into the box. Ctrl+E works
//   anywhere in the window and takes the focus to the box; Ctrl+X walks while the box has the
//   focus (elsewhere it cuts files to the clipboard, as before).
// - Ctrl+Enter: the name under the active panel's cursor, Ctrl+Shift+Enter its full path,
//   Ctrl+P the active panel's folder, each quoted for the shell, into the command at the text
//   cursor; the box takes the focus, and Esc there gives it back to the panel.
// The history (console::CommandHistory) keeps the commands run from the box across starts, in
// the configuration folder; it is read and written on workers.
#include "console/commandhistory.h"

#include <QObject>
#include <QString>

class CommandLineBox;
class MainForm;
class QAction;
class QMenu;

class CommandLineCommands : public QObject {
    Q_OBJECT
public:
    explicit CommandLineCommands(MainForm& form);

    QAction* previousAction = nullptr;
    QAction* nextAction = nullptr;
    QAction* nameAction = nullptr;
    QAction* pathAction = nullptr;
    QAction* folderAction = nullptr;

    const console::CommandHistory& history() const { return history_; }
    // The history's file in the configuration folder.
    static QString historyPath();
    // Waits until the history written last is on disk (for tests); false after ten seconds.
    static bool waitForSaves();

    // A command ran from the box: it goes to the front of the history, which is written.
    void commandRan(const QString& command);
    void previous();
    void next();
    void insertName();
    void insertPath();
    void insertFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void historyRead(const QStringList& entries);
    void save();
    // The entry under the active panel's cursor: its name and full path; false when there is
    // none.
    bool cursorEntry(QString* name, QString* path) const;

    MainForm& form_;
    CommandLineBox* box_;
    QMenu* menu_ = nullptr;
    console::CommandHistory history_;
};
