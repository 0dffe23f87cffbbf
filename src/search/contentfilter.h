#pragma once
// The "containing text" stage of the file search: the files the walk finds (by mask and
// criteria) are read on a few threads at once, and those holding the text are passed on in
// the order the walk found them, each with its first match. The walk never waits for the
// reading unless many files are still unread.
#include "search/searchengine.h"
#include "search/textmatcher.h"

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

    // threads: 0 picks by the processors (at most 8).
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
        std::optional<TextMatch> match;
        bool done = false;
    };

    void work();
    // Passes on the finished items at the front; with wait, first waits for the front one.
    void passOn(bool wait);

    const TextMatcher& matcher_;
    SearchSink& out_;
    const std::atomic<bool>* stop_;
    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable itemDone_;
    std::deque<Item> items_;  // in walk order
    std::deque<Item*> queue_; // not taken by a reader yet
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
