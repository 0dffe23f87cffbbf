#include "search/contentfilter.h"

#include "platform/uniquefd.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

ContentFilter::ContentFilter(const TextMatcher& matcher, SearchSink& out,
                             const std::atomic<bool>* stop, int threads)
    : matcher_(matcher), out_(out), stop_(stop) {
    const int count = threads > 0 ? threads : defaultThreads();
    for (int i = 0; i < count; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

ContentFilter::~ContentFilter() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

int ContentFilter::defaultThreads() {
    // Reading costs more than the walk: on 15 idle processors eight readers took 36 ms where
    // four took 66 ms; twelve gained nothing.
    return int(std::clamp(std::thread::hardware_concurrency(), 2U, 8U));
}

void ContentFilter::work() {
    TextMatcher::Scratch scratch(matcher_);
    std::vector<Item*> taken;
    for (;;) {
        bool more = false;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            workAvailable_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) {
                return;
            }
            // A share of what waits, so the others get theirs too.
            const std::size_t share = std::clamp<std::size_t>(
                queue_.size() / std::max<std::size_t>(1, threads_.size()), 1, 8);
            for (std::size_t i = 0; i < share; ++i) {
                taken.push_back(queue_.front());
                queue_.pop_front();
            }
            more = !queue_.empty() && idle_ > 0;
        }
        // One reader wakes the next while work is left: the walk never wakes them all.
        if (more) {
            workAvailable_.notify_one();
        }
        for (Item* item : taken) {
            if (!(stop_ && stop_->load(std::memory_order_relaxed))) {
                // Non-blocking, so a FIFO of a matching name is not waited on; regular files
                // only.
                const platform::UniqueFd fd(
                    ::open(item->path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
                struct stat st;
                if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size > 0) {
                    item->match = matcher_.find(fd.get(), scratch, stop_, st.st_size);
                }
            }
            // Sequentially consistent, as the walk's side: either it sees the item done, or
            // this sees it waiting.
            item->done.store(true);
            if (waiting_.load()) {
                std::lock_guard lock(mutex_);
                frontDone_.notify_all();
            }
        }
        taken.clear();
    }
}

void ContentFilter::handOver() {
    if (staged_.empty()) {
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), staged_.begin(), staged_.end());
        wake = idle_ > 0;
    }
    staged_.clear();
    if (wake) {
        workAvailable_.notify_one();
    }
}

void ContentFilter::found(const QByteArray& path) {
    Item& item = items_.emplace_back();
    item.path = path;
    staged_.push_back(&item);
    if (staged_.size() >= Batch) {
        handOver();
        passOn(items_.size() > MaxPending);
    }
}

void ContentFilter::message(const QString& text) {
    handOver();
    passOn(false);
    out_.message(text);
}

void ContentFilter::passOn(bool wait) {
    if (wait && !items_.empty() && !items_.front().done.load(std::memory_order_acquire)) {
        handOver();
        std::unique_lock lock(mutex_);
        waiting_.store(true);
        frontDone_.wait(lock, [this] { return items_.front().done.load(); });
        waiting_.store(false);
    }
    while (!items_.empty() && items_.front().done.load(std::memory_order_acquire)) {
        Item& front = items_.front();
        if (front.match) {
            out_.foundMatch(front.path, *front.match);
        }
        items_.pop_front();
    }
}

void ContentFilter::finish() {
    handOver();
    while (!items_.empty()) {
        passOn(true);
    }
}
