#include "platform/storedattributereader.h"

#include "platform/attributes.h"
#include "platform/path.h"

#include <fcntl.h>

namespace platform {

std::int64_t StoredAttributeReader::read(const QString& folder, const QString& name) {
    if (folder != folder_ || !fd_.valid()) {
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
