#include "platform/exitsupervisor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// What the program tells the started process through the pipe.
constexpr char SignalsHandled = 'S';
constexpr char Exited = 'X';

// In the program: the write end of the pipe to the started process (-1: no supervisor).
int toSupervisor = -1;
// In the started process: the program's process id, for the signal handler.
volatile pid_t program = -1;

void passOn(int number) {
    const int saved = errno;
    if (program > 0) {
        ::kill(program, number);
    }
    errno = saved;
}

void tell(const char* message, std::size_t length) {
    if (toSupervisor < 0) {
        return;
    }
    ssize_t n;
    do {
        n = ::write(toSupervisor, message, length);
    } while (n < 0 && errno == EINTR);
}

// Ends the started process as the program ended.
[[noreturn]] void endLike(int status) {
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        // The program has dumped its core, if any: this process has nothing to add.
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(number);
        ::_exit(128 + number);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

[[noreturn]] void supervise(int fromProgram) {
    for (;;) {
        char message = 0;
        const ssize_t n = ::read(fromProgram, &message, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // the program has ended (or cannot be heard): its status tells how
        }
        if (message == SignalsHandled) {
            struct sigaction action {};
            action.sa_handler = passOn;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &action, nullptr);
            ::sigaction(SIGHUP, &action, nullptr);
        } else if (message == Exited) {
            unsigned char code = 0;
            ssize_t got;
            do {
                got = ::read(fromProgram, &code, 1);
            } while (got < 0 && errno == EINTR);
            if (got == 1) {
                ::_exit(code);
            }
            break;
        }
    }
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(program, &status, 0);
    } while (waited < 0 && errno == EINTR);
    endLike(waited == program ? status : (1 << 8));
}

} // namespace

void ExitSupervisor::runProgramInChild() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t started = ::getpid();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (child == 0) {
        ::close(ends[0]);
        // Killed with the started process; should it be gone already, nothing runs.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != started) {
            ::_exit(1);
        }
        toSupervisor = ends[1];
        return;
    }
    ::close(ends[1]);
    program = child;
    supervise(ends[0]);
}

void ExitSupervisor::signalsHandled() {
    tell(&SignalsHandled, 1);
}

void ExitSupervisor::exitNow(int code) {
    std::fflush(nullptr);
    const char message[] = {Exited, char(static_cast<unsigned char>(code))};
    tell(message, sizeof message);
    std::_Exit(code);
}

} // namespace platform
