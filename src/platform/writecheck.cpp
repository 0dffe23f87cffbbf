#include "platform/writecheck.h"
#include "platform/textdecoding.h"

#include "platform/systemerror.h"
#include "platform/uniquefd.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

WriteCheck failed(int error) {
    return {error, platform::systemErrorText(error)};
}

} // namespace

WriteCheck checkExclusiveWrite(const QString& path, const HeldElsewhere& heldElsewhere) {
    const QByteArray native = platform::fileNameToBytes(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        return failed(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return failed(EISDIR);
    }
    if (!(st.st_mode & S_IWUSR)) {
        return failed(EACCES);
    }
    {
        // Non-blocking, so that a pipe does not wait for a writer. Closed before asking about
        // other writers, which would otherwise include this one.
        const UniqueFd fd(::open(native.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid()) {
            return failed(errno);
        }
    }
    if (heldElsewhere && heldElsewhere(path)) {
        return {EBUSY, QStringLiteral("The file is open for writing in another program.")};
    }
    return {};
}

} // namespace platform
