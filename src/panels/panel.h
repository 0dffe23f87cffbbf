#pragma once
// One file panel without its widgets: reading, sorting and every navigation of the panel.
// The main window forwards events here and follows the signals.
//
// Reading never happens on the main thread: a read runs on a worker of its own and its result
// is swapped in on the main thread, followed by readDone() and then by whatever the navigation
// that asked for it does next (tabs, the cursor). A read overtaken by the next one is dropped;
// its thread is left to finish on its own, because a thread stuck in the kernel on a mount
// that does not answer cannot be interrupted.
#include "panels/folderreader.h"
#include "panels/iconworker.h"
#include "panels/nameindex.h"
#include "panels/panelmodel.h"
#include "panels/panelstate.h"
#include "panels/storedbitsworker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class DeadlineCall;
class Dialogs;
class IconList;
class Job;
class JobList;
class Launcher;
class ShellNamespace;
class Volumes;
} // namespace platform

struct PanelServices {
    const platform::Volumes& volumes;
    const platform::ShellNamespace& shell;
    platform::Dialogs& dialogs;
    platform::Launcher& launcher;
    platform::IconList& icons;
    // The interface language of the built-in messages: true for English.
    std::function<bool()> english;
    // Where the folder-size sums run; none: Space does nothing.
    platform::JobList* jobs = nullptr;
};

class Panel : public QObject {
    Q_OBJECT
public:
    // How a read went, for the step that follows it.
    struct ReadOutcome {
        bool refused = false; // nothing was listed (the folder could not be entered)
        int error = 0;        // errno of the listing, or why it was refused
        QString cursorName;   // the item to put the cursor on (a followed link's target)
        QString failedFolder; // a folder that opened but could not be listed
        // Archives: why nothing could be listed (shown when the read ends), a private copy of
        // the archive's file that was entered, and a password the archive still needs.
        QString reason;
        QString openCopy;
        std::shared_ptr<void> copyHolder;
        bool needsPassword = false;
        bool wrongPassword = false;
        QString passwordFor;
    };
    using Then = std::function<void(const ReadOutcome& outcome)>;

    // A read that takes longer than this shows the reading state.
    static constexpr int SlowReadMs = 150;
    // Folders larger than this are sorted again by a read on a worker, not on the main thread.
    static constexpr std::size_t MainThreadSortLimit = 50000;

    Panel(PanelSide side, const PanelServices& services, QObject* parent = nullptr);
    ~Panel() override;

    // Where the panel starts, before its first read: the stored folder, drive and sort.
    void setStartPosition(const QString& folder, const QString& drive, int sortColumn,
                          bool ascending);

    const PanelState& state() const { return state_; }
    // The small flags that the widgets, the change watch and the commands keep on the panel
    // (remembered row and name, renaming, changed). The listing itself only changes through
    // the reads below.
    PanelState& state() { return state_; }
    PanelModel& model() { return model_; }
    const PanelModel& model() const { return model_; }
    // Reads the icons that need the files themselves, after each read.
    IconWorker& iconWorker() { return iconWorker_; }
    const IconWorker& iconWorker() const { return iconWorker_; }
    // Reads the stored attribute bits of a big folder after its listing is shown.
    const StoredBitsWorker& storedBitsWorker() const { return storedBitsWorker_; }

    // Reads; each ends with readDone() and then calls then (on this thread). A later read
    // drops an earlier one that has not ended: neither its listing nor its then is used.
    void readFolder(const QString& path, Then then = {});
    void readShellPlace(const QString& parsingName, Then then = {});
    void readRootView(Then then = {});
    // Lists path only when it is a folder that can be listed; refused otherwise.
    void readExistingFolder(const QString& path, Then then);
    // The shown folder or place again.
    void reread(Then then = {});
    // Sorts the list again with the panel's sort settings.
    void resort(Then then = {});
    bool isReading() const { return pending_ != nullptr; }
    // A read has been under way longer than SlowReadMs.
    bool isReadingSlowly() const { return slow_; }
    // What is being read (a folder or a place's parsing name); empty when nothing is.
    QString readingTarget() const;
    // Esc: forgets the read under way (the panel keeps what it shows) and stops the panel's
    // folder-size sums.
    void stopWork();

    // Navigation. Each reads, then reports navigated() for the tabs and asks for a row.
    // Lists folder and puts the cursor on the entry named cursorName (row 0 when empty or
    // missing).
    void navigateTo(const QString& folder, const QString& cursorName = QString());
    // withApplication: a file opens with its application even when the file handler would
    // take it (Shift+Enter).
    void openEntry(int row, bool withApplication = false);
    // Takes the files that Enter does something else with than open them (a checksum file is
    // checked); returns whether it took the file.
    using FileHandler = std::function<bool(const QString& path)>;
    void setFileHandler(FileHandler handler) { fileHandler_ = std::move(handler); }
    // Enter on an archive, or on a file inside one: lists the archive's root (an archive inside
    // an archive opens the same way), or opens a private copy of a file of an archive.
    void enterArchive(const QString& path);
    void goUp(bool backspace);
    void goRoot();
    // Enter in the path edit box. A text that is no existing folder is refused with
    // typedPathRefused().
    void goToTypedPath(const QString& text);
    void applyFilter(const QString& mask);
    // Space: the total size of the folder at row, summed by a job and shown in its size
    // column when it ends.
    void folderSize(int row);
    // A click on a column header; the cursor stays on its entry.
    void headerClicked(int column);

