#include "platform/processrunner.h"

#include "platform/processtable.h"
#include "platform/textdecoding.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// 0 when folder is a folder, else ENOENT, ENOTDIR or what stat said.
int checkFolder(const QByteArray& folder) {
    struct stat st;
    if (::stat(folder.constData(), &st) != 0) {
        return errno;
    }
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// A pipe of 1 MiB where the system allows it (less where its limit is lower): a command
// writing much output then blocks and wakes its reader a sixteenth as often as with the
// default 64 KiB, which is most of what a capture costs beyond the command itself.
void growPipe(int fd) {
    for (int size = 1024 * 1024; size > 64 * 1024; size /= 2) {
        if (fcntl(fd, F_SETPIPE_SZ, size) >= 0) {
            return;
        }
    }
}

// posix_spawn's file actions and attributes, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child starts in folder (an empty one: where we are), reads /dev/null, has default
    // signal handling and an empty signal mask (an ignored SIGPIPE of ours would otherwise
    // break pipelines), and extraFlags (a group or a session of its own). Actions added later
    // run after these.
    int prepare(const QByteArray& folder, short extraFlags) {
        int error = folder.isEmpty()
                        ? 0
                        : posix_spawn_file_actions_addchdir_np(&actions_, folder.constData());
        if (error == 0) {
            error =
                posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        sigset_t everything;
        sigfillset(&everything);
        sigdelset(&everything, SIGKILL);
        sigdelset(&everything, SIGSTOP);
        sigset_t none;
        sigemptyset(&none);
        if (error == 0) {
            error = posix_spawnattr_setsigdefault(&attributes_, &everything);
        }
        if (error == 0) {
            error = posix_spawnattr_setsigmask(&attributes_, &none);
        }
        if (error == 0) {
            error = posix_spawnattr_setflags(
                &attributes_, short(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
        }
        return error;
    }
    // Closes every descriptor from 3 on in the child; the last action.
    int closeTheRest() { return posix_spawn_file_actions_addclosefrom_np(&actions_, 3); }

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attributes() { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// A descriptor of 3 or above, so that the child's dup2 onto 1 and 2 never meets it there.
UniqueFd aboveStandard(int fd) {
    UniqueFd owned(fd);
    if (fd >= 0 && fd < 3) {
        owned.reset(fcntl(fd, F_DUPFD_CLOEXEC, 3));
        ::close(fd);
    }
    return owned;
}

} // namespace

ShellProcess::~ShellProcess() {
    if (pid_ > 0 && !reaped_) {
        if (!shellEnded() || groupAlive()) {
            signalGroup(SIGKILL);
        }
        reap();
    }
}

int ShellProcess::start(const QString& command, const QString& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    UniqueFd readEnd = aboveStandard(ends[0]);
    UniqueFd writeEnd = aboveStandard(ends[1]);
    growPipe(readEnd.get());
    UniqueFd wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!readEnd.valid() || !writeEnd.valid() || !wakeFd.valid()) {
        return EMFILE;
    }
    SpawnSetup setup;
    int error = setup.prepare(QByteArray(), POSIX_SPAWN_SETPGROUP);
    if (error == 0) {
        error = posix_spawnattr_setpgroup(setup.attributes(), 0);
    }
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDOUT_FILENO);
    }
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(setup.actions(), writeEnd.get(), STDERR_FILENO);
    }
    if (error == 0) {
        error = setup.closeTheRest();
    }
    if (error != 0) {
        return error;
    }
    // The shell enters the folder itself: posix_spawn would wait here while the folder's mount
    // does not answer, and a child stuck in that is ended by a stop like any command. The
    // command then runs as "/bin/sh -c COMMAND" in the same process. Names in the texts that
    // are not UTF-8 go back to their bytes.
    QByteArray folderBytes = fileNameToBytes(folder);
    QByteArray commandBytes = fileNameToBytes(command);
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char enter[] = "cd -- \"$1\" && exec /bin/sh -c \"$2\"";
    char* argv[] = {shell, dashC, enter, shell, folderBytes.data(), commandBytes.data(), nullptr};
    pid_t pid = -1;
    error = posix_spawn(&pid, shell, setup.actions(), setup.attributes(), argv, environ);
    if (error != 0) {
        return error;
    }
    pid_ = pid;
    reaped_ = false;
    writeEnd.reset();
    fcntl(readEnd.get(), F_SETFL, fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);
    output_ = std::move(readEnd);
    wakeFd_ = std::move(wakeFd);
    // Through syscall(): this glibc's <sys/pidfd.h> cannot be used from C++.
    exitFd_.reset(int(syscall(SYS_pidfd_open, pid, 0)));
    return 0;
}

