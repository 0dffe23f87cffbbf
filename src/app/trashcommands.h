#pragma once
// The trash as a place to work in: restore the marked items of the trash to where they were
// deleted from (Ctrl+Shift+R, while the active panel shows the trash), and empty the trash
// (Ctrl+Shift+Del). Both ask first and run through the file operation engine as a job; the
// panels that show the trash or a folder an item went back to are read again afterwards.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class MainForm;
class QAction;

class TrashCommands : public QObject {
    Q_OBJECT
public:
    explicit TrashCommands(MainForm& form);

    QAction* restoreAction = nullptr;
    QAction* emptyAction = nullptr;

    // The marked items (or the cursor's) of the trash shown in the active panel go back.
    void restoreSelection();
    // Everything in every trash folder goes for good.
    void emptyTrash();

    // One line of the restore question: the name and the folder it goes back to.
    struct Return {
        QString name;
        QString folder; // empty when the trash does not say where the item came from
    };
    // The restore question: every item with its folder, the first ten of a longer list.
    static QString restoreQuestion(const std::vector<Return>& items);
    // The question before emptying; itemCount < 0 when it is not known.
    static QString emptyQuestion(int itemCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    // Restore is offered while the active panel shows the trash.
    void updateEnabled();
    // A job of the engine has ended: the panels that show the trash or one of folders read
    // again.
    void refreshAfter(const QStringList& folders);

    MainForm& form_;
};
