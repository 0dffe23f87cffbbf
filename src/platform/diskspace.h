#pragma once
// Notices changes of a volume's free space by polling it (one statvfs per interval) and
// reports only a change.
#include "platform/volumes.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace platform {

class TDiskSpace : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 2000;

    // Reads the present values of root at once, without reporting them.
    TDiskSpace(const Volumes& volumes, const QString& root, QObject* parent = nullptr,
               int intervalMs = DefaultIntervalMs);

    QString DiskRoot() const { return root_; }
    // Watches another volume from now on; its present values are read, not reported.
    void setDiskRoot(const QString& root);
    // Free bytes available to the user and total bytes; -1 when unknown.
    std::int64_t DiskFree() const { return free_; }
    std::int64_t DiskTotal() const { return total_; }

    std::function<void(TDiskSpace& watcher, std::int64_t freeBytes, std::int64_t totalBytes)>
        OnSpaceChange;

    // One check, as the timer does it: a failing read sets both values to -1 and reports
    // nothing; equal values report nothing; otherwise they are stored and reported.
    void poll();

private:
    void readQuietly();

    const Volumes& volumes_;
    QString root_;
    std::int64_t free_ = -1;
    std::int64_t total_ = -1;
    QTimer timer_;
};

// The errno that makes a drive not ready (statvfs of its mount point fails), or 0 when it is
// ready.
int driveReadyError(const QString& mountPoint);

} // namespace platform
