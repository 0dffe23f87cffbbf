#pragma once
// Flags shared by the whole program, set and read on the main thread.
#include <atomic>

struct ProgramFlags {
    // Esc and shutdown stop long walks through this flag.
    static std::atomic<bool>& abort() {
        static std::atomic<bool> flag{false};
        return flag;
    }
};
