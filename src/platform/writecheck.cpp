#include "platform/writecheck.h"

#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

WriteCheck failed(int error) {
    return {error, platform::systemErrorText(error)};
}

} // namespace

WriteCheck checkExclusiveWrite(const Path& path, const HeldElsewhere& heldElsewhere) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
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
        const UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid()) {
            return failed(errno);
        }
    }
    if (heldElsewhere && heldElsewhere(path.toString())) {
        return {EBUSY, Texts::current().text("The file is open for writing in another program.")};
    }
    return {};
}

WriteCheck checkExclusiveWrite(const QString& path, const HeldElsewhere& heldElsewhere) {
    return checkExclusiveWrite(Path::fromString(path), heldElsewhere);
}

} // namespace platform
