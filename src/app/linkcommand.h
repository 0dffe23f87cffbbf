#pragma once
// Ctrl+Shift+F5: a link to the item under the active panel's cursor, made in the other panel's
// folder. The link question shows what it leads to and where it goes, with the name to edit
// and a check box for a hard link; the link is made on a worker (the folder may sit on a drive
// that does not answer), and the other panel shows it under its cursor.
#include <QObject>
#include <functional>

class MainForm;
class QAction;
class QDialog;
class LinkDialog;

class LinkCommand : public QObject {
    Q_OBJECT
public:
    explicit LinkCommand(MainForm& form);

    QAction* action = nullptr;
    // Shows the link question modally and returns its result; tests fill it and answer here.
    std::function<int(LinkDialog& dialog)> execDialog;

    void run();

private:
    void retranslate();

    MainForm& form_;
};
