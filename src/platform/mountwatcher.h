#pragma once
// Tells when a volume is mounted or unmounted: the kernel flags /proc/self/mountinfo as
// exceptional whenever the mount table changes.
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace platform {

class MountWatcher : public QObject {
    Q_OBJECT
public:
    // Changes that come in a burst (a desktop mounting several partitions) are reported once,
    // settleMs after the last one.
    explicit MountWatcher(QObject* parent = nullptr, int settleMs = 200);
    ~MountWatcher() override;
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    bool isWatching() const { return fd_ >= 0; }

Q_SIGNALS:
    void mountTableChanged();

private:
    void acknowledge();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
};

} // namespace platform
