/*
 * Runs a child program over three pipes without letting it stall on a full output pipe. start()
 * builds the pipes and spawns; the caller then writes input, closes it, reads output and calls
 * finish(). While readOutput() waits for standard output it also empties standard error into
 * errors_ through drainErrors(), and finish() uses both before it waits for the process. pid_ and
 * reaped_ together say whether the process may still be signalled or waited for, which kill(),
 * finish() and the destructor check first.
 */
#include "platform/pipedprocess.h"

#include "platform/textdecoding.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Bytes of standard error kept; what comes after is still read, but dropped.
constexpr qsizetype ErrorLimit = 64 * 1024;

// A pipe whose ends are both at 3 or above, so that the child's dup2 onto 0, 1 and 2 never
// meets one of them there.
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    // pipe2 hands out the lowest free numbers, so they can fall below 3 when this process has
    // closed a standard stream. Ends of 0 and 3, for example, become a new number from 3 up and
    // the unchanged 3.
    for (int& fd : ends) {
        if (fd < 3) {
            const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            ::close(fd);
            fd = moved;
        }
    }
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    // A failed duplication left -1 in its place, which is caught here.
    return readEnd.valid() && writeEnd.valid();
}

} // namespace

PipedProcess::~PipedProcess() {
    // Once reaped, the number may belong to another process, so it must be neither killed nor
    // waited for. Otherwise the wait after the kill keeps a zombie from staying behind.
    if (pid_ > 0 && !reaped_) {
        kill();
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

int PipedProcess::start(const QStringList& argv, const QStringList& extraEnvironment,
                        const QString& folder) {
    if (argv.isEmpty()) {
        return EINVAL;
    }
    UniqueFd inRead;
    UniqueFd inWrite;
    UniqueFd outRead;
    UniqueFd outWrite;
    UniqueFd errRead;
    UniqueFd errWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite) ||
        !makePipe(errRead, errWrite)) {
        return errno != 0 ? errno : EMFILE;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    const QByteArray folderBytes = fileNameToBytes(folder);
    if (!folder.isEmpty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folderBytes.constData());
    }
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    // File actions run in the order they were added, so this one has to follow the three dup2
    // calls: it closes the pipe ends they copy from.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Ignored signals and the signal mask outlast an exec. Without this reset the child would
    // inherit, for instance, an ignored SIGPIPE. SIGKILL and SIGSTOP are left out because their
    // handling cannot be changed.
    sigset_t everything;
    sigfillset(&everything);
    sigdelset(&everything, SIGKILL);
    sigdelset(&everything, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &everything);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a new group numbered like the child's own pid; kill() depends on that when it
    // signals -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, short(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP));

    std::vector<QByteArray> args;
    for (const QString& a : argv) {
        args.push_back(fileNameToBytes(a));
    }
    // These pointers lead into the buffers of args, so args must stay alive and unchanged until
    // the spawn call. The same holds for envPointers and env.
    std::vector<char*> argPointers;
    argPointers.reserve(args.size() + 1);
    for (QByteArray& a : args) {
        argPointers.push_back(a.data());
    }
    argPointers.push_back(nullptr);
    // The variables given replace those of the same name.
    std::vector<QByteArray> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const QByteArray entry(*e);
        // The "=" is part of the compared name, so a given "PATH=/bin" replaces PATH but leaves a
        // variable such as PATH_EXTRA alone.
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        const bool replaced =
            std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                        [&](const QString& given) { return given.toUtf8().startsWith(name); });
        if (!replaced) {
            env.push_back(entry);
        }
    }
    for (const QString& e : extraEnvironment) {
        env.push_back(e.toUtf8());
    }
    std::vector<char*> envPointers;
    envPointers.reserve(env.size() + 1);
    for (QByteArray& e : env) {
        envPointers.push_back(e.data());
    }
    envPointers.push_back(nullptr);

    const int error = ::posix_spawnp(&pid_, argPointers[0], &actions, &attributes,
                                     argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // The value of pid_ is unspecified after a failed spawn; -1 keeps the other methods from
        // acting on it.
        pid_ = -1;
        return error;
    }
    // Only this side's ends are kept. The child's ends close when the locals go out of scope; if a
    // write end stayed open here, the output would never reach its end.
    input_ = std::move(inWrite);
    output_ = std::move(outRead);
    errorsFd_ = std::move(errRead);
    ::fcntl(errorsFd_.get(), F_SETFL, O_NONBLOCK);
    return 0;
}

