#pragma once
// The run of a multi-rename, without a window: renames items of one folder, never writing
// over anything (RENAME_NOREPLACE). Renames that wait for each other are ordered: in a chain
// (a→b, b→c) the last goes first; a cycle (a→b, b→a) passes one item through a temporary
// name. When one rename fails, or the run is stopped, the renames already done are undone in
// reverse order, so the folder is as it was. The pairs done are the undo of the run: run them
// reversed (reversed()) and the names are back.
#include "platform/path.h"
#include "platform/stoptoken.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class Job;
}

class MultiRename {
public:
    struct Pair {
        QByteArray from; // a name in the folder
        QByteArray to;

        bool operator==(const Pair&) const = default;
    };

    struct Result {
        // Every pair renamed, in the order of the input (empty unless the run went through).
        std::vector<Pair> done;
        bool stopped = false;
        // What stopped the run ("name: reason"), empty when it went through or was stopped.
        QString failure;
        // Renames that could not be undone after a failure ("name: reason"): those items keep
        // their new or temporary names.
        QStringList rollbackFailures;

        bool succeeded() const { return failure.isEmpty() && !stopped; }
    };

    // Called after each rename with the number done so far (temporary steps included) and
    // the number the run takes.
    using Progress = std::function<void(int done, int total)>;

    // Pairs whose names are equal are left out; two pairs from one name or to one name are a
    // failure before anything is renamed.
    static Result run(const platform::Path& folder, const std::vector<Pair>& pairs,
                      const platform::StopToken& stop = {}, const Progress& progress = {});
    static std::vector<Pair> reversed(const std::vector<Pair>& pairs);

    // What a job of the run shares with the window: the progress while it runs, the result
    // once it has finished.
    struct Shared {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        Result result;
    };
    // The run as a job for the job list (kind Rename, the folder as its destination).
    static std::unique_ptr<platform::Job> job(const platform::Path& folder, std::vector<Pair> pairs,
                                              std::shared_ptr<Shared> shared);
};
