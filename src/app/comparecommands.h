#pragma once
// Commands › Compare folders (Shift+F2): what differs between the two panels' listings is
// marked, in both panels (compare::PanelComparison); the work runs on a worker, and a listing
// read anew meanwhile drops its result. Commands › Synchronise folders (Ctrl+Shift+F2): the
// synchronise window on the two panels' folders; the panels are read again after a run.
#include <QObject>

class MainForm;
class QAction;

class CompareCommands : public QObject {
    Q_OBJECT
public:
    explicit CompareCommands(MainForm& form);

    QAction* compareAction = nullptr;
    QAction* synchroniseAction = nullptr;

    void comparePanels();
    void openSynchronise();

Q_SIGNALS:
    // The marks of a comparison are on the panels (for the tests).
    void marked();

private:
    void retranslate();
    void rereadPanels();

    MainForm& form_;
    // Counts comparisons: only the last one marks.
    unsigned generation_ = 0;
};
