#pragma once
#include "platform/path.h"

#include <QString>
#include <functional>

namespace platform {

// Tells whether another program holds a file open for writing.
using HeldElsewhere = std::function<bool(const QString& path)>;

struct WriteCheck {
    int error = 0;   // errno; EBUSY when another program writes the file
    QString message; // the system's text, empty when the file passed
    bool ok() const { return error == 0; }
};

// Whether a file can be opened for reading and writing while other programs may only read it:
// it is not read-only (owner write bit set), opening it for reading and writing succeeds, and
// no other program holds it open for writing (heldElsewhere may be empty).
WriteCheck checkExclusiveWrite(const Path& path, const HeldElsewhere& heldElsewhere);
WriteCheck checkExclusiveWrite(const QString& path, const HeldElsewhere& heldElsewhere);

} // namespace platform