ShellProcess::Events ShellProcess::wait(int timeoutMs) {
    pollfd fds[3];
    nfds_t count = 0;
    const int outputIndex = output_.valid() ? int(count) : -1;
    if (output_.valid()) {
        fds[count++] = {output_.get(), POLLIN, 0};
    }
    const int wakeIndex = int(count);
    fds[count++] = {wakeFd_.get(), POLLIN, 0};
    // Without a process descriptor the caller's timeout has to find the shell's end.
    const bool watchExit = exitFd_.valid() && !reaped_ && !shellEnded();
    if (watchExit) {
        fds[count++] = {exitFd_.get(), POLLIN, 0};
    } else if (!exitFd_.valid() && !shellEnded() && (timeoutMs < 0 || timeoutMs > 10)) {
        timeoutMs = 10;
    }
    Events events;
    if (::poll(fds, count, timeoutMs) <= 0) {
        return events;
    }
    events.output = outputIndex >= 0 && fds[outputIndex].revents != 0;
    if (fds[wakeIndex].revents != 0) {
        eventfd_t value;
        eventfd_read(wakeFd_.get(), &value);
        events.woken = true;
    }
    return events;
}

qsizetype ShellProcess::readOutput(char* buffer, qsizetype size) {
    if (!output_.valid()) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(output_.get(), buffer, std::size_t(size));
        if (n > 0) {
            return n;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return -1;
        }
        output_.reset(); // the end, or a failed read that would fail again
        return 0;
    }
}

void ShellProcess::wake() {
    if (wakeFd_.valid()) {
        eventfd_write(wakeFd_.get(), 1);
    }
}

bool ShellProcess::shellEnded() const {
    if (pid_ <= 0 || reaped_) {
        return true;
    }
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid != 0;
}

bool ShellProcess::signalGroup(int sig) const {
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    return ::kill(-pid_, sig) == 0;
}

bool ShellProcess::groupAlive() const {
    return pid_ > 0 && !reaped_ && ProcessTable::groupAlive(pid_);
}

int ShellProcess::reap() {
    if (pid_ > 0 && !reaped_) {
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid_, &status, 0);
        } while (result < 0 && errno == EINTR);
        status_ = result == pid_ ? status : 0;
        reaped_ = true;
        exitFd_.reset();
    }
    return status_;
}

int ProcessRunner::startDetached(const QStringList& argv, const QString& folder,
                                 std::function<void(int status)> ended) {
    if (argv.isEmpty() || argv.first().isEmpty()) {
        return EINVAL;
    }
    const QByteArray folderBytes = fileNameToBytes(folder);
    if (const int error = checkFolder(folderBytes)) {
        return error;
    }
    std::vector<QByteArray> bytes;
    bytes.reserve(std::size_t(argv.size()));
    for (const QString& argument : argv) {
        bytes.push_back(fileNameToBytes(argument));
    }
    std::vector<char*> pointers;
    pointers.reserve(bytes.size() + 1);
    for (QByteArray& argument : bytes) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    SpawnSetup setup;
    int error = setup.prepare(folderBytes, POSIX_SPAWN_SETSID);
    if (error == 0) {
        error = setup.closeTheRest();
    }
    if (error != 0) {
        return error;
    }
    pid_t pid = -1;
    error = posix_spawnp(&pid, pointers.front(), setup.actions(), setup.attributes(),
                         pointers.data(), environ);
    if (error != 0) {
        return error;
    }
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended) {
            ended(status);
        }
    }).detach();
    return 0;
}

} // namespace platform