// Writes may be partial, so the loop goes on from done. Empty data counts as written even when the
// input is closed.
bool PipedProcess::writeInput(const QByteArray& data) {
    qsizetype done = 0;
    while (input_.valid() && done < data.size()) {
        // MSG_NOSIGNAL needs a socket: a program that has closed its input gives EPIPE, and
        // the signal is blocked for the moment of the write.
        sigset_t pipeSignal;
        sigset_t previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const ssize_t n =
            ::write(input_.get(), data.constData() + done, size_t(data.size() - done));
        const int error = errno;
        // The failed write left a SIGPIPE pending for this thread. It is taken off here, with a
        // zero timeout, because restoring the old mask would otherwise deliver it.
        if (n < 0 && error == EPIPE) {
            struct timespec none {};
            sigtimedwait(&pipeSignal, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (n < 0) {
            if (error == EINTR) {
                continue;
            }
            return false;
        }
        done += n;
    }
    return done == data.size();
}

// Reads until the pipe is empty for now or at its end. With wait set, it first sleeps until there
// is something to read or the other side has closed.
void PipedProcess::drainErrors(bool wait) {
    if (!errorsFd_.valid()) {
        return;
    }
    char buffer[4096];
    for (;;) {
        if (wait) {
            pollfd p{errorsFd_.get(), POLLIN, 0};
            ::poll(&p, 1, -1);
        }
        const ssize_t n = ::read(errorsFd_.get(), buffer, sizeof buffer);
        if (n > 0) {
            // With 65000 bytes held, a read of 4096 adds only 536. Reading goes on past the limit
            // so that the program does not block on a full pipe.
            if (errors_.size() < ErrorLimit) {
                errors_.append(buffer, std::min<qsizetype>(n, ErrorLimit - errors_.size()));
            }
            continue;
        }
        // The end or a lasting error closes the descriptor, which is how finish() knows to stop.
        // EAGAIN and EINTR leave it open for a later call.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            errorsFd_.reset();
        }
        return;
    }
}

// size must be above 0, since a read of no bytes returns 0 and would pass for the end.
qsizetype PipedProcess::readOutput(char* buffer, qsizetype size) {
    while (output_.valid()) {
        pollfd fds[2] = {{output_.get(), POLLIN, 0}, {errorsFd_.get(), POLLIN, 0}};
        const int count = errorsFd_.valid() ? 2 : 1;
        if (::poll(fds, nfds_t(count), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // Emptied even if standard output has nothing yet: the program may be stuck writing errors
        // and produce no output until there is room.
        if (count == 2 && fds[1].revents != 0) {
            drainErrors(false);
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(output_.get(), buffer, size_t(size));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // After the end or an error, later calls skip the loop and return 0.
            if (n <= 0) {
                output_.reset();
            }
            return n;
        }
    }
    return 0;
}

QByteArray PipedProcess::readAllOutput() {
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const qsizetype n = readOutput(buffer, sizeof buffer);
        // An error ends the reading just like the end does, and what was gathered up to then is
        // returned.
        if (n <= 0) {
            return out;
        }
        out.append(buffer, n);
    }
}

int PipedProcess::finish() {
    // A program that reads its input to the end would otherwise wait for more, and this method for
    // it.
    input_.reset();
    char buffer[65536];
    // The rest is thrown away, but it must be read before waitpid: a program blocked on a full
    // pipe never exits.
    while (readOutput(buffer, sizeof buffer) > 0) {
    }
    while (errorsFd_.valid()) {
        drainErrors(true);
    }
    // Nothing was started, or an earlier call already collected the status.
    if (pid_ <= 0 || reaped_) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // An exit with code 3 gives 3; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PipedProcess::kill() {
    // Sends the signal but does not reap; finish() or the destructor still has to.
    if (pid_ > 0 && !reaped_) {
        ::kill(-pid_, SIGKILL);
    }
}

} // namespace platform
