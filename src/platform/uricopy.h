#pragma once
// Copies files named by URIs that are not local ("sftp://", "http://", a gvfs place) into a
// local folder through GIO. Runs on the calling thread (a job's worker). An item whose name
// exists in the folder is not replaced: it is reported as a failure, so nothing is lost.
#include "platform/fileoperation.h"
#include "platform/path.h"

#include <QStringList>
#include <atomic>

namespace platform {

class UriCopy {
public:
    // Whether GIO can read uri (a scheme it has a backend for). Never for a "file:" URI: one
    // that is not this machine's names a file of another machine, which is not copied.
    static bool canCopy(const QString& uri);
    static OperationResult copy(const QStringList& uris, const Path& destination,
                                const std::atomic<bool>& stop);
};

} // namespace platform
