#pragma once
// Shift+Del and Shift+F8, File > Delete permanently: the selection is deleted for good, past
// the trash, after a question that says so (FileCommands::deletePermanently).
#include <QObject>

class MainForm;
class QAction;

class PermanentDeleteCommand : public QObject {
    Q_OBJECT
public:
    explicit PermanentDeleteCommand(MainForm& form);

    QAction* action() const { return action_; }

private:
    void retranslate();

    QAction* action_;
};
