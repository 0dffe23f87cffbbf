#include "search/searchrun.h"

#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <chrono>

struct SearchRun::Shared {
    std::atomic<bool> stop{false};
    QPointer<SearchRun> owner;
    bool ended = false; // finished() was emitted (owner's thread only)
};

namespace {

using Clock = std::chrono::steady_clock;

// Collects results on the worker and posts them to the owner's thread in batches.
class StreamingSink : public SearchSink {
public:
    using Post = std::function<void(std::function<void(SearchRun&)>)>;

    explicit StreamingSink(Post post) : post_(std::move(post)) {}

    void found(const QByteArray& path) override {
        batch_.push_back(path);
        sendIfDue();
    }
    void foundMatch(const QByteArray& path, const TextMatch& match) override {
        matches_.push_back(match);
        found(path);
    }
    void searching(const platform::Path& folder) override {
        folder_ = folder;
        folderChanged_ = true;
        sendIfDue();
    }
    void message(const QString& text) override {
        send();
        post_([text](SearchRun& run) { Q_EMIT run.message(text); });
    }
    void send() {
        lastSent_ = Clock::now();
        if (!batch_.empty()) {
            post_([batch = std::move(batch_), matches = std::move(matches_)](SearchRun& run) {
                Q_EMIT run.found(batch, matches);
            });
            batch_ = {};
            matches_ = {};
        }
        if (folderChanged_) {
            folderChanged_ = false;
            post_([folder = folder_.toString()](SearchRun& run) { Q_EMIT run.searching(folder); });
        }
    }

private:
    void sendIfDue() {
        // The clock is cheap, but not free: look at it every few calls.
        if (++calls_ % 16 != 0) {
            return;
        }
        if (Clock::now() - lastSent_ >= std::chrono::milliseconds(SearchRun::BatchIntervalMs)) {
            send();
        }
    }

    Post post_;
    std::vector<QByteArray> batch_;
    std::vector<TextMatch> matches_;
    platform::Path folder_;
    bool folderChanged_ = false;
    unsigned calls_ = 0;
    Clock::time_point lastSent_ = Clock::now();
};

} // namespace

SearchRun::SearchRun(QObject* parent) : QObject(parent) {}

SearchRun::~SearchRun() {
    if (shared_) {
        shared_->stop = true;
    }
}

void SearchRun::stop() {
    if (!shared_) {
        return;
    }
    shared_->stop = true;
    if (!running_) {
        return;
    }
    // The walk may be stuck in a call to a mount that does not answer: the run ends for the
    // window now, with what was found; the worker's last batch still comes, its end does not.
    running_ = false;
    shared_->ended = true;
    // Queued, as an end from the worker would come; a run started meanwhile keeps its own.
    QMetaObject::invokeMethod(
        this,
        [this, stopped = shared_] {
            if (shared_ == stopped) {
                Q_EMIT finished(SearchEnd::Stopped);
            }
        },
        Qt::QueuedConnection);
}

void SearchRun::start(SearchRequest request) {
    if (shared_) {
        shared_->stop = true;
        shared_->owner = nullptr;
    }
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    running_ = true;
    platform::WorkerThreads::detach([shared = shared_, request = std::move(request)]() mutable {
        // Each piece runs on the owner's thread, and only while the owner still waits for this
        // run.
        auto post = [shared](std::function<void(SearchRun&)> piece) {
            QCoreApplication* app = QCoreApplication::instance();
            if (app == nullptr) {
                return;
            }
            QMetaObject::invokeMethod(
                app,
                [shared, piece = std::move(piece)] {
                    if (SearchRun* owner = shared->owner.data()) {
                        piece(*owner);
                    }
                },
                Qt::QueuedConnection);
        };
        StreamingSink sink(post);
        const SearchEnd end = SearchEngine::run(request, &shared->stop, sink);
        sink.send();
        post([end, shared](SearchRun& run) {
            if (run.shared_ == shared && !shared->ended) {
                run.running_ = false;
                Q_EMIT run.finished(end);
            }
        });
    });
}
