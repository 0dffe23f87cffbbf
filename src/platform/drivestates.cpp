#include "platform/drivestates.h"

#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

bool sameStatus(const DriveStatus& a, const DriveStatus& b) {
    return a.health == b.health && a.space == b.space && a.error == b.error;
}

} // namespace

// The questions under way: their threads use the volumes, so the last one must be back before
// this goes. Each comes back within its deadline, whatever the drive does.
struct DriveStates::Questions {
    std::mutex mutex;
    std::condition_variable allBack;
    int open = 0;
};

DriveStates::DriveStates(const Volumes& volumes, QObject* parent)
    : QObject(parent), volumes_(volumes), questions_(std::make_shared<Questions>()) {}

DriveStates::~DriveStates() {
    std::unique_lock<std::mutex> lock(questions_->mutex);
    questions_->allBack.wait_for(lock, 2 * SystemVolumes::SpaceDeadline,
                                 [this] { return questions_->open == 0; });
}

DriveStatus DriveStates::status(const QString& drive) const {
    return known_.value(drive);
}

void DriveStates::refresh(const QString& drive) {
    if (drive.isEmpty() || asking_.contains(drive)) {
        return;
    }
    asking_.insert(drive);
    {
        const std::lock_guard<std::mutex> lock(questions_->mutex);
        ++questions_->open;
    }
    QPointer<DriveStates> self(this);
    const Volumes* volumes = &volumes_;
    WorkerThreads::detach([self, volumes, drive, questions = questions_] {
        const DriveStatus status = volumes->probe(drive, SystemVolumes::SpaceDeadline);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [self, drive, status] {
                    if (self) {
                        self->answer(drive, status);
                    }
                },
                Qt::QueuedConnection);
        }
        const std::lock_guard<std::mutex> lock(questions->mutex);
        --questions->open;
        questions->allBack.notify_all();
    });
}

void DriveStates::answer(const QString& drive, const DriveStatus& status) {
    asking_.remove(drive);
    const auto it = known_.find(drive);
    if (it != known_.end() && sameStatus(it.value(), status)) {
        return;
    }
    known_.insert(drive, status);
    Q_EMIT changed(drive);
}

} // namespace platform
