#pragma once
// Notices changes of a volume's free space by asking it again every interval (through
// DriveStates, so a drive that does not answer never holds up the window) and reports only a
// change. It can be paused while nobody looks.
#include "platform/drivestates.h"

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

    // Takes the present values of root as known, without reporting them.
    TDiskSpace(DriveStates& drives, const QString& root, QObject* parent = nullptr,
               int intervalMs = DefaultIntervalMs);

    QString DiskRoot() const { return root_; }
    // Watches another volume from now on; its present values are taken, not reported.
    void setDiskRoot(const QString& root);
    // Free bytes available to the user and total bytes; -1 when unknown.
    std::int64_t DiskFree() const { return free_; }
    std::int64_t DiskTotal() const { return total_; }

    std::function<void(TDiskSpace& watcher, std::int64_t freeBytes, std::int64_t totalBytes)>
        OnSpaceChange;

    // One check, as the timer does it: asks the drive again.
    void poll();
    // Stops asking (the window is not in use: an idle program wakes for nothing), or asks at
    // once and every interval again.
    void pause();
    void resume();

private:
    // An answer about the watched drive: a failure sets both values to -1 and reports
    // nothing; equal values report nothing; otherwise they are stored and reported.
    void take(const DriveStatus& status);
    void readQuietly();

    DriveStates& drives_;
    bool quiet_ = true; // the next answer is the present value, not a change
    QString root_;
    std::int64_t free_ = -1;
    std::int64_t total_ = -1;
    QTimer timer_;
};

} // namespace platform
