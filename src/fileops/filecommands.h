#pragma once
// Copy (F5), move (F6), new folder (F7) and delete (F8) on the panels, the workers they start
// and the completion handlers that bring the panels up to date. The window hands in its panels,
// dialogs and settings through FileCommandHost and connects its actions to the slots.
#include "fileops/copythread.h"
#include "fileops/deletethread.h"
#include "fileops/movethread.h"

#include "platform/itemset.h"
#include "platform/operationui.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class PanelWidget;
class QDialog;
class QWidget;

namespace platform {
class Dialogs;
}

struct CommandSettings {
    bool english = false;
    bool confirmCopy = true;
    bool confirmMove = true;
    bool confirmDelete = true;
    bool threadCopy = true;
    bool threadMove = true;
    bool threadDelete = true;
};

struct FileCommandHost {
    PanelWidget* left = nullptr;
    PanelWidget* right = nullptr;
    // The active panel; null when neither is.
    std::function<PanelWidget*()> active;
    platform::Dialogs* dialogs = nullptr;
    std::function<CommandSettings()> settings;
    // A fresh OperationUi for one operation, created on the GUI thread.
    std::function<std::unique_ptr<platform::OperationUi>()> makeUi;
    // Resolves names inside shell places; may be empty.
    platform::ItemSet::Resolver resolve;
    // The main window: its font measures shortened paths; may be null.
    QWidget* window = nullptr;
    // A text of the language table, or builtIn when no table is loaded.
    std::function<QString(int line, const QString& builtIn)> text;
    std::function<bool()> languageLoaded;
    // Shows a modal dialog and returns its result; tests fill the dialog and answer here.
    std::function<int(QDialog& dialog)> execDialog;
};

// How the pending copy started; tells the copy's completion which panel to refresh.
enum class CopyOrigin { Idle = 0, DragFromLeft, DragFromRight, Keyboard, DropOnLeft, DropOnRight };

class FileCommands : public QObject {
    Q_OBJECT
public:
    explicit FileCommands(FileCommandHost host, QObject* parent = nullptr);
    ~FileCommands() override;

    CopyOrigin copyOrigin() const { return copyOrigin_; }
    void setCopyOrigin(CopyOrigin origin) { copyOrigin_ = origin; }

    TVxSCopyThread* Start_VxSCopyThread() const { return copyThread_; }
    TVxSMoveThread* Start_VxSMoveThread() const { return moveThread_; }
    TVxSDeleteThread* Start_VxSDeleteThread() const { return deleteThread_; }
    // Whether any worker still runs.
    bool workersRunning() const;

    // The close question: one per running worker. False when the user keeps the window.
    bool mayClose();

    // Every panel not showing a shell place reads its folder again.
    void myRefresh();
    // Re-reads the panel's folder (or its shell place in shell mode).
    static void reread(PanelWidget* panel);

public Q_SLOTS:
    void MasolasActionExecute();
    void AthelyezesActionExecute();
    void UjKonyvtarLetrehozasaActionExecute();
    void TorlesActionExecute();

Q_SIGNALS:
    // A worker ended and its completion handler ran.
    void workerFinished();

private:
    void Masolas();
    void Athelyezes();
    void Torles();
    void UjKonyvtarLertehozasa();

    void ThreadCopyTerminated(TVxSCopyThread* sender);
    void ThreadMoveTerminated(TVxSMoveThread* sender);
    void ThreadDeleteTerminated(TVxSDeleteThread* sender);

    PanelWidget* other(PanelWidget* panel) const;
    // After a copy: the target panel reads its folder again, and so does the source panel when
    // it shows the same folder; then (or when cursorBack is set) the source list's cursor goes
    // back to its remembered row.
    void rereadCopyTarget(PanelWidget* target, bool cursorBack);
    std::optional<platform::ItemSet> DataObjectFromNames(const QString& folder,
                                                         const QStringList& names);
    // Starts the operation on a worker made by makeWorker when threaded is set (kept in slot,
    // completed by handler on this thread), else runs runHere at once. True when it ran here:
    // the caller then brings the panels up to date itself.
    template <class Worker, class MakeWorker, class RunHere>
    bool startWorkerOrRun(bool threaded, QPointer<Worker>& slot,
                          void (FileCommands::*handler)(Worker*), MakeWorker makeWorker,
                          RunHere runHere);

    FileCommandHost host_;
    CopyOrigin copyOrigin_ = CopyOrigin::Idle;
    QPointer<TVxSCopyThread> copyThread_;
    QPointer<TVxSMoveThread> moveThread_;
    QPointer<TVxSDeleteThread> deleteThread_;
};
