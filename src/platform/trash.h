#pragma once
// The freedesktop trash through GIO: the home trash, or the volume's own .Trash-$UID.
#include "platform/path.h"

#include <QString>
#include <optional>

namespace platform {

struct TrashResult {
    enum Status { Trashed, NoTrash, Failed };
    Status status = Failed;
    // The reason for NoTrash and Failed: the system's message, or GIO's.
    QString reason;
};

// Moves one item (a link itself, never its target) to the trash. NoTrash: the item's volume
// has no usable trash (system mounts, no place to create one), so only a permanent delete
// can remove it.
TrashResult moveToTrash(const Path& path);

// An item inside a trash folder (the home trash, a volume's .Trash-$UID or .Trash/$UID):
// trashing it again would only move it within the trash.
struct TrashPlace {
    Path trashFolder;
    // The item's .trashinfo file; empty for an item below the top of the trash's files.
    Path info;
};
std::optional<TrashPlace> trashPlaceOf(const Path& path);

} // namespace platform
