#pragma once
// Reading bytes of a mapped file that may have been cut short by another program. Touching a
// page past the new end raises SIGBUS; the guarded copy turns that into a failed copy.

#include <cstddef>

namespace viewer {

class FaultGuard {
public:
    // Installs the SIGBUS handler once for the process. A SIGBUS outside a guarded copy goes
    // on to the handler that was there before (or the default action).
    static void install();
    // Copies count bytes from mapped memory; false when a page could not be read.
    static bool copy(unsigned char* to, const unsigned char* from, std::size_t count);
};

} // namespace viewer
