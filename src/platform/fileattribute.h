#pragma once
// One named extended attribute of an open file, for values the program keeps beside a file's
// content (the password check of an encrypted file).
#include <QByteArray>

namespace platform {

// Reads the attribute into value. Returns 0, ENODATA when the file has none of that name,
// ENOTSUP where the file system keeps no such attributes, or another errno value.
int readFileAttribute(int fd, const char* name, QByteArray& value);
// Sets the attribute. Returns 0 or an errno value (ENOTSUP: nowhere to keep it).
int writeFileAttribute(int fd, const char* name, const QByteArray& value);
// Removes the attribute; a file without it is not an error. Returns 0 or an errno value.
int removeFileAttribute(int fd, const char* name);

} // namespace platform
