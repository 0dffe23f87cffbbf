#pragma once
// Reads the stored attribute bits of the entries of a folder, one after another, by name: the
// folder is opened once (a path descriptor) and each name is looked up in it, not walked from
// the root. A panel paints its rows this way; forget() before a new listing of the folder, so
// that a folder replaced since is opened anew.
#include "platform/uniquefd.h"

#include <QString>
#include <cstdint>

namespace platform {

class StoredAttributeReader {
public:
    // The bits of folder + name (folder ends with "/"), as readStoredAttributes gives them.
    std::int64_t read(const QString& folder, const QString& name);
    // The next read opens its folder again.
    void forget();

private:
    QString folder_;
    UniqueFd fd_;
};

} // namespace platform
