#include "search/picturesearchrun.h"

#include "platform/workerthreads.h"

#include <QElapsedTimer>
#include <atomic>
#include <mutex>

namespace search {

struct PictureSearchRun::Shared {
    std::mutex mutex;
    PictureSearchRun* receiver = nullptr; // null once the run is forgotten
    std::atomic<bool> stop{false};

    // Queues call on the receiver's thread while there is one.
    template <typename Call> void post(Call call) {
        std::lock_guard lock(mutex);
        if (receiver) {
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
        }
    }
    void forget() {
        std::lock_guard lock(mutex);
        receiver = nullptr;
        stop.store(true);
    }
};

PictureSearchRun::PictureSearchRun(QObject* parent) : QObject(parent) {
    qRegisterMetaType<std::vector<search::FoundPicture>>();
}

PictureSearchRun::~PictureSearchRun() {
    if (shared_) {
        shared_->forget();
    }
}

void PictureSearchRun::start(const platform::Path& root) {
    if (shared_) {
        shared_->forget();
    }
    shared_ = std::make_shared<Shared>();
    shared_->receiver = this;
    running_ = true;
    std::shared_ptr<Shared> shared = shared_;
    platform::WorkerThreads::detach([shared, root] {
        QElapsedTimer sinceExamined;
        sinceExamined.start();
        PictureWalk::Callbacks callbacks;
        callbacks.found = [&shared](std::vector<FoundPicture>&& batch, int total) {
            PictureSearchRun* receiver = nullptr;
            {
                std::lock_guard lock(shared->mutex);
                receiver = shared->receiver;
            }
            shared->post([receiver, batch = std::move(batch), total, run = shared] {
                if (receiver->shared_ == run) {
                    Q_EMIT receiver->found(batch, total);
                }
            });
        };
        callbacks.examining = [&shared, &sinceExamined](const platform::Path& folder) {
            // The status bar follows the walk, a few times a second.
            if (sinceExamined.elapsed() < 50) {
                return;
            }
            sinceExamined.restart();
            PictureSearchRun* receiver = nullptr;
            {
                std::lock_guard lock(shared->mutex);
                receiver = shared->receiver;
            }
            shared->post([receiver, text = folder.toString(), run = shared] {
                if (receiver->shared_ == run) {
                    Q_EMIT receiver->examining(text);
                }
            });
        };
        const platform::WalkEnd end = PictureWalk::run(root, &shared->stop, callbacks);
        PictureSearchRun* receiver = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            receiver = shared->receiver;
        }
        shared->post([receiver, stopped = end != platform::WalkEnd::Finished, run = shared] {
            if (receiver->shared_ == run) {
                receiver->running_ = false;
                Q_EMIT receiver->finished(stopped);
            }
        });
    });
}

void PictureSearchRun::stop() {
    if (shared_) {
        shared_->stop.store(true);
    }
}

} // namespace search
