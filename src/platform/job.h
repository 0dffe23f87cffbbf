#pragma once
// Long work has one shape: a job. It runs its work function on a thread of its own, talks to
// the user only through what the work function holds (an OperationUi, a progress callback),
// can be asked to stop, and ends with one result on the thread that started it.
//
// A job that is destroyed while its work still runs asks the work to stop and lets it finish
// on its own: a thread stuck in the kernel (a dead network mount) cannot be interrupted, and
// the window must not wait for it. The work function and everything it holds are released
// on the starting thread, never on the worker.
#include "platform/fileoperation.h"
#include "platform/stoptoken.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

enum class JobKind {
    Copy,
    Move,
    Delete,
    NewFolder,
    NewFile,
    FolderSize,
    Zip,
    Unzip,
    Encrypt,
    Checksum,
    Rename,
    Attributes,
    Compare,
    Synchronise
};

class Job : public QObject {
    Q_OBJECT
public:
    using Work = std::function<OperationResult(const StopToken& stop)>;

    // sources: the items the job works on; destination: the folder it writes into, if any.
    // Panels showing either are read again when the job ends.
    Job(JobKind kind, QStringList sources, QString destination, Work work,
        QObject* parent = nullptr);
    ~Job() override;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    JobKind kind() const { return kind_; }
    const QStringList& sources() const { return sources_; }
    const QString& destination() const { return destination_; }
    const StopToken& stopToken() const { return stop_; }

    // Starts the work on its thread; once only.
    void start();
    void requestStop() { stop_.requestStop(); }
    bool isRunning() const { return running_; }
    // The result once finished() was emitted.
    const OperationResult& result() const { return result_; }

Q_SIGNALS:
    void finished(const platform::OperationResult& result);

private:
    struct State;

    JobKind kind_;
    QStringList sources_;
    QString destination_;
    StopToken stop_;
    std::shared_ptr<State> state_;
    bool running_ = false;
    OperationResult result_;
};

} // namespace platform
