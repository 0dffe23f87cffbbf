#include "platform/joblist.h"

#include <algorithm>

namespace platform {

JobList::JobList(QObject* parent) : QObject(parent) {}

JobList::~JobList() {
    stopAll();
}

Job* JobList::start(std::unique_ptr<Job> job) {
    Job* raw = job.get();
    connect(raw, &Job::finished, this, [this, raw](const OperationResult& result) {
        const auto it =
            std::find_if(jobs_.begin(), jobs_.end(),
                         [raw](const std::unique_ptr<Job>& j) { return j.get() == raw; });
        if (it == jobs_.end()) {
            return;
        }
        std::unique_ptr<Job> done = std::move(*it);
        jobs_.erase(it);
        Q_EMIT jobFinished(raw, result);
        done.release()->deleteLater();
    });
    jobs_.push_back(std::move(job));
    raw->start();
    return raw;
}

std::vector<Job*> JobList::running(std::initializer_list<JobKind> kinds) const {
    std::vector<Job*> result;
    for (const std::unique_ptr<Job>& job : jobs_) {
        if (kinds.size() == 0 ||
            std::find(kinds.begin(), kinds.end(), job->kind()) != kinds.end()) {
            result.push_back(job.get());
        }
    }
    return result;
}

void JobList::stopAll() {
    for (const std::unique_ptr<Job>& job : jobs_) {
        job->requestStop();
    }
}

} // namespace platform
