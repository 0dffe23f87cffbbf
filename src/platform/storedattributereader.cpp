#include "platform/storedattributereader.h"

#include "platform/attributes.h"
#include "platform/path.h"

#include <fcntl.h>

namespace platform {

std::int64_t StoredAttributeReader::read(const QString& folder, const QString& name) {
    // A folder that cannot be opened is tried once: its names are read through their paths.
    if (folder != folder_) {
        folder_ = folder;
        fd_.reset(::open(Path::fromString(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return readStoredAttributesAt(fd_.get(), folder, name);
}

void StoredAttributeReader::forget() {
    folder_.clear();
    fd_.reset();
}

} // namespace platform
