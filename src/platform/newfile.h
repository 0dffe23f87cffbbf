#pragma once
// Making a new, empty file without ever truncating one that is there: the file is created with
// O_EXCL, so an existing file (or a link, even a dangling one) at the name is left as it is.
#include <QString>

namespace platform {

struct [[nodiscard]] NewFileResult {
    bool created = false;
    // A regular file of that name was there already and is left untouched.
    bool existed = false;
    // errno when neither: EISDIR for a folder at the name, ENOTSUP for a link or a special
    // file, or what creating the file gave.
    int error = 0;
};

// Creates path as an empty file (mode 0666 less the umask).
NewFileResult createEmptyFile(const QString& path);

} // namespace platform
