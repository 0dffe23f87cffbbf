#pragma once
// What the windows know about each drive's free space and health, kept on the main thread.
// Drives are asked on worker threads, each with its own deadline, so a mount that does not
// answer never holds up the window: it shows as not responding and is asked again later.
#include "platform/volumes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace platform {

class DriveStates : public QObject {
    Q_OBJECT
public:
    explicit DriveStates(const Volumes& volumes, QObject* parent = nullptr);
    // Waits for the questions under way, each at most its deadline.
    ~DriveStates() override;

    // The last answer for drive (a mount point); Unknown before the first one.
    DriveStatus status(const QString& drive) const;
    // Asks drive again on a worker unless a question is already under way; changed() follows
    // when the answer differs from the last one.
    void refresh(const QString& drive);
    // Whether a question for drive is under way.
    bool isAsking(const QString& drive) const { return asking_.contains(drive); }

Q_SIGNALS:
    void changed(const QString& drive);

private:
    struct Questions;

    void answer(const QString& drive, const DriveStatus& status);

    const Volumes& volumes_;
    std::shared_ptr<Questions> questions_;
    QHash<QString, DriveStatus> known_;
    QSet<QString> asking_;
};

} // namespace platform
