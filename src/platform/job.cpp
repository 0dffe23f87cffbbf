#include "platform/job.h"

#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QPointer>

namespace platform {

struct Job::State {
    Work work;
    QPointer<Job> owner;
};

Job::Job(JobKind kind, QStringList sources, QString destination, Work work, QObject* parent)
    : QObject(parent), kind_(kind), sources_(std::move(sources)),
      destination_(std::move(destination)), state_(std::make_shared<State>()) {
    state_->work = std::move(work);
    state_->owner = this;
}

Job::~Job() {
    stop_.requestStop();
}

void Job::start() {
    if (running_ || !state_) {
        return;
    }
    running_ = true;
    std::shared_ptr<State> state = std::move(state_);
    WorkerThreads::detach([state = std::move(state), stop = stop_]() mutable {
        OperationResult result = state->work(stop);
        // The result and the work function (with the windows it holds) go back to the main
        // thread in one queued call, so the last reference is dropped there.
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [state = std::move(state), result = std::move(result)]() mutable {
                Job* owner = state->owner.data();
                state.reset();
                if (owner != nullptr) {
                    owner->running_ = false;
                    owner->result_ = std::move(result);
                    Q_EMIT owner->finished(owner->result_);
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
