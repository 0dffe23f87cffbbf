#pragma once
#include <QString>

namespace platform {

// Whether another program holds the file open for writing. A read lease is refused while
// any writer has the file open; where leases are not available (not the owner, file
// systems without leases, leases switched off) the file counts as free. Never blocks:
// FIFOs and devices are not opened for reading.
// One name only: callers hand it on as a HeldElsewhere function.
bool openForWritingElsewhere(const QString& path);

} // namespace platform
