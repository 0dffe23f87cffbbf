#pragma once
// Ctrl+M (File › Multi-rename): the multi-rename window over the active panel's marked entries
// (or the one under the cursor). The preview starts from the names the panel lists and takes
// the folder's full list (hidden names too) once a worker has read it.
#include <QObject>
#include <functional>

class MainForm;
class MultiRenameForm;
class QAction;

class MultiRenameCommand : public QObject {
    Q_OBJECT
public:
    explicit MultiRenameCommand(MainForm& form);

    QAction* action = nullptr;
    // Shows the window modally; tests replace it to work the window and close it.
    std::function<void(MultiRenameForm& window)> execWindow;

    void run();

private:
    void retranslate();

    MainForm& form_;
};
