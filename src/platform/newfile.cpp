#include "platform/newfile.h"

#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

NewFileResult createEmptyFile(const QString& path) {
    NewFileResult result;
    const QByteArray bytes = fileNameToBytes(path);
    UniqueFd fd(
        ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.valid()) {
        result.error = fd.close();
        result.created = result.error == 0;
        return result;
    }
    result.error = errno;
    if (result.error != EEXIST) {
        return result;
    }
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISREG(st.st_mode)) {
        result.error = 0;
        result.existed = true;
    } else {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    }
    return result;
}

} // namespace platform
