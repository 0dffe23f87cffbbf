#pragma once
// Opening the file the viewer shows. Only regular files are opened: a FIFO is never opened for
// reading (that would release a writer waiting on it, or block), and devices are not read.
#include "platform/uniquefd.h"

#include <QString>
#include <functional>

namespace viewer {

class ViewedFile {
public:
    // The error number given for FIFOs, sockets and devices.
    static constexpr int NotRegularFile = -1;

    // Opens path read-only (close-on-exec, never blocking) when it is a regular file. On
    // failure the result is invalid and error receives an errno value or NotRegularFile.
    static platform::UniqueFd open(const QString& path, int* error);
    // The check before the viewer opens: 0 when the file can be viewed, else an errno value or
    // NotRegularFile. A file that another program holds open for writing is refused with
    // EBUSY (heldForWriting tells; without it the check is skipped).
    static int check(const QString& path,
                     const std::function<bool(const QString&)>& heldForWriting = {});
    // The system's message for an error of open() or check().
    static QString errorText(int error);
};

} // namespace viewer
