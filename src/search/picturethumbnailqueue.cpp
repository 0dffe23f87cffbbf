#include "search/picturethumbnailqueue.h"

#include "search/packedthumbnail.h"

#include <QThread>
#include <QThreadPool>
#include <deque>
#include <mutex>

namespace search {

struct PictureThumbnailQueue::State {
    std::shared_ptr<const PictureThumbnailer> thumbnailer;
    mutable std::mutex mutex;
    // Null once the queue is gone: workers then deliver nothing.
    PictureThumbnailQueue* receiver = nullptr;
    unsigned generation = 0;
    std::vector<platform::Path> paths;
    std::vector<char> taken;
    std::deque<int> visible;
    int next = 0;    // the first row of the rest that may not be taken yet
    int running = 0; // workers at work
    int finished = 0;

    // The next row to make, or -1; with the mutex held.
    int takeRow() {
        while (!visible.empty()) {
            const int row = visible.front();
            visible.pop_front();
            if (row >= 0 && row < int(paths.size()) && !taken[std::size_t(row)]) {
                taken[std::size_t(row)] = 1;
                return row;
            }
        }
        while (next < int(paths.size()) && taken[std::size_t(next)]) {
            ++next;
        }
        if (next < int(paths.size())) {
            taken[std::size_t(next)] = 1;
            return next++;
        }
        return -1;
    }
};

namespace {

QThreadPool& pool() {
    // Outlives every window: a worker that is still decoding when its window closes finishes
    // on its own and delivers nothing.
    static QThreadPool* const threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(PictureThumbnailQueue::threadCount());
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *threads;
}

} // namespace

PictureThumbnailQueue::PictureThumbnailQueue(std::shared_ptr<const PictureThumbnailer> thumbnailer,
                                             QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    qRegisterMetaType<search::PictureThumbnailer::Result>();
    state_->thumbnailer = std::move(thumbnailer);
    state_->receiver = this;
}

PictureThumbnailQueue::~PictureThumbnailQueue() {
    std::lock_guard lock(state_->mutex);
    state_->receiver = nullptr;
    ++state_->generation;
    state_->paths.clear();
    state_->taken.clear();
    state_->visible.clear();
}

int PictureThumbnailQueue::threadCount() {
    return std::clamp(QThread::idealThreadCount(), 2, 4);
}

void PictureThumbnailQueue::append(const std::vector<platform::Path>& paths) {
    {
        std::lock_guard lock(state_->mutex);
        state_->paths.insert(state_->paths.end(), paths.begin(), paths.end());
        state_->taken.resize(state_->paths.size(), 0);
    }
    startWorkers();
}

void PictureThumbnailQueue::clear() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    state_->paths.clear();
    state_->taken.clear();
    state_->visible.clear();
    state_->next = 0;
    state_->finished = 0;
}

void PictureThumbnailQueue::setVisibleRows(int first, int last) {
    {
        std::lock_guard lock(state_->mutex);
        state_->visible.clear();
        for (int row = std::max(first, 0); row <= last && row < int(state_->paths.size()); ++row) {
            if (!state_->taken[std::size_t(row)]) {
                state_->visible.push_back(row);
            }
        }
    }
    startWorkers();
}

int PictureThumbnailQueue::waiting() const {
    std::lock_guard lock(state_->mutex);
    int count = 0;
    for (const char taken : state_->taken) {
        count += taken ? 0 : 1;
    }
    return count;
}

void PictureThumbnailQueue::startWorkers() {
    std::shared_ptr<State> state = state_;
    std::lock_guard lock(state->mutex);
    const int wanted = std::min(threadCount(), int(state->paths.size()) - state->finished);
    while (state->running < wanted) {
        ++state->running;
        pool().start([state] {
            std::unique_lock lock(state->mutex);
            for (;;) {
                const int row = state->takeRow();
                if (row < 0 || !state->receiver) {
                    break;
                }
                const unsigned generation = state->generation;
                const platform::Path path = state->paths[std::size_t(row)];
                lock.unlock();
                PictureThumbnailer::Result result = state->thumbnailer->make(path);
                result.packed = PackedThumbnail::pack(result.thumbnail);
                lock.lock();
                if (state->receiver && generation == state->generation) {
                    PictureThumbnailQueue* receiver = state->receiver;
                    QMetaObject::invokeMethod(
                        receiver,
                        [receiver, generation, row, result] {
                            receiver->deliver(generation, row, result);
                        },
                        Qt::QueuedConnection);
                }
            }
            --state->running;
        });
    }
}

void PictureThumbnailQueue::deliver(unsigned generation, int row,
                                    const PictureThumbnailer::Result& result) {
    bool done = false;
    {
        std::lock_guard lock(state_->mutex);
        if (generation != state_->generation) {
            return;
        }
        ++state_->finished;
        done = state_->finished == int(state_->paths.size());
    }
    Q_EMIT thumbnailReady(row, result);
    if (done) {
        Q_EMIT allDone();
    }
}

} // namespace search
