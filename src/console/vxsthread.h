#pragma once
// The command runner: "/bin/sh -c COMMAND" in a folder, in a process group of its own, its
// standard output and error read on a worker thread through a large pipe. The worker decodes
// only what the owner is going to take: output beyond what is kept is dropped undecoded, but
// counted exactly. The owner gets the text on its own thread (output()): while all of the
// output so far fits what is kept, as soon as it is read (one call waiting at a time); beyond
// that, a batch at most every batch interval; the rest at once when the command has ended,
// then finished(). Stop ends the whole group: SIGTERM, then SIGKILL after a grace period.
// Destroying the runner stops the command and waits for it, so nothing it started is left
// behind and nothing arrives afterwards.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <thread>

namespace console {

class TVxSThread : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Output that this many characters follow is dropped: the owner shows no more than
        // that many anyway.
        qsizetype keepChars = 8 * 1024 * 1024;
        // About this many characters per batch while the command runs, so that taking one
        // never holds up the owner's thread for long; the rest follows with the next batches.
        qsizetype batchChars = 1024 * 1024;
        int batchMs = 50;
        int graceMs = 500;
    };

    explicit TVxSThread(QObject* parent = nullptr);
    explicit TVxSThread(Options options, QObject* parent = nullptr);
    ~TVxSThread() override;

    // Starts command in folder. Returns 0 or an errno value, and then nothing runs. A folder
    // that is not there any more ends the shell before the command, with the shell's message
    // on the output: the caller asks about the folder first.
    [[nodiscard]] int start(const QString& command, const QString& folder);
    // Ends the command's process group; output read until then still arrives. Does not wait.
    void stop();

    // From a successful start until finished() was emitted.
    bool isRunning() const { return running_; }
    // The shell's process id, which is also its process group's id.
    qint64 pid() const { return pid_; }
    // Reads that brought output, and the bytes they brought.
    qint64 chunks() const;
    qint64 bytes() const;

Q_SIGNALS:
    // The next text of the output (a batch comes as several signals, one after the other).
    // skipped characters between the text of the previous signal and this one were dropped
    // because they were not taken in time.
    void output(const QString& text, qint64 skipped);
    // The command has ended and all of its output went out; status as waitpid() gives it.
    void finished(int status);

private:
    struct Shared;
    static void work(Options options, Shared* shared, TVxSThread* owner);
    void deliver();

    Options options_;
    std::unique_ptr<Shared> shared_;
    std::thread worker_;
    QTimer timer_;
    qint64 pid_ = 0;
    bool running_ = false;
};

} // namespace console
