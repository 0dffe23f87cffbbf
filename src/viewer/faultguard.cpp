#include "viewer/faultguard.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace viewer {

namespace {

// The jump back into the copy running on this thread, while one runs.
thread_local sigjmp_buf* activeJump = nullptr;
struct sigaction previousAction;

void onBusError(int signal, siginfo_t* info, void* context) {
    if (activeJump) {
        siglongjmp(*activeJump, 1);
    }
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction) {
            previousAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previousAction.sa_handler == SIG_IGN) {
        return;
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler) {
        previousAction.sa_handler(signal);
        return;
    }
    // The default action: the faulting access runs again and terminates the process.
    struct sigaction defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGBUS, &defaults, nullptr);
}

} // namespace

void FaultGuard::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onBusError;
        // SA_NODEFER keeps SIGBUS unblocked in the handler, so jumping out of it needs no
        // signal mask restored: the copy saves none, which spares a system call per copy.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previousAction);
    });
}

bool FaultGuard::copy(unsigned char* to, const unsigned char* from, std::size_t count) {
    install();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        activeJump = nullptr;
        return false;
    }
    activeJump = &jump;
    const volatile unsigned char* source = from;
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = source[i];
    }
    activeJump = nullptr;
    return true;
}

} // namespace viewer
