#pragma once
// Alt+F5 (File menu, the panels' popup menu): packs the marked items of the active panel (or
// the one under the cursor) into a new archive in the other panel's folder. The pack question
// (archivefs::PackForm) chooses the name, format, level, password and whether each item gets
// an archive of its own; the packing is a job (archivefs::ArchivePacker) with the engine's
// progress window, Cancel and conflict question, and the panels showing the folder read it
// again when it ends.
#include <QObject>
#include <functional>

class MainForm;
class QAction;

namespace archivefs {
class PackForm;
}

class PackCommand : public QObject {
    Q_OBJECT
public:
    explicit PackCommand(MainForm& form);

    QAction* action = nullptr;
    // Shows the pack question modally and returns its result; tests fill it and answer here.
    std::function<int(archivefs::PackForm& dialog)> execDialog;

    void run();

private:
    void retranslate();

    MainForm& form_;
};
