#pragma once
// Runs the search engine on a worker thread and streams its results to the thread that
// started it, in batches at most every 50 ms, so the window keeps painting and takes Stop at
// any moment. A run that is stopped ends at its next entry; what it found stays.
#include "search/searchengine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class SearchRun : public QObject {
    Q_OBJECT
public:
    static constexpr int BatchIntervalMs = 50;

    explicit SearchRun(QObject* parent = nullptr);
    // Stops a running walk and drops what it still sends; the worker ends on its own.
    ~SearchRun() override;

    // Starts a walk; a walk still running is stopped and forgotten first.
    void start(SearchRequest request);
    // Asks the walk to end and ends the run at once: finished(Stopped) follows from the event
    // loop without waiting for the worker, which may be stuck on a mount that does not answer.
    void stop();
    bool isRunning() const { return running_; }

Q_SIGNALS:
    // matches: empty, or for each path where it holds the text looked for.
    void found(const std::vector<QByteArray>& batch, const std::vector<TextMatch>& matches);
    // The folder being walked (sent with the batches).
    void searching(const QString& folder);
    void message(const QString& text);
    void finished(SearchEnd end);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool running_ = false;
};