    // The row of the entry called name: the exact name first, then one that differs only in
    // case; folders only when folder is set. -1 when none.
    int findRowByName(const QString& name, bool folder = false) const;
    // The exact name only; -1 when none.
    int findRowByExactName(const QString& name) const;
    // The row shown as caption ("[name]" for a folder or a drive, the name otherwise), found by
    // its name as findRowByName does; 0 when none.
    int findRowByCaption(const QString& caption) const;
    // Type-ahead: the first row from start on (wrapping around) whose name begins with prefix,
    // without regard to case; ".." is never found. -1 when none.
    int findRowByPrefix(const QString& prefix, int start) const;
    // The row of the folder called name, or 0.
    int findFolderRow(const QString& name) const;
    // The path label text: the folder, or the display path of a shell place.
    QString pathText() const;
    // Full path of the entry at row, or empty.
    QString entryPath(int row) const;

    static QString parentFolder(const QString& path);
    static QString lastComponent(const QString& path);

Q_SIGNALS:
    void readDone();
    // The reading state began (true, after SlowReadMs) or ended (false).
    void readingChanged(bool reading);
    void selectRowRequested(int row);
    void filterResetRequested();
    // The command-line box echoes the name of the opened or picked entry.
    void commandLineEcho(const QString& text);
    // The folder could not be entered and the user asked to restart elevated there.
    void restartElevatedRequested(const QString& folder);
    // A navigation moved the panel: tabs follow it.
    void navigated(const QString& target, const QString& caption);
    // A folder opened but could not be listed; the panel kept what it showed.
    void readFailed(const QString& folder, int error);
    // The typed path names no folder.
    void typedPathRefused(const QString& text, int error);
    // A file was opened whose type no application handles: the window offers open-with.
    // Without a receiver the panel says so in a message.
    void openWithRequested(const QString& path);
    // A folder-size sum ended at row, with the number of folders that could not be read and
    // the first reason.
    void folderSizeDone(int row, int unreadable, const QString& reason);

private:
    struct Request;
    struct Pending;
    struct SharedRead;
    // The reads that a request may still join. Main thread only.
    static std::vector<std::shared_ptr<SharedRead>>& joinableReads();

    void startRead(Request request, Then then);
    void finishRead(const std::shared_ptr<Pending>& pending, PanelState result,
                    const ReadOutcome& outcome, std::vector<QString> iconNames, NameIndex index,
                    std::vector<IconWorker::Item> iconItems,
                    std::vector<StoredBitsWorker::Item> storedItems);
    // The name index of the entries as they are; rebuilt when they were changed in place.
    const NameIndex& nameIndex() const;
    void setSlow(bool slow);
    void startIconWorker();
    void startIconWorker(std::vector<IconWorker::Item> items);
    // The rows whose icons the icon worker reads; a pass over every entry, so a read makes
    // the list on its own thread.
    static std::vector<IconWorker::Item> iconWorkItems(const PanelState& state);
    void applyIcon(unsigned generation, int row, const IconWorker::Icon& icon);
    // The rows whose stored attribute bits the listing left to the worker.
    static std::vector<StoredBitsWorker::Item> storedWorkItems(const PanelState& state);
    void applyStoredBits(unsigned generation, const std::vector<StoredBitsWorker::Bits>& bits);
    void enterFolder(const QString& path, bool parent);
    void followLink(const QString& path);
    // withApplication: with its application, not with the file handler, and an archive too.
    void openFile(const QString& path, bool withApplication = false);
    // The row of an item the panel came from: a folder of that name, else any item.
    int cameFromRow(const QString& name) const;
    void readAppDataFolder();
    void emitNavigated();
    bool english() const;

    PanelState state_;
    PanelServices services_;
    std::shared_ptr<const FolderReader> reader_;
    PanelModel model_;
    IconWorker iconWorker_;
    StoredBitsWorker storedBitsWorker_;
    mutable NameIndex index_;
    void cancelRead();

    std::shared_ptr<Pending> pending_;
    std::vector<QPointer<platform::Job>> sums_;
    QTimer slowTimer_;
    bool slow_ = false;
    // Enter on a file: opening it waits for its mount on a worker.
    platform::DeadlineCall* open_ = nullptr;
    FileHandler fileHandler_;
    // Private copies of archive files handed to programs: kept while the program runs.
    std::vector<std::shared_ptr<void>> openedCopies_;
};
