#pragma once
// Starting programs with posix_spawn. Every child gets standard input from /dev/null and no
// descriptor of ours except standard output and error (all others are closed in the child,
// whether or not whoever opened them asked for close-on-exec). Nothing here builds a shell
// command line: a shell only ever runs the text the user typed.
#include "platform/uniquefd.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace platform {

// "/bin/sh -c COMMAND" in a process group of its own, with its standard output and standard
// error joined into one pipe. The group's id is the shell's pid; the shell is not reaped before
// reap() or the destructor, so that id cannot be handed to another group while we may still
// signal it.
class ShellProcess {
public:
    ShellProcess() = default;
    // A shell still running is killed with its whole group, then reaped.
    ~ShellProcess();
    ShellProcess(const ShellProcess&) = delete;
    ShellProcess& operator=(const ShellProcess&) = delete;

    // Starts the shell in folder, which the shell enters itself: nothing here waits for the
    // folder's mount. A folder that cannot be entered ends the shell with the shell's message
    // on its output, before the command runs. Returns 0 or an errno value, what creating the
    // pipe or the process gave.
    [[nodiscard]] int start(const QString& command, const QString& folder);

    pid_t pid() const { return pid_; }

    struct Events {
        bool output = false; // output (or its end) can be read
        bool woken = false;  // wake() was called
    };
    // Waits until output can be read, the shell ends, wake() is called or timeoutMs pass
    // (-1: no limit). Whether the shell ended is asked with shellEnded().
    Events wait(int timeoutMs);
    // Reads what the pipe holds, up to size bytes: the count read, 0 at the end of the output
    // (the pipe is closed then), -1 when nothing is there now.
    qsizetype readOutput(char* buffer, qsizetype size);
    bool outputOpen() const { return output_.valid(); }
    void closeOutput() { output_.reset(); }
    // Makes a wait() in another thread return; safe from any thread once start() succeeded.
    void wake();
    // Whether the shell has ended, without reaping it.
    bool shellEnded() const;
    // Sends sig to every process of the group. False when the group is gone or was reaped.
    bool signalGroup(int sig) const;
    // Whether a process of the group is still alive (a shell that ended counts as dead).
    bool groupAlive() const;
    // Waits for the shell and returns its wait status; the group is never signalled afterwards.
    int reap();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    UniqueFd output_;
    UniqueFd exitFd_; // a process descriptor: readable once the shell has ended
    UniqueFd wakeFd_;
};

class ProcessRunner {
public:
    // Starts argv (argv[0] looked up on PATH unless it holds a "/") in folder, in a session of
    // its own, with standard output and error shared with this program; does not wait. A
    // thread of ours reaps it when it ends. Returns 0 or an errno value: ENOENT when the program
    // is not installed or folder does not exist, EINVAL for an empty argv. ended, when given,
    // gets the wait status on that thread once the program has ended.
    [[nodiscard]] static int startDetached(const QStringList& argv, const QString& folder,
                                           std::function<void(int status)> ended = {});
};

} // namespace platform
