#pragma once
// The running jobs of the program. The close question asks while any of them runs; the
// panels are brought up to date from each job's own paths when it ends.
#include "platform/job.h"

#include <QObject>
#include <memory>
#include <vector>

namespace platform {

class JobList : public QObject {
    Q_OBJECT
public:
    explicit JobList(QObject* parent = nullptr);
    ~JobList() override;

    // Takes the job, starts it and keeps it until it ends.
    Job* start(std::unique_ptr<Job> job);
    bool anyRunning() const { return !jobs_.empty(); }
    // Running jobs of the given kinds (all kinds when empty).
    std::vector<Job*> running(std::initializer_list<JobKind> kinds = {}) const;
    // Asks every running job to stop.
    void stopAll();

Q_SIGNALS:
    // Emitted after the job's own finished(), before it is deleted.
    void jobFinished(platform::Job* job, const platform::OperationResult& result);

private:
    std::vector<std::unique_ptr<Job>> jobs_;
};

} // namespace platform
