#pragma once
// Watches one folder (optionally its subtree) for changes made by anyone. A worker thread
// waits on inotify; its reports reach OnChange on the thread that owns the monitor (the main
// thread), batched so that a burst of changes costs few wake-ups there.
#include <QObject>
#include <QString>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>

namespace platform {

// Kinds of change to report; the order is the bit number in TActionsToWatch.
enum TActionToWatch {
    awChangeFileName = 0,
    awChangeDirName,
    awChangeAttributes,
    awChangeSize,
    awChangeLastWrite,
    awChangeLastAccess,
    awChangeCreation,
    awChangeSecurity,
};

using TActionsToWatch = std::bitset<8>;

TActionsToWatch actionSet(std::initializer_list<TActionToWatch> actions);
inline TActionsToWatch allActions() {
    return TActionsToWatch().set();
}

enum TDirectoryMonitorAction {
    daUnknown,
    daFileAdded,
    daFileRemoved,
    daFileModified,
    daFileRenamedOldName,
    daFileRenamedNewName,
    daFolderGone, // the watched folder itself was deleted, moved away or unmounted
};

class TDirectoryMonitor : public QObject {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(TDirectoryMonitor& monitor,
                                             TDirectoryMonitorAction action, const QString& path)>;

    explicit TDirectoryMonitor(QObject* parent = nullptr);
    ~TDirectoryMonitor() override;

    // Setting a different value restarts a running monitor.
    QString Directory() const { return directory_; }
    void setDirectory(const QString& directory);
    TActionsToWatch Actions() const { return actions_; }
    void setActions(TActionsToWatch actions);
    bool Subdirectories() const { return subdirectories_; }
    void setSubdirectories(bool subdirectories);

    // Called on the owning thread with the full path of the changed item.
    ChangeHandler OnChange;

    // Start replaces a running worker, which sets up its watches on its own thread (the folder
    // may sit on a mount that does not answer). A folder that cannot be watched gives a worker
    // that ends at once (no reports). Stop wakes the worker and returns at once, without
    // waiting for it; reports it posted and that were not delivered yet are dropped.
    void Start();
    void Stop();
    bool Active() const { return worker_ != nullptr; }
    // The worker has set up its watches: every change from now on is reported.
    bool Watching() const;

    // The inotify event mask that watches the given kinds of change.
    static std::uint32_t inotifyMask(TActionsToWatch actions);

    struct Channel;
    struct Worker;

private:
    void deliver(const std::shared_ptr<Channel>& channel);
    void restartIfActive();

    QString directory_;
    TActionsToWatch actions_ = allActions();
    bool subdirectories_ = true;
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<Channel> channel_;
};

} // namespace platform
