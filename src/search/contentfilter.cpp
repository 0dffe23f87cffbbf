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
    return int(std::clamp(std::thread::hardware_concurrency(), 2U, 8U));
}

void ContentFilter::work() {
    TextMatcher::Scratch scratch(matcher_);
    for (;;) {
        Item* item = nullptr;
        {
            std::unique_lock lock(mutex_);
            workAvailable_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            item = queue_.front();
            queue_.pop_front();
        }
        std::optional<TextMatch> match;
        if (!(stop_ && stop_->load(std::memory_order_relaxed))) {
            // Non-blocking, so a FIFO of a matching name is not waited on; regular files only.
            const platform::UniqueFd fd(
                ::open(item->path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
            struct stat st;
            if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                st.st_size > 0) {
                ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
                match = matcher_.find(fd.get(), scratch, stop_);
            }
        }
        {
            std::lock_guard lock(mutex_);
            item->match = std::move(match);
            item->done = true;
        }
        itemDone_.notify_all();
    }
}

void ContentFilter::found(const QByteArray& path) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back({path, std::nullopt, false});
        queue_.push_back(&items_.back());
    }
    workAvailable_.notify_one();
    passOn(items_.size() > MaxPending);
}

void ContentFilter::message(const QString& text) {
    passOn(false);
    out_.message(text);
}

void ContentFilter::passOn(bool wait) {
    std::vector<std::pair<QByteArray, TextMatch>> ready;
    {
        std::unique_lock lock(mutex_);
        if (wait) {
            itemDone_.wait(lock, [this] { return items_.empty() || items_.front().done; });
        }
        while (!items_.empty() && items_.front().done) {
            Item& front = items_.front();
            if (front.match) {
                ready.emplace_back(std::move(front.path), std::move(*front.match));
            }
            items_.pop_front();
        }
    }
    for (const auto& [path, match] : ready) {
        out_.foundMatch(path, match);
    }
}

void ContentFilter::finish() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                return;
            }
        }
        passOn(true);
    }
}
