#pragma once
// The program runs in a child of the process that was started, which only waits for it. A
// thread stuck in a call to a file system that does not answer (a FUSE request its server has
// taken) cannot be ended by any signal, and the kernel keeps its process until the call comes
// back. With the program in a child, the started process, the one a session, a shell or a
// launcher waits for, ends as soon as the program has closed its windows and written its
// configuration; the child goes on its own when the call returns.
//
// The started process passes SIGTERM and SIGHUP on to the program once the program handles
// them itself, and ends as the program ends: with its exit status, or by the same signal.
// Should the started process be killed, the program is killed with it.
namespace platform {

class ExitSupervisor {
public:
    // Forks. In the started process it never returns; in the child it returns at once. When
    // no child can be made, the program runs in the one process.
    static void runProgramInChild();

    // The program has its handlers for SIGTERM and SIGHUP in place: those sent to the started
    // process reach it from now on.
    static void signalsHandled();

    // Ends the program at once with code, stuck threads and all: the started process ends
    // with code now, the child when its threads let go.
    [[noreturn]] static void exitNow(int code);
};

} // namespace platform
