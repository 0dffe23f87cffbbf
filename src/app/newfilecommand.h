#pragma once
// Shift+F4, File > New file: asks for a name, makes the file empty in the active panel's
// folder when there is none of that name (an existing file is never truncated), puts the
// cursor on it and opens it in the text editor, as F4 does.
#include <QObject>

class MainForm;
class QAction;

class NewFileCommand : public QObject {
    Q_OBJECT
public:
    explicit NewFileCommand(MainForm& form);

    QAction* action() const { return action_; }
    void run();

private:
    void retranslate();
    void openInEditor(const QString& path);

    MainForm& form_;
    QAction* action_;
};
