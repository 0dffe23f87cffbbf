#pragma once
// A helper program run with an argument vector and three pipes of its own: the caller writes
// its standard input (a password, never on the command line where other users could read it)
// and reads its standard output and error apart. It runs in a process group of its own; the
// destructor kills a group still running and reaps it.
#include "platform/uniquefd.h"

#include <QByteArray>
#include <QStringList>
#include <sys/types.h>

namespace platform {

class PipedProcess {
public:
    PipedProcess() = default;
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Starts argv (argv[0] looked up on PATH unless it holds a "/") in folder (empty: where
    // this process is) with the environment of this process plus extraEnvironment
    // ("NAME=value"). Returns 0 or an errno value (ENOENT: the program is not installed).
    [[nodiscard]] int start(const QStringList& argv, const QStringList& extraEnvironment = {},
                            const QString& folder = QString());

    // Writes all of data to the standard input; false when the program does not take it.
    bool writeInput(const QByteArray& data);
    void closeInput() { input_.reset(); }

    // Reads what standard output holds, waiting for it, up to size bytes: the count read, 0 at
    // its end, -1 on an error. Standard error is collected meanwhile.
    qsizetype readOutput(char* buffer, qsizetype size);
    // Reads standard output to its end.
    QByteArray readAllOutput();
    // What the program wrote to standard error so far (at most 64 KiB are kept).
    const QByteArray& errorOutput() const { return errors_; }

    // Waits for the program to end (reading the rest of its output first) and returns its exit
    // status, or -1 when it was killed by a signal.
    int finish();
    // Kills the whole group at once.
    void kill();

private:
    void drainErrors(bool wait);

    pid_t pid_ = -1;
    bool reaped_ = false;
    UniqueFd input_;
    UniqueFd output_;
    UniqueFd errorsFd_;
    QByteArray errors_;
};

} // namespace platform
