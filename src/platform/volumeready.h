#pragma once
// "The drive is ready": statvfs of the volume that holds a path succeeds.
#include "platform/path.h"

namespace platform {

// 0 when the volume holding path answers statvfs, else the errno value. Blocks as long as the
// volume takes: call it on a worker.
int volumeReadyError(const Path& path);

} // namespace platform
