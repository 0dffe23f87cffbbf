#pragma once
// Copy (F5), move (F6), new folder (F7) and delete (F8) on the panels. Each operation runs as a
// job on a worker; when it ends, the panels that show the job's own source or destination
// folder read them again. The window hands in its panels, dialogs and settings through
// FileCommandHost and connects its actions to the slots.
#include "platform/dialogs.h"
#include "platform/itemset.h"
#include "platform/job.h"
#include "platform/operationui.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Panel;
class QWidget;
struct PanelState;

namespace platform {
class Dialogs;
class JobList;
} // namespace platform

struct CommandSettings {
    bool english = false;
    bool confirmCopy = true;
    bool confirmMove = true;
    bool confirmDelete = true;
    // Off: the operation's progress window holds up the other windows until it ends.
    bool threadCopy = true;
    bool threadMove = true;
    bool threadDelete = true;
};

struct FileCommandHost {
    Panel* left = nullptr;
    Panel* right = nullptr;
    // The active panel; null when neither is.
    std::function<Panel*()> active;
    // The rows selected in a panel's list, in row order.
    std::function<std::vector<int>(const Panel& panel)> selectedRows;
    platform::Dialogs* dialogs = nullptr;
    std::function<CommandSettings()> settings;
    // A fresh OperationUi for one operation, created on the GUI thread. holdWindows: the
    // operation's windows hold up the others until it ends.
    std::function<std::unique_ptr<platform::OperationUi>(bool holdWindows)> makeUi;
    // Resolves names inside shell places; may be empty.
    platform::ItemSet::Resolver resolve;
    // The running jobs of the program.
    platform::JobList* jobs = nullptr;
    // The main window: its font measures shortened paths; may be null.
    QWidget* window = nullptr;
    // A text of the language table, or builtIn when no table is loaded.
    std::function<QString(int line, const QString& builtIn)> text;
    std::function<bool()> languageLoaded;
    // Shows a modal dialog and returns its result; tests fill the dialog and answer here.
    std::function<int(class QDialog& dialog)> execDialog;
    // A command on path missed its drive's deadline: says so (and has the drive asked again).
    // Empty: the message alone.
    std::function<void(const QString& path)> driveDoesNotAnswer;
};

// Says that the drive of path does not answer, as host tells it.
void tellDriveDoesNotAnswer(const FileCommandHost& host, const QString& path);

class FileCommands : public QObject {
    Q_OBJECT
public:
    explicit FileCommands(FileCommandHost host, QObject* parent = nullptr);
    ~FileCommands() override;

    // Whether any copy, move or delete still runs.
    bool workersRunning() const;
    // The close question, asked while a copy, move or delete runs. False when the user keeps
    // the window.
    bool mayClose();

    // Every panel not showing a shell place reads its folder again.
    void myRefresh();
    // Reads the panel's folder (or its shell place) again; then the cursor goes to row when
    // row >= 0.
    static void reread(Panel& panel, int row = -1);

    // Starts a copy of items into destination as F5 does after its question (drops and
    // pastes use it). source: the panel the items come from, whose cursor comes back when it
    // ends; may be null.
    platform::Job* startCopy(platform::ItemSet items, const QString& destination, Panel* source);
    platform::Job* startMove(platform::ItemSet items, const QString& destination, Panel* source);
    // Moves items to the trash as F8 does after its question (the search results use it).
    platform::Job* startDelete(platform::ItemSet items);

    // Copy, move, delete and new folder where a panel shows a folder inside an archive: each
    // takes the command (returns true) when a panel it concerns is in an archive.
    struct ArchiveHooks {
        std::function<bool(Panel& from, Panel& to, const CommandSettings& settings)> copy;
        std::function<bool(Panel& from, Panel& to, const CommandSettings& settings)> move;
        std::function<bool(Panel& panel, bool permanently, const CommandSettings& settings)> remove;
        std::function<bool(Panel& panel, const CommandSettings& settings)> makeFolder;
    };
    void setArchiveHooks(ArchiveHooks hooks) { archiveHooks_ = std::move(hooks); }

public Q_SLOTS:
    void MasolasActionExecute();
    void AthelyezesActionExecute();
    void UjKonyvtarLetrehozasaActionExecute();
    void TorlesActionExecute();
    // Shift+Del, Shift+F8: the selection deleted for good, not moved to the trash, after a
    // question of its own that says so (asked whatever the delete confirmation setting).
    void deletePermanently();

Q_SIGNALS:
    // A job ended and the panels were brought up to date.
    void workerFinished();

private:
    void copySelection();
    void moveSelection();
    void deleteSelection(bool permanently);
    void createFolder();

    Panel* other(Panel* panel) const;
    std::vector<int> selectedRows(const Panel& panel) const;
    void resetFilters();
    // Builds the items of names in folder on a worker (the folder may sit on a mount that does
    // not answer), then hands them to then; says why when they cannot be built.
    void withItems(const QString& folder, const QStringList& names,
                   std::function<void(platform::ItemSet items)> then);
    // Before a delete of items from source: the other panel leaves a folder among them or
    // inside them, for the folder of source.
    static void leaveDeleted(const Panel& source, Panel& other, const platform::ItemSet& items);
    // Runs one file operation as a job.
    // Where a copy or move goes: the folder, the one item's new name (empty: its own), and
    // whether the folder is made first.
    struct Destination {
        QString folder;
        QString newName;
        bool makeFolder = false;
    };
    // How a copy or move asks: whether it does, the question, and whether it then runs in the
    // background.
    struct TransferQuestion {
        bool confirm = true;
        bool background = true;
        QString text;
        QString title;
        platform::Buttons buttons;
        const char* label = nullptr;
    };
    // Copies or moves names of source's folder into the other panel's (or the destination
    // the question's box is given), once their items were built.
    void transfer(platform::JobKind kind, Panel* source, const QStringList& names,
                  const TransferQuestion& question);
    // The copy or move question with its destination box, then then with the destination;
    // nothing when the answer is not Yes or what was typed cannot be a destination (said to
    // the user). What was typed is looked at on a worker, with its drive's deadline.
    void askDestination(const QString& question, const QString& title, platform::Buttons buttons,
                        const char* label, const PanelState& source, const PanelState& target,
                        const QStringList& names,
                        std::function<void(const Destination& destination)> then);
    platform::Job* startOperation(platform::JobKind kind, platform::ItemSet items,
                                  const Destination& destination, Panel* source, bool background,
                                  bool permanently = false);
    // After a job: every panel that shows the destination, or the sources' folder of a move or
    // delete, reads it again; a panel inside a moved or deleted item goes to that folder. The
    // source panel's cursor goes back to the row it was on.
    void jobEnded(const platform::Job& job, Panel* source, int sourceRow);

    FileCommandHost host_;
    ArchiveHooks archiveHooks_;
};
