#pragma once
// The "containing text" stage of the file search: the files the walk finds (by mask and
// criteria) are read on a few threads at once, and those holding the text are passed on in
// the order the walk found them, each with its first match. The walk hands files over in
// batches and never waits for the reading unless many files are still unread.
#include "search/searchengine.h"
#include "search/textmatcher.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ContentFilter : public SearchSink {
public:
    // Files the walk may be ahead of the reading by.
    static constexpr std::size_t MaxPending = 4096;
    // Files handed to the readers at once.
    static constexpr std::size_t Batch = 32;

    // threads: 0 picks by the processors.
    ContentFilter(const TextMatcher& matcher, SearchSink& out, const std::atomic<bool>* stop,
                  int threads = 0);
    ~ContentFilter() override;
    ContentFilter(const ContentFilter&) = delete;
    ContentFilter& operator=(const ContentFilter&) = delete;

    void found(const QByteArray& path) override;
    void searching(const platform::Path& folder) override { out_.searching(folder); }
    void message(const QString& text) override;
    // Waits for the files still being read and passes on the last matches.
    void finish();

    static int defaultThreads();

private:
    struct Item {
        QByteArray path;
        std::optional<TextMatch> match; // written by a reader before done
        std::atomic<bool> done{false};
    };

    void work();
    void handOver();
    // Passes on the finished items at the front; with wait, waits for the front one first.
    void passOn(bool wait);

    const TextMatcher& matcher_;
    SearchSink& out_;
    const std::atomic<bool>* stop_;
    // The walk's side: items in walk order (only the walk adds and removes them), and those
    // not handed to the readers yet.
    std::deque<Item> items_;
    std::vector<Item*> staged_;
    // Shared with the readers under the mutex.
    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable frontDone_;
    std::deque<Item*> queue_;
    bool closing_ = false;
    int idle_ = 0;                     // readers waiting for work
    std::atomic<bool> waiting_{false}; // the walk waits for its front item
    std::vector<std::thread> threads_;
};
